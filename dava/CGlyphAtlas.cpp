// Reads, checks and writes the glyph atlas: a font file's glyphs rendered
// beforehand, so that start-up and first drawing need no FreeType.
#include "dava/CGlyphAtlas.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "dava/CBitmappedFont.h"
#include "dava/CFreeTypeGlyphMaker.h"
#include "lib/CDurableFile.h"
#include "lib/ContentHash.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

namespace
{
const unsigned char KMagic[4] = {'F', 'M', 'G', 'A'};
const uint32_t KVersion = 1;
// An atlas is some tens of kilobytes; anything far larger is not one.
const unsigned int KMaxAtlasBytes = 1024 * 1024;

// File header: magic, version, font size, font hash, the stamp (four
// words), the count of sizes; then per size four words.
const unsigned int KFontSizeAt = 8;
const unsigned int KFontHashAt = 12;
const unsigned int KStampAt = 16;
const unsigned int KStampWords = 4;
const unsigned int KCountAt = 32;
const unsigned int KIndexAt = 36;
const unsigned int KIndexEntry = 16;

// A size: pixel size, four parameters, blank width, glyph count, records.
const unsigned int KParametersAt = 4;
const unsigned int KBlankWidthAt = 20;
const unsigned int KGlyphCountAt = 24;
const unsigned int KRecordsAt = 28;
const unsigned int KGlyphCount = 256;
const unsigned int KRecordSize = 20;
const unsigned int KBitsAt = KRecordsAt + KGlyphCount * KRecordSize;

unsigned long gFontHashes = 0;

uint32_t Get32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | static_cast<uint32_t>(aAt[1]) << 8 | static_cast<uint32_t>(aAt[2]) << 16 |
           static_cast<uint32_t>(aAt[3]) << 24;
    }

unsigned int Get16(const unsigned char* aAt)
    {
    return static_cast<unsigned int>(aAt[0]) | static_cast<unsigned int>(aAt[1]) << 8;
    }

int GetSigned16(const unsigned char* aAt)
    {
    return static_cast<int16_t>(static_cast<uint16_t>(Get16(aAt)));
    }

void Put32(unsigned char* aAt, uint32_t aValue)
    {
    aAt[0] = static_cast<unsigned char>(aValue);
    aAt[1] = static_cast<unsigned char>(aValue >> 8);
    aAt[2] = static_cast<unsigned char>(aValue >> 16);
    aAt[3] = static_cast<unsigned char>(aValue >> 24);
    }

void Put16(unsigned char* aAt, unsigned int aValue)
    {
    aAt[0] = static_cast<unsigned char>(aValue);
    aAt[1] = static_cast<unsigned char>(aValue >> 8);
    }

// The stamp of a font file: modification and change times, seconds and
// nanoseconds. A stamp of zeros never matches.
void StampOf(const struct stat& aStat, uint32_t aStamp[KStampWords])
    {
    aStamp[0] = static_cast<uint32_t>(aStat.st_mtim.tv_sec);
    aStamp[1] = static_cast<uint32_t>(aStat.st_mtim.tv_nsec);
    aStamp[2] = static_cast<uint32_t>(aStat.st_ctim.tv_sec);
    aStamp[3] = static_cast<uint32_t>(aStat.st_ctim.tv_nsec);
    }

bool StampMatches(const unsigned char* aHeader, const uint32_t aStamp[KStampWords])
    {
    bool tmpAllZero = true;
    for (unsigned int tmpWord = 0; tmpWord < KStampWords; ++tmpWord)
        {
        const uint32_t tmpKept = Get32(aHeader + KStampAt + 4 * static_cast<size_t>(tmpWord));
        if (tmpKept != aStamp[tmpWord])
            {
            return false;
            }
        tmpAllZero = tmpAllZero && tmpKept == 0;
        }
    return !tmpAllZero;
    }

// Maps the open file aDescriptor whole, read-only; null when it is not a
// regular file, is empty, larger than aLimit, or cannot be mapped.
const unsigned char* MapFile(int aDescriptor, unsigned int aLimit, unsigned int& aLength)
    {
    struct stat tmpStat;
    if (fstat(aDescriptor, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode) || tmpStat.st_size <= 0 ||
        static_cast<unsigned long long>(tmpStat.st_size) > aLimit)
        {
        return nullptr;
        }
    aLength = static_cast<unsigned int>(tmpStat.st_size);
    void* tmpMapping = mmap(nullptr, aLength, PROT_READ, MAP_PRIVATE, aDescriptor, 0);
    return tmpMapping == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(tmpMapping);
    }

// One size built for writing: its bytes and its hash.
struct TBuiltSize
    {
    unsigned char* iBytes;
    unsigned int iLength;
    unsigned int iPixelSize;
    };

// Renders one size of aFontFile into a new size block; false when the file
// gives no font at that size.
bool BuildSize(const char* aFontFile, unsigned int aPixelSize, TBuiltSize& aSize)
    {
    CFreeTypeGlyphMaker tmpFont(aFontFile, static_cast<int>(aPixelSize), nullptr);
    if (!tmpFont.OpenFace())
        {
        return false;
        }
    CBitmappedFont::CBitmapData* tmpGlyphs = new (std::nothrow) CBitmappedFont::CBitmapData[KGlyphCount];
    unsigned char* tmpKinds = new (std::nothrow) unsigned char[KGlyphCount];
    if (tmpGlyphs == nullptr || tmpKinds == nullptr)
        {
        delete[] tmpGlyphs;
        delete[] tmpKinds;
        return false;
        }
    unsigned int tmpLength = KBitsAt;
    tmpKinds[0] = CAtlasGlyphs::EGlyphNotHeld;
    for (unsigned int tmpChar = 1; tmpChar < KGlyphCount; ++tmpChar)
        {
        TGlyphImage tmpMade;
        if (!tmpFont.MakeGlyph(tmpChar, tmpMade))
            {
            tmpKinds[tmpChar] = CAtlasGlyphs::EGlyphBlank;
            continue;
            }
        // Taken into the table's entry as a font takes it: a glyph too
        // large for the entry keeps no bitmap.
        CBitmappedFont::CBitmapData& tmpGlyph = tmpGlyphs[tmpChar];
        tmpGlyph.Inititalise(tmpChar, tmpMade.iBitmapWidth, tmpMade.iBitmapHeight, tmpMade.iBytesPerLine,
                             tmpMade.iCharWidth, tmpMade.iCharHeight, tmpMade.iXOffset, tmpMade.iYOffset,
                             tmpMade.iData);
        tmpKinds[tmpChar] = tmpGlyph.iData != nullptr ? CAtlasGlyphs::EGlyphReady : CAtlasGlyphs::EGlyphNotHeld;
        if (tmpKinds[tmpChar] == CAtlasGlyphs::EGlyphReady)
            {
            tmpLength += tmpGlyph.iBitmapHeight * tmpGlyph.iBitmapBytesPerLine;
            }
        }
    // Each size a whole number of words, so that the next starts aligned.
    tmpLength = (tmpLength + 3u) & ~3u;
    aSize.iBytes = new (std::nothrow) unsigned char[tmpLength];
    const bool tmpBuilt = aSize.iBytes != nullptr;
    if (tmpBuilt)
        {
        unsigned char* tmpOut = aSize.iBytes;
        memset(tmpOut, 0, tmpLength);
        Put32(tmpOut, aPixelSize);
        for (unsigned int tmpParameter = 0; tmpParameter < 4; ++tmpParameter)
            {
            Put32(tmpOut + KParametersAt + 4 * static_cast<size_t>(tmpParameter),
                  static_cast<uint32_t>(tmpFont.FontParameter(static_cast<MFont::EFontParameters>(tmpParameter))));
            }
        Put32(tmpOut + KBlankWidthAt, tmpFont.BlankWidth());
        Put32(tmpOut + KGlyphCountAt, KGlyphCount);
        unsigned int tmpBitsAt = KBitsAt;
        for (unsigned int tmpChar = 0; tmpChar < KGlyphCount; ++tmpChar)
            {
            unsigned char* tmpRecord = tmpOut + KRecordsAt + static_cast<size_t>(tmpChar) * KRecordSize;
            tmpRecord[0] = tmpKinds[tmpChar];
            if (tmpKinds[tmpChar] != CAtlasGlyphs::EGlyphReady)
                {
                continue;
                }
            const CBitmappedFont::CBitmapData& tmpGlyph = tmpGlyphs[tmpChar];
            Put16(tmpRecord + 2, tmpGlyph.iBitmapWidth);
            Put16(tmpRecord + 4, tmpGlyph.iBitmapHeight);
            Put16(tmpRecord + 6, tmpGlyph.iBitmapBytesPerLine);
            Put16(tmpRecord + 8, tmpGlyph.iCharWidth);
            Put16(tmpRecord + 10, tmpGlyph.iCharHeight);
            Put16(tmpRecord + 12, static_cast<unsigned int>(tmpGlyph.iXOffset) & 0xFFFFu);
            Put16(tmpRecord + 14, static_cast<unsigned int>(tmpGlyph.iYOffset) & 0xFFFFu);
            Put32(tmpRecord + 16, tmpBitsAt);
            const unsigned int tmpBits = tmpGlyph.iBitmapHeight * tmpGlyph.iBitmapBytesPerLine;
            memcpy(tmpOut + tmpBitsAt, tmpGlyph.iData, tmpBits);
            tmpBitsAt += tmpBits;
            }
        aSize.iLength = tmpLength;
        aSize.iPixelSize = aPixelSize;
        }
    delete[] tmpGlyphs;
    delete[] tmpKinds;
    return tmpBuilt;
    }
}

CAtlasGlyphs::CAtlasGlyphs(void* aMapping, size_t aMappingLength, const unsigned char* aSection)
    : iMapping(aMapping), iMappingLength(aMappingLength), iSection(aSection)
    {
    }

CAtlasGlyphs::~CAtlasGlyphs()
    {
    munmap(iMapping, iMappingLength);
    }

unsigned int CAtlasGlyphs::PixelSize() const
    {
    return Get32(iSection);
    }

int CAtlasGlyphs::Parameter(MFont::EFontParameters aParameter) const
    {
    const unsigned int tmpIndex = static_cast<unsigned int>(aParameter);
    return tmpIndex < 4 ? static_cast<int32_t>(Get32(iSection + KParametersAt + 4 * static_cast<size_t>(tmpIndex))) : 0;
    }

unsigned int CAtlasGlyphs::BlankWidth() const
    {
    return Get32(iSection + KBlankWidthAt);
    }

CAtlasGlyphs::EGlyphKind CAtlasGlyphs::Glyph(unsigned int aChar, TGlyph& aGlyph) const
    {
    if (aChar >= KGlyphCount)
        {
        return EGlyphNotHeld;
        }
    const unsigned char* tmpRecord = iSection + KRecordsAt + static_cast<size_t>(aChar) * KRecordSize;
    const EGlyphKind tmpKind = static_cast<EGlyphKind>(tmpRecord[0]);
    if (tmpKind == EGlyphReady)
        {
        aGlyph.iBitmapWidth = Get16(tmpRecord + 2);
        aGlyph.iBitmapHeight = Get16(tmpRecord + 4);
        aGlyph.iBytesPerLine = Get16(tmpRecord + 6);
        aGlyph.iCharWidth = Get16(tmpRecord + 8);
        aGlyph.iCharHeight = Get16(tmpRecord + 10);
        aGlyph.iXOffset = GetSigned16(tmpRecord + 12);
        aGlyph.iYOffset = GetSigned16(tmpRecord + 14);
        aGlyph.iData = iSection + Get32(tmpRecord + 16);
        }
    return tmpKind;
    }

bool CAtlasGlyphs::IsWellFormed(const unsigned char* aSection, unsigned int aLength)
    {
    if (aLength < KBitsAt || Get32(aSection + KGlyphCountAt) != KGlyphCount || Get32(aSection + KBlankWidthAt) == 0)
        {
        return false;
        }
    for (unsigned int tmpChar = 0; tmpChar < KGlyphCount; ++tmpChar)
        {
        const unsigned char* tmpRecord = aSection + KRecordsAt + static_cast<size_t>(tmpChar) * KRecordSize;
        const unsigned int tmpKind = tmpRecord[0];
        if (tmpKind > EGlyphReady)
            {
            return false;
            }
        if (tmpKind != EGlyphReady)
            {
            continue;
            }
        // A drawn glyph has pixels and an advance; its bits lie inside.
        const unsigned long long tmpBits =
            static_cast<unsigned long long>(Get16(tmpRecord + 4)) * Get16(tmpRecord + 6);
        const unsigned long long tmpAt = Get32(tmpRecord + 16);
        if (Get16(tmpRecord + 2) == 0 || tmpBits == 0 || Get16(tmpRecord + 8) == 0 || tmpAt < KBitsAt ||
            tmpAt + tmpBits > aLength)
            {
            return false;
            }
        }
    return true;
    }

const char* CGlyphAtlas::Describe(ELoadResult aResult)
    {
    switch (aResult)
        {
        case EAtlasReady:
            return "ready";
        case EAtlasMissing:
            return "missing";
        case EAtlasUnreadable:
            return "unreadable";
        case EAtlasDamaged:
            return "damaged or cut short";
        case EAtlasOtherFont:
            return "made from another font file";
        }
    return "unknown";
    }

const char* CGlyphAtlas::Describe(EWriteResult aResult)
    {
    switch (aResult)
        {
        case EWriteDone:
            return "written";
        case EWriteNoFont:
            return "not written: the font file gives no font";
        case EWriteFailed:
            return "not written: the card refused it";
        }
    return "unknown";
    }

CGlyphAtlas::CGlyphAtlas() : iFile(nullptr), iFileLength(0), iDescriptor(-1)
    {
    }

CGlyphAtlas::~CGlyphAtlas()
    {
    Release();
    }

void CGlyphAtlas::Release()
    {
    if (iFile != nullptr)
        {
        munmap(const_cast<unsigned char*>(iFile), iFileLength);
        }
    if (iDescriptor >= 0)
        {
        close(iDescriptor);
        }
    iFile = nullptr;
    iFileLength = 0;
    iDescriptor = -1;
    }

unsigned long CGlyphAtlas::FontHashes()
    {
    return gFontHashes;
    }

bool CGlyphAtlas::HashFile(const char* aDevicePath, uint32_t& aHash, uint32_t& aSize)
    {
    const int tmpDescriptor = open(TDevicePath(aDevicePath).Ptr(), O_RDONLY | O_NONBLOCK);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    uint64_t tmpSize = 0;
    const bool tmpRead = HashFileContent(tmpDescriptor, aHash, tmpSize);
    close(tmpDescriptor);
    aSize = static_cast<uint32_t>(tmpSize);
    return tmpRead;
    }

CGlyphAtlas::ELoadResult CGlyphAtlas::Load(const char* aAtlasFile, const char* aFontFile)
    {
    Release();
    const int tmpDescriptor = open(TDevicePath(aAtlasFile).Ptr(), O_RDONLY | O_NONBLOCK);
    if (tmpDescriptor < 0)
        {
        return errno == ENOENT ? EAtlasMissing : EAtlasUnreadable;
        }
    unsigned int tmpLength = 0;
    const unsigned char* tmpFile = MapFile(tmpDescriptor, KMaxAtlasBytes, tmpLength);
    if (tmpFile == nullptr)
        {
        close(tmpDescriptor);
        return EAtlasUnreadable;
        }
    iFile = tmpFile;
    iFileLength = tmpLength;
    iDescriptor = tmpDescriptor;
    const bool tmpHeaderFits = tmpLength >= KIndexAt && memcmp(tmpFile, KMagic, sizeof(KMagic)) == 0 &&
                               Get32(tmpFile + 4) == KVersion && Get32(tmpFile + KCountAt) <= KMaxSizes &&
                               KIndexAt + Get32(tmpFile + KCountAt) * KIndexEntry <= tmpLength;
    bool tmpIndexFits = tmpHeaderFits;
    for (unsigned int tmpSize = 0; tmpIndexFits && tmpSize < Get32(tmpFile + KCountAt); ++tmpSize)
        {
        const unsigned char* tmpEntry = tmpFile + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry;
        const unsigned long long tmpEnd = static_cast<unsigned long long>(Get32(tmpEntry + 4)) + Get32(tmpEntry + 8);
        tmpIndexFits = tmpEnd <= tmpLength && Get32(tmpEntry + 8) >= KBitsAt;
        }
    if (!tmpIndexFits)
        {
        Release();
        return EAtlasDamaged;
        }
    if (aFontFile == nullptr)
        {
        return EAtlasReady;
        }
    struct stat tmpFontStat;
    if (stat(TDevicePath(aFontFile).Ptr(), &tmpFontStat) != 0 || !S_ISREG(tmpFontStat.st_mode) ||
        static_cast<unsigned long long>(tmpFontStat.st_size) != Get32(tmpFile + KFontSizeAt))
        {
        Release();
        return EAtlasOtherFont;
        }
    uint32_t tmpStamp[KStampWords];
    StampOf(tmpFontStat, tmpStamp);
    if (StampMatches(tmpFile, tmpStamp))
        {
        return EAtlasReady;
        }
    uint32_t tmpHash = 0;
    uint32_t tmpFontSize = 0;
    ++gFontHashes;
    if (!HashFile(aFontFile, tmpHash, tmpFontSize) || tmpFontSize != Get32(tmpFile + KFontSizeAt) ||
        tmpHash != Get32(tmpFile + KFontHashAt))
        {
        Release();
        return EAtlasOtherFont;
        }
    // The same font under a new stamp (copied to the card, touched): the
    // stamp is renewed so that the next start need not hash it. When that
    // cannot be written the atlas is used all the same. The file is written
    // whole under a temporary name and renamed, so the mapping keeps the
    // contents it was checked with.
    unsigned char* tmpRenewed = new (std::nothrow) unsigned char[tmpLength];
    if (tmpRenewed != nullptr)
        {
        memcpy(tmpRenewed, tmpFile, tmpLength);
        for (unsigned int tmpWord = 0; tmpWord < KStampWords; ++tmpWord)
            {
            Put32(tmpRenewed + KStampAt + 4 * static_cast<size_t>(tmpWord), tmpStamp[tmpWord]);
            }
        WriteFileDurably(aAtlasFile, tmpRenewed, tmpLength, true);
        delete[] tmpRenewed;
        }
    return EAtlasReady;
    }

const unsigned char* CGlyphAtlas::Section(unsigned int aPixelSize, unsigned int& aLength) const
    {
    if (iFile == nullptr)
        {
        return nullptr;
        }
    const unsigned int tmpCount = Get32(iFile + KCountAt);
    for (unsigned int tmpSize = 0; tmpSize < tmpCount; ++tmpSize)
        {
        const unsigned char* tmpEntry = iFile + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry;
        if (Get32(tmpEntry) != aPixelSize)
            {
            continue;
            }
        const unsigned char* tmpSection = iFile + Get32(tmpEntry + 4);
        aLength = Get32(tmpEntry + 8);
        if (HashContent(KContentHashStart, tmpSection, aLength) != Get32(tmpEntry + 12) || Get32(tmpSection) != aPixelSize ||
            !CAtlasGlyphs::IsWellFormed(tmpSection, aLength))
            {
            return nullptr;
            }
        return tmpSection;
        }
    return nullptr;
    }

bool CGlyphAtlas::HasSize(unsigned int aPixelSize) const
    {
    if (iFile == nullptr)
        {
        return false;
        }
    const unsigned int tmpCount = Get32(iFile + KCountAt);
    for (unsigned int tmpSize = 0; tmpSize < tmpCount; ++tmpSize)
        {
        if (Get32(iFile + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry) == aPixelSize)
            {
            return true;
            }
        }
    return false;
    }

CAtlasGlyphs* CGlyphAtlas::TakeSize(unsigned int aPixelSize) const
    {
    unsigned int tmpLength = 0;
    const unsigned char* tmpSection = Section(aPixelSize, tmpLength);
    if (tmpSection == nullptr)
        {
        return nullptr;
        }
    // The pages that hold the size, mapped again on their own so that the
    // font keeps them after the whole file's mapping goes.
    static const size_t KPage = 4096;
    const size_t tmpAt = static_cast<size_t>(tmpSection - iFile);
    const size_t tmpFrom = tmpAt & ~(KPage - 1);
    const size_t tmpMappingLength = tmpAt + tmpLength - tmpFrom;
    void* tmpMapping = mmap(nullptr, tmpMappingLength, PROT_READ, MAP_PRIVATE, iDescriptor, static_cast<off_t>(tmpFrom));
    if (tmpMapping == MAP_FAILED)
        {
        return nullptr;
        }
    CAtlasGlyphs* tmpGlyphs = new (std::nothrow)
        CAtlasGlyphs(tmpMapping, tmpMappingLength, static_cast<const unsigned char*>(tmpMapping) + (tmpAt - tmpFrom));
    if (tmpGlyphs == nullptr)
        {
        munmap(tmpMapping, tmpMappingLength);
        }
    return tmpGlyphs;
    }

CGlyphAtlas::EWriteResult CGlyphAtlas::Write(const char* aAtlasFile, const char* aFontFile, const unsigned int* aSizes,
                                             unsigned int aCount)
    {
    if (aCount == 0 || aCount > KMaxSizes)
        {
        return EWriteNoFont;
        }
    uint32_t tmpFontHash = 0;
    uint32_t tmpFontSize = 0;
    struct stat tmpFontStat;
    if (stat(TDevicePath(aFontFile).Ptr(), &tmpFontStat) != 0 || !HashFile(aFontFile, tmpFontHash, tmpFontSize))
        {
        return EWriteNoFont;
        }
    TBuiltSize tmpSizes[KMaxSizes];
    memset(tmpSizes, 0, sizeof(tmpSizes));
    EWriteResult tmpResult = EWriteDone;
    for (unsigned int tmpSize = 0; tmpSize < aCount && tmpResult == EWriteDone; ++tmpSize)
        {
        if (!BuildSize(aFontFile, aSizes[tmpSize], tmpSizes[tmpSize]))
            {
            tmpResult = EWriteNoFont;
            }
        }
    unsigned char tmpHeader[KIndexAt + KMaxSizes * KIndexEntry];
    memset(tmpHeader, 0, sizeof(tmpHeader));
    const unsigned int tmpHeaderLength = KIndexAt + aCount * KIndexEntry;
    if (tmpResult == EWriteDone)
        {
        memcpy(tmpHeader, KMagic, sizeof(KMagic));
        Put32(tmpHeader + 4, KVersion);
        Put32(tmpHeader + KFontSizeAt, tmpFontSize);
        Put32(tmpHeader + KFontHashAt, tmpFontHash);
        // The stamp of the file just hashed: this device need not hash it
        // again while it stays as it is.
        uint32_t tmpStamp[KStampWords];
        StampOf(tmpFontStat, tmpStamp);
        for (unsigned int tmpWord = 0; tmpWord < KStampWords; ++tmpWord)
            {
            Put32(tmpHeader + KStampAt + 4 * static_cast<size_t>(tmpWord), tmpStamp[tmpWord]);
            }
        Put32(tmpHeader + KCountAt, aCount);
        unsigned int tmpAt = tmpHeaderLength;
        for (unsigned int tmpSize = 0; tmpSize < aCount; ++tmpSize)
            {
            unsigned char* tmpEntry = tmpHeader + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry;
            Put32(tmpEntry, tmpSizes[tmpSize].iPixelSize);
            Put32(tmpEntry + 4, tmpAt);
            Put32(tmpEntry + 8, tmpSizes[tmpSize].iLength);
            Put32(tmpEntry + 12, HashContent(KContentHashStart, tmpSizes[tmpSize].iBytes, tmpSizes[tmpSize].iLength));
            tmpAt += tmpSizes[tmpSize].iLength;
            }
        CDurableFile tmpFile;
        bool tmpWritten = tmpFile.Open(aAtlasFile) == 0 && tmpFile.Write(tmpHeader, tmpHeaderLength) == 0;
        for (unsigned int tmpSize = 0; tmpWritten && tmpSize < aCount; ++tmpSize)
            {
            tmpWritten = tmpFile.Write(tmpSizes[tmpSize].iBytes, tmpSizes[tmpSize].iLength) == 0;
            }
        tmpWritten = tmpWritten && tmpFile.CommitReplacing() == 0;
        tmpResult = tmpWritten ? EWriteDone : EWriteFailed;
        }
    for (unsigned int tmpSize = 0; tmpSize < aCount; ++tmpSize)
        {
        delete[] tmpSizes[tmpSize].iBytes;
        }
    return tmpResult;
    }
