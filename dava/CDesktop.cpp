#include "dava/CDesktop.h"

#include <stdint.h>
#include <string.h>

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

#if defined(__SSE2__) || defined(__ARM_NEON)
#define FIELDMARK_VECTOR_FILL 1
// Four pixel pairs in one vector register.
typedef uint32_t TPairs4 __attribute__((vector_size(16)));
#endif

// Fills aCount aligned 32-bit cells from aFirst upwards with aWord. Where the
// processor has vector registers, runs of four cells go out as one store.
void StorePairs(char* aFirst, uint32_t aWord, unsigned int aCount)
    {
    TPixelPair* tmpCell = static_cast<TPixelPair*>(__builtin_assume_aligned(aFirst, 4));
    unsigned int tmpIndex = 0;
#if defined(FIELDMARK_VECTOR_FILL)
    const TPairs4 tmpWords = {aWord, aWord, aWord, aWord};
    for (; tmpIndex + 4 <= aCount; tmpIndex += 4)
        {
        memcpy(tmpCell + tmpIndex, &tmpWords, sizeof(tmpWords));
        }
#endif
    for (; tmpIndex < aCount; ++tmpIndex)
        {
        tmpCell[tmpIndex] = aWord;
        }
    }

// The same for a surface whose pixels are not on even addresses.
void StorePairsUnaligned(char* aFirst, uint32_t aWord, unsigned int aCount)
    {
    for (unsigned int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        memcpy(aFirst + tmpIndex * 4u, &aWord, sizeof(aWord));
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
    for (unsigned int tmpX = aXFrom;; ++tmpX)
        {
        unsigned int tmpIndent = 0;
        if (aRounding != 0)
            {
            const unsigned int tmpLeft = tmpX - aXFrom;
            const unsigned int tmpRight = aXTo - tmpX;
            const unsigned int tmpDistance = tmpLeft < tmpRight ? tmpLeft : tmpRight;
            tmpIndent = tmpDistance < 4 ? KRoundingIndent[tmpRow][tmpDistance] : 0;
            }
        // A column shorter than twice its indent has nothing left to draw.
        if (aYTo >= tmpIndent && aYFrom + tmpIndent <= aYTo - tmpIndent)
            {
            VLine(aFrameBuffer, tmpX, aYFrom + tmpIndent, aYTo - tmpIndent, aColour);
            }
        if (tmpX == aXTo)
            {
            break;
            }
        }
    }
