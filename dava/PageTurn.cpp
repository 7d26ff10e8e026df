// Turning a page onto the screen: every pixel of a page drawn upright copied
// to where it shows on a screen turned by the rotation mode, a whole page at
// once in word pairs where both surfaces allow, otherwise column by column.
#include "dava/PageTurn.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dava/RotationMode.h"

namespace
{
// A surface's pixel offsets as aOrigin + x * aColumnStep + y * aRowStep, read
// from its corners; false when the far corner does not follow from them.
bool LinearOffsets(MFrameBuffer& aSurface, ptrdiff_t& aOrigin, ptrdiff_t& aColumnStep, ptrdiff_t& aRowStep)
    {
    const unsigned int tmpWidth = aSurface.GetWidth();
    const unsigned int tmpHeight = aSurface.GetHeight();
    if (tmpWidth == 0 || tmpHeight == 0)
        {
        return false;
        }
    aOrigin = aSurface.GetPixelOffset(0, 0);
    aColumnStep = tmpWidth > 1 ? static_cast<ptrdiff_t>(aSurface.GetPixelOffset(1, 0)) - aOrigin : 0;
    aRowStep = tmpHeight > 1 ? static_cast<ptrdiff_t>(aSurface.GetPixelOffset(0, 1)) - aOrigin : 0;
    return static_cast<ptrdiff_t>(aSurface.GetPixelOffset(tmpWidth - 1, tmpHeight - 1)) ==
           aOrigin + static_cast<ptrdiff_t>(tmpWidth - 1) * aColumnStep +
               static_cast<ptrdiff_t>(tmpHeight - 1) * aRowStep;
    }

// Narrows the screen rows [aFirst, aEnd) to those whose page coordinate
// aStart + row * aStep (aStep -1, 0 or 1) lies in [0, aSize).
void ClipToPage(int aStart, int aStep, int aSize, int& aFirst, int& aEnd)
    {
    int tmpFirst = 0;
    int tmpEnd = 0;
    if (aStep > 0)
        {
        tmpFirst = -aStart;
        tmpEnd = aSize - aStart;
        }
    else if (aStep < 0)
        {
        tmpFirst = aStart - aSize + 1;
        tmpEnd = aStart + 1;
        }
    else if (aStart >= 0 && aStart < aSize)
        {
        tmpFirst = aFirst;
        tmpEnd = aEnd;
        }
    aFirst = tmpFirst > aFirst ? tmpFirst : aFirst;
    aEnd = tmpEnd < aEnd ? tmpEnd : aEnd;
    }

typedef uint32_t __attribute__((may_alias)) TCellPair;

// True when aSurface holds aWidth x aHeight pixels in the column layout
// (column x from y = height - 1 down to 0) at aOrigin/aColumnStep/aRowStep,
// in 4-byte aligned memory, with even sides: two pixels a 32-bit word.
bool InColumnPairs(MFrameBuffer& aSurface, ptrdiff_t aOrigin, ptrdiff_t aColumnStep, ptrdiff_t aRowStep)
    {
    const unsigned int tmpWidth = aSurface.GetWidth();
    const unsigned int tmpHeight = aSurface.GetHeight();
    return tmpWidth % 2 == 0 && tmpHeight % 2 == 0 && aRowStep == -2 &&
           aColumnStep == static_cast<ptrdiff_t>(tmpHeight) * 2 && aOrigin == static_cast<ptrdiff_t>(tmpHeight - 1) * 2 &&
           reinterpret_cast<uintptr_t>(aSurface.GetScreenBuffer()) % 4 == 0;
    }

// Two screen columns of a quarter turn (KQuarter) or a three-quarter turn:
// aWords words each, from page words aIn[0] and aIn[aOther], aStep words
// further for each next word. Kept apart so that its loop has the
// registers to itself.
template <bool KQuarter>
__attribute__((noinline)) void TurnColumnPair(const TCellPair* aIn, ptrdiff_t aOther, ptrdiff_t aStep,
                                              TCellPair* aLeft, TCellPair* aRight, size_t aWords)
    {
    TCellPair* const tmpEnd = aLeft + aWords;
    while (aLeft < tmpEnd)
        {
        const uint32_t tmpA = aIn[0];
        const uint32_t tmpB = aIn[aOther];
        aIn += aStep;
        if (KQuarter)
            {
            *aLeft++ = (tmpA >> 16) | (tmpB & 0xFFFF0000u);
            *aRight++ = (tmpA & 0xFFFFu) | (tmpB << 16);
            }
        else
            {
            *aLeft++ = (tmpA & 0xFFFFu) | (tmpB << 16);
            *aRight++ = (tmpA >> 16) | (tmpB & 0xFFFF0000u);
            }
        }
    }

// The turns of a whole page onto a whole screen, both in column pairs, a
// word (two pixels) at a time. The screen's cell c of column x shows, for
// a quarter turn, page cell c * page height + (page height - 1 - x); for a
// three-quarter turn, cell (screen height - 1 - c) * page height + x; for
// a half turn the cells in reverse order. Two page words then give two
// words of two screen columns. False when the surfaces do not fit this.
bool TurnInPairs(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen)
    {
    const unsigned int tmpScreenWidth = aScreen.GetWidth();
    const unsigned int tmpScreenHeight = aScreen.GetHeight();
    const unsigned int tmpPageWidth = aPage.GetWidth();
    const unsigned int tmpPageHeight = aPage.GetHeight();
    const TCellPair* const tmpFrom = reinterpret_cast<const TCellPair*>(aPage.GetScreenBuffer());
    TCellPair* const tmpTo = reinterpret_cast<TCellPair*>(aScreen.GetScreenBuffer());
    const size_t tmpColumnWords = tmpScreenHeight / 2;
    if (aRotationMode == ERotationHalfTurn)
        {
        if (tmpPageWidth != tmpScreenWidth || tmpPageHeight != tmpScreenHeight)
            {
            return false;
            }
        const size_t tmpWords = static_cast<size_t>(tmpScreenWidth) * tmpColumnWords;
        for (size_t tmpWord = 0; tmpWord < tmpWords; ++tmpWord)
            {
            const uint32_t tmpPair = tmpFrom[tmpWords - 1 - tmpWord];
            tmpTo[tmpWord] = (tmpPair >> 16) | (tmpPair << 16);
            }
        return true;
        }
    const bool tmpQuarter = aRotationMode == ERotationQuarterTurn;
    if ((!tmpQuarter && aRotationMode != ERotationThreeQuarterTurn) || tmpPageWidth != tmpScreenHeight ||
        tmpPageHeight != tmpScreenWidth)
        {
        return false;
        }
    const size_t tmpPageColumnWords = tmpPageHeight / 2;
    for (unsigned int tmpX = 0; tmpX < tmpScreenWidth; tmpX += 2)
        {
        TCellPair* const tmpLeft = tmpTo + tmpX * tmpColumnWords;
        TCellPair* const tmpRight = tmpLeft + tmpColumnWords;
        const ptrdiff_t tmpPageColumn = static_cast<ptrdiff_t>(tmpPageColumnWords);
        if (tmpQuarter)
            {
            // Page column c, the word of rows x + 1 and x.
            TurnColumnPair<true>(tmpFrom + (tmpPageHeight - 2 - tmpX) / 2, tmpPageColumn, 2 * tmpPageColumn,
                                 tmpLeft, tmpRight, tmpColumnWords);
            }
        else
            {
            // Page column screen height - 1 - c, the word of cells x and x + 1.
            TurnColumnPair<false>(tmpFrom + (tmpScreenHeight - 1) * tmpPageColumnWords + tmpX / 2, -tmpPageColumn,
                                  -2 * tmpPageColumn, tmpLeft, tmpRight, tmpColumnWords);
            }
        }
    return true;
    }

// TurnPage pixel by pixel, for surfaces without fixed steps.
void TurnPageByPixel(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen)
    {
    const int tmpPageWidth = static_cast<int>(aPage.GetWidth());
    const int tmpPageHeight = static_cast<int>(aPage.GetHeight());
    const int tmpScreenWidth = static_cast<int>(aScreen.GetWidth());
    const int tmpScreenHeight = static_cast<int>(aScreen.GetHeight());
    for (int tmpX = 0; tmpX < tmpScreenWidth; ++tmpX)
        {
        for (int tmpY = 0; tmpY < tmpScreenHeight; ++tmpY)
            {
            int tmpPageX = tmpX;
            int tmpPageY = tmpY;
            TurnToLayout(aRotationMode, tmpScreenWidth, tmpScreenHeight, tmpPageX, tmpPageY);
            if (tmpPageX < 0 || tmpPageY < 0 || tmpPageX >= tmpPageWidth || tmpPageY >= tmpPageHeight)
                {
                continue;
                }
            aScreen.SetPixel(tmpX, tmpY, aPage.GetPixel(tmpPageX, tmpPageY));
            }
        }
    }

// TurnPage for the screen columns [aXFrom, aXEnd) and rows [aYFrom, aYEnd)
// only (the whole page when aWhole).
void TurnScreenArea(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen, bool aWhole, int aXFrom,
                    int aXEnd, int aYFrom, int aYEnd)
    {
    const int tmpScreenWidth = static_cast<int>(aScreen.GetWidth());
    const int tmpScreenHeight = static_cast<int>(aScreen.GetHeight());
    ptrdiff_t tmpPageOrigin = 0;
    ptrdiff_t tmpPageColumn = 0;
    ptrdiff_t tmpPageRow = 0;
    ptrdiff_t tmpScreenOrigin = 0;
    ptrdiff_t tmpScreenColumn = 0;
    ptrdiff_t tmpScreenRow = 0;
    if (!LinearOffsets(aPage, tmpPageOrigin, tmpPageColumn, tmpPageRow) ||
        !LinearOffsets(aScreen, tmpScreenOrigin, tmpScreenColumn, tmpScreenRow))
        {
        TurnPageByPixel(aRotationMode, aPage, aScreen);
        return;
        }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (aWhole && InColumnPairs(aPage, tmpPageOrigin, tmpPageColumn, tmpPageRow) &&
        InColumnPairs(aScreen, tmpScreenOrigin, tmpScreenColumn, tmpScreenRow) &&
        TurnInPairs(aRotationMode, aPage, aScreen))
        {
        return;
        }
#endif
    // Every turn is affine: the page position moves by fixed amounts from
    // one screen column and one screen row to the next.
    int tmpX0 = 0;
    int tmpY0 = 0;
    int tmpX1 = 1;
    int tmpY1 = 0;
    int tmpX2 = 0;
    int tmpY2 = 1;
    TurnToLayout(aRotationMode, tmpScreenWidth, tmpScreenHeight, tmpX0, tmpY0);
    TurnToLayout(aRotationMode, tmpScreenWidth, tmpScreenHeight, tmpX1, tmpY1);
    TurnToLayout(aRotationMode, tmpScreenWidth, tmpScreenHeight, tmpX2, tmpY2);
    const int tmpStepX = tmpX2 - tmpX0; // page position change from one screen row to the next
    const int tmpStepY = tmpY2 - tmpY0;
    const int tmpPageWidth = static_cast<int>(aPage.GetWidth());
    const int tmpPageHeight = static_cast<int>(aPage.GetHeight());
    const ptrdiff_t tmpFromStep = tmpStepX * tmpPageColumn + tmpStepY * tmpPageRow;
    const char* const tmpFrom = aPage.GetScreenBuffer() + tmpPageOrigin;
    char* const tmpTo = aScreen.GetScreenBuffer() + tmpScreenOrigin;
    // Pixels on even addresses move as whole 16-bit cells (a 2-byte memcpy
    // is a library call a pixel on the device's core).
    const bool tmpCells = ((reinterpret_cast<uintptr_t>(tmpFrom) | reinterpret_cast<uintptr_t>(tmpTo) |
                            static_cast<uintptr_t>(tmpPageColumn) | static_cast<uintptr_t>(tmpPageRow) |
                            static_cast<uintptr_t>(tmpScreenColumn) | static_cast<uintptr_t>(tmpScreenRow)) &
                           1u) == 0;
    typedef uint16_t __attribute__((may_alias)) TCell;
    const int tmpXEnd = aXEnd < tmpScreenWidth ? aXEnd : tmpScreenWidth;
    for (int tmpX = aXFrom > 0 ? aXFrom : 0; tmpX < tmpXEnd; ++tmpX)
        {
        // The page position of screen row 0 of this column, and the rows
        // that fall on the page.
        const int tmpPageX = tmpX0 + tmpX * (tmpX1 - tmpX0);
        const int tmpPageY = tmpY0 + tmpX * (tmpY1 - tmpY0);
        int tmpFirst = aYFrom > 0 ? aYFrom : 0;
        int tmpEnd = aYEnd < tmpScreenHeight ? aYEnd : tmpScreenHeight;
        ClipToPage(tmpPageX, tmpStepX, tmpPageWidth, tmpFirst, tmpEnd);
        ClipToPage(tmpPageY, tmpStepY, tmpPageHeight, tmpFirst, tmpEnd);
        const char* tmpSource = tmpFrom + (tmpPageX + tmpFirst * tmpStepX) * tmpPageColumn +
                                (tmpPageY + tmpFirst * tmpStepY) * tmpPageRow;
        char* tmpPixel = tmpTo + tmpX * tmpScreenColumn + tmpFirst * tmpScreenRow;
        if (tmpCells)
            {
            for (int tmpY = tmpFirst; tmpY < tmpEnd; ++tmpY)
                {
                *reinterpret_cast<TCell*>(tmpPixel) = *reinterpret_cast<const TCell*>(tmpSource);
                tmpPixel += tmpScreenRow;
                tmpSource += tmpFromStep;
                }
            continue;
            }
        for (int tmpY = tmpFirst; tmpY < tmpEnd; ++tmpY)
            {
            memcpy(tmpPixel, tmpSource, 2);
            tmpPixel += tmpScreenRow;
            tmpSource += tmpFromStep;
            }
        }
    }

}

void TurnPage(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen)
    {
    TurnScreenArea(aRotationMode, aPage, aScreen, true, 0, static_cast<int>(aScreen.GetWidth()), 0,
                   static_cast<int>(aScreen.GetHeight()));
    }

void TurnPageArea(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen, int aXFrom, int aXEnd,
                  int aYFrom, int aYEnd)
    {
    TurnScreenArea(aRotationMode, aPage, aScreen, false, aXFrom, aXEnd, aYFrom, aYEnd);
    }
