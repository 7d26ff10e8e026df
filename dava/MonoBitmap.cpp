// One-bit bitmaps (glyph masks) drawn in one colour onto a frame buffer,
// clipped at its edges, and the ink box that records where they landed.
#include "dava/MonoBitmap.h"

#include <stddef.h>
#include <stdint.h>

namespace
{
// The ink box being watched (StartGlyphInk .. TakeGlyphInk).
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
}

void AddGlyphInk(unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo, unsigned int aYTo)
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

void StartGlyphInk()
    {
    gInk.iWatching = true;
    gInk.iInked = false;
    }

bool TakeGlyphInk(unsigned int& aXFrom, unsigned int& aYFrom, unsigned int& aXTo, unsigned int& aYTo)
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
template <bool KCells>
__attribute__((always_inline)) inline void StoreGlyphPixel(char* aPixel, unsigned int aColour)
    {
    if (KCells)
        {
        *reinterpret_cast<TPixelCell*>(aPixel) = static_cast<uint16_t>(aColour);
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

void DrawMonoBitmap(MFrameBuffer& aFrameBuffer, const unsigned char* aData, unsigned int aBitmapWidth,
                    unsigned int aBitmapHeight, unsigned int aBytesPerLine, int aXOffset, int aYOffset,
                    unsigned int aX, unsigned int aY, unsigned int aColour)
    {
    if (nullptr == aData || 0 == aBitmapWidth || 0 == aBitmapHeight || 0 == aBytesPerLine)
        {
        return;
        }
    const unsigned int tmpLeft = aX + static_cast<unsigned int>(aXOffset);
    const unsigned int tmpTop = aY - static_cast<unsigned int>(aYOffset);
    const unsigned int tmpColumns = MonoBitmapColumns(aBitmapWidth, aBytesPerLine);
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
    AddGlyphInk(tmpX0, tmpY0, tmpX1, tmpY1);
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
