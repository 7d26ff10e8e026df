// Decimal digits without printf, held against printf's own.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "lib/DecimalText.h"

namespace
{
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

std::string Printed(const char* aFormat, long long aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), aFormat, aValue);
    return tmpText;
    }
}

TEST(DecimalText, MatchesPrintfAtTheEdgesAndAcrossTheRange)
    {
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
        const int32_t tmpSigned = static_cast<int32_t>(static_cast<uint32_t>(tmpValue));
        ASSERT_EQ(Printed("%lld", tmpSigned), Signed(tmpSigned));
        }
    EXPECT_EQ("-2147483648", Signed(INT32_MIN));
    EXPECT_EQ("-1", Signed(-1));
    }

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
