// Folder watches over inotify: the queued events are read in one go and
// each watched folder is checked to be the folder watched, so a caller can
// trust that a file there is unchanged without a stat of its own.
#include "lib/CFolderChangeWatch.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Everything that can change what a stat of a file in the folder says, and
// the folder itself going away (IN_UNMOUNT, IN_IGNORED and IN_Q_OVERFLOW
// come unasked).
const uint32_t KWatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                            IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
const uint32_t KGoneMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
// Room for a few events with the longest name at one read.
const size_t KEventBufferSize = 1024;

bool FolderIdentity(const char* aPath, dev_t& aDevice, ino_t& aInode)
    {
    struct stat tmpStat;
    if (stat(aPath, &tmpStat) != 0 || !S_ISDIR(tmpStat.st_mode))
        {
        return false;
        }
    aDevice = tmpStat.st_dev;
    aInode = tmpStat.st_ino;
    return true;
    }
}

int OpenNotify()
    {
    const int tmpNotify = inotify_init();
    if (tmpNotify >= 0)
        {
        fcntl(tmpNotify, F_SETFD, FD_CLOEXEC);
        fcntl(tmpNotify, F_SETFL, fcntl(tmpNotify, F_GETFL) | O_NONBLOCK);
        }
    return tmpNotify;
    }

CFolderChangeWatch::CFolderChangeWatch() : iNotify(-1), iEnabled(true), iRefreshes(0), iRetryAt(0), iGenerations(0)
    {
    for (TFolder& tmpFolder : iFolders)
        {
        memset(&tmpFolder, 0, sizeof(tmpFolder));
        tmpFolder.iWatch = -1;
        }
    }

CFolderChangeWatch::~CFolderChangeWatch()
    {
    Close();
    }

void CFolderChangeWatch::SetEnabled(bool aEnabled)
    {
    iEnabled = aEnabled;
    if (!aEnabled)
        {
        Close();
        }
    }

void CFolderChangeWatch::Close()
    {
    for (TFolder& tmpFolder : iFolders)
        {
        tmpFolder.iWatch = -1; // closing the instance drops its watches
        tmpFolder.iGeneration = 0;
        }
    if (iNotify >= 0)
        {
        close(iNotify);
        }
    iNotify = -1;
    }

void CFolderChangeWatch::Bump(TFolder& aFolder)
    {
    if (++iGenerations == 0)
        {
        iGenerations = 1; // 0 stays "not watching"
        }
    aFolder.iGeneration = iGenerations;
    }

void CFolderChangeWatch::Drop(TFolder& aFolder)
    {
    if (aFolder.iWatch >= 0 && iNotify >= 0)
        {
        inotify_rm_watch(iNotify, aFolder.iWatch);
        }
    aFolder.iWatch = -1;
    aFolder.iGeneration = 0;
    }

bool CFolderChangeWatch::EnsureNotify()
    {
    if (iNotify >= 0)
        {
        return true;
        }
    if (!iEnabled || iRefreshes < iRetryAt)
        {
        return false;
        }
    iNotify = OpenNotify();
    if (iNotify < 0)
        {
        iRetryAt = iRefreshes + KIdleRefreshes; // not in this kernel, or no instance left
        return false;
        }
    return true;
    }

void CFolderChangeWatch::TakeEvents()
    {
    // Aligned for the event records read into it.
    union
        {
        struct inotify_event iFirst;
        char iBytes[KEventBufferSize];
        } tmpBuffer;
    for (;;)
        {
        const ssize_t tmpRead = read(iNotify, tmpBuffer.iBytes, sizeof(tmpBuffer.iBytes));
        if (tmpRead < 0 && errno == EINTR)
            {
            continue;
            }
        if (tmpRead < 0 && errno == EAGAIN)
            {
            return;
            }
        if (tmpRead <= 0)
            {
            Close(); // what was queued is unknown: watch anew
            return;
            }
        size_t tmpAt = 0;
        while (tmpAt + sizeof(struct inotify_event) <= static_cast<size_t>(tmpRead))
            {
            struct inotify_event tmpEvent;
            memcpy(&tmpEvent, tmpBuffer.iBytes + tmpAt, sizeof(tmpEvent));
            tmpAt += sizeof(tmpEvent) + tmpEvent.len;
            for (TFolder& tmpFolder : iFolders)
                {
                const bool tmpMine = tmpFolder.iWatch >= 0 && tmpFolder.iWatch == tmpEvent.wd;
                // An overflow names no watch (wd -1), so it is never a folder's
                // own event: events were lost, anything may have changed.
                const bool tmpLost = (tmpEvent.mask & IN_Q_OVERFLOW) != 0 && tmpFolder.iWatch >= 0;
                if (tmpMine && (tmpEvent.mask & IN_IGNORED) != 0)
                    {
                    tmpFolder.iWatch = -1; // the kernel has let it go already
                    tmpFolder.iGeneration = 0;
                    }
                else if (tmpMine && (tmpEvent.mask & KGoneMask) != 0)
                    {
                    Drop(tmpFolder);
                    }
                else if (tmpMine || tmpLost)
                    {
                    Bump(tmpFolder);
                    }
                }
            }
        }
    }

void CFolderChangeWatch::Refresh()
    {
    ++iRefreshes;
    if (iNotify < 0)
        {
        return;
        }
    TakeEvents();
    for (TFolder& tmpFolder : iFolders)
        {
        if (tmpFolder.iWatch < 0)
            {
            continue;
            }
        dev_t tmpDevice = 0;
        ino_t tmpInode = 0;
        if (iRefreshes - tmpFolder.iLastUse > KIdleRefreshes || !FolderIdentity(tmpFolder.iPath, tmpDevice, tmpInode) ||
            tmpDevice != tmpFolder.iDevice || tmpInode != tmpFolder.iInode)
            {
            Drop(tmpFolder); // unused, gone, or the path leads elsewhere now
            }
        }
    }

// A slot not watching; else the one used longest ago, let go.
CFolderChangeWatch::TFolder* CFolderChangeWatch::FreeSlot()
    {
    TFolder* tmpOldest = &iFolders[0];
    for (TFolder& tmpFolder : iFolders)
        {
        if (tmpFolder.iWatch < 0)
            {
            return &tmpFolder;
            }
        if (tmpFolder.iLastUse < tmpOldest->iLastUse)
            {
            tmpOldest = &tmpFolder;
            }
        }
    Drop(*tmpOldest);
    return tmpOldest;
    }

int CFolderChangeWatch::Watch(const char* aPath)
    {
    const char* tmpSlash = strrchr(aPath, '/');
    if (tmpSlash == nullptr)
        {
        return -1;
        }
    const size_t tmpLength = tmpSlash == aPath ? 1 : static_cast<size_t>(tmpSlash - aPath);
    if (tmpLength > KMaxFolderLength)
        {
        return -1;
        }
    for (int tmpSlot = 0; tmpSlot < KMaxFolders; ++tmpSlot)
        {
        TFolder& tmpFolder = iFolders[tmpSlot];
        if (tmpFolder.iWatch >= 0 && strncmp(tmpFolder.iPath, aPath, tmpLength) == 0 &&
            tmpFolder.iPath[tmpLength] == '\0')
            {
            tmpFolder.iLastUse = iRefreshes;
            return tmpSlot;
            }
        }
    if (!EnsureNotify())
        {
        return -1;
        }
    // The same folder before and after the watch is made: the watch is on
    // the folder whose identity later refreshes compare with. A folder that
    // is not there takes no slot from one that is.
    char tmpPath[KMaxFolderLength + 1];
    memcpy(tmpPath, aPath, tmpLength);
    tmpPath[tmpLength] = '\0';
    dev_t tmpDevice = 0;
    ino_t tmpInode = 0;
    if (!FolderIdentity(tmpPath, tmpDevice, tmpInode))
        {
        return -1;
        }
    TFolder& tmpFolder = *FreeSlot();
    memcpy(tmpFolder.iPath, tmpPath, tmpLength + 1);
    tmpFolder.iDevice = tmpDevice;
    tmpFolder.iInode = tmpInode;
    const int tmpWatch = inotify_add_watch(iNotify, tmpFolder.iPath, KWatchMask);
    if (tmpWatch < 0)
        {
        return -1;
        }
    for (const TFolder& tmpOther : iFolders)
        {
        if (tmpOther.iWatch == tmpWatch)
            {
            return -1; // the same folder by another path: that slot keeps the watch
            }
        }
    tmpFolder.iWatch = tmpWatch;
    if (!FolderIdentity(tmpFolder.iPath, tmpDevice, tmpInode) || tmpDevice != tmpFolder.iDevice ||
        tmpInode != tmpFolder.iInode)
        {
        Drop(tmpFolder);
        return -1;
        }
    Bump(tmpFolder);
    tmpFolder.iLastUse = iRefreshes;
    return static_cast<int>(&tmpFolder - iFolders);
    }

uint32_t CFolderChangeWatch::Generation(int aSlot) const
    {
    if (aSlot < 0 || aSlot >= KMaxFolders || iFolders[aSlot].iWatch < 0)
        {
        return 0;
        }
    return iFolders[aSlot].iGeneration;
    }

bool CFolderChangeWatch::Unchanged(int aSlot, uint32_t aGeneration)
    {
    if (aGeneration == 0 || Generation(aSlot) != aGeneration)
        {
        return false;
        }
    iFolders[aSlot].iLastUse = iRefreshes;
    return true;
    }
