#include "lib/UIRegistration.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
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
    if (gUIWord == nullptr)
        {
        return 0;
        }
    return *gUIWord;
    }

void SetUIOwner(int32_t aPid)
    {
    if (gUIWord != nullptr)
        {
        *gUIWord = aPid;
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
