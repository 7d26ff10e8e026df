// Fonts drawn from ready one-bit glyphs: the direct-mapped glyph table,
// measuring texts and drawing them run by run or bit by bit.
#include "dava/CBitmappedFont.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "dava/MGlyphMaker.h"
#include "dava/MonoBitmap.h"
#include "dava/TextCodes.h"
#include "lib/ContractCheck.h"

// Glyph entries report their corners through AddGlyphInk without naming a font, so what is
// gathered between StartInkBox and TakeInkBox is not kept per font. Call this before the drawing
// that is to be measured.
void CBitmappedFont::StartInkBox()
    {
    StartGlyphInk();
    }

bool CBitmappedFont::TakeInkBox(unsigned int& aXFrom, unsigned int& aYFrom, unsigned int& aXTo, unsigned int& aYTo)
    {
    return TakeGlyphInk(aXFrom, aYFrom, aXTo, aYTo);
    }

// ---- CBitmapData ----

CBitmappedFont::CBitmapData::CBitmapData()
    : iChar(0), iBitmapWidth(0), iBitmapHeight(0), iBitmapBytesPerLine(0), iCharWidth(0), iCharHeight(0),
      iXOffset(0), iYOffset(0), iRunCount(KNoRuns), iData(nullptr)
    {
    }

// Must pass before the casts in Inititalise, which would otherwise cut bits off silently: a width
// of 65536 would be stored as 0, an offset of 40000 as -25536.
bool CBitmappedFont::CBitmapData::Fits(unsigned int aBitmapWidth, unsigned int aBitmapHeight,
                                       unsigned int aBytesPerLine, unsigned int aCharWidth,
                                       unsigned int aCharHeight, int aXOffset, int aYOffset)
    {
    return aBitmapWidth <= 0xFFFFu && aBitmapHeight <= 0xFFFFu && aBytesPerLine <= 0xFFFFu && aCharWidth <= 0xFFFFu &&
           aCharHeight <= 0xFFFFu && aXOffset >= INT16_MIN && aXOffset <= INT16_MAX && aYOffset >= INT16_MIN &&
           aYOffset <= INT16_MAX;
    }

CBitmappedFont::CBitmapData::~CBitmapData()
    {
    delete[] iData;
    }

// Only the bitmap and the code are cleared; sizes and advance keep their old values. A code of 0
// is what makes Draw skip the entry and GetCharacter miss it.
void CBitmappedFont::CBitmapData::Empty()
    {
    delete[] iData;
    iData = nullptr;
    iRunCount = KNoRuns;
    iChar = 0;
    }

namespace
{
// Longest side a glyph's runs can describe (one byte a field).
const unsigned int KMaxRunSide = 255;

// Counts the runs of set pixels down the columns of a bitmap (the columns
// DrawMonoBitmap draws), and writes them to aRuns when it is not null.
unsigned int ColumnRuns(const unsigned char* aData, unsigned int aColumns, unsigned int aRows,
                        unsigned int aBytesPerLine, unsigned char* aRuns)
    {
    // Inititalise calls this twice, first with null to learn how much room the runs need, then to
    // write them. Both calls must get the same bitmap and sizes, or the second would write past
    // the block.
    unsigned int tmpCount = 0;
    for (unsigned int tmpColumn = 0; tmpColumn < aColumns; ++tmpColumn)
        {
        // The leftmost pixel is the top bit of its byte: column 10 lies in byte 1 of the row,
        // under mask 0x80 >> 2 = 0x20.
        const unsigned int tmpMask = 0x80u >> (tmpColumn & 7u);
        const unsigned char* tmpCell = aData + (tmpColumn >> 3);
        unsigned int tmpRow = 0;
        while (tmpRow < aRows)
            {
            if ((tmpCell[static_cast<size_t>(tmpRow) * aBytesPerLine] & tmpMask) == 0)
                {
                ++tmpRow;
                continue;
                }
            const unsigned int tmpFirst = tmpRow;
            // Stops one row past the run, so the length is a plain difference: rows 2, 3 and 4 set
            // leave tmpRow at 5 and give the run (column, 2, 3).
            while (tmpRow < aRows && (tmpCell[static_cast<size_t>(tmpRow) * aBytesPerLine] & tmpMask) != 0)
                {
                ++tmpRow;
                }
            if (aRuns != nullptr)
                {
                // The casts to one byte lose nothing because the caller asks for runs only when
                // both sides are at most KMaxRunSide: columns and first rows reach 254, lengths
                // 255.
                unsigned char* const tmpRun = aRuns + 3 * static_cast<size_t>(tmpCount);
                tmpRun[0] = static_cast<unsigned char>(tmpColumn);
                tmpRun[1] = static_cast<unsigned char>(tmpFirst);
                tmpRun[2] = static_cast<unsigned char>(tmpRow - tmpFirst);
                }
            ++tmpCount;
            }
        }
    return tmpCount;
    }
}

// Fills an entry, or refills one in use, with its own copy of aData, so the caller keeps its
// buffer. The old bitmap is freed first, so aData must not point into this entry's own data. With
// a null aData the entry has an advance but draws nothing.
void CBitmappedFont::CBitmapData::Inititalise(unsigned int aChar, unsigned int aBitmapWidth,
                                              unsigned int aBitmapHeight, unsigned int aBytesPerLine,
                                              unsigned int aCharWidth, unsigned int aCharHeight, int aXOffset,
                                              int aYOffset, const unsigned char* aData)
    {
    delete[] iData;
    iData = nullptr;
    iRunCount = KNoRuns;
    iChar = aChar;
    // A height that reads as negative is taken as one row.
    if (static_cast<int>(aCharHeight) < 0)
        {
        aCharHeight = 1;
        }
    // A glyph too large for the entry keeps its advance (cut to the field)
    // and no bitmap: nothing is drawn from numbers that do not hold.
    if (!Fits(aBitmapWidth, aBitmapHeight, aBytesPerLine, aCharWidth, aCharHeight, aXOffset, aYOffset))
        {
        // Clearing aData skips the copying below, and the zeroed sizes pass the narrowing casts.
        // An advance of 70000 becomes 65535.
        aData = nullptr;
        aBitmapWidth = aBitmapHeight = aBytesPerLine = aCharHeight = 0;
        aXOffset = aYOffset = 0;
        aCharWidth = aCharWidth > 0xFFFFu ? 0xFFFFu : aCharWidth;
        }
    iCharWidth = static_cast<uint16_t>(aCharWidth);
    iXOffset = static_cast<int16_t>(aXOffset);
    iYOffset = static_cast<int16_t>(aYOffset);
    iBitmapWidth = static_cast<uint16_t>(aBitmapWidth);
    iBitmapHeight = static_cast<uint16_t>(aBitmapHeight);
    iBitmapBytesPerLine = static_cast<uint16_t>(aBytesPerLine);
    iCharHeight = static_cast<uint16_t>(aCharHeight);

    if (nullptr != aData)
        {
        FM_CHECK(iBitmapWidth);
        FM_CHECK(iBitmapHeight);
        FM_CHECK(iBitmapBytesPerLine);
        // One block holds the bitmap rows and, right after them, the runs. With 12 rows of 2 bytes
        // and 20 runs it takes 24 + 60 = 84 bytes and the runs start at byte 24; DrawRuns computes
        // the same start from the height and the bytes per line, so neither may change without the
        // block.
        const size_t tmpSize = static_cast<size_t>(iBitmapHeight) * iBitmapBytesPerLine;
        const unsigned int tmpColumns = MonoBitmapColumns(iBitmapWidth, iBitmapBytesPerLine);
        // Within these sides the count fits its 16-bit field: a column of 255 rows has at most 128
        // separate runs, and 255 such columns make 32640.
        const bool tmpRunsFit = tmpColumns <= KMaxRunSide && iBitmapHeight <= KMaxRunSide;
        const unsigned int tmpRuns =
            tmpRunsFit ? ColumnRuns(aData, tmpColumns, iBitmapHeight, iBitmapBytesPerLine, nullptr) : 0;
        iData = new (std::nothrow) unsigned char[tmpSize + 3 * static_cast<size_t>(tmpRuns)];
        FM_CHECK(__null != iData);
        memcpy(iData, aData, tmpSize);
        // A larger glyph keeps KNoRuns, which sends Draw to DrawMonoBitmap. That differs from a
        // count of 0, which means a bitmap with no set pixel.
        if (tmpRunsFit)
            {
            iRunCount = static_cast<uint16_t>(
                ColumnRuns(aData, tmpColumns, iBitmapHeight, iBitmapBytesPerLine, iData + tmpSize));
            }
        }
    // Checked for the blank entry too, so the default width given to the constructor and the
    // maker's blank width must not be 0. RenderString moves its pen by this value.
    FM_CHECK(iCharWidth);
    }

// For a single glyph: the surface is asked for its steps on each call. RenderString asks once and
// hands the answer to the other Draw.
bool CBitmappedFont::CBitmapData::Draw(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                                       unsigned int aColour)
    {
    TSurfaceSteps tmpSteps;
    return Draw(aFrameBuffer, aFrameBuffer.GetSteps(tmpSteps) ? &tmpSteps : nullptr, aX, aY, aColour);
    }

// aY is the baseline, not the top: the bitmap's first row lands iYOffset rows above it. The result
// is true even when there is nothing to draw.
bool CBitmappedFont::CBitmapData::Draw(MFrameBuffer& aFrameBuffer, const TSurfaceSteps* aSteps, unsigned int aX,
                                       unsigned int aY, unsigned int aColour)
    {
    if (0 == iChar || nullptr == iData)
        {
        return true;
        }
    // DrawRuns decides before it writes a pixel or reports ink, so false means the surface is
    // untouched and the slower path can draw the whole glyph.
    if (!DrawRuns(aFrameBuffer, aSteps, aX, aY, aColour))
        {
        DrawMonoBitmap(aFrameBuffer, iData, iBitmapWidth, iBitmapHeight, iBitmapBytesPerLine, iXOffset, iYOffset,
                       aX, aY, aColour);
        }
    return true;
    }

// The fast path: it writes the stored runs straight into 16-bit pixels without clipping. It
// therefore takes only glyphs that lie wholly on the surface and surfaces whose pixels are evenly
// spaced, and returns false for the rest.
bool CBitmappedFont::CBitmapData::DrawRuns(MFrameBuffer& aFrameBuffer, const TSurfaceSteps* aSteps, unsigned int aX,
                                           unsigned int aY, unsigned int aColour)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (iRunCount == KNoRuns)
        {
        return false;
        }
    // The whole bitmap on the surface (positions modulo 2^32, as in
    // DrawMonoBitmap: one left of the screen wraps far past its right edge).
    const unsigned int tmpLeft = aX + static_cast<unsigned int>(iXOffset);
    // Baseline 20 with an iYOffset of 12 gives top 8. Baseline 5 wraps to 4294967289, which the
    // height test below refuses, so a glyph cut by the upper edge goes to DrawMonoBitmap.
    const unsigned int tmpTop = aY - static_cast<unsigned int>(iYOffset);
    const unsigned int tmpColumns = MonoBitmapColumns(iBitmapWidth, iBitmapBytesPerLine);
    // A surface that gives its steps is not asked for the glyph's corners.
    const bool tmpKnown = aSteps != nullptr;
    const unsigned int tmpWidth = tmpKnown ? aSteps->iWidth : aFrameBuffer.GetWidth();
    const unsigned int tmpHeight = tmpKnown ? aSteps->iHeight : aFrameBuffer.GetHeight();
    // The room left is found by subtraction, after the position is known to be inside, so no sum
    // can wrap: at left 230 on a width of 240, 10 columns fit and 11 do not. Refusing 0 columns
    // keeps tmpRight from falling below tmpLeft.
    if (tmpColumns == 0 || tmpLeft >= tmpWidth || tmpColumns > tmpWidth - tmpLeft || tmpTop >= tmpHeight ||
        iBitmapHeight > tmpHeight - tmpTop)
        {
        return false;
        }
    const unsigned int tmpRight = tmpLeft + tmpColumns - 1;
    const unsigned int tmpBottom = tmpTop + iBitmapHeight - 1;
    char* tmpCorner = nullptr;
    ptrdiff_t tmpColumnStep = 0;
    ptrdiff_t tmpRowStep = 0;
    if (tmpKnown)
        {
        // Steps are counted in bytes, since they are added to a char pointer, and may be negative
        // for a turned or mirrored surface.
        tmpColumnStep = aSteps->iColumnStep;
        tmpRowStep = aSteps->iRowStep;
        tmpCorner = aSteps->iPixels + aSteps->iOrigin + static_cast<ptrdiff_t>(tmpLeft) * tmpColumnStep +
                    static_cast<ptrdiff_t>(tmpTop) * tmpRowStep;
        }
    else
        {
        // Without given steps they are measured from neighbouring pixels. A neighbour is asked for
        // only if the glyph covers it; a glyph one column wide gets step 0, which is then only
        // multiplied by column 0.
        const ptrdiff_t tmpOrigin = aFrameBuffer.GetPixelOffset(tmpLeft, tmpTop);
        tmpColumnStep = tmpRight > tmpLeft
                            ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpLeft + 1, tmpTop)) - tmpOrigin
                            : 0;
        tmpRowStep = tmpBottom > tmpTop
                         ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpLeft, tmpTop + 1)) - tmpOrigin
                         : 0;
        // Two steps describe the glyph's area only if the far corner is where they predict. A
        // surface laid out otherwise fails here and is left to DrawMonoBitmap.
        if (static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpRight, tmpBottom)) !=
            tmpOrigin + static_cast<ptrdiff_t>(tmpColumns - 1) * tmpColumnStep +
                static_cast<ptrdiff_t>(iBitmapHeight - 1) * tmpRowStep)
            {
            return false;
            }
        tmpCorner = aFrameBuffer.GetScreenBuffer() + tmpOrigin;
        }
    // Each pixel is written as a 16-bit cell, so its address must be even. Joining the address and
    // both steps with OR tests all three at once: a single odd one sets the low bit, and a
    // negative odd step keeps that bit when cast.
    if (((reinterpret_cast<uintptr_t>(tmpCorner) | static_cast<uintptr_t>(tmpColumnStep) |
          static_cast<uintptr_t>(tmpRowStep)) &
         1u) != 0)
        {
        return false;
        }
    // Reports the whole bitmap's rectangle, last column and row included, even where its pixels
    // are clear or it has no runs at all.
    AddGlyphInk(tmpLeft, tmpTop, tmpRight, tmpBottom);
    const uint16_t tmpColour = static_cast<uint16_t>(aColour & 0xFFFFu);
    // The loop below tests at its end and would read a run that does not exist.
    if (iRunCount == 0)
        {
        return true;
        }
    // Every run holds at least one pixel. Each run's three bytes are read
    // in turn, and the loop tests at its end: a glyph has many short runs.
    const unsigned char* tmpRun = iData + static_cast<size_t>(iBitmapHeight) * iBitmapBytesPerLine;
    const unsigned char* const tmpEnd = tmpRun + 3 * static_cast<size_t>(iRunCount);
    do
        {
        // With a column step of 2 and a row step of 480, the run (4, 2, 3) starts at byte 2 * 480
        // + 4 * 2 = 968 from the corner and goes on at 1448 and 1928.
        const unsigned int tmpColumn = *tmpRun++;
        const unsigned int tmpRow = *tmpRun++;
        unsigned int tmpLeftInRun = *tmpRun++;
        char* tmpPixel = tmpCorner + static_cast<ptrdiff_t>(tmpRow) * tmpRowStep;
        tmpPixel += static_cast<ptrdiff_t>(tmpColumn) * tmpColumnStep;
        do
            {
            *reinterpret_cast<TPixelCell*>(tmpPixel) = tmpColour;
            tmpPixel += tmpRowStep;
            }
        while (--tmpLeftInRun != 0);
        }
    while (tmpRun != tmpEnd);
    return true;
#else
    (void)aFrameBuffer;
    (void)aSteps;
    (void)aX;
    (void)aY;
    (void)aColour;
    return false;
#endif
    }

// ---- CBitmappedFont ----

namespace
{
// The tallest character height, 0 for an empty text. Each look-up goes through GetCharacter, so
// measuring can make glyphs and replace table entries.
template <typename TChar>
unsigned int StringHeight(CBitmappedFont& aFont, const TChar* aString)
    {
    unsigned int tmpHeight = 0;
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex); ++tmpIndex)
        {
        const unsigned int tmpCharHeight = aFont.GetCharHeight(CharCode(aString, tmpIndex));
        if (tmpCharHeight > tmpHeight)
            {
            tmpHeight = tmpCharHeight;
            }
        }
    return tmpHeight;
    }

// The sum of the advances, 0 for an empty text. Codes without a glyph count with the blank width.
template <typename TChar>
unsigned int StringWidth(CBitmappedFont& aFont, const TChar* aString)
    {
    unsigned int tmpWidth = 0;
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex); ++tmpIndex)
        {
        tmpWidth += aFont.GetCharWidth(CharCode(aString, tmpIndex));
        }
    return tmpWidth;
    }

// The text's top at aY: each glyph is looked up once, for the text's
// height, and drawn from what that found (looked up again only when a
// later look-up of the text took its table entry); the surface is asked
// for its steps once.
template <typename TChar>
bool RenderString(CBitmappedFont& aFont, MFrameBuffer& aFrameBuffer, const TChar* aString, unsigned int aX,
                  unsigned int aY, unsigned int aColour)
    {
    // Pointers are held on the stack for the first 64 characters; those after them are looked up a
    // second time when drawn.
    const unsigned int KHeld = 64;
    CBitmappedFont::CBitmapData* tmpGlyphs[KHeld];
    unsigned int tmpHeight = 0;
    unsigned int tmpLength = 0;
    for (; 0 != CharCode(aString, tmpLength); ++tmpLength)
        {
        // The height is read at once because a later character with the same table index may
        // replace this entry's contents. The pointer kept below is therefore checked again before
        // it is used.
        CBitmappedFont::CBitmapData& tmpGlyph = aFont.GetCharacter(CharCode(aString, tmpLength));
        tmpHeight = tmpGlyph.iCharHeight > tmpHeight ? tmpGlyph.iCharHeight : tmpHeight;
        if (tmpLength < KHeld)
            {
            tmpGlyphs[tmpLength] = &tmpGlyph;
            }
        }
    TSurfaceSteps tmpSteps;
    const TSurfaceSteps* const tmpKnown = aFrameBuffer.GetSteps(tmpSteps) ? &tmpSteps : nullptr;
    const unsigned int tmpScreenWidth = aFrameBuffer.GetWidth();
    // All glyphs share one baseline, set by the tallest: a top of 10 with heights 12 and 16 gives
    // baseline 26.
    const unsigned int tmpBaseline = aY + tmpHeight;
    unsigned int tmpPen = aX;
    bool tmpResult = true;
    // The test is on the pen only: the last character started may reach
    // past the right edge (its pixels there are clipped).
    for (unsigned int tmpIndex = 0; tmpIndex < tmpLength && tmpPen < tmpScreenWidth; ++tmpIndex)
        {
        const unsigned int tmpChar = CharCode(aString, tmpIndex);
        CBitmappedFont::CBitmapData* tmpGlyph = tmpIndex < KHeld ? tmpGlyphs[tmpIndex] : nullptr;
        // Checked just before each glyph is drawn and not once for the text, since the new look-up
        // here can itself take the entry of a character still to come.
        if (tmpGlyph == nullptr || !aFont.StillHolds(*tmpGlyph, tmpChar))
            {
            tmpGlyph = &aFont.GetCharacter(tmpChar);
            }
        // Draw stands left of the && so that a failure earlier in the text does not stop the later
        // glyphs from being drawn.
        tmpResult = tmpGlyph->Draw(aFrameBuffer, tmpKnown, tmpPen, tmpBaseline, aColour) && tmpResult;
        tmpPen += tmpGlyph->iCharWidth;
        }
    return tmpResult;
    }
}

// Only the maker's address is kept and the destructor does not delete it, so the maker must
// outlive every look-up made through this font.
CBitmappedFont::CBitmappedFont(MGlyphMaker& aMaker, unsigned int aDefaultWidth)
    : iUnprintableCount(0), iUnprintableList(nullptr), iMaker(&aMaker), iUnprintableLow()
    {
    // Code 0 and no bitmap make this the entry that advances the pen without drawing. It stands in
    // for every code found to have no glyph.
    iUnprintableChar.Inititalise(0, 0, 0, 0, aDefaultWidth, 0, 0, 0, nullptr);
    }

CBitmappedFont::~CBitmappedFont()
    {
    for (unsigned int tmpIndex = 0; tmpIndex < static_cast<unsigned int>(KMaxChasheSize); ++tmpIndex)
        {
        DeleteChar(tmpIndex);
        }
    delete[] iUnprintableList;
    iUnprintableList = nullptr;
    iUnprintableCount = 0;
    iUnprintableChar.Empty();
    }

// A code without a glyph gives 0 here, as the blank entry is set up with height 0, while
// GetCharWidth gives the blank width for it.
unsigned int CBitmappedFont::GetCharHeight(unsigned int aChar)
    {
    return GetCharacter(aChar).iCharHeight;
    }

unsigned int CBitmappedFont::GetCharWidth(unsigned int aChar)
    {
    return GetCharacter(aChar).iCharWidth;
    }

unsigned int CBitmappedFont::GetStringHeight(const char* aString)
    {
    FM_CHECK(__null != aString);
    return StringHeight(*this, aString);
    }

unsigned int CBitmappedFont::GetStringHeight(unsigned int* aString)
    {
    FM_CHECK(__null != aString);
    return StringHeight(*this, aString);
    }

unsigned int CBitmappedFont::GetStringWidth(const char* aString)
    {
    FM_CHECK(__null != aString);
    return StringWidth(*this, aString);
    }

unsigned int CBitmappedFont::GetStringWidth(unsigned int* aString)
    {
    FM_CHECK(__null != aString);
    return StringWidth(*this, aString);
    }

// Here aY goes to Draw unchanged and is the baseline, while Render takes the top of the text and
// works out the baseline itself.
bool CBitmappedFont::RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                                unsigned int aColour)
    {
    return GetCharacter(aChar).Draw(aFrameBuffer, aX, aY, aColour);
    }

bool CBitmappedFont::Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                            unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return RenderString(*this, aFrameBuffer, aString, aX, aY, aColour);
    }

bool CBitmappedFont::Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                            unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return RenderString(*this, aFrameBuffer, aString, aX, aY, aColour);
    }

// Puts a glyph in the table without asking the maker, replacing whatever code held that index. It
// lasts until another code with the same index is looked up; after that the maker is asked for it
// again.
bool CBitmappedFont::SetCharacter(unsigned int aChar, unsigned int aBitmapWidth, unsigned int aBitmapHeight,
                                  unsigned int aBytesPerLine, unsigned int aCharWidth, unsigned int aCharHeight,
                                  int aXOffset, int aYOffset, const unsigned char* aData)
    {
    const int tmpCharIndex = GetCacheIndex(aChar);
    if (tmpCharIndex < 0)
        {
        return false;
        }
    FM_CHECK(tmpCharIndex < KMaxChasheSize);
    iCache[tmpCharIndex].Inititalise(aChar, aBitmapWidth, aBitmapHeight, aBytesPerLine, aCharWidth, aCharHeight,
                                     aXOffset, aYOffset, aData);
    return true;
    }

// Codes that differ by a multiple of KMaxChasheSize share an entry and push each other out:
// KMaxChasheSize + 5 has index 5, as code 5 has.
int CBitmappedFont::GetCacheIndex(unsigned int aChar)
    {
    // Most codes are below the table size: no division for them (the
    // device's core has no divide instruction).
    const unsigned int tmpSize = static_cast<unsigned int>(KMaxChasheSize);
    return static_cast<int>(aChar < tmpSize ? aChar : aChar % tmpSize);
    }

// aIndex is a place in the table, not a character code. The code that was there is not marked as
// unprintable, so its next look-up makes the glyph again.
bool CBitmappedFont::DeleteChar(unsigned int aIndex)
    {
    FM_CHECK(aIndex < KMaxChasheSize);
    iCache[aIndex].Empty();
    return true;
    }

// Finds a glyph in the table or has it made. The reference points at a shared entry, so a later
// look-up of another code with the same index can change what it shows; callers that hold on to it
// must check it, as RenderString does.
CBitmappedFont::CBitmapData& CBitmappedFont::GetCharacter(unsigned int aChar)
    {
    const int tmpCharIndex = GetCacheIndex(aChar);
    FM_CHECK(tmpCharIndex < KMaxChasheSize);
    // The common hit first: an entry holds only a code that has a glyph
    // (a code found to have none was never kept, or its entry was emptied).
    if (tmpCharIndex >= 0 && iCache[tmpCharIndex].iChar == aChar && aChar != 0)
        {
        iMaker->NoteHit();
        return iCache[tmpCharIndex];
        }
    // Most fonts never meet an unprintable character: no list to search.
    if (iUnprintableCount != 0 && (aChar < KLowCodes ? IsLowUnprintable(aChar) : !IsPrintable(aChar)))
        {
        // Returning before the entry is touched means that a code known to lack a glyph does not
        // throw out the glyph that shares its index.
        return iUnprintableChar;
        }
    if (tmpCharIndex < 0)
        {
        return iUnprintableChar;
        }
    CBitmapData& tmpEntry = iCache[tmpCharIndex];
    // Any other matching code has returned above, so only code 0 can match here, against an entry
    // that holds no code.
    if (tmpEntry.iChar == aChar)
        {
        iMaker->NoteHit();
        return tmpEntry;
        }
    // The old glyph is given up before the maker is asked. If no glyph can be made the entry stays
    // empty, and the code that was there must be made anew.
    tmpEntry.Empty();
    TGlyphImage tmpGlyph;
    // The outcome is kept while the blank width is updated, so that a failed glyph already returns
    // the blank entry with the new width.
    const bool tmpMade = iMaker->MakeGlyph(aChar, tmpGlyph);
    // The maker can learn the blank width as it makes a glyph.
    SetBlankWidth(iMaker->BlankWidth());
    if (tmpMade)
        {
        tmpEntry.Inititalise(aChar, tmpGlyph.iBitmapWidth, tmpGlyph.iBitmapHeight, tmpGlyph.iBytesPerLine,
                             tmpGlyph.iCharWidth, tmpGlyph.iCharHeight, tmpGlyph.iXOffset, tmpGlyph.iYOffset,
                             tmpGlyph.iData);
        return tmpEntry;
        }
    // From now on the tests above answer for this code and the maker is not asked again.
    MarkAsUnprintable(aChar);
    return iUnprintableChar;
    }

// All codes without a glyph share this one entry, so a new width applies to every one of them at
// once, also through references handed out earlier.
void CBitmappedFont::SetBlankWidth(unsigned int aWidth)
    {
    if (aWidth != iUnprintableChar.iCharWidth)
        {
        iUnprintableChar.Inititalise(0, 0, 0, 0, aWidth, 0, 0, 0, nullptr);
        }
    }

// True means only that the code has not been found to lack a glyph so far; it may never have been
// looked up. The search walks the whole list, which is why GetCharacter uses the bit table for low
// codes.
bool CBitmappedFont::IsPrintable(unsigned int aChar)
    {
    for (unsigned int tmpIndex = 0; tmpIndex < iUnprintableCount; ++tmpIndex)
        {
        if (iUnprintableList[tmpIndex] == aChar)
            {
            return false;
            }
        }
    return true;
    }

// The code must not be listed yet. GetCharacter keeps to this, as it returns early for listed
// codes. The list grows by exactly one place each time, copying all earlier codes.
void CBitmappedFont::MarkAsUnprintable(unsigned int aChar)
    {
    FM_CHECK_TEXT(IsPrintable(aChar), "IsPrintable( aChar )");
    unsigned int* tmpNewList = new (std::nothrow) unsigned int[iUnprintableCount + 1];
    FM_CHECK(__null != tmpNewList);
    for (unsigned int tmpIndex = 0; tmpIndex < iUnprintableCount; ++tmpIndex)
        {
        tmpNewList[tmpIndex] = iUnprintableList[tmpIndex];
        }
    tmpNewList[iUnprintableCount] = aChar;
    if (aChar < KLowCodes)
        {
        // One bit for each low code, 32 to a word: code 65 sets bit 1 of word 2. The code is in
        // the list as well, so both must be changed together.
        iUnprintableLow[aChar / 32] |= 1u << (aChar % 32);
        }
    // The old list is freed only after its codes are copied, and the count goes up last, to match
    // the new list.
    delete[] iUnprintableList;
    iUnprintableList = tmpNewList;
    ++iUnprintableCount;
    }
