#include "dava/CImageCache.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "dava/CImage.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"
#include "lib/ContractCheck.h"

CImageCache::CImageCache(size_t aBudget) : iBudget(aBudget), iBytes(0), iClock(0), iDecodes(0)
    {
    for (TEntry& tmpEntry : iEntries)
        {
        tmpEntry = TEntry();
        }
    }

CImageCache::~CImageCache()
    {
    Clear();
    }

CImageCache::TFileVersion CImageCache::VersionOf(const struct stat& aStat)
    {
    TFileVersion tmpVersion;
    memset(&tmpVersion, 0, sizeof(tmpVersion));
    tmpVersion.iDevice = aStat.st_dev;
    tmpVersion.iInode = aStat.st_ino;
    tmpVersion.iSize = aStat.st_size;
    tmpVersion.iModified = aStat.st_mtim.tv_sec;
    tmpVersion.iModifiedNanoseconds = aStat.st_mtim.tv_nsec;
    tmpVersion.iChanged = aStat.st_ctim.tv_sec;
    tmpVersion.iChangedNanoseconds = aStat.st_ctim.tv_nsec;
    return tmpVersion;
    }

bool CImageCache::SameVersion(const TFileVersion& aLeft, const TFileVersion& aRight)
    {
    return aLeft.iDevice == aRight.iDevice && aLeft.iInode == aRight.iInode && aLeft.iSize == aRight.iSize &&
           aLeft.iModified == aRight.iModified && aLeft.iModifiedNanoseconds == aRight.iModifiedNanoseconds &&
           aLeft.iChanged == aRight.iChanged && aLeft.iChangedNanoseconds == aRight.iChangedNanoseconds;
    }

namespace
{
// Requests that make the same image: colours that pack to the same RGB565
// value are one key.
bool SameRequest(const TImageRequest& aLeft, const TImageRequest& aRight)
    {
    const bool tmpLeftKeyed = aLeft.iRed >= 0;
    const bool tmpRightKeyed = aRight.iRed >= 0;
    if (tmpLeftKeyed != tmpRightKeyed)
        {
        return false;
        }
    if (tmpLeftKeyed &&
        MakeRGB565(static_cast<unsigned int>(aLeft.iRed), static_cast<unsigned int>(aLeft.iGreen),
                   static_cast<unsigned int>(aLeft.iBlue)) !=
            MakeRGB565(static_cast<unsigned int>(aRight.iRed), static_cast<unsigned int>(aRight.iGreen),
                       static_cast<unsigned int>(aRight.iBlue)))
        {
        return false;
        }
    return aLeft.iMaxWidth == aRight.iMaxWidth && aLeft.iMaxHeight == aRight.iMaxHeight &&
           aLeft.iFirstLine == aRight.iFirstLine && aLeft.iLines == aRight.iLines;
    }
}

CImageCache::TEntry* CImageCache::Find(const char* aPath, const TImageRequest& aRequest)
    {
    for (TEntry& tmpEntry : iEntries)
        {
        if (tmpEntry.iPath != nullptr && SameRequest(tmpEntry.iRequest, aRequest) && strcmp(tmpEntry.iPath, aPath) == 0)
            {
            return &tmpEntry;
            }
        }
    return nullptr;
    }

// An unused entry, or else the least recently used one, emptied.
CImageCache::TEntry* CImageCache::FreeEntry()
    {
    TEntry* tmpOldest = &iEntries[0];
    for (TEntry& tmpEntry : iEntries)
        {
        if (tmpEntry.iPath == nullptr)
            {
            return &tmpEntry;
            }
        if (tmpEntry.iLastUse < tmpOldest->iLastUse)
            {
            tmpOldest = &tmpEntry;
            }
        }
    Drop(*tmpOldest);
    return tmpOldest;
    }

void CImageCache::Drop(TEntry& aEntry)
    {
    delete aEntry.iImage;
    delete[] aEntry.iPath;
    iBytes -= aEntry.iBytes;
    aEntry = TEntry();
    }

// Drops the least recently used images, never aKeep, until the rest fit.
void CImageCache::FitBudget(const TEntry* aKeep)
    {
    while (iBytes > iBudget)
        {
        TEntry* tmpOldest = nullptr;
        for (TEntry& tmpEntry : iEntries)
            {
            if (&tmpEntry != aKeep && tmpEntry.iImage != nullptr &&
                (tmpOldest == nullptr || tmpEntry.iLastUse < tmpOldest->iLastUse))
                {
                tmpOldest = &tmpEntry;
                }
            }
        if (tmpOldest == nullptr)
            {
            return;
            }
        Drop(*tmpOldest);
        }
    }

MImage* CImageCache::Get(const char* aPath, const TImageRequest& aRequest, char* aReason, unsigned int aReasonSize)
    {
    FM_CHECK(__null != aPath);
    if (aReason != nullptr && aReasonSize > 0)
        {
        aReason[0] = '\0';
        }
    TEntry* tmpEntry = Find(aPath, aRequest);
    struct stat tmpStat;
    if (stat(aPath, &tmpStat) != 0)
        {
        if (tmpEntry != nullptr)
            {
            Drop(*tmpEntry);
            }
        return nullptr;
        }
    ++iClock;
    if (tmpEntry != nullptr && SameVersion(tmpEntry->iVersion, VersionOf(tmpStat)))
        {
        tmpEntry->iLastUse = iClock;
        return tmpEntry->iImage;
        }
    if (tmpEntry != nullptr)
        {
        Drop(*tmpEntry);
        }
    tmpEntry = FreeEntry();
    const size_t tmpPathSize = strlen(aPath) + 1;
    tmpEntry->iPath = new (std::nothrow) char[tmpPathSize];
    FM_CHECK(__null != tmpEntry->iPath);
    memcpy(tmpEntry->iPath, aPath, tmpPathSize);
    tmpEntry->iRequest = aRequest;
    tmpEntry->iLastUse = iClock;
    tmpEntry->iVersion = VersionOf(tmpStat);
    ++iDecodes;

    // Opened without blocking, so that a FIFO under the name cannot hold
    // the program; only a regular file is read. The version kept is that of
    // the file actually read.
    if (!S_ISREG(tmpStat.st_mode))
        {
        snprintf(aReason, aReasonSize, "not a regular file");
        return nullptr;
        }
    const int tmpFile = open(aPath, O_RDONLY | O_NONBLOCK);
    struct stat tmpOpened;
    if (tmpFile < 0 || fstat(tmpFile, &tmpOpened) != 0 || !S_ISREG(tmpOpened.st_mode))
        {
        if (tmpFile >= 0)
            {
            close(tmpFile);
            }
        snprintf(aReason, aReasonSize, "cannot be opened");
        return nullptr;
        }
    tmpEntry->iVersion = VersionOf(tmpOpened);
    MImage* tmpImage = MImage::CreateBMPImage(tmpFile, aRequest, aReason, aReasonSize);
    tmpEntry->iImage = static_cast<CImage*>(tmpImage);
    if (tmpEntry->iImage != nullptr)
        {
        tmpEntry->iBytes = tmpEntry->iImage->GetMemorySize();
        iBytes += tmpEntry->iBytes;
        FitBudget(tmpEntry);
        }
    return tmpImage;
    }

void CImageCache::SetBudget(size_t aBudget)
    {
    iBudget = aBudget;
    FitBudget(nullptr);
    }

void CImageCache::Clear()
    {
    for (TEntry& tmpEntry : iEntries)
        {
        if (tmpEntry.iPath != nullptr)
            {
            Drop(tmpEntry);
            }
        }
    iBytes = 0;
    }
