// Decimal digits by multiplying with the reciprocal of ten; a double's whole
// part from its bits, without floating-point arithmetic.
#include "lib/DecimalText.h"

#include <string.h>

namespace
{
// aValue / 10 for every 32-bit aValue: (aValue * ceil(2^35 / 10)) >> 35.
inline uint32_t Tenth(uint32_t aValue)
    {
    return static_cast<uint32_t>((static_cast<uint64_t>(aValue) * 0xCCCCCCCDu) >> 35);
    }

// The largest double, about 1.8e308, has 309 digits.
const int KMaxWholeDigits = 309;

// A whole number of any size as decimal digits, least significant first.
struct TWideDecimal
    {
    unsigned char iDigits[KMaxWholeDigits];
    int iCount;
    };

// aNumber = 2 * aNumber + aBit.
void DoubleAndAdd(TWideDecimal& aNumber, unsigned aBit)
    {
    unsigned tmpCarry = aBit;
    for (int tmpIndex = 0; tmpIndex < aNumber.iCount; ++tmpIndex)
        {
        const unsigned tmpDigit = 2u * aNumber.iDigits[tmpIndex] + tmpCarry;
        tmpCarry = tmpDigit >= 10u ? 1u : 0u;
        aNumber.iDigits[tmpIndex] = static_cast<unsigned char>(tmpDigit - 10u * tmpCarry);
        }
    if (tmpCarry != 0 && aNumber.iCount < KMaxWholeDigits)
        {
        aNumber.iDigits[aNumber.iCount++] = 1;
        }
    }

// The digits of aWhole * 2^aDoublings into aOut (KMaxWholeDigits bytes).
int WholeText(uint64_t aWhole, int aDoublings, char* aOut)
    {
    if (aDoublings == 0 && aWhole <= UINT32_MAX)
        {
        return UnsignedDecimalText(static_cast<uint32_t>(aWhole), aOut);
        }
    TWideDecimal tmpNumber;
    tmpNumber.iCount = 0;
    for (int tmpBit = 63; tmpBit >= 0; --tmpBit)
        {
        DoubleAndAdd(tmpNumber, static_cast<unsigned>(aWhole >> tmpBit) & 1u);
        }
    for (int tmpStep = 0; tmpStep < aDoublings; ++tmpStep)
        {
        DoubleAndAdd(tmpNumber, 0);
        }
    for (int tmpIndex = 0; tmpIndex < tmpNumber.iCount; ++tmpIndex)
        {
        aOut[tmpIndex] = static_cast<char>('0' + tmpNumber.iDigits[tmpNumber.iCount - 1 - tmpIndex]);
        }
    return tmpNumber.iCount;
    }

// The rounded magnitude of a finite double given as its mantissa (with the
// leading one) and the power of two it is multiplied by.
int RoundedMagnitudeText(uint64_t aMantissa, int aExponent, char* aOut)
    {
    if (aExponent >= 0)
        {
        return WholeText(aMantissa, aExponent, aOut);
        }
    uint64_t tmpWhole = 0;
    // The mantissa is below 2^53: from 2^-54 down, the value is below a half.
    if (aExponent >= -53)
        {
        const int tmpShift = -aExponent;
        tmpWhole = aMantissa >> tmpShift;
        const uint64_t tmpRest = aMantissa & ((uint64_t(1) << tmpShift) - 1);
        const uint64_t tmpHalf = uint64_t(1) << (tmpShift - 1);
        if (tmpRest > tmpHalf || (tmpRest == tmpHalf && (tmpWhole & 1) != 0))
            {
            ++tmpWhole;
            }
        }
    return WholeText(tmpWhole, 0, aOut);
    }
}

int UnsignedDecimalText(uint32_t aValue, char* aOut)
    {
    char tmpDigits[KDecimalTextSize];
    int tmpStart = KDecimalTextSize;
    do
        {
        const uint32_t tmpTenth = Tenth(aValue);
        tmpDigits[--tmpStart] = static_cast<char>('0' + (aValue - tmpTenth * 10));
        aValue = tmpTenth;
        }
    while (aValue != 0);
    const int tmpCount = KDecimalTextSize - tmpStart;
    memcpy(aOut, tmpDigits + tmpStart, static_cast<size_t>(tmpCount));
    return tmpCount;
    }

int SignedDecimalText(int32_t aValue, char* aOut)
    {
    if (aValue >= 0)
        {
        return UnsignedDecimalText(static_cast<uint32_t>(aValue), aOut);
        }
    aOut[0] = '-';
    // The magnitude in unsigned arithmetic, so that INT32_MIN has one too.
    return 1 + UnsignedDecimalText(0u - static_cast<uint32_t>(aValue), aOut + 1);
    }

int PaddedDecimalText(int32_t aValue, int aWidth, char* aOut)
    {
    char tmpText[KDecimalTextSize];
    const int tmpCount = SignedDecimalText(aValue, tmpText);
    const int tmpPad = aWidth > tmpCount ? aWidth - tmpCount : 0;
    memset(aOut, ' ', static_cast<size_t>(tmpPad));
    memcpy(aOut + tmpPad, tmpText, static_cast<size_t>(tmpCount));
    return tmpPad + tmpCount;
    }

void RoundedDecimalText(double aValue, char* aOut, int aSize)
    {
    if (aOut == nullptr || aSize <= 0)
        {
        return;
        }
    uint64_t tmpBits = 0;
    memcpy(&tmpBits, &aValue, sizeof(tmpBits));
    char tmpText[1 + KMaxWholeDigits];
    int tmpLength = 0;
    if ((tmpBits >> 63) != 0)
        {
        tmpText[tmpLength++] = '-';
        }
    const int tmpField = static_cast<int>((tmpBits >> 52) & 0x7ff);
    uint64_t tmpMantissa = tmpBits & ((uint64_t(1) << 52) - 1);
    if (tmpField == 0x7ff)
        {
        const char* tmpWord = tmpMantissa != 0 ? "nan" : "inf";
        for (int tmpIndex = 0; tmpIndex < 3; ++tmpIndex)
            {
            tmpText[tmpLength++] = tmpWord[tmpIndex];
            }
        }
    else
        {
        // Subnormal numbers have no leading one and the smallest exponent.
        if (tmpField != 0)
            {
            tmpMantissa |= uint64_t(1) << 52;
            }
        const int tmpExponent = (tmpField != 0 ? tmpField : 1) - 1075;
        tmpLength += RoundedMagnitudeText(tmpMantissa, tmpExponent, tmpText + tmpLength);
        }
    const int tmpKept = tmpLength < aSize - 1 ? tmpLength : aSize - 1;
    memcpy(aOut, tmpText, static_cast<size_t>(tmpKept));
    aOut[tmpKept] = '\0';
    }
