// Waiting on the message folder: inotify for markers closed or moved in,
// a timed look as safety net, the 100 ms poll where inotify is not there.
// The idle wait's look is a stat of the folder, so that a quiet folder is
// listed only when something in it changed.
#include "sdk/CMessageFolderWatch.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <poll.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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

// A folder changed this recently (in seconds) may change again within the
// same tick of its timestamps: a stat taken then is not trusted.
const time_t KSettledSeconds = 2;

uint32_t gIdleSeen = 0;

bool IsMarkerName(const char* aName, uint32_t aLength)
    {
    const size_t tmpLength = strnlen(aName, aLength);
    return tmpLength >= KMarkerSuffixLength
           && memcmp(aName + tmpLength - KMarkerSuffixLength, KMarkerSuffix, KMarkerSuffixLength) == 0;
    }
}

CMessageFolderWatch::CMessageFolderWatch()
    : iNotify(-1), iWatch(-1), iFresh(false), iUseInotify(true), iSafetyNet(KSafetyNetMilliseconds),
      iIdleSafetyNet(KIdleSafetyNetMilliseconds), iListed(), iListedTrusted(false), iRetryAt(0), iMarkerEvents(0),
      iLooks(0), iWatchedDevice(0), iWatchedInode(0)
    {
    iFolder[0] = '\0';
    }

const char* DescribeFolderWait(EFolderWait aWait)
    {
    switch (aWait)
        {
        case EWaitMayHaveCome:
            return "a marker may have come";
        case EWaitDeadline:
            return "deadline";
        case EWaitSafetyNet:
            return "safety net";
        case EWaitUnwatched:
            return "fallback interval, no watch";
        }
    return "unknown wait";
    }

CMessageFolderWatch::TFolderStat CMessageFolderWatch::StatFolder() const
    {
    TFolderStat tmpStat = TFolderStat();
    char tmpFolder[KMaxDevicePathSize];
    ResolveDevicePath(KSdkMessageFolder, tmpFolder, sizeof(tmpFolder));
    struct stat tmpInfo;
    if (stat(tmpFolder, &tmpInfo) != 0)
        {
        return tmpStat;
        }
    tmpStat.iValid = true;
    tmpStat.iDevice = tmpInfo.st_dev;
    tmpStat.iInode = tmpInfo.st_ino;
    tmpStat.iModified = tmpInfo.st_mtim.tv_sec;
    tmpStat.iModifiedNanoseconds = tmpInfo.st_mtim.tv_nsec;
    tmpStat.iChanged = tmpInfo.st_ctim.tv_sec;
    tmpStat.iChangedNanoseconds = tmpInfo.st_ctim.tv_nsec;
    return tmpStat;
    }

void CMessageFolderWatch::BeginListing()
    {
    iListed = StatFolder();
    iListedTrusted = false;
    }

void CMessageFolderWatch::EndListing(bool aFoundMarkers)
    {
    const time_t tmpNow = time(nullptr);
    // A new entry sets the folder's modification time; one made in the same
    // tick as the stat would leave it as it was.
    iListedTrusted = iListed.iValid && !aFoundMarkers && iListed.iModified <= tmpNow - KSettledSeconds;
    }

bool CMessageFolderWatch::ListingStillHolds() const
    {
    if (!iListedTrusted)
        {
        return false;
        }
    const TFolderStat tmpNow = StatFolder();
    return tmpNow.iValid && tmpNow.iDevice == iListed.iDevice && tmpNow.iInode == iListed.iInode
           && tmpNow.iModified == iListed.iModified && tmpNow.iModifiedNanoseconds == iListed.iModifiedNanoseconds
           && tmpNow.iChanged == iListed.iChanged && tmpNow.iChangedNanoseconds == iListed.iChangedNanoseconds;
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
    struct stat tmpInfo;
    const bool tmpThere = stat(tmpFolder, &tmpInfo) == 0;
    // A folder removed while a descriptor still holds it open reports
    // nothing until that descriptor closes: the path is checked to still
    // lead to the folder watched.
    if (iWatch >= 0 && strcmp(tmpFolder, iFolder) == 0)
        {
        if (tmpThere && tmpInfo.st_dev == iWatchedDevice && tmpInfo.st_ino == iWatchedInode)
            {
            return true;
            }
        DropWatch(); // as if its removal had been reported: made again next wait
        return false;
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
    iWatchedDevice = tmpThere ? tmpInfo.st_dev : 0;
    iWatchedInode = tmpThere ? tmpInfo.st_ino : 0;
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

EFolderWait CMessageFolderWatch::Wait(TMonotonicTime aDeadline)
    {
    return WaitWithin(aDeadline, iSafetyNet);
    }

EFolderWait CMessageFolderWatch::WaitIdle(TMonotonicTime aDeadline)
    {
    return WaitWithin(aDeadline, iIdleSafetyNet);
    }

EFolderWait CMessageFolderWatch::WaitWithin(TMonotonicTime aDeadline, unsigned int aSafetyNet)
    {
    TMonotonicTime tmpNow = MonotonicClock();
    if (aDeadline <= tmpNow)
        {
        return EWaitDeadline;
        }
    const bool tmpNetFirst = aDeadline - tmpNow > aSafetyNet;
    const TMonotonicTime tmpLimit = tmpNetFirst ? tmpNow + aSafetyNet : aDeadline;
    if (!EnsureWatch(tmpNow))
        {
        const TMonotonicTime tmpSleep = tmpLimit - tmpNow < KFallbackMilliseconds ? tmpLimit - tmpNow
                                                                                  : KFallbackMilliseconds;
        SleepMicroseconds(static_cast<unsigned int>(tmpSleep) * 1000u);
        return EWaitUnwatched;
        }
    if (iFresh)
        {
        iFresh = false;
        ++iLooks;
        return EWaitMayHaveCome;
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
            ++iLooks;
            return EWaitMayHaveCome;
            }
        if (tmpReady > 0 && TakeEvents())
            {
            ++iLooks;
            return EWaitMayHaveCome;
            }
        tmpNow = MonotonicClock();
        }
    return tmpNetFirst ? EWaitSafetyNet : EWaitDeadline;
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

bool WaitForCommands(TMonotonicTime aDeadline)
    {
    CMessageFolderWatch& tmpWatch = MessageFolderWatch();
    if (tmpWatch.Looks() != gIdleSeen || aDeadline <= MonotonicClock())
        {
        gIdleSeen = tmpWatch.Looks();
        return true;
        }
    const EFolderWait tmpWait = tmpWatch.WaitIdle(aDeadline);
    gIdleSeen = tmpWatch.Looks();
    switch (tmpWait)
        {
        case EWaitDeadline:
            return false;
        case EWaitSafetyNet:
            return !tmpWatch.ListingStillHolds();
        case EWaitMayHaveCome:
        case EWaitUnwatched:
            break;
        }
    return true;
    }
