// Pictures kept on the card as ready device pixels (dava/CPictureStore.h):
// reading, checking and writing the stored files.
#include "dava/CPictureStore.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "dava/CImage.h"
#include "dava/DAVAUtil.h"
#include "dava/MFrameBuffer.h"
#include "lib/CDurableFile.h"
#include "lib/ContentHash.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "stored pictures are written in the little-endian order of the device's memory"
#endif

namespace
{
const unsigned char KMagic[4] = {'F', 'M', 'P', 'X'};
// 2: the BMP known by its content hash, its inode only a hint.
const uint32_t KVersion = 2;
// A picture side the store takes (the screens are 480 wide at most).
const unsigned int KMaxSide = 4096;

// Header words.
enum
    {
    EMagic,
    EVersion,
    EBmpSize,
    EBmpModified,
    EBmpModifiedNanoseconds,
    EBmpChanged,
    EBmpChangedNanoseconds,
    EBmpContentHash,
    EBmpInode,
    ERequestRed,
    ERequestGreen,
    ERequestBlue,
    ERequestMaxWidth,
    ERequestMaxHeight,
    ERequestFirstLine,
    ERequestLines,
    EWidth,
    EHeight,
    EKey,
    EPixels,
    ERuns,
    EHash,
    // 1: the pixels (and runs) kept row by row, as a row-layout screen keeps
    // them: a picture asked for in rows, or a full-screen one without runs.
    ERowOrder,
    EHeaderWords
    };

void (*gLogWriter)(const char*) = nullptr;

// Stored files whose contents this process has checked (or written) and
// that have not changed since, by their stat: read again, they need no
// second hash. A file rewritten, replaced or touched differs in one of these.
struct TVouched
    {
    dev_t iDevice;
    ino_t iInode;
    off_t iSize;
    time_t iModified;
    long iModifiedNanoseconds;
    time_t iChanged;
    long iChangedNanoseconds;
    };
// Room for every picture the pages keep (CImageCache::KMaxEntries) and more.
const unsigned int KMaxVouched = 64;
TVouched gVouched[KMaxVouched];
unsigned int gVouchedNext = 0;

TVouched VouchedOf(const struct stat& aStat)
    {
    TVouched tmpVouched;
    memset(&tmpVouched, 0, sizeof(tmpVouched));
    tmpVouched.iDevice = aStat.st_dev;
    tmpVouched.iInode = aStat.st_ino;
    tmpVouched.iSize = aStat.st_size;
    tmpVouched.iModified = aStat.st_mtim.tv_sec;
    tmpVouched.iModifiedNanoseconds = aStat.st_mtim.tv_nsec;
    tmpVouched.iChanged = aStat.st_ctim.tv_sec;
    tmpVouched.iChangedNanoseconds = aStat.st_ctim.tv_nsec;
    return tmpVouched;
    }

// Field by field, the inode and size first: most entries differ there.
inline bool SameStat(const TVouched& aLeft, const TVouched& aRight)
    {
    return aLeft.iInode == aRight.iInode && aLeft.iSize == aRight.iSize && aLeft.iDevice == aRight.iDevice &&
           aLeft.iModified == aRight.iModified && aLeft.iModifiedNanoseconds == aRight.iModifiedNanoseconds &&
           aLeft.iChanged == aRight.iChanged && aLeft.iChangedNanoseconds == aRight.iChangedNanoseconds &&
           aRight.iInode != 0;
    }

// Slots of gVouched filled so far: only those are looked at.
unsigned int gVouchedUsed = 0;

bool IsVouched(const struct stat& aStat)
    {
    const TVouched tmpWanted = VouchedOf(aStat);
    for (unsigned int tmpAt = 0; tmpAt < gVouchedUsed; ++tmpAt)
        {
        if (SameStat(gVouched[tmpAt], tmpWanted))
            {
            return true;
            }
        }
    return false;
    }

void Vouch(const struct stat& aStat)
    {
    if (!IsVouched(aStat))
        {
        gVouched[gVouchedNext] = VouchedOf(aStat);
        gVouchedNext = (gVouchedNext + 1) % KMaxVouched;
        gVouchedUsed = gVouchedUsed < KMaxVouched ? gVouchedUsed + 1 : KMaxVouched;
        }
    }
unsigned long gLoads = 0;
unsigned long gSaves = 0;

// The content hashes of BMPs read in this process, by their stat: a BMP is
// hashed once a version and process.
struct TBmpHash
    {
    TVouched iVersion;
    uint32_t iHash;
    };
const unsigned int KMaxBmpHashes = 16;
TBmpHash gBmpHashes[KMaxBmpHashes];
unsigned int gBmpHashNext = 0;

// The content hash of the BMP at aPath (a file-system path) whose stat is
// aVersion; false when it cannot be read or is no longer that version.
bool BmpHash(const char* aPath, const struct stat& aVersion, uint32_t& aHash)
    {
    const TVouched tmpWanted = VouchedOf(aVersion);
    for (const TBmpHash& tmpKnown : gBmpHashes)
        {
        if (SameStat(tmpKnown.iVersion, tmpWanted))
            {
            aHash = tmpKnown.iHash;
            return true;
            }
        }
    const int tmpFile = open(aPath, O_RDONLY | O_NONBLOCK);
    if (tmpFile < 0)
        {
        return false;
        }
    struct stat tmpOpened;
    uint64_t tmpSize = 0;
    const bool tmpRead = fstat(tmpFile, &tmpOpened) == 0 && SameStat(VouchedOf(tmpOpened), tmpWanted) &&
                         HashFileContent(tmpFile, aHash, tmpSize);
    close(tmpFile);
    if (tmpRead)
        {
        gBmpHashes[gBmpHashNext].iVersion = tmpWanted;
        gBmpHashes[gBmpHashNext].iHash = aHash;
        gBmpHashNext = (gBmpHashNext + 1) % KMaxBmpHashes;
        }
    return tmpRead;
    }

void Log(const char* aLine)
    {
    if (gLogWriter != nullptr)
        {
        gLogWriter(aLine);
        }
    }

// What the header says of the BMP's version and the request.
void DescribeHeader(const struct stat& aVersion, const TImageRequest& aRequest, uint32_t aHeader[EHeaderWords])
    {
    memset(aHeader, 0, EHeaderWords * sizeof(uint32_t));
    memcpy(&aHeader[EMagic], KMagic, sizeof(KMagic));
    aHeader[EVersion] = KVersion;
    aHeader[EBmpSize] = static_cast<uint32_t>(aVersion.st_size);
    aHeader[EBmpModified] = static_cast<uint32_t>(aVersion.st_mtim.tv_sec);
    aHeader[EBmpModifiedNanoseconds] = static_cast<uint32_t>(aVersion.st_mtim.tv_nsec);
    aHeader[EBmpChanged] = static_cast<uint32_t>(aVersion.st_ctim.tv_sec);
    aHeader[EBmpChangedNanoseconds] = static_cast<uint32_t>(aVersion.st_ctim.tv_nsec);
    aHeader[EBmpInode] = static_cast<uint32_t>(aVersion.st_ino);
    aHeader[ERequestRed] = static_cast<uint32_t>(aRequest.iRed);
    aHeader[ERequestGreen] = static_cast<uint32_t>(aRequest.iGreen);
    aHeader[ERequestBlue] = static_cast<uint32_t>(aRequest.iBlue);
    aHeader[ERequestMaxWidth] = aRequest.iMaxWidth;
    aHeader[ERequestMaxHeight] = aRequest.iMaxHeight;
    aHeader[ERequestFirstLine] = aRequest.iFirstLine;
    aHeader[ERequestLines] = aRequest.iLines;
    aHeader[ERowOrder] = aRequest.iRows ? 1 : 0;
    }

// The stored file's device path for the BMP aPath and aRequest.
bool StoredName(const char* aFolder, const char* aPath, const TImageRequest& aRequest, char* aOut, size_t aSize)
    {
    uint32_t tmpHeader[EHeaderWords];
    struct stat tmpNoVersion;
    memset(&tmpNoVersion, 0, sizeof(tmpNoVersion));
    DescribeHeader(tmpNoVersion, aRequest, tmpHeader);
    uint32_t tmpHash = HashContent(KContentHashStart, &tmpHeader[ERequestRed],
                                   (ERequestLines - ERequestRed + 1) * sizeof(uint32_t));
    if (aRequest.iRows)
        {
        // A picture in rows has a file of its own; column files keep their names.
        tmpHash = HashContent(tmpHash, &tmpHeader[ERowOrder], sizeof(uint32_t));
        }
    tmpHash = HashContent(tmpHash, aPath, strlen(aPath));
    const char* tmpName = strrchr(aPath, '/');
    tmpName = tmpName == nullptr ? aPath : tmpName + 1;
    size_t tmpNameLength = strlen(tmpName);
    if (tmpNameLength > 4 && strcmp(tmpName + tmpNameLength - 4, ".bmp") == 0)
        {
        tmpNameLength -= 4;
        }
    const int tmpKept = tmpNameLength > 40 ? 40 : static_cast<int>(tmpNameLength);
    const int tmpWritten = snprintf(aOut, aSize, "%s%.*s-%08x.pix", aFolder, tmpKept, tmpName,
                                    static_cast<unsigned int>(tmpHash));
    return tmpWritten > 0 && static_cast<size_t>(tmpWritten) < aSize;
    }

// The lines a stored image keeps its runs by: its rows or its columns.
uint32_t StoredLines(const uint32_t aHeader[EHeaderWords])
    {
    return aHeader[ERowOrder] != 0 ? aHeader[EHeight] : aHeader[EWidth];
    }

size_t BodyBytes(const uint32_t aHeader[EHeaderWords])
    {
    const size_t tmpRuns = aHeader[ERuns];
    const size_t tmpIndex = tmpRuns == 0 ? 0 : (static_cast<size_t>(StoredLines(aHeader)) + 1) * sizeof(uint32_t);
    return tmpIndex + tmpRuns * 4 + static_cast<size_t>(aHeader[EPixels]) * sizeof(uint16_t);
    }

// Whether the header was made from the BMP at aPath as it is (aVersion) and
// for aRequest: the same request, size and times, and the same content. The
// inode of the BMP it was made from spares hashing the BMP; on FAT the
// inode is handed out anew at every mount, so there a stored file outlives
// it through the BMP's content hash instead.
bool SameSource(const uint32_t aHeader[EHeaderWords], const uint32_t aWanted[EHeaderWords], const char* aPath,
                const struct stat& aVersion)
    {
    for (int tmpWord = EBmpSize; tmpWord <= ERequestLines; ++tmpWord)
        {
        if (aHeader[tmpWord] != aWanted[tmpWord] && tmpWord != EBmpContentHash && tmpWord != EBmpInode)
            {
            return false;
            }
        }
    uint32_t tmpHash = 0;
    return aHeader[EBmpInode] == aWanted[EBmpInode] ||
           (BmpHash(aPath, aVersion, tmpHash) && tmpHash == aHeader[EBmpContentHash]);
    }

// Opens the stored file and reads its header; EStoreUsed when the header
// belongs to the BMP at aPath as it is (aVersion) and aRequest, and its
// numbers hold together.
CPictureStore::ELoadResult OpenStored(const char* aName, const char* aPath, const struct stat& aVersion,
                                      const TImageRequest& aRequest, int& aDescriptor, uint32_t aHeader[EHeaderWords],
                                      struct stat& aStat)
    {
    aDescriptor = open(TDevicePath(aName).Ptr(), O_RDONLY | O_NONBLOCK);
    if (aDescriptor < 0)
        {
        return CPictureStore::EStoreMissing;
        }
    uint32_t tmpWanted[EHeaderWords];
    DescribeHeader(aVersion, aRequest, tmpWanted);
    const bool tmpRead = fstat(aDescriptor, &aStat) == 0 && S_ISREG(aStat.st_mode) &&
                         ReadWhole(aDescriptor, aHeader, EHeaderWords * sizeof(uint32_t)) ==
                             EHeaderWords * sizeof(uint32_t);
    CPictureStore::ELoadResult tmpResult = CPictureStore::EStoreUsed;
    if (!tmpRead || aHeader[EMagic] != tmpWanted[EMagic] || aHeader[EVersion] != KVersion)
        {
        tmpResult = CPictureStore::EStoreDamaged;
        }
    else if (!SameSource(aHeader, tmpWanted, aPath, aVersion))
        {
        tmpResult = CPictureStore::EStoreStale;
        }
    else
        {
        const uint32_t tmpWidth = aHeader[EWidth];
        const uint32_t tmpHeight = aHeader[EHeight];
        const uint64_t tmpArea = static_cast<uint64_t>(tmpWidth) * tmpHeight;
        const bool tmpSane = tmpWidth > 0 && tmpHeight > 0 && tmpWidth <= KMaxSide && tmpHeight <= KMaxSide &&
                             tmpWidth <= aRequest.iMaxWidth && tmpHeight <= aRequest.iMaxHeight &&
                             aHeader[EPixels] <= tmpArea && aHeader[ERuns] <= tmpArea &&
                             (aHeader[ERuns] != 0 || aHeader[EPixels] == tmpArea) &&
                             aHeader[ERowOrder] <= 1u &&
                             static_cast<uint64_t>(aStat.st_size) ==
                                 EHeaderWords * sizeof(uint32_t) + BodyBytes(aHeader);
        tmpResult = tmpSane ? CPictureStore::EStoreUsed : CPictureStore::EStoreDamaged;
        }
    if (tmpResult != CPictureStore::EStoreUsed)
        {
        close(aDescriptor);
        aDescriptor = -1;
        }
    return tmpResult;
    }

// One line for a stored file that is not used: "Stored picture NAME
// damaged: made again from its BMP" (or stale). Nothing for a missing one.
void LogRemade(const char* aName, CPictureStore::ELoadResult aResult)
    {
    if (aResult != CPictureStore::EStoreDamaged && aResult != CPictureStore::EStoreStale)
        {
        return;
        }
    char tmpLine[KMaxDevicePathSize + 64];
    snprintf(tmpLine, sizeof(tmpLine), "Stored picture %s %s: made again from its BMP", aName,
             CPictureStore::Describe(aResult));
    Log(tmpLine);
    }

void LogDamaged(const char* aName)
    {
    LogRemade(aName, CPictureStore::EStoreDamaged);
    }

// Whether aFrameBuffer keeps its pixels as a aWidth x aHeight image keeps
// its own (column after column, each from the bottom row up), or with
// aRows row after row from the top, from the start of its memory.
bool InImageOrder(MFrameBuffer& aFrameBuffer, unsigned int aWidth, unsigned int aHeight, bool aRows)
    {
    if (aFrameBuffer.GetWidth() != aWidth || aFrameBuffer.GetHeight() != aHeight ||
        aFrameBuffer.GetBitsPerPixel() != 16)
        {
        return false;
        }
    const unsigned int tmpCorners[4][2] = {{0, 0}, {aWidth - 1, 0}, {0, aHeight - 1}, {aWidth - 1, aHeight - 1}};
    for (const auto& tmpCorner : tmpCorners)
        {
        const unsigned int tmpWant = aRows ? (tmpCorner[1] * aWidth + tmpCorner[0]) * 2
                                           : (tmpCorner[0] * aHeight + (aHeight - 1 - tmpCorner[1])) * 2;
        if (aFrameBuffer.GetPixelOffset(tmpCorner[0], tmpCorner[1]) != tmpWant)
            {
            return false;
            }
        }
    return true;
    }
}

namespace
{
// Hashes the stored file open on aStored (its header read) a block at a
// time, and vouches for it when the hash is its own. Closes aStored.
bool CheckBody(int aStored, const uint32_t aHeader[EHeaderWords], const struct stat& aStat)
    {
    if (IsVouched(aStat))
        {
        close(aStored);
        return true;
        }
    uint32_t tmpBlock[1024];
    size_t tmpLeft = BodyBytes(aHeader);
    uint32_t tmpHash = KContentHashStart;
    while (tmpLeft > 0)
        {
        const size_t tmpWanted = tmpLeft < sizeof(tmpBlock) ? tmpLeft : sizeof(tmpBlock);
        if (ReadWhole(aStored, tmpBlock, tmpWanted) != tmpWanted)
            {
            break;
            }
        tmpHash = HashContent(tmpHash, tmpBlock, tmpWanted);
        tmpLeft -= tmpWanted;
        }
    close(aStored);
    const bool tmpGood = tmpLeft == 0 && tmpHash == aHeader[EHash];
    if (tmpGood)
        {
        Vouch(aStat);
        }
    return tmpGood;
    }
}

namespace
{
// Writes a stored file whole (temporary name, sync, rename) and trusts it.
bool WriteStored(const char* aFolder, const char* aName, const uint32_t aHeader[EHeaderWords], const void* aIndex,
                 size_t aIndexBytes, const void* aRuns, size_t aRunBytes, const void* aPixels, size_t aPixelBytes)
    {
    // The folder is made on first use; a card that refuses it refuses the file too.
    mkdir(TDevicePath(aFolder).Ptr(), 0755);
    CDurableFile tmpFile;
    bool tmpWritten = tmpFile.Open(aName) == 0 && tmpFile.Write(aHeader, EHeaderWords * sizeof(uint32_t)) == 0;
    if (aIndexBytes > 0)
        {
        tmpWritten = tmpWritten && tmpFile.Write(aIndex, aIndexBytes) == 0 && tmpFile.Write(aRuns, aRunBytes) == 0;
        }
    tmpWritten = tmpWritten && tmpFile.Write(aPixels, aPixelBytes) == 0 && tmpFile.CommitReplacing() == 0;
    struct stat tmpStored;
    if (tmpWritten && stat(TDevicePath(aName).Ptr(), &tmpStored) == 0)
        {
        Vouch(tmpStored);
        }
    if (tmpWritten)
        {
        ++gSaves;
        }
    return tmpWritten;
    }
}

const char* CPictureStore::Describe(ELoadResult aResult)
    {
    static const char* const KWords[] = {"used", "missing", "stale", "damaged"};
    return static_cast<unsigned int>(aResult) < sizeof(KWords) / sizeof(KWords[0]) ? KWords[aResult] : "unknown";
    }

void CPictureStore::SetLogWriter(void (*aWriter)(const char* aLine))
    {
    gLogWriter = aWriter;
    }

unsigned long CPictureStore::Loads()
    {
    return gLoads;
    }

unsigned long CPictureStore::Saves()
    {
    return gSaves;
    }

CImage* CPictureStore::Load(const char* aFolder, const char* aPath, const struct stat& aVersion,
                            const TImageRequest& aRequest, ELoadResult& aResult)
    {
    char tmpName[KMaxDevicePathSize];
    if (!StoredName(aFolder, aPath, aRequest, tmpName, sizeof(tmpName)))
        {
        aResult = EStoreMissing;
        return nullptr;
        }
    int tmpFile = -1;
    uint32_t tmpHeader[EHeaderWords];
    struct stat tmpStored;
    aResult = OpenStored(tmpName, aPath, aVersion, aRequest, tmpFile, tmpHeader, tmpStored);
    if (aResult == EStoreUsed && tmpHeader[ERowOrder] != (aRequest.iRows ? 1u : 0u))
        {
        // Kept in the other order (or a full-screen picture kept for a
        // row-layout screen under a column request): made again, never drawn.
        close(tmpFile);
        aResult = EStoreStale;
        }
    if (aResult != EStoreUsed)
        {
        LogRemade(tmpName, aResult);
        return nullptr;
        }
    const unsigned int tmpWidth = tmpHeader[EWidth];
    const unsigned int tmpHeight = tmpHeader[EHeight];
    const uint32_t tmpRuns = tmpHeader[ERuns];
    const uint32_t tmpPixels = tmpHeader[EPixels];
    const unsigned int tmpLines = StoredLines(tmpHeader);
    const unsigned int tmpLineLength = aRequest.iRows ? tmpWidth : tmpHeight;
    CImage* tmpImage =
        new (std::nothrow) CImage(tmpWidth, tmpHeight, static_cast<int>(tmpHeader[EKey]), aRequest.iRows);
    // Room as a decoded image has it: a keyed image its drawn pixels, an
    // opaque one a spare value past its last line.
    const size_t tmpValues = tmpRuns != 0 ? (tmpPixels > 0 ? tmpPixels : 1) : static_cast<size_t>(tmpPixels) + 1;
    bool tmpGood = tmpImage != nullptr;
    if (tmpGood)
        {
        tmpImage->iImageData = static_cast<unsigned short*>(malloc(tmpValues * sizeof(unsigned short)));
        tmpImage->iPackedPixels = tmpRuns != 0 ? tmpPixels : 0;
        tmpGood = tmpImage->iImageData != nullptr;
        }
    uint32_t tmpHash = KContentHashStart;
    if (tmpGood && tmpRuns != 0)
        {
        tmpImage->iRunIndex = new (std::nothrow) unsigned int[tmpLines + 1];
        tmpImage->iRuns = new (std::nothrow) CImage::TRun[tmpRuns + 1];
        const size_t tmpIndexBytes = (tmpLines + 1) * sizeof(unsigned int);
        const size_t tmpRunBytes = static_cast<size_t>(tmpRuns) * sizeof(CImage::TRun);
        tmpGood = tmpImage->iRunIndex != nullptr && tmpImage->iRuns != nullptr &&
                  ReadWhole(tmpFile, tmpImage->iRunIndex, tmpIndexBytes) == tmpIndexBytes &&
                  ReadWhole(tmpFile, tmpImage->iRuns, tmpRunBytes) == tmpRunBytes;
        if (tmpGood)
            {
            tmpHash = HashContent(tmpHash, tmpImage->iRunIndex, tmpIndexBytes);
            tmpHash = HashContent(tmpHash, tmpImage->iRuns, tmpRunBytes);
            }
        }
    const size_t tmpPixelBytes = static_cast<size_t>(tmpPixels) * sizeof(unsigned short);
    tmpGood = tmpGood && ReadWhole(tmpFile, tmpImage->iImageData, tmpPixelBytes) == tmpPixelBytes;
    close(tmpFile);
    const bool tmpVouched = IsVouched(tmpStored);
    tmpGood = tmpGood && (tmpVouched || HashContent(tmpHash, tmpImage->iImageData, tmpPixelBytes) == tmpHeader[EHash]);
    // The runs must lie in their lines and account for every pixel kept.
    if (tmpGood && tmpRuns != 0)
        {
        const unsigned int* tmpIndex = tmpImage->iRunIndex;
        uint64_t tmpDrawn = 0;
        tmpGood = tmpIndex[0] == 0 && tmpIndex[tmpLines] == tmpRuns;
        for (unsigned int tmpColumn = 0; tmpGood && tmpColumn < tmpLines; ++tmpColumn)
            {
            tmpGood = tmpIndex[tmpColumn] <= tmpIndex[tmpColumn + 1] && tmpIndex[tmpColumn + 1] <= tmpRuns;
            for (unsigned int tmpRun = tmpIndex[tmpColumn]; tmpGood && tmpRun < tmpIndex[tmpColumn + 1]; ++tmpRun)
                {
                const CImage::TRun& tmpThis = tmpImage->iRuns[tmpRun];
                tmpGood = tmpThis.iLength > 0 && static_cast<unsigned int>(tmpThis.iStart) + tmpThis.iLength <= tmpLineLength;
                tmpDrawn += tmpThis.iLength;
                }
            }
        tmpGood = tmpGood && tmpDrawn == tmpPixels;
        }
    if (!tmpGood)
        {
        delete tmpImage;
        aResult = EStoreDamaged;
        LogDamaged(tmpName);
        return nullptr;
        }
    Vouch(tmpStored);
    ++gLoads;
    return tmpImage;
    }

bool CPictureStore::Save(const char* aFolder, const char* aPath, const struct stat& aVersion,
                         const TImageRequest& aRequest, const CImage& aImage)
    {
    char tmpName[KMaxDevicePathSize];
    if (!aImage.iComplete || aImage.iImageData == nullptr || aImage.iWidth == 0 || aImage.iHeight == 0 ||
        aImage.iRows != aRequest.iRows || !StoredName(aFolder, aPath, aRequest, tmpName, sizeof(tmpName)))
        {
        return false;
        }
    uint32_t tmpHeader[EHeaderWords];
    DescribeHeader(aVersion, aRequest, tmpHeader);
    if (!BmpHash(aPath, aVersion, tmpHeader[EBmpContentHash]))
        {
        return false;
        }
    const bool tmpKeyed = aImage.iRunIndex != nullptr;
    const uint32_t tmpRuns = tmpKeyed ? aImage.iRunIndex[aImage.Lines()] : 0;
    const uint32_t tmpPixels = tmpKeyed ? aImage.iPackedPixels : aImage.iWidth * aImage.iHeight;
    tmpHeader[EWidth] = aImage.iWidth;
    tmpHeader[EHeight] = aImage.iHeight;
    tmpHeader[EKey] = static_cast<uint32_t>(aImage.iTransparentColour);
    tmpHeader[EPixels] = tmpPixels;
    tmpHeader[ERuns] = tmpRuns;
    if (tmpKeyed && tmpRuns == 0)
        {
        // Nothing drawn at all: not worth a file (and not one the format holds).
        return false;
        }
    const size_t tmpIndexBytes = tmpKeyed ? (aImage.Lines() + 1) * sizeof(unsigned int) : 0;
    const size_t tmpRunBytes = static_cast<size_t>(tmpRuns) * sizeof(CImage::TRun);
    const size_t tmpPixelBytes = static_cast<size_t>(tmpPixels) * sizeof(unsigned short);
    uint32_t tmpHash = KContentHashStart;
    if (tmpKeyed)
        {
        tmpHash = HashContent(tmpHash, aImage.iRunIndex, tmpIndexBytes);
        tmpHash = HashContent(tmpHash, aImage.iRuns, tmpRunBytes);
        }
    tmpHeader[EHash] = HashContent(tmpHash, aImage.iImageData, tmpPixelBytes);

    return WriteStored(aFolder, tmpName, tmpHeader, aImage.iRunIndex, tmpIndexBytes, aImage.iRuns, tmpRunBytes,
                       aImage.iImageData, tmpPixelBytes);
    }

bool CPictureStore::DrawPicture(const char* aFolder, const char* aPath, const TImageRequest& aRequest,
                                MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, TBmpRefusal* aRefusal)
    {
    if (aRefusal != nullptr)
        {
        memset(aRefusal, 0, sizeof(*aRefusal));
        }
    struct stat tmpVersion;
    if (stat(aPath, &tmpVersion) != 0 || !S_ISREG(tmpVersion.st_mode))
        {
        return false;
        }
    char tmpName[KMaxDevicePathSize];
    int tmpStored = -1;
    uint32_t tmpHeader[EHeaderWords];
    struct stat tmpStoredStat;
    ELoadResult tmpResult = EStoreMissing;
    if (StoredName(aFolder, aPath, aRequest, tmpName, sizeof(tmpName)))
        {
        tmpResult = OpenStored(tmpName, aPath, tmpVersion, aRequest, tmpStored, tmpHeader, tmpStoredStat);
        }
    if (tmpResult == EStoreUsed && tmpHeader[ERuns] == 0 && aX == 0 && aY == 0 &&
        InImageOrder(aFrameBuffer, tmpHeader[EWidth], tmpHeader[EHeight], tmpHeader[ERowOrder] != 0))
        {
        // The screen holds the picture exactly as the file does: one read,
        // checked before anything is drawn over it.
        const size_t tmpBytes = static_cast<size_t>(tmpHeader[EPixels]) * sizeof(unsigned short);
        char* tmpPixels = aFrameBuffer.GetScreenBuffer();
        const bool tmpGood = ReadWhole(tmpStored, tmpPixels, tmpBytes) == tmpBytes &&
                             (IsVouched(tmpStoredStat) ||
                              HashContent(KContentHashStart, tmpPixels, tmpBytes) == tmpHeader[EHash]);
        close(tmpStored);
        if (tmpGood)
            {
            Vouch(tmpStoredStat);
            ++gLoads;
            return true;
            }
        // Every pixel is drawn again from the BMP below.
        LogDamaged(tmpName);
        tmpResult = EStoreStale;
        }
    else if (tmpStored >= 0)
        {
        close(tmpStored);
        }
    CImage* tmpImage = nullptr;
    if (tmpResult == EStoreUsed)
        {
        tmpImage = Load(aFolder, aPath, tmpVersion, aRequest, tmpResult);
        }
    else if (tmpResult == EStoreDamaged)
        {
        LogDamaged(tmpName);
        }
    if (tmpImage == nullptr)
        {
        // Straight from the file, row by row, holding no image (Prepare
        // makes the stored form).
        return MImage::DrawBMPFile(open(aPath, O_RDONLY | O_NONBLOCK), aRequest, aFrameBuffer, aX, aY, aRefusal);
        }
    const bool tmpDrawn = tmpImage->Render(aFrameBuffer, aX, aY);
    delete tmpImage;
    return tmpDrawn;
    }

bool CPictureStore::Prepare(const char* aFolder, const char* aPath, const TImageRequest& aRequest,
                            MFrameBuffer& aScratch)
    {
    struct stat tmpVersion;
    char tmpName[KMaxDevicePathSize];
    if (stat(aPath, &tmpVersion) != 0 || !S_ISREG(tmpVersion.st_mode) ||
        !StoredName(aFolder, aPath, aRequest, tmpName, sizeof(tmpName)))
        {
        return false;
        }
    const unsigned int tmpWidth = aScratch.GetWidth();
    const unsigned int tmpHeight = aScratch.GetHeight();
    // A row-layout screen keeps the picture row by row.
    const bool tmpRows = !InImageOrder(aScratch, tmpWidth, tmpHeight, false);
    int tmpStored = -1;
    uint32_t tmpHeader[EHeaderWords];
    struct stat tmpStoredStat;
    ELoadResult tmpResult = OpenStored(tmpName, aPath, tmpVersion, aRequest, tmpStored, tmpHeader, tmpStoredStat);
    if (tmpResult == EStoreUsed && tmpHeader[ERowOrder] != (tmpRows ? 1u : 0u))
        {
        close(tmpStored);
        tmpResult = EStoreStale;
        }
    if (tmpResult == EStoreUsed && CheckBody(tmpStored, tmpHeader, tmpStoredStat))
        {
        return true;
        }
    LogRemade(tmpName, tmpResult == EStoreUsed ? EStoreDamaged : tmpResult);
    uint32_t tmpBmpHash = 0;
    if (!BmpHash(aPath, tmpVersion, tmpBmpHash))
        {
        return false;
        }
    // Only a picture of the surface's own size covers every pixel.
    unsigned char tmpBmp[26];
    const int tmpFile = open(aPath, O_RDONLY | O_NONBLOCK);
    const bool tmpHeaderRead = tmpFile >= 0 && ReadWhole(tmpFile, tmpBmp, sizeof(tmpBmp)) == sizeof(tmpBmp);
    if (tmpFile >= 0)
        {
        close(tmpFile);
        }
    int32_t tmpBmpSize[2] = {0, 0};
    memcpy(tmpBmpSize, tmpBmp + 18, sizeof(tmpBmpSize));
    if (!tmpHeaderRead || tmpBmpSize[0] != static_cast<int32_t>(tmpWidth) ||
        (tmpBmpSize[1] != static_cast<int32_t>(tmpHeight) && tmpBmpSize[1] != -static_cast<int32_t>(tmpHeight)) ||
        !InImageOrder(aScratch, tmpWidth, tmpHeight, tmpRows))
        {
        return false;
        }
    // The surface filled with the key first: after the draw a pixel holds
    // the key exactly when the picture left it undrawn (a drawn pixel never
    // has the key's value), so a picture with no such pixel is the screen's
    // memory as it stands, and that is its stored form.
    const bool tmpKeyed = aRequest.iRed >= 0;
    const uint16_t tmpKey = tmpKeyed ? static_cast<uint16_t>(MakeRGB565(static_cast<unsigned int>(aRequest.iRed),
                                                                       static_cast<unsigned int>(aRequest.iGreen),
                                                                       static_cast<unsigned int>(aRequest.iBlue)))
                                     : 0;
    uint16_t* tmpPixels = reinterpret_cast<uint16_t*>(aScratch.GetScreenBuffer());
    const size_t tmpCount = static_cast<size_t>(tmpWidth) * tmpHeight;
    for (size_t tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
        {
        tmpPixels[tmpAt] = tmpKey;
        }
    bool tmpWhole = MImage::DrawBMPFile(open(aPath, O_RDONLY | O_NONBLOCK), aRequest, aScratch, 0, 0, nullptr);
    for (size_t tmpAt = 0; tmpWhole && tmpKeyed && tmpAt < tmpCount; ++tmpAt)
        {
        tmpWhole = tmpPixels[tmpAt] != tmpKey;
        }
    bool tmpSaved = false;
    if (tmpWhole)
        {
        const size_t tmpBytes = tmpCount * sizeof(uint16_t);
        DescribeHeader(tmpVersion, aRequest, tmpHeader);
        tmpHeader[EBmpContentHash] = tmpBmpHash;
        tmpHeader[EWidth] = tmpWidth;
        tmpHeader[EHeight] = tmpHeight;
        tmpHeader[EKey] = tmpKeyed ? tmpKey : 0xFFFFFFFFu;
        tmpHeader[EPixels] = static_cast<uint32_t>(tmpCount);
        tmpHeader[ERuns] = 0;
        tmpHeader[ERowOrder] = tmpRows ? 1 : 0;
        tmpHeader[EHash] = HashContent(KContentHashStart, tmpPixels, tmpBytes);
        tmpSaved = WriteStored(aFolder, tmpName, tmpHeader, nullptr, 0, nullptr, 0, tmpPixels, tmpBytes);
        }
    memset(tmpPixels, 0, tmpCount * sizeof(uint16_t));
    return tmpSaved;
    }

unsigned int CPictureStore::CheckFolder(const char* aFolder)
    {
    DIR* tmpFolder = opendir(TDevicePath(aFolder).Ptr());
    if (tmpFolder == nullptr)
        {
        return 0;
        }
    unsigned int tmpChecked = 0;
    for (unsigned int tmpSeen = 0; tmpSeen < KMaxVouched; ++tmpSeen)
        {
        const struct dirent* tmpEntry = readdir(tmpFolder);
        if (tmpEntry == nullptr)
            {
            break;
            }
        const size_t tmpLength = strlen(tmpEntry->d_name);
        if (tmpLength < 4 || strcmp(tmpEntry->d_name + tmpLength - 4, ".pix") != 0)
            {
            continue;
            }
        char tmpName[KMaxDevicePathSize];
        snprintf(tmpName, sizeof(tmpName), "%s%s", aFolder, tmpEntry->d_name);
        const int tmpStored = open(TDevicePath(tmpName).Ptr(), O_RDONLY | O_NONBLOCK);
        uint32_t tmpHeader[EHeaderWords];
        struct stat tmpStat;
        if (tmpStored < 0)
            {
            continue;
            }
        // Only the header's own numbers are checked here; which BMP and
        // request it belongs to is asked when it is drawn.
        const bool tmpRead = fstat(tmpStored, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode) &&
                             ReadWhole(tmpStored, tmpHeader, sizeof(tmpHeader)) == sizeof(tmpHeader) &&
                             memcmp(tmpHeader, KMagic, sizeof(KMagic)) == 0 && tmpHeader[EVersion] == KVersion &&
                             tmpHeader[EWidth] <= KMaxSide && tmpHeader[EHeight] <= KMaxSide &&
                             tmpHeader[ERuns] <= tmpHeader[EWidth] * tmpHeader[EHeight] &&
                             tmpHeader[EPixels] <= tmpHeader[EWidth] * tmpHeader[EHeight] &&
                             static_cast<uint64_t>(tmpStat.st_size) == sizeof(tmpHeader) + BodyBytes(tmpHeader);
        if (!tmpRead)
            {
            close(tmpStored);
            continue;
            }
        tmpChecked += CheckBody(tmpStored, tmpHeader, tmpStat) ? 1 : 0;
        }
    closedir(tmpFolder);
    return tmpChecked;
    }
