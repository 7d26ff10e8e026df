// Writes the glyph atlas: codes 1-255 of a font file rendered at a few
// sizes through the font's glyph maker, as the glyph table would keep them.
#include "dava/CGlyphAtlas.h"

#include <string.h>
#include <sys/stat.h>

#include <new>

#include "dava/CBitmappedFont.h"
#include "dava/CFreeTypeGlyphMaker.h"
#include "dava/GlyphAtlasFormat.h"
#include "lib/CDurableFile.h"
#include "lib/ContentHash.h"
#include "lib/DeviceRoot.h"

namespace
{
// One size built for writing: its bytes and its hash.
struct TBuiltSize
    {
    // Allocated by BuildSize and freed at the end of Write; null while the size is not built.
    unsigned char* iBytes;
    // A multiple of four, with the padding after the last bitmap counted in.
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
    // On the heap, one entry per code, because the bitmaps must stay until the block's length is
    // known: the first pass makes and measures, the second copies.
    CBitmappedFont::CBitmapData* tmpGlyphs = new (std::nothrow) CBitmappedFont::CBitmapData[KGlyphCount];
    unsigned char* tmpKinds = new (std::nothrow) unsigned char[KGlyphCount];
    if (tmpGlyphs == nullptr || tmpKinds == nullptr)
        {
        // Either allocation may have failed alone; delete[] of a null pointer does nothing.
        delete[] tmpGlyphs;
        delete[] tmpKinds;
        return false;
        }
    // The bitmaps follow the fixed part and all 256 records, so the length starts at 28 + 256 * 20
    // = 5148 bytes.
    unsigned int tmpLength = KBitsAt;
    // Code 0 ends a narrow string and is never rendered, but it keeps a record so that a code
    // indexes the records directly.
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
        // Not held is kept apart from blank: the character does have a glyph, but its bitmap is
        // not in this atlas.
        tmpKinds[tmpChar] = tmpGlyph.iData != nullptr ? CAtlasGlyphs::EGlyphReady : CAtlasGlyphs::EGlyphNotHeld;
        if (tmpKinds[tmpChar] == CAtlasGlyphs::EGlyphReady)
            {
            // Must add the same product that the second pass copies, as that pass does not check
            // its bounds.
            tmpLength += tmpGlyph.iBitmapHeight * tmpGlyph.iBitmapBytesPerLine;
            }
        }
    // Each size a whole number of words, so that the next starts aligned.
    tmpLength = (tmpLength + 3u) & ~3u;
    // With 10 bytes of bitmaps the length is 5158, rounded up to 5160.
    aSize.iBytes = new (std::nothrow) unsigned char[tmpLength];
    const bool tmpBuilt = aSize.iBytes != nullptr;
    if (tmpBuilt)
        {
        unsigned char* tmpOut = aSize.iBytes;
        // Zeroes the unused record bytes, the records without a bitmap and the padding, so that no
        // stray memory gets into the file or its hash.
        memset(tmpOut, 0, tmpLength);
        Put32(tmpOut, aPixelSize);
        for (unsigned int tmpParameter = 0; tmpParameter < 4; ++tmpParameter)
            {
            // Parameters 0 to 3 go in enum order. A negative descender is stored as two's
            // complement: -3 becomes 0xFFFFFFFD.
            Put32(tmpOut + KParametersAt + 4 * static_cast<size_t>(tmpParameter),
                  static_cast<uint32_t>(tmpFont.FontParameter(static_cast<MFont::EFontParameters>(tmpParameter))));
            }
        Put32(tmpOut + KBlankWidthAt, tmpFont.BlankWidth());
        Put32(tmpOut + KGlyphCountAt, KGlyphCount);
        // Bitmap positions count from the start of this size's block, not of the file.
        unsigned int tmpBitsAt = KBitsAt;
        for (unsigned int tmpChar = 0; tmpChar < KGlyphCount; ++tmpChar)
            {
            // Code 65, for example, has its record at 28 + 65 * 20 = 1328.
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
            // Offsets can be negative. The low 16 bits are kept, -2 as 0xFFFE, and GetSigned16
            // restores the sign.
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

// Builds every size in memory before opening the atlas file, so a font that fails at one size
// causes no write.
CGlyphAtlas::EWriteResult CGlyphAtlas::Write(const char* aAtlasFile, const char* aFontFile, const unsigned int* aSizes,
                                             unsigned int aCount)
    {
    // KMaxSizes is the length of the arrays below, so a larger count must stop here.
    if (aCount == 0 || aCount > KMaxSizes)
        {
        return EWriteNoFont;
        }
    uint32_t tmpFontHash = 0;
    uint32_t tmpFontSize = 0;
    struct stat tmpFontStat;
    // The stamp is taken before hashing: if the font changes in between, the atlas carries the
    // older stamp, which then differs from the file's.
    if (stat(TDevicePath(aFontFile).Ptr(), &tmpFontStat) != 0 || !HashFile(aFontFile, tmpFontHash, tmpFontSize))
        {
        return EWriteNoFont;
        }
    TBuiltSize tmpSizes[KMaxSizes];
    // Null pointers in the slots not reached let the final loop free all of them, even when
    // building stops early.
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
    // Only the used index entries are written; three sizes give 36 + 3 * 16 = 84 bytes.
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
        // Block positions count from the start of the file. With two sizes the header takes 68
        // bytes, so a first block of 5160 bytes puts the second at 5228.
        unsigned int tmpAt = tmpHeaderLength;
        for (unsigned int tmpSize = 0; tmpSize < aCount; ++tmpSize)
            {
            unsigned char* tmpEntry = tmpHeader + KIndexAt + static_cast<size_t>(tmpSize) * KIndexEntry;
            Put32(tmpEntry, tmpSizes[tmpSize].iPixelSize);
            Put32(tmpEntry + 4, tmpAt);
            Put32(tmpEntry + 8, tmpSizes[tmpSize].iLength);
            // Each block is hashed from the start value by itself, so one size can be checked
            // without reading the others.
            Put32(tmpEntry + 12, HashContent(KContentHashStart, tmpSizes[tmpSize].iBytes, tmpSizes[tmpSize].iLength));
            tmpAt += tmpSizes[tmpSize].iLength;
            }
        CDurableFile tmpFile;
        bool tmpWritten = tmpFile.Open(aAtlasFile) == 0 && tmpFile.Write(tmpHeader, tmpHeaderLength) == 0;
        for (unsigned int tmpSize = 0; tmpWritten && tmpSize < aCount; ++tmpSize)
            {
            // Same order as the index and no gaps, or the positions recorded there would be wrong.
            tmpWritten = tmpFile.Write(tmpSizes[tmpSize].iBytes, tmpSizes[tmpSize].iLength) == 0;
            }
        // Reached only when the header and all blocks were written; a failed commit also counts as
        // a failed write.
        tmpWritten = tmpWritten && tmpFile.CommitReplacing() == 0;
        tmpResult = tmpWritten ? EWriteDone : EWriteFailed;
        }
    for (unsigned int tmpSize = 0; tmpSize < aCount; ++tmpSize)
        {
        delete[] tmpSizes[tmpSize].iBytes;
        }
    return tmpResult;
    }
