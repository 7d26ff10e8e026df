// Fonts drawn from ready one-bit glyphs: the direct-mapped glyph table,
// measuring texts and drawing them run by run or bit by bit.
#include "dava/CBitmappedFont.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "lib/ContractCheck.h"

// ---- CBitmapData ----

namespace
{
// The ink box being watched (StartInkBox .. TakeInkBox).
struct TInkBox
    {
    bool iWatching;
    bool iInked;
    unsigned int iXFrom;
    unsigned int iYFrom;
    unsigned int iXTo;
    unsigned int iYTo;
    };
TInkBox gInk = {false, false, 0, 0, 0, 0};

void AddInk(unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo, unsigned int aYTo)
    {
    if (!gInk.iWatching)
        {
        return;
        }
    if (!gInk.iInked)
        {
        gInk.iInked = true;
        gInk.iXFrom = aXFrom;
        gInk.iYFrom = aYFrom;
        gInk.iXTo = aXTo;
        gInk.iYTo = aYTo;
        return;
        }
    gInk.iXFrom = aXFrom < gInk.iXFrom ? aXFrom : gInk.iXFrom;
    gInk.iYFrom = aYFrom < gInk.iYFrom ? aYFrom : gInk.iYFrom;
    gInk.iXTo = aXTo > gInk.iXTo ? aXTo : gInk.iXTo;
    gInk.iYTo = aYTo > gInk.iYTo ? aYTo : gInk.iYTo;
    }
}

void CBitmappedFont::StartInkBox()
    {
    gInk.iWatching = true;
    gInk.iInked = false;
    }

bool CBitmappedFont::TakeInkBox(unsigned int& aXFrom, unsigned int& aYFrom, unsigned int& aXTo, unsigned int& aYTo)
    {
    const bool tmpInked = gInk.iWatching && gInk.iInked;
    gInk.iWatching = false;
    gInk.iInked = false;
    aXFrom = gInk.iXFrom;
    aYFrom = gInk.iYFrom;
    aXTo = gInk.iXTo;
    aYTo = gInk.iYTo;
    return tmpInked;
    }

CBitmappedFont::CBitmapData::CBitmapData()
    : iChar(0), iBitmapWidth(0), iBitmapHeight(0), iBitmapBytesPerLine(0), iCharWidth(0), iCharHeight(0),
      iXOffset(0), iYOffset(0), iData(nullptr), iRuns(nullptr), iRunCount(0)
    {
    }

CBitmappedFont::CBitmapData::~CBitmapData()
    {
    delete[] iData;
    }

void CBitmappedFont::CBitmapData::Empty()
    {
    delete[] iData;
    iData = nullptr;
    iRuns = nullptr;
    iRunCount = 0;
    iChar = 0;
    }

namespace
{
// Longest side a glyph's runs can describe (one byte a field).
const unsigned int KMaxRunSide = 255;

// Counts the runs of set pixels down the columns of a bitmap (the columns
// DrawBitmap draws), and writes them to aRuns when it is not null.
unsigned int ColumnRuns(const unsigned char* aData, unsigned int aColumns, unsigned int aRows,
                        unsigned int aBytesPerLine, unsigned char* aRuns)
    {
    unsigned int tmpCount = 0;
    for (unsigned int tmpColumn = 0; tmpColumn < aColumns; ++tmpColumn)
        {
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
            while (tmpRow < aRows && (tmpCell[static_cast<size_t>(tmpRow) * aBytesPerLine] & tmpMask) != 0)
                {
                ++tmpRow;
                }
            if (aRuns != nullptr)
                {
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

void CBitmappedFont::CBitmapData::Inititalise(unsigned int aChar, unsigned int aBitmapWidth,
                                              unsigned int aBitmapHeight, unsigned int aBytesPerLine,
                                              unsigned int aCharWidth, unsigned int aCharHeight, int aXOffset,
                                              int aYOffset, const unsigned char* aData)
    {
    delete[] iData;
    iData = nullptr;
    iRuns = nullptr;
    iRunCount = 0;
    iChar = aChar;
    iCharWidth = aCharWidth;
    iXOffset = aXOffset;
    iYOffset = aYOffset;
    iBitmapWidth = aBitmapWidth;
    iBitmapHeight = aBitmapHeight;
    iBitmapBytesPerLine = aBytesPerLine;
    // A height that reads as negative is taken as one row.
    iCharHeight = static_cast<int>(aCharHeight) < 0 ? 1u : aCharHeight;

    if (nullptr != aData)
        {
        FM_CHECK(iBitmapWidth);
        FM_CHECK(iBitmapHeight);
        FM_CHECK(iBitmapBytesPerLine);
        const size_t tmpSize = static_cast<size_t>(iBitmapHeight) * iBitmapBytesPerLine;
        // The columns DrawBitmap draws: the width, at most the row's bytes.
        const unsigned int tmpColumns =
            iBitmapWidth / 8 >= iBitmapBytesPerLine ? iBitmapBytesPerLine * 8 : iBitmapWidth;
        const bool tmpRunsFit = tmpColumns <= KMaxRunSide && iBitmapHeight <= KMaxRunSide;
        const unsigned int tmpRuns =
            tmpRunsFit ? ColumnRuns(aData, tmpColumns, iBitmapHeight, iBitmapBytesPerLine, nullptr) : 0;
        iData = new (std::nothrow) unsigned char[tmpSize + 3 * static_cast<size_t>(tmpRuns)];
        FM_CHECK(__null != iData);
        memcpy(iData, aData, tmpSize);
        if (tmpRunsFit)
            {
            iRuns = iData + tmpSize;
            iRunCount = ColumnRuns(aData, tmpColumns, iBitmapHeight, iBitmapBytesPerLine, iData + tmpSize);
            }
        }
    FM_CHECK(iCharWidth);
    }

namespace
{
// The part [aFirst, aEnd) of aCount bitmap cells starting at screen position
// aStart that lands on a screen aSize pixels wide (or high). Positions are
// taken modulo 2^32, as unsigned pixel arithmetic gives them: one left of or
// above the screen wraps to a large value and is off the screen like one
// past the far edge.
void VisibleRange(unsigned int aStart, unsigned int aCount, unsigned int aSize, unsigned int& aFirst,
                  unsigned int& aEnd)
    {
    aFirst = aStart < aSize ? 0 : 0u - aStart;
    if (aFirst >= aCount)
        {
        aFirst = aEnd = 0;
        return;
        }
    const unsigned int tmpRoom = aSize - (aStart + aFirst);
    aEnd = aCount - aFirst > tmpRoom ? aFirst + tmpRoom : aCount;
    }
}

namespace
{
typedef uint16_t __attribute__((may_alias)) TCell;

template <bool KCells>
__attribute__((always_inline)) inline void StoreGlyphPixel(char* aPixel, unsigned int aColour)
    {
    if (KCells)
        {
        *reinterpret_cast<TCell*>(aPixel) = static_cast<uint16_t>(aColour);
        }
    else
        {
        aPixel[0] = static_cast<char>(aColour & 0xFFu);
        aPixel[1] = static_cast<char>((aColour >> 8) & 0xFFu);
        }
    }

// Sets the pixels of aBits (bit 31 first) at aPixel, aPixel + aStep, ...
// Where the processor counts leading zeros in one instruction, from one set
// bit straight to the next; elsewhere (ARMv4T) one shift, one store and one
// step a column until no bit is left.
template <bool KCells>
__attribute__((always_inline)) inline void DrawBits(uint32_t aBits, char* aPixel, ptrdiff_t aStep,
                                                 unsigned int aColour)
    {
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__ARM_FEATURE_CLZ)
    while (aBits != 0)
        {
        const unsigned int tmpColumn = static_cast<unsigned int>(__builtin_clz(aBits));
        StoreGlyphPixel<KCells>(aPixel + static_cast<ptrdiff_t>(tmpColumn) * aStep, aColour);
        aBits ^= 0x80000000u >> tmpColumn;
        }
#else
    // Four columns from one address and three fixed steps: on ARM each
    // bit is one test and one conditional store, no branch.
    const ptrdiff_t tmpStep2 = aStep * 2;
    const ptrdiff_t tmpStep3 = aStep * 3;
    for (; aBits != 0; aBits <<= 4, aPixel += aStep * 4)
        {
        if ((aBits & 0xF0000000u) == 0)
            {
            continue;
            }
        if (aBits & 0x80000000u)
            {
            StoreGlyphPixel<KCells>(aPixel, aColour);
            }
        if (aBits & 0x40000000u)
            {
            StoreGlyphPixel<KCells>(aPixel + aStep, aColour);
            }
        if (aBits & 0x20000000u)
            {
            StoreGlyphPixel<KCells>(aPixel + tmpStep2, aColour);
            }
        if (aBits & 0x10000000u)
            {
            StoreGlyphPixel<KCells>(aPixel + tmpStep3, aColour);
            }
        }
#endif
    }

// The rows [aFirstRow, aEndRow) of a bitmap on a surface whose pixel of
// bitmap column c in the row's first visible pixel row is at
// aColumnZero + c * aColumnStep, the next row aRowStep further. Bytes
// aFirstByte to aLastByte of each row are drawn, the first masked with
// aFirstMask and the last (when another) with aLastMask.
template <bool KCells>
__attribute__((noinline)) void DrawRows(const unsigned char* aData, unsigned int aBytesPerLine, unsigned int aFirstRow, unsigned int aEndRow,
              unsigned int aFirstByte, unsigned int aLastByte, unsigned int aFirstMask, unsigned int aLastMask,
              char* aColumnZero, ptrdiff_t aColumnStep, ptrdiff_t aRowStep, unsigned int aColour)
    {
    const ptrdiff_t tmpByteStep = aColumnStep * 8;
    char* tmpRowZero = aColumnZero + static_cast<ptrdiff_t>(aFirstByte) * tmpByteStep;
    for (unsigned int tmpRow = aFirstRow; tmpRow < aEndRow; ++tmpRow, tmpRowZero += aRowStep)
        {
        const unsigned char* tmpLine = aData + static_cast<size_t>(tmpRow) * aBytesPerLine + aFirstByte;
        DrawBits<KCells>(static_cast<uint32_t>(tmpLine[0] & aFirstMask) << 24, tmpRowZero, aColumnStep, aColour);
        if (aLastByte == aFirstByte)
            {
            continue;
            }
        char* tmpPixel = tmpRowZero + tmpByteStep;
        const unsigned char* const tmpLast = tmpLine + (aLastByte - aFirstByte);
        for (++tmpLine; tmpLine < tmpLast; ++tmpLine, tmpPixel += tmpByteStep)
            {
            DrawBits<KCells>(static_cast<uint32_t>(*tmpLine) << 24, tmpPixel, aColumnStep, aColour);
            }
        DrawBits<KCells>(static_cast<uint32_t>(*tmpLine & aLastMask) << 24, tmpPixel, aColumnStep, aColour);
        }
    }

// DrawRows with whole 16-bit stores where every pixel is on an even address
// of a little-endian surface, else a byte at a time. On the device's ARM
// core always a byte at a time: its glyphs are drawn from their runs, and
// only one cut by the screen's edge comes here, so the second copy of the
// loop is not worth its room in the program.
void DrawLinearRows(const unsigned char* aData, unsigned int aBytesPerLine, unsigned int aFirstRow,
                    unsigned int aEndRow, unsigned int aFirstByte, unsigned int aLastByte, unsigned int aFirstMask,
                    unsigned int aLastMask, char* aColumnZero, ptrdiff_t aColumnStep, ptrdiff_t aRowStep,
                    unsigned int aColour)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(__arm__)
    if (((reinterpret_cast<uintptr_t>(aColumnZero) | static_cast<uintptr_t>(aColumnStep) |
          static_cast<uintptr_t>(aRowStep)) &
         1u) == 0)
        {
        DrawRows<true>(aData, aBytesPerLine, aFirstRow, aEndRow, aFirstByte, aLastByte, aFirstMask, aLastMask,
                       aColumnZero, aColumnStep, aRowStep, aColour);
        return;
        }
#endif
    DrawRows<false>(aData, aBytesPerLine, aFirstRow, aEndRow, aFirstByte, aLastByte, aFirstMask, aLastMask,
                    aColumnZero, aColumnStep, aRowStep, aColour);
    }
}

void CBitmappedFont::CBitmapData::DrawBitmap(MFrameBuffer& aFrameBuffer, const unsigned char* aData,
                                             unsigned int aBitmapWidth, unsigned int aBitmapHeight,
                                             unsigned int aBytesPerLine, int aXOffset, int aYOffset,
                                             unsigned int aX, unsigned int aY, unsigned int aColour)
    {
    if (nullptr == aData || 0 == aBitmapWidth || 0 == aBitmapHeight || 0 == aBytesPerLine)
        {
        return;
        }
    const unsigned int tmpLeft = aX + static_cast<unsigned int>(aXOffset);
    const unsigned int tmpTop = aY - static_cast<unsigned int>(aYOffset);
    unsigned int tmpColumns = aBitmapWidth;
    if (tmpColumns / 8 >= aBytesPerLine)
        {
        tmpColumns = aBytesPerLine * 8;
        }
    unsigned int tmpFirstColumn = 0;
    unsigned int tmpEndColumn = 0;
    unsigned int tmpFirstRow = 0;
    unsigned int tmpEndRow = 0;
    VisibleRange(tmpLeft, tmpColumns, aFrameBuffer.GetWidth(), tmpFirstColumn, tmpEndColumn);
    VisibleRange(tmpTop, aBitmapHeight, aFrameBuffer.GetHeight(), tmpFirstRow, tmpEndRow);
    if (tmpFirstColumn == tmpEndColumn || tmpFirstRow == tmpEndRow)
        {
        return;
        }
    // The visible part's corners give the byte steps from one column and
    // one row to the next; the glyph's pixels are then addressed directly.
    // A surface whose far corner does not follow from those steps is asked
    // pixel by pixel.
    const unsigned int tmpX0 = tmpLeft + tmpFirstColumn;
    const unsigned int tmpY0 = tmpTop + tmpFirstRow;
    const unsigned int tmpX1 = tmpLeft + tmpEndColumn - 1;
    const unsigned int tmpY1 = tmpTop + tmpEndRow - 1;
    AddInk(tmpX0, tmpY0, tmpX1, tmpY1);
    const ptrdiff_t tmpOrigin = aFrameBuffer.GetPixelOffset(tmpX0, tmpY0);
    const ptrdiff_t tmpColumnStep =
        tmpX1 > tmpX0 ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpX0 + 1, tmpY0)) - tmpOrigin : 0;
    const ptrdiff_t tmpRowStep =
        tmpY1 > tmpY0 ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpX0, tmpY0 + 1)) - tmpOrigin : 0;
    const bool tmpLinear = static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpX1, tmpY1)) ==
                           tmpOrigin + static_cast<ptrdiff_t>(tmpX1 - tmpX0) * tmpColumnStep +
                               static_cast<ptrdiff_t>(tmpY1 - tmpY0) * tmpRowStep;
    char* const tmpScreen = aFrameBuffer.GetScreenBuffer();
    const unsigned char tmpLow = static_cast<unsigned char>(aColour & 0xFFu);
    const unsigned char tmpHigh = static_cast<unsigned char>((aColour >> 8) & 0xFFu);

    // The visible columns' bits, byte by byte: the bits outside them masked
    // off in the first and the last byte, empty bytes skipped whole.
    const unsigned int tmpFirstByte = tmpFirstColumn >> 3;
    const unsigned int tmpLastByte = (tmpEndColumn - 1) >> 3;
    const unsigned int tmpFirstMask = 0xFFu >> (tmpFirstColumn & 7u);
    const unsigned int tmpLastMask = 0xFF00u >> (((tmpEndColumn - 1) & 7u) + 1);
    if (tmpLinear)
        {
        DrawLinearRows(aData, aBytesPerLine, tmpFirstRow, tmpEndRow, tmpFirstByte, tmpLastByte,
                       tmpFirstMask & (tmpFirstByte == tmpLastByte ? tmpLastMask : 0xFFu), tmpLastMask & 0xFFu,
                       tmpScreen + tmpOrigin - static_cast<ptrdiff_t>(tmpFirstColumn) * tmpColumnStep, tmpColumnStep,
                       tmpRowStep, aColour);
        return;
        }
    for (unsigned int tmpRow = tmpFirstRow; tmpRow < tmpEndRow; ++tmpRow)
        {
        const unsigned char* tmpLine = aData + static_cast<size_t>(tmpRow) * aBytesPerLine;
        for (unsigned int tmpByte = tmpFirstByte; tmpByte <= tmpLastByte; ++tmpByte)
            {
            unsigned int tmpBits = tmpLine[tmpByte];
            if (tmpByte == tmpFirstByte)
                {
                tmpBits &= tmpFirstMask;
                }
            if (tmpByte == tmpLastByte)
                {
                tmpBits &= tmpLastMask & 0xFFu;
                }
            for (unsigned int tmpColumn = tmpByte * 8, tmpMask = 0x80u; 0 != tmpBits; ++tmpColumn, tmpMask >>= 1)
                {
                if (0 == (tmpBits & tmpMask))
                    {
                    continue;
                    }
                tmpBits &= ~tmpMask;
                unsigned char* tmpPixel = reinterpret_cast<unsigned char*>(
                    tmpScreen + aFrameBuffer.GetPixelOffset(tmpLeft + tmpColumn, tmpTop + tmpRow));
                tmpPixel[0] = tmpLow;
                tmpPixel[1] = tmpHigh;
                }
            }
        }
    }

bool CBitmappedFont::CBitmapData::Draw(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                                       unsigned int aColour)
    {
    if (0 == iChar || nullptr == iData)
        {
        return true;
        }
    if (!DrawRuns(aFrameBuffer, aX, aY, aColour))
        {
        DrawBitmap(aFrameBuffer, iData, iBitmapWidth, iBitmapHeight, iBitmapBytesPerLine, iXOffset, iYOffset, aX,
                   aY, aColour);
        }
    return true;
    }

bool CBitmappedFont::CBitmapData::DrawRuns(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                                           unsigned int aColour)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (iRuns == nullptr)
        {
        return false;
        }
    // The whole bitmap on the surface (positions modulo 2^32, as in
    // DrawBitmap: one left of the screen wraps far past its right edge).
    const unsigned int tmpLeft = aX + static_cast<unsigned int>(iXOffset);
    const unsigned int tmpTop = aY - static_cast<unsigned int>(iYOffset);
    const unsigned int tmpColumns = iBitmapWidth / 8 >= iBitmapBytesPerLine ? iBitmapBytesPerLine * 8 : iBitmapWidth;
    // A surface that gives its steps is not asked for the glyph's corners.
    TSurfaceSteps tmpSteps;
    const bool tmpKnown = aFrameBuffer.GetSteps(tmpSteps);
    const unsigned int tmpWidth = tmpKnown ? tmpSteps.iWidth : aFrameBuffer.GetWidth();
    const unsigned int tmpHeight = tmpKnown ? tmpSteps.iHeight : aFrameBuffer.GetHeight();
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
        tmpColumnStep = tmpSteps.iColumnStep;
        tmpRowStep = tmpSteps.iRowStep;
        tmpCorner = tmpSteps.iPixels + tmpSteps.iOrigin + static_cast<ptrdiff_t>(tmpLeft) * tmpColumnStep +
                    static_cast<ptrdiff_t>(tmpTop) * tmpRowStep;
        }
    else
        {
        const ptrdiff_t tmpOrigin = aFrameBuffer.GetPixelOffset(tmpLeft, tmpTop);
        tmpColumnStep = tmpRight > tmpLeft
                            ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpLeft + 1, tmpTop)) - tmpOrigin
                            : 0;
        tmpRowStep = tmpBottom > tmpTop
                         ? static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpLeft, tmpTop + 1)) - tmpOrigin
                         : 0;
        if (static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(tmpRight, tmpBottom)) !=
            tmpOrigin + static_cast<ptrdiff_t>(tmpColumns - 1) * tmpColumnStep +
                static_cast<ptrdiff_t>(iBitmapHeight - 1) * tmpRowStep)
            {
            return false;
            }
        tmpCorner = aFrameBuffer.GetScreenBuffer() + tmpOrigin;
        }
    if (((reinterpret_cast<uintptr_t>(tmpCorner) | static_cast<uintptr_t>(tmpColumnStep) |
          static_cast<uintptr_t>(tmpRowStep)) &
         1u) != 0)
        {
        return false;
        }
    AddInk(tmpLeft, tmpTop, tmpRight, tmpBottom);
    const uint16_t tmpColour = static_cast<uint16_t>(aColour & 0xFFFFu);
    // Every run holds at least one pixel.
    const unsigned char* const tmpEnd = iRuns + 3 * static_cast<size_t>(iRunCount);
    for (const unsigned char* tmpRun = iRuns; tmpRun != tmpEnd; tmpRun += 3)
        {
        char* tmpPixel = tmpCorner + tmpRun[0] * tmpColumnStep + tmpRun[1] * tmpRowStep;
        unsigned int tmpLeftInRun = tmpRun[2];
        do
            {
            *reinterpret_cast<TCell*>(tmpPixel) = tmpColour;
            tmpPixel += tmpRowStep;
            }
        while (--tmpLeftInRun != 0);
        }
    return true;
#else
    (void)aFrameBuffer;
    (void)aX;
    (void)aY;
    (void)aColour;
    return false;
#endif
    }

// ---- CBitmappedFont ----

namespace
{
// Reads a narrow string's bytes as codes 0-255 and a 32-bit string's
// elements as they are.
inline unsigned int CharCode(const char* aString, unsigned int aIndex)
    {
    return static_cast<unsigned char>(aString[aIndex]);
    }

inline unsigned int CharCode(const unsigned int* aString, unsigned int aIndex)
    {
    return aString[aIndex];
    }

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

template <typename TChar>
bool RenderString(CBitmappedFont& aFont, MFrameBuffer& aFrameBuffer, const TChar* aString, unsigned int aX,
                  unsigned int aBaseline, unsigned int aColour)
    {
    const unsigned int tmpScreenWidth = aFrameBuffer.GetWidth();
    unsigned int tmpPen = aX;
    bool tmpResult = true;
    // The test is on the pen only: the last character started may reach
    // past the right edge (its pixels there are clipped).
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex) && tmpPen < tmpScreenWidth; ++tmpIndex)
        {
        const unsigned int tmpChar = CharCode(aString, tmpIndex);
        tmpResult = aFont.RenderChar(aFrameBuffer, tmpChar, tmpPen, aBaseline, aColour) && tmpResult;
        tmpPen += aFont.GetCharWidth(tmpChar);
        }
    return tmpResult;
    }
}

CBitmappedFont::CBitmappedFont(unsigned int aDefaultWidth)
    : iUnprintableCount(0), iUnprintableList(nullptr), iUnprintableLow()
    {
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

bool CBitmappedFont::RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                                unsigned int aColour)
    {
    return GetCharacter(aChar).Draw(aFrameBuffer, aX, aY, aColour);
    }

bool CBitmappedFont::Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                            unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return RenderString(*this, aFrameBuffer, aString, aX, aY + GetStringHeight(aString), aColour);
    }

bool CBitmappedFont::Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                            unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return RenderString(*this, aFrameBuffer, aString, aX, aY + GetStringHeight(aString), aColour);
    }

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

int CBitmappedFont::GetCacheIndex(unsigned int aChar)
    {
    // Most codes are below the table size: no division for them (the
    // device's core has no divide instruction).
    const unsigned int tmpSize = static_cast<unsigned int>(KMaxChasheSize);
    return static_cast<int>(aChar < tmpSize ? aChar : aChar % tmpSize);
    }

bool CBitmappedFont::DeleteChar(unsigned int aIndex)
    {
    FM_CHECK(aIndex < KMaxChasheSize);
    iCache[aIndex].Empty();
    return true;
    }

CBitmappedFont::CBitmapData& CBitmappedFont::GetCharacter(unsigned int aChar)
    {
    // Most fonts never meet an unprintable character: no list to search.
    if (iUnprintableCount != 0 && (aChar < KLowCodes ? IsLowUnprintable(aChar) : !IsPrintable(aChar)))
        {
        return iUnprintableChar;
        }
    const int tmpCharIndex = GetCacheIndex(aChar);
    FM_CHECK(tmpCharIndex < KMaxChasheSize);
    if (tmpCharIndex < 0)
        {
        return iUnprintableChar;
        }
    CBitmapData& tmpEntry = iCache[tmpCharIndex];
    if (tmpEntry.iChar == aChar)
        {
        NotifyCacheHit(aChar, tmpEntry);
        return tmpEntry;
        }
    if (CreateCharacter(aChar, tmpEntry))
        {
        return tmpEntry;
        }
    MarkAsUnprintable(aChar);
    return iUnprintableChar;
    }

void CBitmappedFont::NotifyCacheHit(unsigned int /*aChar*/, CBitmapData& /*aData*/)
    {
    }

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
        iUnprintableLow[aChar / 32] |= 1u << (aChar % 32);
        }
    delete[] iUnprintableList;
    iUnprintableList = tmpNewList;
    ++iUnprintableCount;
    }
