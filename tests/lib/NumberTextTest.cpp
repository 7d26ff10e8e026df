// Decimal text read without strtod and strtol: the same values as the C
// library's for the forms the program reads, and clear refusals otherwise.

#include <gtest/gtest.h>

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

#include "lib/NumberText.h"

namespace
{
uint64_t Bits(double aValue)
    {
    uint64_t tmpBits = 0;
    memcpy(&tmpBits, &aValue, sizeof(tmpBits));
    return tmpBits;
    }

// ReadDecimal against strtod on aText: the same bits and the same end.
void ExpectAsStrtod(const std::string& aText)
    {
    double tmpValue = -1.0;
    const char* tmpEnd = nullptr;
    ASSERT_TRUE(ReadDecimal(aText.c_str(), tmpValue, &tmpEnd)) << aText;
    char* tmpLibcEnd = nullptr;
    const double tmpLibc = strtod(aText.c_str(), &tmpLibcEnd);
    EXPECT_EQ(Bits(tmpLibc), Bits(tmpValue)) << aText << ": " << tmpValue << " against " << tmpLibc;
    EXPECT_EQ(tmpLibcEnd - aText.c_str(), tmpEnd - aText.c_str()) << aText;
    }
}

TEST(NumberText, DecimalsAsStrtodTable)
    {
    const char* const KTexts[] = {
        "4807.038", "01131.000", "07.038", "59.9999", "0.0003", "022.4", "000.0", "360.0",
        "5236722", "-5236722", "+1", "  12.5", "\t-0.5", ".5", "5.", "1e5", "2.5E-3", "-0", "0.1",
        "123456789012345", "0.000000000000000000001", "12.5x", "7e", "7e+", "3.2.1", "99999999999999999999",
    };
    for (const char* tmpText : KTexts)
        {
        ExpectAsStrtod(tmpText);
        }
    }

// Random numbers of up to 15 significant digits with the point anywhere and
// an exponent or not: bit for bit what strtod gives.
TEST(NumberText, RandomShortDecimalsAsStrtod)
    {
    std::mt19937 tmpRandom(20270102);
    for (int tmpRound = 0; tmpRound < 20000; ++tmpRound)
        {
        const int tmpDigits = 1 + static_cast<int>(tmpRandom() % 15);
        std::string tmpText = tmpRandom() % 2 ? "-" : "";
        const int tmpPoint = static_cast<int>(tmpRandom() % static_cast<unsigned>(tmpDigits + 1));
        for (int tmpIndex = 0; tmpIndex < tmpDigits; ++tmpIndex)
            {
            if (tmpIndex == tmpPoint)
                {
                tmpText += '.';
                }
            tmpText += static_cast<char>('0' + tmpRandom() % 10);
            }
        if (tmpRandom() % 4 == 0)
            {
            tmpText += "e" + std::to_string(static_cast<int>(tmpRandom() % 15) - 7);
            }
        ExpectAsStrtod(tmpText);
        }
    }

TEST(NumberText, DecimalRefusals)
    {
    const char* const KTexts[] = {"", "-", ".", "+.", "x1", "e5", "1e400", "-1e400", "1e-400", "inf", "nan"};
    for (const char* tmpText : KTexts)
        {
        double tmpValue = 42.0;
        const char* tmpEnd = nullptr;
        EXPECT_FALSE(ReadDecimal(tmpText, tmpValue, &tmpEnd)) << tmpText;
        EXPECT_EQ(42.0, tmpValue) << tmpText;
        }
    const char* tmpEnd = nullptr;
    double tmpValue = 0.0;
    EXPECT_FALSE(ReadDecimal("  x", tmpValue, &tmpEnd));
    EXPECT_STREQ("  x", tmpEnd); // nothing taken when no number starts there
    }

TEST(NumberText, IntegersTable)
    {
    const struct
        {
        const char* iText;
        bool iRead;
        int64_t iValue;
        int iEnd;
        } KCases[] = {
            {"320,240", true, 320, 3}, {" -5", true, -5, 3}, {"+7x", true, 7, 2}, {"007", true, 7, 3},
            {"9223372036854775807", true, INT64_MAX, 19}, {"-9223372036854775808", true, INT64_MIN, 20},
            {"9223372036854775808", false, 0, 19}, {"-9223372036854775809", false, 0, 20},
            {"--5", false, 0, 0}, {"", false, 0, 0}, {"x", false, 0, 0}, {"- 5", false, 0, 0},
        };
    for (const auto& tmpCase : KCases)
        {
        int64_t tmpValue = 0;
        const char* tmpEnd = nullptr;
        EXPECT_EQ(tmpCase.iRead, ReadInteger(tmpCase.iText, tmpValue, &tmpEnd)) << tmpCase.iText;
        EXPECT_EQ(tmpCase.iValue, tmpValue) << tmpCase.iText;
        EXPECT_EQ(tmpCase.iEnd, tmpEnd - tmpCase.iText) << tmpCase.iText;
        }
    }

TEST(NumberText, RoundToInt32AsRound)
    {
    const double KValues[] = {0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                              5236722.4999, 5236722.5, -5236722.5, 2147483647.0, 2147483647.4999,
                              -2147483648.0, -2147483648.4999, 4503599627370495.5};
    for (const double tmpValue : KValues)
        {
        int32_t tmpResult = 0;
        const double tmpRounded = round(tmpValue);
        const bool tmpFits = tmpRounded >= INT32_MIN && tmpRounded <= INT32_MAX;
        EXPECT_EQ(tmpFits, RoundToInt32(tmpValue, tmpResult)) << tmpValue;
        if (tmpFits)
            {
            EXPECT_EQ(static_cast<int32_t>(tmpRounded), tmpResult) << tmpValue;
            }
        }
    const double KOutside[] = {2147483647.5, -2147483648.5, 1e300, -1e300, NAN, INFINITY};
    for (const double tmpValue : KOutside)
        {
        int32_t tmpResult = 7;
        EXPECT_FALSE(RoundToInt32(tmpValue, tmpResult)) << tmpValue;
        EXPECT_EQ(7, tmpResult);
        }
    }
