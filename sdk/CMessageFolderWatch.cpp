// Waiting on the message folder: inotify for markers made, closed or moved
// in, a timed look as safety net, the 100 ms poll where inotify is not there.
// The idle wait's net checks only that the folder watched is still the one
// at its path, so that a quiet folder is never listed.
#include "sdk/CMessageFolderWatch.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <poll.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/CFolderChangeWatch.h"
#include "lib/DevicePaths.h"
#include "lib/TString.h"

namespace
{
// What completes a file: closed after writing, or renamed into the folder;
// and the folder itself going away. Waiting for a reply, a marker linked in
// or left open is found by the exchange's 3 s safety net.
const uint32_t KExchangeMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// Idle, the safety net comes once a minute: every new name is reported as
// well (a file made or linked in, when it is made). Only while idle, as the
// exchanges' own files would each wake the wait once more.
const uint32_t KIdleMask = KExchangeMask | IN_CREATE;
// The folder's own entry in its parent made, removed or renamed, and the
// parent itself going away: a folder replaced while a file in it is held
// open (the registration word's map holds one) reports nothing itself.
const uint32_t KParentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                             | IN_ONLYDIR;
const char KMarkerSuffix[] = ".finished";
const size_t KMarkerSuffixLength = sizeof(KMarkerSuffix) - 1;
// Room for a few dozen events with their names at one read.
const size_t KEventBufferSize = 4096;

uint32_t gIdleSeen = 0;

bool IsMarkerName(const char* aName, uint32_t aLength)
    {
    // inotify pads names with NULs, so aLength can exceed the real name; the suffix must be
    // matched against the true end.
    const size_t tmpLength = strnlen(aName, aLength);
    return tmpLength >= KMarkerSuffixLength
           && memcmp(aName + tmpLength - KMarkerSuffixLength, KMarkerSuffix, KMarkerSuffixLength) == 0;
    }
}

CMessageFolderWatch::CMessageFolderWatch()
    : iNotify(-1), iWatch(-1), iParentWatch(-1), iMask(0), iFresh(false), iUseInotify(true), iSafetyNet(KSafetyNetMilliseconds),
      iIdleSafetyNet(KIdleSafetyNetMilliseconds), iMarkerMade(false), iMadeLookAt(0), iRetryAt(0),
      iLooks(0), iWatchedDevice(0), iWatchedInode(0), iRootGeneration(0)
    {
    iFolder[0] = '\0';
    iFolderName[0] = '\0';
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
    iParentWatch = -1;
    iFolder[0] = '\0';
    }

void CMessageFolderWatch::DropWatch()
    {
    if (iWatch >= 0)
        {
        inotify_rm_watch(iNotify, iWatch);
        }
    if (iParentWatch >= 0)
        {
        inotify_rm_watch(iNotify, iParentWatch);
        }
    iWatch = -1;
    iParentWatch = -1;
    iFolder[0] = '\0';
    }

void CMessageFolderWatch::WatchParent(char* aFolder)
    {
    size_t tmpLength = strlen(aFolder);
    while (tmpLength > 1 && aFolder[tmpLength - 1] == '/')
        {
        aFolder[--tmpLength] = '\0';
        }
    char* tmpSlash = strrchr(aFolder, '/');
    const size_t tmpNameLength = tmpSlash == nullptr ? 0 : tmpLength - static_cast<size_t>(tmpSlash + 1 - aFolder);
    if (tmpNameLength == 0 || tmpNameLength >= sizeof(iFolderName))
        {
        iFolderName[0] = '\0';
        return; // the root itself, or no parent to name it in: the safety net alone
        }
    memcpy(iFolderName, tmpSlash + 1, tmpNameLength + 1);
    tmpSlash[tmpSlash == aFolder ? 1 : 0] = '\0';
    iParentWatch = inotify_add_watch(iNotify, aFolder, KParentMask);
    }

bool CMessageFolderWatch::EnsureWatch(TMonotonicTime aNow, uint32_t aMask)
    {
    if (!iUseInotify)
        {
        return false;
        }
    struct stat tmpInfo;
    // A folder removed while a descriptor still holds it open reports
    // nothing until that descriptor closes: the path is checked to still
    // lead to the folder watched.
    if (iWatch >= 0 && iRootGeneration == DeviceRootGeneration())
        {
        const bool tmpThere = stat(iFolder, &tmpInfo) == 0;
        if (tmpThere && tmpInfo.st_dev == iWatchedDevice && tmpInfo.st_ino == iWatchedInode)
            {
            return iMask == aMask || ChangeMask(aMask);
            }
        DropWatch(); // as if its removal had been reported: made again next wait
        return false;
        }
    DropWatch(); // another device root, or the folder went away
    if (aNow < iRetryAt)
        {
        return false;
        }
    char tmpFolder[KMaxDevicePathSize];
    ResolveDevicePath(KSdkMessageFolder, static_cast<int>(sizeof(KSdkMessageFolder)) - 1, tmpFolder,
                      sizeof(tmpFolder));
    const bool tmpThere = stat(tmpFolder, &tmpInfo) == 0;
    if (iNotify < 0)
        {
        iNotify = OpenNotify();
        if (iNotify < 0)
            {
            iRetryAt = aNow + iSafetyNet; // not in this kernel, or no instance left
            return false;
            }
        }
    iWatch = inotify_add_watch(iNotify, tmpFolder, aMask);
    iMask = aMask;
    if (iWatch < 0)
        {
        return false; // no folder yet: look again at the next wait
        }
    memcpy(iFolder, tmpFolder, sizeof(iFolder));
    iRootGeneration = DeviceRootGeneration();
    WatchParent(tmpFolder); // tmpFolder is its parent from here on
    iWatchedDevice = tmpThere ? tmpInfo.st_dev : 0;
    iWatchedInode = tmpThere ? tmpInfo.st_ino : 0;
    iFresh = true;
    return true;
    }

bool CMessageFolderWatch::ChangeMask(uint32_t aMask)
    {
    // The same folder gives the same watch with the new mask; another one
    // (replaced meanwhile) is dropped and made again at the next wait.
    const int tmpWatch = inotify_add_watch(iNotify, iFolder, aMask);
    if (tmpWatch != iWatch)
        {
        if (tmpWatch >= 0)
            {
            inotify_rm_watch(iNotify, tmpWatch);
            }
        DropWatch();
        return false;
        }
    iMask = aMask;
    return true;
    }

bool CMessageFolderWatch::TakeEvent(const struct inotify_event& aEvent, const char* aName)
    {
    if ((aEvent.mask & IN_Q_OVERFLOW) != 0)
        {
        return true; // events were lost: anything may have come
        }
    const bool tmpGone = (aEvent.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
    const bool tmpFolderEntry = aName != nullptr && strncmp(aName, iFolderName, aEvent.len) == 0;
    const bool tmpParentEvent = iParentWatch >= 0 && aEvent.wd == iParentWatch;
    if ((aEvent.wd == iWatch && tmpGone) || (tmpParentEvent && (tmpGone || tmpFolderEntry)))
        {
        DropWatch(); // made again, on the new folder, at the next wait
        return true;
        }
    if (aEvent.wd != iWatch || aName == nullptr || !IsMarkerName(aName, aEvent.len))
        {
        return false;
        }
    // A marker just made is mostly written and closed at once: that event is
    // waited for, so that it is looked at once.
    const bool tmpMadeOnly = (aEvent.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) == 0;
    iMarkerMade = iMarkerMade || tmpMadeOnly;
    return !tmpMadeOnly;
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
            const bool tmpNamed =
                tmpEvent.len > 0 && tmpAt + sizeof(tmpEvent) + tmpEvent.len <= static_cast<size_t>(tmpRead);
            tmpLook = TakeEvent(tmpEvent, tmpNamed ? tmpName : nullptr) || tmpLook;
            tmpAt += sizeof(tmpEvent) + tmpEvent.len;
            }
        }
    }

EFolderWait CMessageFolderWatch::Wait(TMonotonicTime aDeadline)
    {
    return WaitWithin(aDeadline, iSafetyNet, KExchangeMask);
    }

EFolderWait CMessageFolderWatch::WaitIdle(TMonotonicTime aDeadline)
    {
    return WaitWithin(aDeadline, iIdleSafetyNet, KIdleMask);
    }

EFolderWait CMessageFolderWatch::WaitWithin(TMonotonicTime aDeadline, unsigned int aSafetyNet, uint32_t aMask)
    {
    TMonotonicTime tmpNow = MonotonicClock();
    if (aDeadline <= tmpNow)
        {
        return EWaitDeadline;
        }
    const bool tmpNetFirst = aDeadline - tmpNow > aSafetyNet;
    const TMonotonicTime tmpLimit = tmpNetFirst ? tmpNow + aSafetyNet : aDeadline;
    if (!EnsureWatch(tmpNow, aMask))
        {
        const TMonotonicTime tmpSleep = tmpLimit - tmpNow < KFallbackMilliseconds ? tmpLimit - tmpNow
                                                                                  : KFallbackMilliseconds;
        SleepMicroseconds(static_cast<unsigned int>(tmpSleep) * 1000u);
        return EWaitUnwatched;
        }
    // A new watch looks at once: what happened before it was not seen.
    bool tmpLook = iFresh;
    iFresh = false;
    while (!tmpLook)
        {
        const TMonotonicTime tmpUntil = iMadeLookAt != 0 && iMadeLookAt < tmpLimit ? iMadeLookAt : tmpLimit;
        if (tmpNow >= tmpUntil)
            {
            // A marker made, and neither written nor moved in since.
            tmpLook = iMadeLookAt != 0 && iMadeLookAt <= tmpNow;
            break;
            }
        struct pollfd tmpPoll;
        tmpPoll.fd = iNotify;
        tmpPoll.events = POLLIN;
        tmpPoll.revents = 0;
        const TMonotonicTime tmpLeft = tmpUntil - tmpNow;
        const int tmpReady = poll(&tmpPoll, 1, tmpLeft > INT_MAX ? INT_MAX : static_cast<int>(tmpLeft));
        if (tmpReady < 0 && errno != EINTR)
            {
            // The descriptor is unusable: start over without it.
            CloseNotify();
            iRetryAt = MonotonicClock() + iSafetyNet;
            tmpLook = true;
            break;
            }
        tmpLook = tmpReady > 0 && TakeEvents();
        tmpNow = MonotonicClock();
        if (iMarkerMade && iMadeLookAt == 0)
            {
            iMadeLookAt = tmpNow + KMadeMarkerMilliseconds;
            }
        }
    if (!tmpLook)
        {
        return tmpNetFirst ? EWaitSafetyNet : EWaitDeadline;
        }
    iMarkerMade = false;
    iMadeLookAt = 0;
    ++iLooks;
    return EWaitMayHaveCome;
    }

void CMessageFolderWatch::WatchBeforeListing()
    {
    if (EnsureWatch(MonotonicClock(), KIdleMask))
        {
        iFresh = false;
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

void WatchForCommands()
    {
    MessageFolderWatch().WatchBeforeListing();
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
        case EWaitSafetyNet:
            return false;
        case EWaitMayHaveCome:
        case EWaitUnwatched:
            break;
        }
    return true;
    }
