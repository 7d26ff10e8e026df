// Fills with rounded corners and vertical lines on column-ordered and
// row-ordered surfaces, and the named colours.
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

// One 16-bit cell in each of aColumns columns aStride bytes apart, from
// aFirst on (aFirst and aStride even).
void StoreCellRow(char* aFirst, ptrdiff_t aStride, unsigned int aColumns, uint16_t aColour)
    {
    for (unsigned int tmpColumn = 0; tmpColumn < aColumns; ++tmpColumn)
        {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        typedef uint16_t __attribute__((may_alias)) TCell;
        *reinterpret_cast<TCell*>(aFirst) = aColour;
#else
        StorePixel(aFirst, aColour);
#endif
        aFirst += aStride;
        }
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
        memcpy(aFirst + static_cast<size_t>(tmpIndex) * 4u, &aWord, sizeof(aWord));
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
            StorePixel(aFirst + static_cast<size_t>(aCells - 1) * 2u, aColour);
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
        StorePixel(aFirst + static_cast<size_t>(aCells - 1) * 2u, aColour);
        }
    }

// Number of columns on each side that rounding row aRow indents.
const unsigned int KIndentedColumns[4] = {1, 2, 3, 4};

#if defined(__arm__) && !defined(__thumb__) && !defined(FIELDMARK_NO_VECTOR)
// On the device's ARM core: aWords aligned 32-bit cells of aWord from aFirst
// upwards in each of aColumns columns aStride bytes apart (aWords and
// aColumns at least 1): eight words a store-multiple, the last seven in
// one store-multiple of four, one of two and a single store, with no call
// and no register set-up between the columns.
extern "C" void FieldmarkStoreColumnWords(char* aFirst, uint32_t aWord, unsigned int aWords, unsigned int aColumns,
                                          ptrdiff_t aStride);
__asm__(".text\n"
        ".align 2\n"
        ".arm\n"
        ".type FieldmarkStoreColumnWords, %function\n"
        "FieldmarkStoreColumnWords:\n\t"
        "push {r4-r11, lr}\n\t"
        "ldr r11, [sp, #36]\n\t"
        "mov r4, r1\n\t"
        "mov r5, r1\n\t"
        "mov r6, r1\n\t"
        "mov r7, r1\n\t"
        "mov r8, r1\n\t"
        "mov r9, r1\n\t"
        "mov r10, r1\n\t"
        "mov r12, r1\n"
        "1:\n\t"
        "mov lr, r0\n\t"
        "movs r1, r2, lsr #3\n\t"
        "beq 3f\n"
        "2:\n\t"
        "stmia lr!, {r4-r10, r12}\n\t"
        "subs r1, r1, #1\n\t"
        "bne 2b\n"
        "3:\n\t"
        "tst r2, #4\n\t"
        "stmneia lr!, {r4-r7}\n\t"
        "tst r2, #2\n\t"
        "stmneia lr!, {r4-r5}\n\t"
        "tst r2, #1\n\t"
        "strne r4, [lr]\n\t"
        "add r0, r0, r11\n\t"
        "subs r3, r3, #1\n\t"
        "bne 1b\n\t"
        "pop {r4-r11, lr}\n\t"
        "bx lr\n"
        ".size FieldmarkStoreColumnWords, .-FieldmarkStoreColumnWords\n");
#endif

// aCells 16-bit cells in each of aColumns columns, the first column's lowest
// cell at aLow and each next column aStride bytes higher. With 4-byte
// aligned pairs in every column (an even address and a stride that is a
// multiple of 4) the columns share one split into a single cell below, pairs
// and a single cell above; any other placement is filled column by column.
void FillColumnCells(char* aLow, unsigned int aCells, ptrdiff_t aStride, unsigned int aColumns, uint16_t aColour)
    {
    if (aColumns == 0 || aCells == 0)
        {
        return;
        }
    if (aColumns > 1 && aStride == static_cast<ptrdiff_t>(aCells) * 2)
        {
        FillCells(aLow, aCells * aColumns, aColour);
        return;
        }
    if (reinterpret_cast<uintptr_t>(aLow) % 2 != 0 || aStride % 4 != 0)
        {
        for (unsigned int tmpColumn = 0; tmpColumn < aColumns; ++tmpColumn)
            {
            FillCells(aLow + static_cast<ptrdiff_t>(tmpColumn) * aStride, aCells, aColour);
            }
        return;
        }
    const unsigned int tmpBelow = reinterpret_cast<uintptr_t>(aLow) % 4 != 0 ? 1u : 0u;
    const unsigned int tmpPairs = (aCells - tmpBelow) / 2;
    const unsigned int tmpAbove = (aCells - tmpBelow) % 2;
    char* const tmpPairStart = aLow + static_cast<size_t>(tmpBelow) * 2;
    const uint32_t tmpWord = static_cast<uint32_t>(aColour) | (static_cast<uint32_t>(aColour) << 16);
    if (tmpPairs > 0)
        {
#if defined(__arm__) && !defined(__thumb__) && !defined(FIELDMARK_NO_VECTOR)
        FieldmarkStoreColumnWords(tmpPairStart, tmpWord, tmpPairs, aColumns, aStride);
#else
        for (unsigned int tmpColumn = 0; tmpColumn < aColumns; ++tmpColumn)
            {
            StorePairs(tmpPairStart + static_cast<ptrdiff_t>(tmpColumn) * aStride, tmpWord, tmpPairs);
            }
#endif
        }
    if (tmpBelow != 0)
        {
        StoreCellRow(aLow, aStride, aColumns, aColour);
        }
    if (tmpAbove != 0)
        {
        StoreCellRow(tmpPairStart + static_cast<size_t>(tmpPairs) * 4u, aStride, aColumns, aColour);
        }
    }

// Where a rectangle's pixels are in memory on a surface with the column
// layout: (x, y) at iLow + (x - x0) * iStride + (y1 - y) * 2 for the
// rectangle (x0, y0)-(x1, y1). Read from its corners; false when the
// surface does not place them so (then every column goes through VLine).
bool RectangleCells(MFrameBuffer& aFrameBuffer, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                    unsigned int aYTo, char*& aLow, ptrdiff_t& aStride)
    {
    const unsigned int tmpCells = aYTo - aYFrom + 1;
    char* const tmpScreen = aFrameBuffer.GetScreenBuffer();
    const ptrdiff_t tmpLow = aFrameBuffer.GetPixelOffset(aXFrom, aYTo);
    if (static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXFrom, aYFrom)) - tmpLow !=
        static_cast<ptrdiff_t>(tmpCells - 1) * 2)
        {
        return false;
        }
    ptrdiff_t tmpStride = static_cast<ptrdiff_t>(tmpCells) * 2;
    if (aXTo > aXFrom)
        {
        tmpStride = static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXFrom + 1, aYTo)) - tmpLow;
        if (tmpStride < static_cast<ptrdiff_t>(tmpCells) * 2 ||
            static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXTo, aYTo)) - tmpLow !=
                static_cast<ptrdiff_t>(aXTo - aXFrom) * tmpStride)
            {
            return false;
            }
        }
    aLow = tmpScreen + tmpLow;
    aStride = tmpStride;
    return true;
    }

// Where a rectangle's pixels are in memory on a surface with the row
// layout: (x, y) at aTop + (x - x0) * 2 + (y - y0) * aRowStep for the
// rectangle (x0, y0)-(x1, y1). Read from its corners; false when the
// surface does not place them so.
bool RectangleRows(MFrameBuffer& aFrameBuffer, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                   unsigned int aYTo, char*& aTop, ptrdiff_t& aRowStep)
    {
    const ptrdiff_t tmpRowBytes = static_cast<ptrdiff_t>(aXTo - aXFrom) * 2;
    const ptrdiff_t tmpTop = aFrameBuffer.GetPixelOffset(aXFrom, aYFrom);
    if (static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXTo, aYFrom)) - tmpTop != tmpRowBytes)
        {
        return false;
        }
    ptrdiff_t tmpStep = tmpRowBytes + 2;
    if (aYTo > aYFrom)
        {
        tmpStep = static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXFrom, aYFrom + 1)) - tmpTop;
        if (tmpStep < tmpRowBytes + 2 || static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aXTo, aYTo)) - tmpTop !=
                                             static_cast<ptrdiff_t>(aYTo - aYFrom) * tmpStep + tmpRowBytes)
            {
            return false;
            }
        }
    aTop = aFrameBuffer.GetScreenBuffer() + tmpTop;
    aRowStep = tmpStep;
    return true;
    }
}

namespace
{
// FillRect on a surface whose rectangle lies at aLow with columns aStride
// apart (RectangleCells): the indented columns at the same distance from
// either side (same indent) in one go, then the full-height columns between.
void FillLinear(char* aLow, ptrdiff_t aStride, unsigned int aColumns, unsigned int aYFrom, unsigned int aYTo,
                uint16_t aColour, unsigned int aRow, unsigned int aIndented)
    {
    const unsigned int tmpCells = aYTo - aYFrom + 1;
    for (unsigned int tmpDistance = 0; tmpDistance < aIndented && 2 * tmpDistance < aColumns; ++tmpDistance)
        {
        const unsigned int tmpIndent = KRoundingIndent[aRow][tmpDistance];
        // A column shorter than twice its indent has nothing left to draw.
        if (aYTo < tmpIndent || aYFrom + tmpIndent > aYTo - tmpIndent)
            {
            continue;
            }
        const unsigned int tmpRight = aColumns - 1 - tmpDistance;
        FillColumnCells(aLow + static_cast<ptrdiff_t>(tmpDistance) * aStride + static_cast<size_t>(tmpIndent) * 2u, tmpCells - 2 * tmpIndent,
                        static_cast<ptrdiff_t>(tmpRight - tmpDistance) * aStride, tmpRight == tmpDistance ? 1 : 2,
                        aColour);
        }
    if (aColumns > 2 * aIndented)
        {
        FillColumnCells(aLow + static_cast<ptrdiff_t>(aIndented) * aStride, tmpCells, aStride,
                        aColumns - 2 * aIndented, aColour);
        }
    }

// FillRect on a surface whose rectangle's rows lie at aTop, aRowStep bytes
// apart (RectangleRows): a row at distance r from the top or bottom edge
// leaves out, at either side, the columns whose corner indent is above r;
// the rows that leave out none go in one go.
void FillRows(char* aTop, ptrdiff_t aRowStep, unsigned int aColumns, unsigned int aRows, uint16_t aColour,
              unsigned int aRow, unsigned int aIndented)
    {
    const unsigned int tmpDeepest = aIndented == 0 ? 0 : KRoundingIndent[aRow][0];
    for (unsigned int tmpY = 0; tmpY < aRows; ++tmpY)
        {
        const unsigned int tmpDistance = tmpY < aRows - 1 - tmpY ? tmpY : aRows - 1 - tmpY;
        char* const tmpRowStart = aTop + static_cast<ptrdiff_t>(tmpY) * aRowStep;
        if (tmpDistance >= tmpDeepest)
            {
            const unsigned int tmpLast = aRows - 1 - tmpDeepest;
            FillColumnCells(tmpRowStart, aColumns, aRowStep, tmpLast - tmpY + 1, aColour);
            tmpY = tmpLast;
            continue;
            }
        // The indents fall from the side inwards.
        unsigned int tmpInset = 0;
        while (tmpInset < aIndented && KRoundingIndent[aRow][tmpInset] > tmpDistance)
            {
            ++tmpInset;
            }
        if (2 * tmpInset < aColumns)
            {
            FillCells(tmpRowStart + static_cast<size_t>(tmpInset) * 2u, aColumns - 2 * tmpInset, aColour);
            }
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
    if (aYTo > aYFrom && static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aX, aYFrom + 1)) -
                                 static_cast<ptrdiff_t>(aFrameBuffer.GetPixelOffset(aX, aYFrom)) !=
                             -2)
        {
        // Not a column-ordered surface: each pixel where the surface puts it.
        for (unsigned int tmpY = aYFrom; tmpY <= aYTo; ++tmpY)
            {
            StorePixel(aFrameBuffer.GetPixelAddress(aX, tmpY), tmpColour);
            }
        return;
        }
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
        char* tmpLowest = tmpBuffer - 2 - static_cast<size_t>(tmpPairs - 1) * 4u;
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
    const uint16_t tmpColour = static_cast<uint16_t>(aColour & 0xFFFFu);
    char* tmpLow = nullptr;
    ptrdiff_t tmpStride = 0;
    const bool tmpLinear =
        aYFrom <= aYTo && RectangleCells(aFrameBuffer, aXFrom, aYFrom, aXTo, aYTo, tmpLow, tmpStride);
    if (tmpLinear)
        {
        FillLinear(tmpLow, tmpStride, aXTo - aXFrom + 1, aYFrom, aYTo, tmpColour, tmpRow, tmpIndented);
        return;
        }
    if (aYFrom <= aYTo && RectangleRows(aFrameBuffer, aXFrom, aYFrom, aXTo, aYTo, tmpLow, tmpStride))
        {
        FillRows(tmpLow, tmpStride, aXTo - aXFrom + 1, aYTo - aYFrom + 1, tmpColour, tmpRow, tmpIndented);
        return;
        }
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
            const unsigned int tmpLast = aXTo - tmpIndented;
            for (unsigned int tmpColumn = tmpX; tmpColumn <= tmpLast; ++tmpColumn)
                {
                VLine(aFrameBuffer, tmpColumn, aYFrom, aYTo, aColour);
                }
            tmpX = tmpLast;
            }
        if (tmpX == aXTo)
            {
            break;
            }
        }
    }
