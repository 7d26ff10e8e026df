// The UI registration word in "/var/run/uipidshm": mapped shared, read and
// written inside a window that survives the file being cut under the
// mapping, and mapped again when the file is replaced.
#include "lib/UIRegistration.h"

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

void CreateUIRegistration()
    {
    printf("Opening in MASTER mode\n");
    FILE* tmpFile = fopen(TDevicePath(KUIRegistrationFile).Ptr(), "wb");
    if (tmpFile == nullptr)
        {
        FailUIRegistration();
        }
    const unsigned char tmpZero[KUIRegistrationSize] = {0, 0, 0, 0};
    fwrite(tmpZero, 1, sizeof(tmpZero), tmpFile);
    fclose(tmpFile);
    }

// A registration file shorter than the word would make every access through
// the mapping fault (SIGBUS); it is padded with zero bytes to its 4 bytes.
bool EnsureWordSize(int aDevice)
    {
    struct stat tmpStat;
    if (fstat(aDevice, &tmpStat) != 0)
        {
        return false;
        }
    if (tmpStat.st_size >= KUIRegistrationSize)
        {
        return true;
        }
    return ftruncate(aDevice, KUIRegistrationSize) == 0;
    }
}

void OpenUIRegistration(bool aMaster)
    {
    bool tmpExists = false;
    if (!aMaster)
        {
        FILE* tmpProbe = fopen(TDevicePath(KUIRegistrationFile).Ptr(), "rb");
        if (tmpProbe != nullptr)
            {
            fclose(tmpProbe);
            printf("Opening in SLAVE mode\n");
            tmpExists = true;
            }
        }
    if (!tmpExists)
        {
        CreateUIRegistration();
        }
    int tmpDevice = open(TDevicePath(KUIRegistrationFile).Ptr(), O_RDWR);
    if (tmpDevice < 0)
        {
        FailUIRegistration();
        }
    void* tmpMapping = MAP_FAILED;
    if (EnsureWordSize(tmpDevice))
        {
        tmpMapping = mmap(nullptr, KUIRegistrationSize, PROT_READ | PROT_WRITE, MAP_SHARED, tmpDevice, 0);
        }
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
    if (stat(TDevicePath(KUIRegistrationFile).Ptr(), &tmpNamed) != 0 || fstat(gUIDevice, &tmpMapped) != 0)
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
    }
