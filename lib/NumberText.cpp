// Decimal text to numbers, by a short scan of the digits: exact where the
// digits and the power of ten are both exact doubles.
#include "lib/NumberText.h"

namespace
{
const int KExactDigits = 19;       // a uint64_t holds any 19 decimal digits
const int KExactPowerLimit = 22;   // 10^22 is the largest exact power of ten
const int KExponentCap = 1000;     // far past any double's range
const double KLargest = 1.7976931348623157e308;
const double KSmallestNormal = 2.2250738585072014e-308;
const uint64_t KExactMantissa = 1ull << 53;

const double KExactPowers[KExactPowerLimit + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsBlank(char aChar)
    {
    return aChar == ' ' || (aChar >= '\t' && aChar <= '\r');
    }

bool IsDigit(char aChar)
    {
    return aChar >= '0' && aChar <= '9';
    }

// Blanks and a sign; returns where the digits should start.
const char* SkipSign(const char* aText, bool& aNegative)
    {
    while (IsBlank(*aText))
        {
        ++aText;
        }
    aNegative = *aText == '-';
    if (*aText == '-' || *aText == '+')
        {
        ++aText;
        }
    return aText;
    }

// aMantissa x 10^aPower: one exact operation when both are exact, else a
// step a power of ten (the power is capped, past any double's range).
double Scale(uint64_t aMantissa, int aPower)
    {
    double tmpValue = static_cast<double>(aMantissa);
    if (aMantissa < KExactMantissa && aPower >= -KExactPowerLimit && aPower <= KExactPowerLimit)
        {
        return aPower < 0 ? tmpValue / KExactPowers[-aPower] : tmpValue * KExactPowers[aPower];
        }
    for (; aPower > 0 && tmpValue <= KLargest; --aPower)
        {
        tmpValue *= 10.0;
        }
    for (; aPower < 0 && tmpValue != 0.0; ++aPower)
        {
        tmpValue /= 10.0;
        }
    return tmpValue;
    }

// The exponent after 'e' or 'E', when digits follow; else aText unchanged.
const char* ReadExponent(const char* aText, int& aExponent)
    {
    aExponent = 0;
    if (*aText != 'e' && *aText != 'E')
        {
        return aText;
        }
    const char* tmpAt = aText + 1;
    const bool tmpNegative = *tmpAt == '-';
    if (*tmpAt == '-' || *tmpAt == '+')
        {
        ++tmpAt;
        }
    if (!IsDigit(*tmpAt))
        {
        return aText;
        }
    for (; IsDigit(*tmpAt); ++tmpAt)
        {
        if (aExponent < KExponentCap)
            {
            aExponent = aExponent * 10 + (*tmpAt - '0');
            }
        }
    aExponent = tmpNegative ? -aExponent : aExponent;
    return tmpAt;
    }
}

bool ReadDecimal(const char* aText, double& aValue, const char** aEnd)
    {
    if (aEnd != nullptr)
        {
        *aEnd = aText;
        }
    bool tmpNegative = false;
    const char* tmpAt = SkipSign(aText, tmpNegative);
    uint64_t tmpMantissa = 0;
    int tmpDigits = 0;   // significant digits taken into the mantissa
    int tmpPower = 0;    // the power of ten the mantissa stands for
    bool tmpAnyDigit = false;
    bool tmpAfterPoint = false;
    for (;; ++tmpAt)
        {
        if (*tmpAt == '.' && !tmpAfterPoint)
            {
            tmpAfterPoint = true;
            continue;
            }
        if (!IsDigit(*tmpAt))
            {
            break;
            }
        tmpAnyDigit = true;
        const int tmpDigit = *tmpAt - '0';
        if (tmpDigits < KExactDigits)
            {
            tmpMantissa = tmpMantissa * 10 + static_cast<uint64_t>(tmpDigit);
            tmpDigits += tmpMantissa != 0 ? 1 : 0;
            tmpPower -= tmpAfterPoint ? 1 : 0;
            }
        else
            {
            tmpPower += tmpAfterPoint ? 0 : 1; // digits past the mantissa's are dropped
            }
        }
    if (!tmpAnyDigit)
        {
        return false;
        }
    int tmpExponent = 0;
    tmpAt = ReadExponent(tmpAt, tmpExponent);
    if (aEnd != nullptr)
        {
        *aEnd = tmpAt;
        }
    const double tmpValue = Scale(tmpMantissa, tmpPower + tmpExponent);
    if (tmpValue > KLargest || (tmpValue < KSmallestNormal && tmpMantissa != 0))
        {
        return false;
        }
    aValue = tmpNegative ? -tmpValue : tmpValue;
    return true;
    }

bool ReadInteger(const char* aText, int64_t& aValue, const char** aEnd)
    {
    if (aEnd != nullptr)
        {
        *aEnd = aText;
        }
    bool tmpNegative = false;
    const char* tmpAt = SkipSign(aText, tmpNegative);
    if (!IsDigit(*tmpAt))
        {
        return false;
        }
    // Counted in the negative range, which holds INT64_MIN.
    const int64_t tmpLimit = INT64_MIN / 10;
    int64_t tmpValue = 0;
    bool tmpInRange = true;
    for (; IsDigit(*tmpAt); ++tmpAt)
        {
        const int tmpDigit = *tmpAt - '0';
        if (tmpValue < tmpLimit || (tmpValue == tmpLimit && tmpDigit > -(INT64_MIN % 10)))
            {
            tmpInRange = false;
            continue;
            }
        tmpValue = tmpValue * 10 - tmpDigit;
        }
    if (aEnd != nullptr)
        {
        *aEnd = tmpAt;
        }
    if (!tmpInRange || (!tmpNegative && tmpValue == INT64_MIN))
        {
        return false;
        }
    aValue = tmpNegative ? tmpValue : -tmpValue;
    return true;
    }

bool RoundToInt32(double aValue, int32_t& aResult)
    {
    // round() of anything in this open interval fits; NaN fails both tests.
    if (!(aValue > -2147483648.5 && aValue < 2147483647.5))
        {
        return false;
        }
    int32_t tmpWhole = static_cast<int32_t>(aValue); // toward zero
    const double tmpRest = aValue - static_cast<double>(tmpWhole); // exact
    if (tmpRest >= 0.5)
        {
        ++tmpWhole;
        }
    else if (tmpRest <= -0.5)
        {
        --tmpWhole;
        }
    aResult = tmpWhole;
    return true;
    }
