// The UI registration word in "/var/run/uipidshm": opened only when it is a
// regular file of the word's size, read and written in place, and opened
// again when the file is replaced.
#include "lib/UIRegistration.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KUIRegistrationSize = 4;

// The open registration file, kept for the rest of the process. The word is
// read and written with pread and pwrite at offset 0: every process that
// opens the file shares it through the page cache, so a write by one is seen
// by the next read of any other, as through a shared mapping; and a file that
// another process cuts short (a creator's "wb" empties it before writing the
// word again) only gives a short read, where a mapping would fault.
int gUIDevice = -1;

[[noreturn]] void FailUIRegistration()
    {
    printf("Error: cannot open uipid file.\n");
    exit(1);
    }

// What opening the registration file came to.
enum EWordFileOpen
    {
    EWordFileOpened,     // a regular file of the word's size, open read-write
    EWordFileMissing,    // nothing under the name
    EWordFileLink,       // a link, never followed
    EWordFileNotAWord,   // something else under the name: a folder, a device, another size
    EWordFileNotOpened   // the file system refused (errno says why)
    };

const char* DescribeWordFileOpen(EWordFileOpen aOpen)
    {
    switch (aOpen)
        {
        case EWordFileOpened:
            return "opened";
        case EWordFileMissing:
            return "missing";
        case EWordFileLink:
            return "a link, not followed";
        case EWordFileNotAWord:
            return "not a regular file of 4 bytes";
        case EWordFileNotOpened:
            return "cannot be opened";
        }
    return "unknown";
    }

// Why the registration file was last left alone (EWordFileOpened: it was
// not), so that each reason is logged once, not at every ownership test.
EWordFileOpen gLastRefusal = EWordFileOpened;

void LogLeftAlone(EWordFileOpen aReason)
    {
    if (aReason != gLastRefusal)
        {
        gLastRefusal = aReason;
        printf("uipid file left alone: %s\n", DescribeWordFileOpen(aReason));
        }
    }

// Opens the registration file for reading and writing without following a
// link and without blocking; aDescriptor is set only when it is opened.
EWordFileOpen OpenWordFile(int& aDescriptor)
    {
    const int tmpDevice = open(TDevicePath(KUIRegistrationFile).Ptr(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (tmpDevice < 0)
        {
        switch (errno)
            {
            case ENOENT:
                return EWordFileMissing;
            case ELOOP:
                return EWordFileLink;
            case EISDIR:
                return EWordFileNotAWord;
            default:
                return EWordFileNotOpened;
            }
        }
    struct stat tmpStat;
    if (fstat(tmpDevice, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode) || tmpStat.st_size != KUIRegistrationSize)
        {
        close(tmpDevice);
        return EWordFileNotAWord;
        }
    aDescriptor = tmpDevice;
    return EWordFileOpened;
    }

// Makes the registration file new with the word 0 in it: whatever stood under
// the name is removed first, and the file is created exclusively without
// following a link, so the 4 bytes can only land in a file of that name.
// Returns the read-write descriptor, or -1 when another process made the file
// in the meantime; ends the program when it cannot be made.
int CreateUIRegistration()
    {
    printf("Opening in MASTER mode\n");
    const TDevicePath tmpPath(KUIRegistrationFile);
    unlink(tmpPath.Ptr());
    const int tmpDevice = open(tmpPath.Ptr(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
    if (tmpDevice < 0 && errno == EEXIST)
        {
        // Another process made it meanwhile: its file, looked at next time.
        return -1;
        }
    const int32_t tmpZero = 0;
    if (tmpDevice < 0 || pwrite(tmpDevice, &tmpZero, sizeof(tmpZero), 0) != static_cast<ssize_t>(sizeof(tmpZero)))
        {
        FailUIRegistration();
        }
    return tmpDevice;
    }
}

void OpenUIRegistration(bool aMaster)
    {
    int tmpDevice = -1;
    if (!aMaster)
        {
        const EWordFileOpen tmpOpen = OpenWordFile(tmpDevice);
        if (tmpOpen == EWordFileLink || tmpOpen == EWordFileNotAWord)
            {
            // Another process's file, or something put there: never written,
            // never used. The next ownership test looks again.
            LogLeftAlone(tmpOpen);
            return;
            }
        if (tmpOpen == EWordFileOpened)
            {
            printf("Opening in SLAVE mode\n");
            }
        else if (tmpOpen == EWordFileNotOpened)
            {
            printf("Opening in MASTER mode\n");
            FailUIRegistration();
            }
        }
    if (tmpDevice < 0)
        {
        tmpDevice = CreateUIRegistration();
        }
    if (tmpDevice < 0)
        {
        return;
        }
    gLastRefusal = EWordFileOpened;
    gUIDevice = tmpDevice;
    }

int32_t GetUIOwner()
    {
    if (gUIDevice < 0)
        {
        OpenUIRegistration(false);
        }
    int32_t tmpOwner = 0;
    if (gUIDevice < 0 || pread(gUIDevice, &tmpOwner, sizeof(tmpOwner), 0) != static_cast<ssize_t>(sizeof(tmpOwner)))
        {
        return 0; // no registration, or a file cut short for the moment
        }
    return tmpOwner;
    }

void SetUIOwner(int32_t aPid)
    {
    if (gUIDevice >= 0)
        {
        pwrite(gUIDevice, &aPid, sizeof(aPid), 0);
        }
    }

bool RefreshUIRegistration()
    {
    if (gUIDevice < 0)
        {
        return false;
        }
    struct stat tmpNamed;
    struct stat tmpMapped;
    if (lstat(TDevicePath(KUIRegistrationFile).Ptr(), &tmpNamed) != 0 || fstat(gUIDevice, &tmpMapped) != 0)
        {
        return false;
        }
    if (tmpNamed.st_dev == tmpMapped.st_dev && tmpNamed.st_ino == tmpMapped.st_ino)
        {
        return false;
        }
    CloseUIRegistration();
    OpenUIRegistration(false);
    return true;
    }

bool WaitForUIOwner(int32_t aPid, int aMilliseconds)
    {
    int tmpWaited = 0;
    for (;;)
        {
        RefreshUIRegistration();
        if (GetUIOwner() == aPid)
            {
            return true;
            }
        if (tmpWaited >= aMilliseconds)
            {
            return false;
            }
        usleep(KUIOwnerPollMilliseconds * 1000);
        tmpWaited += KUIOwnerPollMilliseconds;
        }
    }

void CloseUIRegistration()
    {
    if (gUIDevice >= 0)
        {
        close(gUIDevice);
        gUIDevice = -1;
        }
    gLastRefusal = EWordFileOpened;
    }
