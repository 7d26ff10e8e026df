// Decoded pictures kept between draws: found by path hash and request,
// checked against the file by stat or a folder watch, and dropped least
// used first when over the budget.
#include "dava/CImageCache.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "dava/CImage.h"
#include "dava/CPictureStore.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"
#include "lib/ContractCheck.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

CImageCache::CImageCache(size_t aBudget)
    : iBudget(aBudget), iBytes(0), iClock(0), iDecodes(0), iLooks(0), iDrawing(false), iNextLook(0),
      iStoreFolder(nullptr)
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
// The path's length, and an FNV-1a hash of it and of its last bytes: paths
// kept here differ mostly in their ends, and a hash that is alike costs one
// compare of the paths.
uint32_t PathHash(const char* aPath, size_t& aLength)
    {
    const size_t KHashedEnd = 16;
    aLength = strlen(aPath);
    uint32_t tmpHash = (2166136261u ^ static_cast<uint32_t>(aLength)) * 16777619u;
    for (const char* tmpAt = aPath + (aLength > KHashedEnd ? aLength - KHashedEnd : 0); *tmpAt != '\0'; ++tmpAt)
        {
        tmpHash = (tmpHash ^ static_cast<unsigned char>(*tmpAt)) * 16777619u;
        }
    return tmpHash;
    }

// One look at the file at aPath, through a link to its target. aWatchable
// is true for a regular file of one name, not a link: every change to it
// is reported to a watch on its folder, and to no other.
bool LookAt(const char* aPath, struct stat& aStat, bool& aWatchable)
    {
    if (lstat(aPath, &aStat) != 0)
        {
        return false;
        }
    aWatchable = S_ISREG(aStat.st_mode) && aStat.st_nlink == 1;
    return !S_ISLNK(aStat.st_mode) || stat(aPath, &aStat) == 0;
    }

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
           aLeft.iFirstLine == aRight.iFirstLine && aLeft.iLines == aRight.iLines && aLeft.iRows == aRight.iRows;
    }

// The aLength bytes at aKept and aAsked are the same; a word at a time when
// both are word-aligned (the kept copy always is), as a hit compares them all.
bool SameKey(const char* aKept, const char* aAsked, uint32_t aLength)
    {
    uint32_t tmpAt = 0;
    if ((reinterpret_cast<uintptr_t>(aKept) & 3u) == 0 && (reinterpret_cast<uintptr_t>(aAsked) & 3u) == 0)
        {
        for (; tmpAt + 4 <= aLength; tmpAt += 4)
            {
            uint32_t tmpKept;
            uint32_t tmpAsked;
            memcpy(&tmpKept, __builtin_assume_aligned(aKept + tmpAt, 4), 4);
            memcpy(&tmpAsked, __builtin_assume_aligned(aAsked + tmpAt, 4), 4);
            if (tmpKept != tmpAsked)
                {
                return false;
                }
            }
        }
    for (; tmpAt < aLength; ++tmpAt)
        {
        if (aKept[tmpAt] != aAsked[tmpAt])
            {
            return false;
            }
        }
    return true;
    }
}

CImageCache::TEntry* CImageCache::Find(const char* aKey, uint32_t aHash, uint32_t aLength, unsigned int aRoot,
                                       const TImageRequest& aRequest)
    {
    for (int tmpTried = 0, tmpIndex = iNextLook; tmpTried < KMaxEntries; ++tmpTried, ++tmpIndex)
        {
        if (tmpIndex == KMaxEntries)
            {
            tmpIndex = 0;
            }
        TEntry& tmpEntry = iEntries[tmpIndex];
        if (tmpEntry.iPathHash == aHash && tmpEntry.iPathLength == aLength && tmpEntry.iPath != nullptr &&
            tmpEntry.iRoot == aRoot && SameRequest(tmpEntry.iRequest, aRequest) &&
            SameKey(tmpEntry.iPath, aKey, aLength))
            {
            iNextLook = tmpIndex + 1 < KMaxEntries ? tmpIndex + 1 : 0;
            return &tmpEntry;
            }
        }
    return nullptr;
    }

// Fewer uses; among as many, the later use goes first: images used in turn
// then keep the earlier ones instead of each pushing out the next one wanted.
bool CImageCache::UsedLess(const TEntry& aLeft, const TEntry& aRight)
    {
    return aLeft.iUses < aRight.iUses || (aLeft.iUses == aRight.iUses && aLeft.iLastUse > aRight.iLastUse);
    }

// An unused entry; else the least used path whose image was dropped; else
// the least used image, dropped. Emptied.
CImageCache::TEntry* CImageCache::FreeEntry()
    {
    TEntry* tmpGhost = nullptr;
    TEntry* tmpHeld = nullptr;
    for (TEntry& tmpEntry : iEntries)
        {
        if (tmpEntry.iPath == nullptr)
            {
            return &tmpEntry;
            }
        TEntry*& tmpLeast = tmpEntry.iHeld ? tmpHeld : tmpGhost;
        if (tmpLeast == nullptr || UsedLess(tmpEntry, *tmpLeast))
            {
            tmpLeast = &tmpEntry;
            }
        }
    TEntry* tmpVictim = tmpGhost != nullptr ? tmpGhost : tmpHeld;
    Drop(*tmpVictim);
    return tmpVictim;
    }

// A free entry holding a copy of aKey (word-aligned, as new[] gives it) and
// what it is compared by; no image yet.
CImageCache::TEntry* CImageCache::NewEntry(const char* aKey, uint32_t aLength, uint32_t aHash, unsigned int aRoot,
                                           const TImageRequest& aRequest)
    {
    TEntry* tmpEntry = FreeEntry();
    tmpEntry->iPath = new (std::nothrow) char[aLength + 1];
    FM_CHECK(__null != tmpEntry->iPath);
    memcpy(tmpEntry->iPath, aKey, aLength + 1);
    tmpEntry->iPathHash = aHash;
    tmpEntry->iPathLength = aLength;
    tmpEntry->iRoot = aRoot;
    tmpEntry->iRequest = aRequest;
    return tmpEntry;
    }

// Gives the image back; the path and its uses stay.
void CImageCache::DropImage(TEntry& aEntry)
    {
    delete aEntry.iImage;
    aEntry.iImage = nullptr;
    iBytes -= aEntry.iBytes;
    aEntry.iBytes = 0;
    aEntry.iHeld = false;
    }

void CImageCache::Drop(TEntry& aEntry)
    {
    DropImage(aEntry);
    delete[] aEntry.iPath;
    aEntry = TEntry();
    }

void CImageCache::CountUse(TEntry& aEntry)
    {
    aEntry.iLastUse = iClock;
    if (++aEntry.iUses < KUseCeiling)
        {
        return;
        }
    for (TEntry& tmpEntry : iEntries)
        {
        tmpEntry.iUses /= 2;
        }
    }

// Drops the least used images (see UsedLess), never aKeep, until the rest fit.
void CImageCache::FitBudget(const TEntry* aKeep)
    {
    while (iBytes > iBudget)
        {
        TEntry* tmpLeast = nullptr;
        for (TEntry& tmpEntry : iEntries)
            {
            if (&tmpEntry != aKeep && tmpEntry.iImage != nullptr && (tmpLeast == nullptr || UsedLess(tmpEntry, *tmpLeast)))
                {
                tmpLeast = &tmpEntry;
                }
            }
        if (tmpLeast == nullptr)
            {
            return;
            }
        DropImage(*tmpLeast);
        }
    }

CImage* CImageCache::MakeImage(const char* aPath, const TImageRequest& aRequest, int aFile, const struct stat& aOpened,
                              TBmpRefusal* aRefusal)
    {
    // The picture as stored on the card when it was decoded before; else
    // decoded now, and stored for the next time.
    CPictureStore::ELoadResult tmpStored = CPictureStore::EStoreMissing;
    CImage* tmpImage =
        iStoreFolder != nullptr ? CPictureStore::Load(iStoreFolder, aPath, aOpened, aRequest, tmpStored) : nullptr;
    if (tmpImage != nullptr)
        {
        close(aFile);
        return tmpImage;
        }
    tmpImage = static_cast<CImage*>(MImage::CreateBMPImage(aFile, aRequest, aRefusal));
    if (tmpImage != nullptr && iStoreFolder != nullptr)
        {
        CPictureStore::Save(iStoreFolder, aPath, aOpened, aRequest, *tmpImage);
        }
    return tmpImage;
    }

namespace
{
void Report(EBmpRefusal aWhy, TBmpRefusal* aRefusal)
    {
    if (aRefusal != nullptr)
        {
        memset(aRefusal, 0, sizeof(*aRefusal));
        aRefusal->iRefusal = aWhy;
        }
    }
}

MImage* CImageCache::Get(const char* aPath, const TImageRequest& aRequest, TBmpRefusal* aRefusal)
    {
    FM_CHECK(__null != aPath);
    return Look(aPath, 0, aPath, aRequest, aRefusal);
    }

MImage* CImageCache::GetAtDevicePath(const char* aDevicePath, const TImageRequest& aRequest, TBmpRefusal* aRefusal)
    {
    FM_CHECK(__null != aDevicePath);
    return Look(aDevicePath, DeviceRootGeneration(), nullptr, aRequest, aRefusal);
    }

MImage* CImageCache::Look(const char* aKey, unsigned int aRoot, const char* aPath, const TImageRequest& aRequest,
                          TBmpRefusal* aRefusal)
    {
    Report(EBmpAccepted, aRefusal);
    size_t tmpPathLength = 0;
    const uint32_t tmpPathHash = PathHash(aKey, tmpPathLength);
    TEntry* tmpEntry = Find(aKey, tmpPathHash, static_cast<uint32_t>(tmpPathLength), aRoot, aRequest);
    if (iDrawing && tmpEntry != nullptr && tmpEntry->iHeld && iFolders.Unchanged(tmpEntry->iSlot, tmpEntry->iGeneration))
        {
        ++iClock;
        CountUse(*tmpEntry);
        return tmpEntry->iImage;
        }
    // A path too long for the root in front of it resolves to "", which no
    // file has.
    char tmpResolved[KMaxDevicePathSize];
    if (aPath == nullptr)
        {
        aPath = ResolveDevicePath(aKey, static_cast<int>(tmpPathLength), tmpResolved, sizeof(tmpResolved));
        }
    // The watch comes before the stat it is to vouch for.
    const int tmpSlot = iDrawing ? iFolders.Watch(aPath) : -1;
    uint32_t tmpGeneration = iFolders.Generation(tmpSlot);
    ++iLooks;
    struct stat tmpStat;
    bool tmpWatchable = false;
    if (!LookAt(aPath, tmpStat, tmpWatchable))
        {
        if (tmpEntry != nullptr)
            {
            Drop(*tmpEntry);
            }
        return nullptr;
        }
    if (!tmpWatchable)
        {
        tmpGeneration = 0;
        }
    ++iClock;
    if (tmpEntry != nullptr && tmpEntry->iHeld && SameVersion(tmpEntry->iVersion, VersionOf(tmpStat)))
        {
        tmpEntry->iSlot = tmpSlot;
        tmpEntry->iGeneration = tmpGeneration;
        CountUse(*tmpEntry);
        return tmpEntry->iImage;
        }
    if (tmpEntry != nullptr)
        {
        DropImage(*tmpEntry);
        }
    else
        {
        tmpEntry = NewEntry(aKey, static_cast<uint32_t>(tmpPathLength), tmpPathHash, aRoot, aRequest);
        }
    CountUse(*tmpEntry);
    tmpEntry->iHeld = true;
    tmpEntry->iVersion = VersionOf(tmpStat);
    tmpEntry->iSlot = tmpSlot;
    tmpEntry->iGeneration = tmpGeneration;
    ++iDecodes;

    // Opened without blocking, so that a FIFO under the name cannot hold
    // the program; only a regular file is read. The version kept is that of
    // the file actually read.
    if (!S_ISREG(tmpStat.st_mode))
        {
        Report(EBmpNotRegularFile, aRefusal);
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
        Report(EBmpCannotOpen, aRefusal);
        return nullptr;
        }
    tmpEntry->iVersion = VersionOf(tmpOpened);
    CImage* tmpImage = MakeImage(aPath, aRequest, tmpFile, tmpOpened, aRefusal);
    tmpEntry->iImage = tmpImage;
    if (tmpEntry->iImage != nullptr)
        {
        tmpEntry->iBytes = tmpEntry->iImage->GetMemorySize();
        iBytes += tmpEntry->iBytes;
        FitBudget(tmpEntry);
        }
    return tmpImage;
    }

void CImageCache::BeginDraw()
    {
    iFolders.Refresh();
    iDrawing = true;
    }

void CImageCache::EndDraw()
    {
    iDrawing = false;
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
    iFolders.Close();
    }
