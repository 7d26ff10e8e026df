// Reads and checks the glyph atlas: a font file's glyphs rendered
// beforehand, so that start-up and first drawing need no FreeType.
#include "dava/CGlyphAtlas.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "dava/GlyphAtlasFormat.h"
#include "lib/CDurableFile.h"
#include "lib/ContentHash.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

namespace
{
// Load raises this before it calls HashFile, so a font that then cannot be read is counted as
// well, while a matching stamp leaves the count alone.
unsigned long gFontHashes = 0;

// Compares the stamp kept in the atlas header with aStamp word by word. A kept stamp of all zeros
// means no font file has been matched yet, so it is refused even if aStamp is all zeros too, and
// Load goes on to the hash.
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
    // The size is compared in 64 bits before it is narrowed below, so a file of 4 GB plus 100
    // bytes is refused rather than taken for one of 100 bytes.
    if (fstat(aDescriptor, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode) || tmpStat.st_size <= 0 ||
        static_cast<unsigned long long>(tmpStat.st_size) > aLimit)
        {
        return nullptr;
        }
    aLength = static_cast<unsigned int>(tmpStat.st_size);
    void* tmpMapping = mmap(nullptr, aLength, PROT_READ, MAP_PRIVATE, aDescriptor, 0);
    return tmpMapping == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(tmpMapping);
    }
}

// aSection may lie some way into aMapping, because a mapping starts on a page boundary. Both are
// kept: the destructor needs the start, the readers need the section.
CAtlasGlyphs::CAtlasGlyphs(void* aMapping, size_t aMappingLength, const unsigned char* aSection)
    : iMapping(aMapping), iMappingLength(aMappingLength), iSection(aSection)
    {
    }

CAtlasGlyphs::~CAtlasGlyphs()
    {
    // Every iData pointer that Glyph gave out points into this mapping and is invalid from here
    // on.
    munmap(iMapping, iMappingLength);
    }

unsigned int CAtlasGlyphs::PixelSize() const
    {
    return Get32(iSection);
    }

int CAtlasGlyphs::Parameter(MFont::EFontParameters aParameter) const
    {
    // As an unsigned number a negative value becomes a huge one, so the single test against 4
    // covers both ends of the range.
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
    // The record and the bits it names are not checked again here; the section must have passed
    // IsWellFormed, as it has when it comes from TakeSize.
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
        // The offset counts from the start of the section, not of the file, so it holds wherever
        // TakeSize maps the section.
        aGlyph.iData = iSection + Get32(tmpRecord + 16);
        }
    return tmpKind;
    }

bool CAtlasGlyphs::IsWellFormed(const unsigned char* aSection, unsigned int aLength)
    {
    // The length test must stay first: it ensures that the fixed part, up to where the bits begin,
    // can be read by the tests and the loop after it.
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
        // Glyph reads nothing but the kind from such a record, so its other fields may hold
        // anything.
        if (tmpKind != EGlyphReady)
            {
            continue;
            }
        // A drawn glyph has pixels and an advance; its bits lie inside.
        const unsigned long long tmpBits =
            static_cast<unsigned long long>(Get16(tmpRecord + 4)) * Get16(tmpRecord + 6);
        // Kept in 64 bits so that the sum below cannot wrap: offset 4294967290 with 10 bytes of
        // bits gives 4294967300, which is past the end, where 32 bits would give 4 and pass.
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

// The descriptor starts at -1 because 0 is a valid one that Release would close.
CGlyphAtlas::CGlyphAtlas() : iFile(nullptr), iFileLength(0), iDescriptor(-1)
    {
    }

CGlyphAtlas::~CGlyphAtlas()
    {
    Release();
    }

// Resetting the fields makes a second call harmless, which matters because Load, its failure paths
// and the destructor all come through here.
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
    // Without O_NONBLOCK, opening a FIFO under this name would wait until somebody writes to it.
    const int tmpDescriptor = open(TDevicePath(aDevicePath).Ptr(), O_RDONLY | O_NONBLOCK);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    uint64_t tmpSize = 0;
    const bool tmpRead = HashFileContent(tmpDescriptor, aHash, tmpSize);
    close(tmpDescriptor);
    // Set even when the reading failed, so aSize means something only together with a true result.
    aSize = static_cast<uint32_t>(tmpSize);
    return tmpRead;
    }

CGlyphAtlas::ELoadResult CGlyphAtlas::Load(const char* aAtlasFile, const char* aFontFile)
    {
    // The old atlas goes first, so a Load that fails leaves the object empty and not with the
    // atlas it held before.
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
        // The fields are not set yet, so Release would not close this descriptor.
        close(tmpDescriptor);
        return EAtlasUnreadable;
        }
    // Stored before the contents are checked: from here on each failure needs just Release to
    // unmap the file and close it.
    iFile = tmpFile;
    iFileLength = tmpLength;
    iDescriptor = tmpDescriptor;
    // The order of the tests matters. The length is known to cover the header before any field is
    // read, and the count is limited to KMaxSizes before it is multiplied, so the product cannot
    // wrap.
    const bool tmpHeaderFits = tmpLength >= KIndexAt && memcmp(tmpFile, KMagic, sizeof(KMagic)) == 0 &&
                               Get32(tmpFile + 4) == KVersion && Get32(tmpFile + KCountAt) <= KMaxSizes &&
                               KIndexAt + Get32(tmpFile + KCountAt) * KIndexEntry <= tmpLength;
    bool tmpIndexFits = tmpHeaderFits;
    for (unsigned int tmpSize = 0; tmpIndexFits && tmpSize < Get32(tmpFile + KCountAt); ++tmpSize)
        {
        const unsigned char* tmpEntry = tmpFile + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry;
        // Added in 64 bits, as offset and length can each be near 4 GB. Only the bounds are
        // checked here; the contents of a size wait until Section is asked for it, which keeps
        // Load from reading the whole file.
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
    // A different size settles the matter without reading the font, which spares the hash below.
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
    // The size is compared again, now as counted while hashing, since the font may have changed
    // after the stat above.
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
        // The mapping is read-only, so the stamp is changed in a copy. The hashes in the index
        // cover the sections alone and stay right. The stamp was taken before the font was hashed,
        // so a change made meanwhile is not recorded as checked.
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

// Finds the first index entry for aPixelSize and checks its section anew on each call. If that
// section fails, the result is null and no later entry of the same size is tried. aLength may have
// been set even then.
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
        // Comparing the section's own pixel size catches an index entry that leads to another
        // size's section, whose hash could still be right. Load has made sure the section is long
        // enough for this read.
        if (HashContent(KContentHashStart, tmpSection, aLength) != Get32(tmpEntry + 12) || Get32(tmpSection) != aPixelSize ||
            !CAtlasGlyphs::IsWellFormed(tmpSection, aLength))
            {
            return nullptr;
            }
        return tmpSection;
        }
    return nullptr;
    }

// Looks at the index alone, without hashing the section, so TakeSize can still return null for a
// size reported here.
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

// Each call makes a separate mapping and object, which the caller must delete.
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
    // mmap takes only offsets on a page boundary, so the start is rounded down. A section of 3000
    // bytes at 10000 is mapped from 8192 for 4808 bytes and begins 1808 bytes into the mapping.
    const size_t tmpFrom = tmpAt & ~(KPage - 1);
    const size_t tmpMappingLength = tmpAt + tmpLength - tmpFrom;
    // The descriptor still refers to the file that Load checked, even when renewing the stamp has
    // since put a new file under its name.
    void* tmpMapping = mmap(nullptr, tmpMappingLength, PROT_READ, MAP_PRIVATE, iDescriptor, static_cast<off_t>(tmpFrom));
    if (tmpMapping == MAP_FAILED)
        {
        return nullptr;
        }
    CAtlasGlyphs* tmpGlyphs = new (std::nothrow)
        CAtlasGlyphs(tmpMapping, tmpMappingLength, static_cast<const unsigned char*>(tmpMapping) + (tmpAt - tmpFrom));
    if (tmpGlyphs == nullptr)
        {
        // No object exists to own the mapping, so it is undone here.
        munmap(tmpMapping, tmpMappingLength);
        }
    return tmpGlyphs;
    }
