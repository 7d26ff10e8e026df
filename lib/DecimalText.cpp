// Decimal digits by multiplying with the reciprocal of ten.
#include "lib/DecimalText.h"

#include <string.h>

namespace
{
// aValue / 10 for every 32-bit aValue: (aValue * ceil(2^35 / 10)) >> 35.
inline uint32_t Tenth(uint32_t aValue)
    {
    return static_cast<uint32_t>((static_cast<uint64_t>(aValue) * 0xCCCCCCCDu) >> 35);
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
