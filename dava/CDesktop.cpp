#include "dava/CDesktop.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "lib/ContractCheck.h"

// Packed at compile time, so they hold their values before any other
// static initialisation reads them.
extern const unsigned int KBlack = MakeRGB565(0, 0, 0);
extern const unsigned int KWhite = MakeRGB565(248, 252, 248);
extern const unsigned int KLightGrey = MakeRGB565(192, 196, 192);
extern const unsigned int KGrey = MakeRGB565(128, 128, 128);
extern const unsigned int KYellow = MakeRGB565(248, 252, 0);
extern const unsigned int KPaleBlue = MakeRGB565(192, 196, 248);
extern const unsigned int KMidBlue = MakeRGB565(128, 128, 248);
extern const unsigned int KAqua = MakeRGB565(64, 252, 248);
extern const unsigned int KRed = MakeRGB565(248, 0, 0);
extern const unsigned int KGreen = MakeRGB565(0, 252, 0);
extern const unsigned int KOlive = MakeRGB565(128, 128, 0);
extern const unsigned int KLightGreen = MakeRGB565(64, 252, 64);
extern const unsigned int KBlue = MakeRGB565(0, 0, 248);
extern const unsigned int KMagenta = MakeRGB565(248, 0, 248);
extern const unsigned int KPurple = MakeRGB565(128, 0, 128);
extern const unsigned int KSalmon = MakeRGB565(248, 128, 128);

namespace
{
// Pixel memory is plain bytes shared by several views; this type may alias it.
typedef uint32_t __attribute__((may_alias)) TPixelPair;

// Corner indent of a column at distance aDistance (0..3) from the nearer side
// edge; row 0 serves rounding 1 and every value above 4.
const unsigned int KRoundingIndent[4][4] = {
    {1, 0, 0, 0},
    {2, 1, 0, 0},
    {3, 2, 1, 0},
    {4, 2, 1, 1},
};

// One pixel, low byte first, as two single bytes (no alignment assumed).
void StorePixel(char* aAddress, uint16_t aColour)
    {
    aAddress[0] = static_cast<char>(aColour & 0xFFu);
    aAddress[1] = static_cast<char>(aColour >> 8);
    }

// Fills aCount aligned 32-bit cells from aFirst upwards with aWord. A
// wchar_t is a 32-bit cell on Linux, and GNU libc's wmemset is tuned for the
// processor as its memset is; elsewhere eight words a pass, which needs no
// vector unit.
void StorePairs(char* aFirst, uint32_t aWord, unsigned int aCount)
    {
#if defined(__GLIBC__) && !defined(FIELDMARK_NO_VECTOR)
    static_assert(sizeof(wchar_t) == 4, "wmemset fills 32-bit cells");
    wmemset(reinterpret_cast<wchar_t*>(__builtin_assume_aligned(aFirst, 4)), static_cast<wchar_t>(aWord), aCount);
#else
    TPixelPair* tmpCell = static_cast<TPixelPair*>(__builtin_assume_aligned(aFirst, 4));
    unsigned int tmpIndex = 0;
#if defined(__arm__) && !defined(__thumb__)
    // On the device's ARM core: eight words a store-multiple, one
    // instruction for what takes eight stores below.
    unsigned int tmpBlocks = aCount / 8;
    if (tmpBlocks > 0)
        {
        TPixelPair* tmpAt = tmpCell;
        __asm__ volatile("mov r4, %[word]\n\t"
                         "mov r5, %[word]\n\t"
                         "mov r6, %[word]\n\t"
                         "mov r7, %[word]\n\t"
                         "mov r8, %[word]\n\t"
                         "mov r9, %[word]\n\t"
                         "mov r10, %[word]\n\t"
                         "mov r12, %[word]\n"
                         "1:\n\t"
                         "stmia %[at]!, {r4-r10, r12}\n\t"
                         "subs %[blocks], %[blocks], #1\n\t"
                         "bne 1b\n"
                         : [at] "+r"(tmpAt), [blocks] "+r"(tmpBlocks)
                         : [word] "r"(aWord)
                         : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r12", "cc", "memory");
        tmpIndex = aCount & ~7u;
        }
#endif
    for (; tmpIndex + 8 <= aCount; tmpIndex += 8)
        {
        tmpCell[tmpIndex] = aWord;
        tmpCell[tmpIndex + 1] = aWord;
        tmpCell[tmpIndex + 2] = aWord;
        tmpCell[tmpIndex + 3] = aWord;
        tmpCell[tmpIndex + 4] = aWord;
        tmpCell[tmpIndex + 5] = aWord;
        tmpCell[tmpIndex + 6] = aWord;
        tmpCell[tmpIndex + 7] = aWord;
        }
    for (; tmpIndex < aCount; ++tmpIndex)
        {
        tmpCell[tmpIndex] = aWord;
        }
#endif
    }

// The same for a surface whose pixels are not on even addresses.
void StorePairsUnaligned(char* aFirst, uint32_t aWord, unsigned int aCount)
    {
    for (unsigned int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        memcpy(aFirst + tmpIndex * 4u, &aWord, sizeof(aWord));
        }
    }

// Sets the aCells 16-bit cells from aFirst upwards to aColour: a colour
// whose two bytes are equal (black, white) is one memset; otherwise pixel
// pairs as aligned words, with a single cell at either end as needed.
void FillCells(char* aFirst, unsigned int aCells, uint16_t aColour)
    {
    if ((aColour & 0xFFu) == (aColour >> 8))
        {
        memset(aFirst, aColour & 0xFF, static_cast<size_t>(aCells) * 2);
        return;
        }
    const uint32_t tmpWord = static_cast<uint32_t>(aColour) | (static_cast<uint32_t>(aColour) << 16);
    if (reinterpret_cast<uintptr_t>(aFirst) % 2 != 0)
        {
        StorePairsUnaligned(aFirst, tmpWord, aCells / 2);
        if (aCells % 2 != 0)
            {
            StorePixel(aFirst + (aCells - 1) * 2u, aColour);
            }
        return;
        }
    if (aCells > 0 && reinterpret_cast<uintptr_t>(aFirst) % 4 != 0)
        {
        StorePixel(aFirst, aColour);
        aFirst += 2;
        --aCells;
        }
    StorePairs(aFirst, tmpWord, aCells / 2);
    if (aCells % 2 != 0)
        {
        StorePixel(aFirst + (aCells - 1) * 2u, aColour);
        }
    }

// Number of columns on each side that rounding row aRow indents.
const unsigned int KIndentedColumns[4] = {1, 2, 3, 4};

// The contract of VLine: the pixel of the first even row of a column is not
// on a multiple of 4 (pairs are stored from 2 bytes below it).
void CheckPairAlignment(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aTop, unsigned int aBottom)
    {
    const unsigned int tmpEven = aTop + (aTop & 1u);
    if (tmpEven > aBottom)
        {
        return;
        }
    FM_CHECK_TEXT(reinterpret_cast<uintptr_t>(aFrameBuffer.GetPixelAddress(aX, tmpEven)) % 4,
                  "reinterpret_cast< int >( tmpBuffer ) % 4");
    }

// Fills rows aTop to aBottom of the columns aXFrom to aXTo. On a surface
// with the column layout whose columns lie at one fixed distance apart, the
// cells are filled straight, one run for all when the rows are whole columns
// (they then follow one another in memory); any other surface gets VLine
// column by column.
void FillColumns(MFrameBuffer& aFrameBuffer, unsigned int aXFrom, unsigned int aXTo, unsigned int aTop,
                 unsigned int aBottom, unsigned int aColour)
    {
    const uint16_t tmpColour = static_cast<uint16_t>(aColour & 0xFFFFu);
    const unsigned int tmpCells = aBottom - aTop + 1;
    // The bottom pixel has the lowest address, the top pixel the highest.
    char* const tmpLow = aFrameBuffer.GetPixelAddress(aXFrom, aBottom);
    const ptrdiff_t tmpSpan = aFrameBuffer.GetPixelAddress(aXFrom, aTop) - tmpLow;
    ptrdiff_t tmpStride = static_cast<ptrdiff_t>(tmpCells) * 2;
    bool tmpLinear = tmpSpan == static_cast<ptrdiff_t>(tmpCells - 1) * 2;
    if (tmpLinear && aXTo > aXFrom)
        {
        tmpStride = aFrameBuffer.GetPixelAddress(aXFrom + 1, aBottom) - tmpLow;
        tmpLinear = tmpStride >= static_cast<ptrdiff_t>(tmpCells) * 2 &&
                    aFrameBuffer.GetPixelAddress(aXTo, aBottom) - tmpLow ==
                        static_cast<ptrdiff_t>(aXTo - aXFrom) * tmpStride;
        }
    if (!tmpLinear)
        {
        for (unsigned int tmpX = aXFrom; tmpX <= aXTo; ++tmpX)
            {
            CDesktop::VLine(aFrameBuffer, tmpX, aTop, aBottom, aColour);
            }
        return;
        }
    CheckPairAlignment(aFrameBuffer, aXFrom, aTop, aBottom);
    if (aXTo > aXFrom)
        {
        CheckPairAlignment(aFrameBuffer, aXFrom + 1, aTop, aBottom);
        }
    const unsigned int tmpColumns = aXTo - aXFrom + 1;
    if (tmpStride == static_cast<ptrdiff_t>(tmpCells) * 2)
        {
        FillCells(tmpLow, tmpCells * tmpColumns, tmpColour);
        return;
        }
    for (unsigned int tmpColumn = 0; tmpColumn < tmpColumns; ++tmpColumn)
        {
        FillCells(tmpLow + static_cast<ptrdiff_t>(tmpColumn) * tmpStride, tmpCells, tmpColour);
        }
    }
}

void CDesktop::VLine(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aYFrom, unsigned int aYTo,
                     unsigned int aColour)
    {
    if (aYFrom > aYTo)
        {
        return;
        }
    const uint16_t tmpColour = static_cast<uint16_t>(aColour & 0xFFFFu);
    if (aYFrom & 1u)
        {
        StorePixel(aFrameBuffer.GetPixelAddress(aX, aYFrom), tmpColour);
        ++aYFrom;
        if (aYFrom > aYTo)
            {
            return;
            }
        }
    char* tmpBuffer = aFrameBuffer.GetPixelAddress(aX, aYFrom);
    const unsigned int tmpCount = aYTo - aYFrom + 1;
    const unsigned int tmpOdd = tmpCount & 1u;
    FM_CHECK_TEXT(reinterpret_cast<uintptr_t>(tmpBuffer) % 4, "reinterpret_cast< int >( tmpBuffer ) % 4");
    // Pixel (aX, y + 1) sits in the 16-bit cell just below pixel (aX, y): the
    // pairs from aYFrom down to the last full pair form one contiguous run
    // that starts 2 bytes below tmpBuffer and ends 4 bytes per pair lower.
    const uint32_t tmpWord = static_cast<uint32_t>(tmpColour) | (static_cast<uint32_t>(tmpColour) << 16);
    const unsigned int tmpPairs = tmpCount / 2;
    if (tmpPairs > 0)
        {
        char* tmpLowest = tmpBuffer - 2 - (tmpPairs - 1) * 4u;
        if (reinterpret_cast<uintptr_t>(tmpLowest) % 4 == 0)
            {
            StorePairs(tmpLowest, tmpWord, tmpPairs);
            }
        else
            {
            StorePairsUnaligned(tmpLowest, tmpWord, tmpPairs);
            }
        }
    if (tmpOdd)
        {
        StorePixel(aFrameBuffer.GetPixelAddress(aX, aYTo), tmpColour);
        }
    }

void CDesktop::FillRect(MFrameBuffer& aFrameBuffer, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                        unsigned int aYTo, unsigned int aColour, unsigned int aRounding)
    {
    if (aXFrom > aXTo)
        {
        return;
        }
    const unsigned int tmpRow = (aRounding >= 1 && aRounding <= 4) ? aRounding - 1 : 0;
    const unsigned int tmpIndented = aRounding == 0 ? 0 : KIndentedColumns[tmpRow];
    // The indented columns at either side one by one; a column shorter than
    // twice its indent has nothing left to draw.
    for (unsigned int tmpX = aXFrom;; ++tmpX)
        {
        const unsigned int tmpLeft = tmpX - aXFrom;
        const unsigned int tmpRight = aXTo - tmpX;
        const unsigned int tmpDistance = tmpLeft < tmpRight ? tmpLeft : tmpRight;
        if (tmpDistance < tmpIndented)
            {
            const unsigned int tmpIndent = KRoundingIndent[tmpRow][tmpDistance];
            if (aYTo >= tmpIndent && aYFrom + tmpIndent <= aYTo - tmpIndent)
                {
                VLine(aFrameBuffer, tmpX, aYFrom + tmpIndent, aYTo - tmpIndent, aColour);
                }
            }
        else if (tmpLeft == tmpIndented)
            {
            // The full-height columns between them in one go.
            FillColumns(aFrameBuffer, tmpX, aXTo - tmpIndented, aYFrom, aYTo, aColour);
            tmpX = aXTo - tmpIndented;
            }
        if (tmpX == aXTo)
            {
            break;
            }
        }
    }
