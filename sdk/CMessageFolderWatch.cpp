// Waiting on the message folder: inotify for markers closed or moved in,
// a timed look as safety net, the 100 ms poll where inotify is not there.
#include "sdk/CMessageFolderWatch.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <poll.h>
#include <string.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include "lib/CFolderChangeWatch.h"
#include "lib/DevicePaths.h"
#include "lib/TString.h"

namespace
{
// What completes a file: closed after writing, or renamed into the folder;
// and the folder itself going away.
const uint32_t KWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
const char KMarkerSuffix[] = ".finished";
const size_t KMarkerSuffixLength = sizeof(KMarkerSuffix) - 1;
// Room for a few dozen events with their names at one read.
const size_t KEventBufferSize = 4096;

uint32_t gIdleSeen = 0;

bool IsMarkerName(const char* aName, uint32_t aLength)
    {
    const size_t tmpLength = strnlen(aName, aLength);
    return tmpLength >= KMarkerSuffixLength
           && memcmp(aName + tmpLength - KMarkerSuffixLength, KMarkerSuffix, KMarkerSuffixLength) == 0;
    }
}

CMessageFolderWatch::CMessageFolderWatch()
    : iNotify(-1), iWatch(-1), iFresh(false), iUseInotify(true), iSafetyNet(KSafetyNetMilliseconds), iRetryAt(0),
      iMarkerEvents(0)
    {
    iFolder[0] = '\0';
    }

CMessageFolderWatch::~CMessageFolderWatch()
    {
    CloseNotify();
    }

void CMessageFolderWatch::SetTiming(bool aUseInotify, unsigned int aSafetyNetMilliseconds)
    {
    iUseInotify = aUseInotify;
    iSafetyNet = aSafetyNetMilliseconds;
    iRetryAt = 0;
    if (!aUseInotify)
        {
        CloseNotify();
        }
    }

void CMessageFolderWatch::CloseNotify()
    {
    if (iNotify >= 0)
        {
        close(iNotify); // drops the watch with it
        }
    iNotify = -1;
    iWatch = -1;
    iFolder[0] = '\0';
    }

void CMessageFolderWatch::DropWatch()
    {
    if (iWatch >= 0)
        {
        inotify_rm_watch(iNotify, iWatch);
        }
    iWatch = -1;
    iFolder[0] = '\0';
    }

bool CMessageFolderWatch::EnsureWatch(TMonotonicTime aNow)
    {
    if (!iUseInotify)
        {
        return false;
        }
    char tmpFolder[KMaxDevicePathSize];
    ResolveDevicePath(KSdkMessageFolder, tmpFolder, sizeof(tmpFolder));
    if (iWatch >= 0 && strcmp(tmpFolder, iFolder) == 0)
        {
        return true;
        }
    DropWatch(); // another device root, or the folder went away
    if (aNow < iRetryAt)
        {
        return false;
        }
    if (iNotify < 0)
        {
        iNotify = OpenNotify();
        if (iNotify < 0)
            {
            iRetryAt = aNow + iSafetyNet; // not in this kernel, or no instance left
            return false;
            }
        }
    iWatch = inotify_add_watch(iNotify, tmpFolder, KWatchMask);
    if (iWatch < 0)
        {
        return false; // no folder yet: look again at the next wait
        }
    snprintf(iFolder, sizeof(iFolder), "%s", tmpFolder);
    iFresh = true;
    return true;
    }

bool CMessageFolderWatch::TakeEvents()
    {
    // Aligned for the event records read into it.
    union
        {
        struct inotify_event iFirst;
        char iBytes[KEventBufferSize];
        } tmpBuffer;
    bool tmpLook = false;
    for (;;)
        {
        const ssize_t tmpRead = read(iNotify, tmpBuffer.iBytes, sizeof(tmpBuffer.iBytes));
        if (tmpRead <= 0)
            {
            return tmpLook;
            }
        size_t tmpAt = 0;
        while (tmpAt + sizeof(struct inotify_event) <= static_cast<size_t>(tmpRead))
            {
            struct inotify_event tmpEvent;
            memcpy(&tmpEvent, tmpBuffer.iBytes + tmpAt, sizeof(tmpEvent));
            const char* tmpName = tmpBuffer.iBytes + tmpAt + sizeof(tmpEvent);
            if ((tmpEvent.mask & IN_Q_OVERFLOW) != 0)
                {
                tmpLook = true; // events were lost: anything may have come
                }
            if ((tmpEvent.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0 && tmpEvent.wd == iWatch)
                {
                DropWatch(); // made again, on the new folder, at the next wait
                tmpLook = true;
                }
            if (tmpEvent.len > 0 && tmpAt + sizeof(tmpEvent) + tmpEvent.len <= static_cast<size_t>(tmpRead)
                && IsMarkerName(tmpName, tmpEvent.len))
                {
                ++iMarkerEvents;
                tmpLook = true;
                }
            tmpAt += sizeof(tmpEvent) + tmpEvent.len;
            }
        }
    }

void CMessageFolderWatch::Wait(TMonotonicTime aDeadline)
    {
    TMonotonicTime tmpNow = MonotonicClock();
    if (aDeadline <= tmpNow)
        {
        return;
        }
    const TMonotonicTime tmpLimit = aDeadline - tmpNow < iSafetyNet ? aDeadline : tmpNow + iSafetyNet;
    if (!EnsureWatch(tmpNow))
        {
        const TMonotonicTime tmpSleep = tmpLimit - tmpNow < KFallbackMilliseconds ? tmpLimit - tmpNow
                                                                                  : KFallbackMilliseconds;
        SleepMicroseconds(static_cast<unsigned int>(tmpSleep) * 1000u);
        return;
        }
    if (iFresh)
        {
        iFresh = false;
        return;
        }
    while (tmpNow < tmpLimit)
        {
        struct pollfd tmpPoll;
        tmpPoll.fd = iNotify;
        tmpPoll.events = POLLIN;
        tmpPoll.revents = 0;
        const TMonotonicTime tmpLeft = tmpLimit - tmpNow;
        const int tmpReady = poll(&tmpPoll, 1, tmpLeft > INT_MAX ? INT_MAX : static_cast<int>(tmpLeft));
        if (tmpReady < 0 && errno != EINTR)
            {
            // The descriptor is unusable: start over without it.
            CloseNotify();
            iRetryAt = MonotonicClock() + iSafetyNet;
            return;
            }
        if (tmpReady > 0 && TakeEvents())
            {
            return;
            }
        tmpNow = MonotonicClock();
        }
    }

CMessageFolderWatch& MessageFolderWatch()
    {
    static CMessageFolderWatch tmpWatch;
    return tmpWatch;
    }

void WaitForMessageFolder(TMonotonicTime aDeadline)
    {
    MessageFolderWatch().Wait(aDeadline);
    }

void WaitForCommands(TMonotonicTime aDeadline)
    {
    CMessageFolderWatch& tmpWatch = MessageFolderWatch();
    if (tmpWatch.MarkerEvents() == gIdleSeen)
        {
        tmpWatch.Wait(aDeadline);
        }
    gIdleSeen = tmpWatch.MarkerEvents();
    }
