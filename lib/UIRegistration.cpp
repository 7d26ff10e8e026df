// The UI registration word in "/var/run/uipidshm": mapped shared, read and
// written inside a window that survives the file being cut under the
// mapping, and mapped again when the file is replaced.
#include "lib/UIRegistration.h"

#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KUIRegistrationSize = 4;

int gUIDevice = -1;
volatile int32_t* gUIWord = nullptr;
// Set when the file opened but could not be mapped: the word is then never
// touched, and the open is not retried on every ownership test.
bool gUIMapFailed = false;

// Another process may shorten the file under the mapping: a creator opens it
// with "wb", which empties it before its 4 bytes are written, and a test or
// tool may rewrite it the same way. A load or store through the mapping then
// faults with SIGBUS, which would end the program. Each access runs inside a
// window in which a fault jumps back out of the access; the access then
// counts as not done (the word reads as 0, no owner, until the file is whole
// again). The handler is set once, not around every access: an ownership
// test runs several times a 25 ms pass, and two signal-action calls each time
// cost more than the test itself. A fault outside the window goes to the
// action that was there before, as if the handler had never been set.
sigjmp_buf gWordFault;
volatile sig_atomic_t gInWordAccess = 0;
struct sigaction gPreviousBusAction;
bool gBusCatcherSet = false;

void OnWordFault(int aSignal, siginfo_t* aInfo, void*)
    {
    if (gInWordAccess != 0)
        {
        gInWordAccess = 0;
        siglongjmp(gWordFault, 1);
        }
    sigaction(SIGBUS, &gPreviousBusAction, nullptr);
    gBusCatcherSet = false;
    // A fault comes again from the same instruction once this returns; a
    // signal sent by a process is sent again.
    if (aInfo == nullptr || aInfo->si_code <= 0)
        {
        raise(aSignal);
        }
    }

bool CatchWordFaults()
    {
    if (gBusCatcherSet)
        {
        return true;
        }
    struct sigaction tmpCatch;
    memset(&tmpCatch, 0, sizeof(tmpCatch));
    tmpCatch.sa_sigaction = &OnWordFault;
    // Not blocked in the handler, so the jump out needs no mask restored.
    tmpCatch.sa_flags = SA_NODEFER | SA_SIGINFO;
    sigemptyset(&tmpCatch.sa_mask);
    gBusCatcherSet = sigaction(SIGBUS, &tmpCatch, &gPreviousBusAction) == 0;
    return gBusCatcherSet;
    }

// True with the word in aValue; false when the file is shorter than the word.
bool LoadWord(int32_t& aValue)
    {
    if (!CatchWordFaults())
        {
        return false;
        }
    volatile bool tmpLoaded = false;
    if (sigsetjmp(gWordFault, 0) == 0)
        {
        gInWordAccess = 1;
        aValue = *gUIWord;
        gInWordAccess = 0;
        tmpLoaded = true;
        }
    return tmpLoaded;
    }

void StoreWord(int32_t aValue)
    {
    if (!CatchWordFaults())
        {
        return;
        }
    if (sigsetjmp(gWordFault, 0) == 0)
        {
        gInWordAccess = 1;
        *gUIWord = aValue;
        gInWordAccess = 0;
        }
    }

[[noreturn]] void FailUIRegistration()
    {
    printf("Error: cannot open uipid file.\n");
    exit(1);
    }

// What stood under the registration's name the last time it was left alone,
// so that each kind is logged once, not at every ownership test.
enum ERegistrationFile
    {
    ERegistrationUsable,
    ERegistrationLink,
    ERegistrationNotRegular,
    ERegistrationWrongSize
    };
ERegistrationFile gLastRefused = ERegistrationUsable;

void LogLeftAlone(ERegistrationFile aKind, long long aSize)
    {
    if (aKind == gLastRefused)
        {
        return;
        }
    gLastRefused = aKind;
    if (aKind == ERegistrationLink)
        {
        printf("uipid file is a link: left alone, not followed\n");
        }
    else if (aKind == ERegistrationNotRegular)
        {
        printf("uipid file is not a regular file: left alone\n");
        }
    else
        {
        printf("uipid file holds %lld bytes, not %d: left alone\n", aSize, KUIRegistrationSize);
        }
    }

// Opens the registration file for reading and writing without following a
// link and without blocking; the descriptor when it is a regular file of
// exactly the word's size, else -1 with aKind saying what stood there
// (errno kept for a file that could not be opened at all).
int OpenWordFile(ERegistrationFile* aKind, long long* aSize)
    {
    *aKind = ERegistrationUsable;
    *aSize = 0;
    const int tmpDevice = open(TDevicePath(KUIRegistrationFile).Ptr(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (tmpDevice < 0)
        {
        if (errno == ELOOP)
            {
            *aKind = ERegistrationLink;
            }
        else if (errno == EISDIR)
            {
            *aKind = ERegistrationNotRegular;
            }
        return -1;
        }
    struct stat tmpStat;
    if (fstat(tmpDevice, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode))
        {
        *aKind = ERegistrationNotRegular;
        }
    else if (tmpStat.st_size != KUIRegistrationSize)
        {
        *aKind = ERegistrationWrongSize;
        *aSize = static_cast<long long>(tmpStat.st_size);
        }
    if (*aKind != ERegistrationUsable)
        {
        close(tmpDevice);
        return -1;
        }
    return tmpDevice;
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
    const int tmpExisting = open(tmpPath.Ptr(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat tmpStat;
    if (tmpExisting >= 0 && fstat(tmpExisting, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode))
        {
        // A file of its own: emptied in place, so the processes that map it
        // see the 0.
        const unsigned char tmpZero[KUIRegistrationSize] = {0, 0, 0, 0};
        if (ftruncate(tmpExisting, KUIRegistrationSize) != 0
            || pwrite(tmpExisting, tmpZero, sizeof(tmpZero), 0) != static_cast<ssize_t>(sizeof(tmpZero)))
            {
            FailUIRegistration();
            }
        return tmpExisting;
        }
    if (tmpExisting >= 0)
        {
        close(tmpExisting);
        }
    else if (errno != ENOENT && errno != ELOOP)
        {
        FailUIRegistration();
        }
    unlink(tmpPath.Ptr());
    const int tmpDevice = open(tmpPath.Ptr(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
    if (tmpDevice < 0 && errno == EEXIST)
        {
        // Another process made it meanwhile: its file, looked at next time.
        return -1;
        }
    const unsigned char tmpZero[KUIRegistrationSize] = {0, 0, 0, 0};
    if (tmpDevice < 0 || pwrite(tmpDevice, tmpZero, sizeof(tmpZero), 0) != static_cast<ssize_t>(sizeof(tmpZero)))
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
        ERegistrationFile tmpKind = ERegistrationUsable;
        long long tmpSize = 0;
        tmpDevice = OpenWordFile(&tmpKind, &tmpSize);
        if (tmpDevice < 0 && tmpKind != ERegistrationUsable)
            {
            // Another process's file, or something put there: never written,
            // never mapped. The next ownership test looks again.
            LogLeftAlone(tmpKind, tmpSize);
            return;
            }
        if (tmpDevice >= 0)
            {
            printf("Opening in SLAVE mode\n");
            }
        else if (errno != ENOENT)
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
    gLastRefused = ERegistrationUsable;
    void* tmpMapping = mmap(nullptr, KUIRegistrationSize, PROT_READ | PROT_WRITE, MAP_SHARED, tmpDevice, 0);
    if (tmpMapping == MAP_FAILED)
        {
        printf("Error: cannot map uipid file.\n");
        close(tmpDevice);
        gUIMapFailed = true;
        return;
        }
    gUIDevice = tmpDevice;
    gUIWord = static_cast<volatile int32_t*>(tmpMapping);
    }

int32_t GetUIOwner()
    {
    if (gUIWord == nullptr && !gUIMapFailed)
        {
        OpenUIRegistration(false);
        }
    int32_t tmpOwner = 0;
    if (gUIWord == nullptr || !LoadWord(tmpOwner))
        {
        return 0;
        }
    return tmpOwner;
    }

void SetUIOwner(int32_t aPid)
    {
    if (gUIWord != nullptr)
        {
        StoreWord(aPid);
        }
    }

bool RefreshUIRegistration()
    {
    if (gUIWord == nullptr)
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
    if (gUIWord != nullptr)
        {
        munmap(const_cast<int32_t*>(gUIWord), KUIRegistrationSize);
        gUIWord = nullptr;
        }
    if (gUIDevice >= 0)
        {
        close(gUIDevice);
        gUIDevice = -1;
        }
    gUIMapFailed = false;
    gLastRefused = ERegistrationUsable;
    }
