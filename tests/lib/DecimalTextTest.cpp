// Decimal digits without printf, held against printf's own.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "lib/DecimalText.h"

namespace
{
// The string is built from the returned count, not from a closing zero, so a wrong count fails the
// comparison just as a wrong digit does.
std::string Unsigned(uint32_t aValue)
    {
    char tmpText[KDecimalTextSize];
    return std::string(tmpText, static_cast<size_t>(UnsignedDecimalText(aValue, tmpText)));
    }

std::string Signed(int32_t aValue)
    {
    char tmpText[KDecimalTextSize];
    return std::string(tmpText, static_cast<size_t>(SignedDecimalText(aValue, tmpText)));
    }

// long long holds every uint32_t and int32_t value unchanged, so one parameter type serves both
// the signed and the unsigned checks.
std::string Printed(const char* aFormat, long long aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), aFormat, aValue);
    return tmpText;
    }
}

TEST(DecimalText, MatchesPrintfAtTheEdgesAndAcrossTheRange)
    {
    // Pairs on either side of a change: in digit count (9 and 10, 99 and 100, 999999999 and
    // 1000000000), at the int32_t limit, and the last values before uint32_t ends.
    const uint32_t KEdges[] = {0u, 1u, 9u, 10u, 99u, 100u, 999999999u, 1000000000u, 2147483647u, 2147483648u,
                               4294967289u, 4294967290u, 4294967295u};
    for (const uint32_t tmpValue : KEdges)
        {
        EXPECT_EQ(Printed("%lld", tmpValue), Unsigned(tmpValue));
        }
    // A stride that is prime to every power of ten visits all digit shapes.
    for (uint64_t tmpValue = 0; tmpValue <= UINT32_MAX; tmpValue += 65537u * 13u + 7u)
        {
        ASSERT_EQ(Printed("%lld", static_cast<long long>(tmpValue)), Unsigned(static_cast<uint32_t>(tmpValue)));
        // The same 32 bits read as signed: values from 2147483648 up turn negative, so one sweep
        // covers both signs. 4294967295, for instance, would become -1.
        const int32_t tmpSigned = static_cast<int32_t>(static_cast<uint32_t>(tmpValue));
        ASSERT_EQ(Printed("%lld", tmpSigned), Signed(tmpSigned));
        }
    // The one value whose positive counterpart does not fit in int32_t, so plain negation would
    // overflow.
    EXPECT_EQ("-2147483648", Signed(INT32_MIN));
    EXPECT_EQ("-1", Signed(-1));
    }

// The width is a minimum: 7 gets eight spaces before it and -7 gets seven, while 1234567890 and
// INT32_MIN are longer than 9 characters and must come out whole.
TEST(DecimalText, PadsAsAFieldWidthDoes)
    {
    const int32_t KValues[] = {0, 7, -7, 123456789, 1234567890, INT32_MIN};
    for (const int32_t tmpValue : KValues)
        {
        char tmpText[KDecimalTextSize + 9];
        const int tmpCount = PaddedDecimalText(tmpValue, 9, tmpText);
        EXPECT_EQ(Printed("%9lld", tmpValue), std::string(tmpText, static_cast<size_t>(tmpCount)));
        }
    }

namespace
{
// The largest double has 309 digits, so 400 bytes hold any result with its sign and closing zero.
std::string Rounded(double aValue, int aSize = 400)
    {
    char tmpText[400];
    RoundedDecimalText(aValue, tmpText, aSize);
    return tmpText;
    }

// printf's own cut at a small size is what is held against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
std::string PrintedRounded(double aValue, int aSize = 400)
    {
    char tmpText[400];
    snprintf(tmpText, static_cast<size_t>(aSize), "%.0f", aValue);
    return tmpText;
    }
#pragma GCC diagnostic pop
}

TEST(DecimalText, RoundsAsPrintfsWholeNumberConversion)
    {
    // Ties go to the even neighbour: 0.5 gives "0", 1.5 and 2.5 both give "2", and -0.5 keeps its
    // sign as "-0". 0.49999999999999994 must give "0", though adding 0.5 and cutting off the
    // fraction would give 1. Infinities and NaN have texts of their own.
    const double KCases[] = {0.0, -0.0, 0.25, 0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, 1.0 - 1e-16,
                             4294967295.5, 4294967296.5, 9007199254740991.0, 9007199254740992.0,
                             9007199254740994.0, 4503599627370495.5, 1e22, 18446744073709551616.0,
                             1e31 * 1.855, 1.7976931348623157e308, -1.7976931348623157e308,
                             2.2250738585072014e-308, 4.9e-324, -4.9e-324, 52.5123456 * 100000.0,
                             -13.376 * 100000.0, 512.0 * 1.855, 1.0 / 0.0, -1.0 / 0.0, __builtin_nan("")};
    for (const double tmpValue : KCases)
        {
        EXPECT_EQ(PrintedRounded(tmpValue), Rounded(tmpValue)) << tmpValue;
        }
    // Signs and mantissas from a fixed generator; the powers of two mostly
    // around the whole numbers' edges (2^-60 to 2^70), one in sixteen any.
    uint64_t tmpState = 2027;
    for (int tmpRound = 0; tmpRound < 100000; ++tmpRound)
        {
        // Unsigned arithmetic wraps, and the start value is fixed, so each run meets the same
        // numbers and a failure can be repeated.
        tmpState = tmpState * 6364136223846793005u + 1442695040888963407u;
        uint64_t tmpBits = tmpState;
        if ((tmpRound & 15) != 0)
            {
            // 1023 is the exponent bias of a double, so the field runs from 963 (2^-60) to 1093
            // (2^70).
            const uint64_t tmpField = 1023 - 60 + (tmpState >> 20) % 131;
            // Only the 11 exponent bits are replaced; sign and mantissa stay as generated.
            tmpBits = (tmpBits & ~(uint64_t(0x7ff) << 52)) | (tmpField << 52);
            }
        double tmpValue = 0.0;
        memcpy(&tmpValue, &tmpBits, sizeof(tmpValue));
        // Comparing texts also works for NaN, which as a number never equals itself.
        ASSERT_EQ(PrintedRounded(tmpValue), Rounded(tmpValue)) << tmpValue;
        }
    }

TEST(DecimalText, RoundedTextIsCutAsSnprintfCutsIt)
    {
    for (int tmpSize = 1; tmpSize <= 12; ++tmpSize)
        {
        // Rounded, this is "-123456790", 10 characters: sizes up to 10 cut it, 11 and 12 hold it
        // whole, and size 1 leaves an empty text.
        EXPECT_EQ(PrintedRounded(-123456789.5, tmpSize), Rounded(-123456789.5, tmpSize)) << tmpSize;
        EXPECT_EQ(PrintedRounded(1e300, tmpSize), Rounded(1e300, tmpSize)) << tmpSize;
        }
    char tmpUntouched[2] = {'x', 'y'};
    // With size 0 not even the closing zero may be stored.
    RoundedDecimalText(5.0, tmpUntouched, 0);
    EXPECT_EQ('x', tmpUntouched[0]);
    }
