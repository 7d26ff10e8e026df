// The device build's division helpers against the compiler's own '/' and
// '%' on this machine: every pair of edge values and a few million random
// pairs, unsigned and signed, 32 and 64 bits.
#include <gtest/gtest.h>
#include <limits.h>

#include "tests/device/DivisionCases.h"
#include "lib/device/AeabiDivision.h"

namespace
{
#ifdef FIELDMARK_UNDER_EMULATOR
// The ARM test build runs this under qemu: a tenth of the pairs there.
const int KRandomPairs = 300000;
#else
// Each round draws one 32-bit and one 64-bit pair, so this makes up to six million checks.
const int KRandomPairs = 3000000;
#endif

// What the ARM helpers must give for the one signed case C leaves undefined.
int64_t SignedQuotient(int64_t aDividend, int64_t aDivisor, int64_t aMin)
    {
    // The overflow case is tested first because the division after it would be undefined for
    // LLONG_MIN / -1. With INT_MIN the widened division would give 2147483648, which does not fit
    // 32 bits, so aMin itself comes back: the wrapped result.
    return aDividend == aMin && aDivisor == -1 ? aMin : aDividend / aDivisor;
    }

// aDivisor must not be zero, because the expected values come from '/' and '%'. A failed ASSERT
// returns from this function alone, so callers have to check for it themselves.
void Check32(uint32_t aDividend, uint32_t aDivisor)
    {
    // The quotient is in the low word and the remainder in the high word: 7 / 2 gives
    // 0x0000000100000003.
    const uint64_t tmpUnsigned = __aeabi_uidivmod(aDividend, aDivisor);
    ASSERT_EQ(aDividend / aDivisor, __aeabi_uidiv(aDividend, aDivisor)) << aDividend << " / " << aDivisor;
    ASSERT_EQ(aDividend / aDivisor, static_cast<uint32_t>(tmpUnsigned)) << aDividend << " / " << aDivisor;
    ASSERT_EQ(aDividend % aDivisor, static_cast<uint32_t>(tmpUnsigned >> 32)) << aDividend << " % " << aDivisor;

    // The same bits are read again as signed numbers, so one pair serves both kinds: 0xffffffff
    // becomes -1.
    const int32_t tmpA = static_cast<int32_t>(aDividend);
    const int32_t tmpB = static_cast<int32_t>(aDivisor);
    const int32_t tmpQuotient = static_cast<int32_t>(SignedQuotient(tmpA, tmpB, INT_MIN));
    // INT_MIN % -1 is as undefined as the division, so the remainder needs its own guard.
    const int32_t tmpRest = tmpA == INT_MIN && tmpB == -1 ? 0 : tmpA % tmpB;
    const uint64_t tmpSigned = __aeabi_idivmod(tmpA, tmpB);
    ASSERT_EQ(tmpQuotient, __aeabi_idiv(tmpA, tmpB)) << tmpA << " / " << tmpB;
    ASSERT_EQ(tmpQuotient, static_cast<int32_t>(static_cast<uint32_t>(tmpSigned))) << tmpA << " / " << tmpB;
    ASSERT_EQ(tmpRest, static_cast<int32_t>(static_cast<uint32_t>(tmpSigned >> 32))) << tmpA << " % " << tmpB;
    }

void Check64(uint64_t aDividend, uint64_t aDivisor)
    {
    uint64_t tmpRest = 0;
    ASSERT_EQ(aDividend / aDivisor, UnsignedDivMod64(aDividend, aDivisor, &tmpRest)) << aDividend << " / " << aDivisor;
    // The remainder is compared in a statement of its own, after the call above has stored it.
    ASSERT_EQ(aDividend % aDivisor, tmpRest) << aDividend << " % " << aDivisor;

    const int64_t tmpA = static_cast<int64_t>(aDividend);
    const int64_t tmpB = static_cast<int64_t>(aDivisor);
    int64_t tmpSignedRest = 0;
    ASSERT_EQ(SignedQuotient(tmpA, tmpB, LLONG_MIN), SignedDivMod64(tmpA, tmpB, &tmpSignedRest))
        << tmpA << " / " << tmpB;
    ASSERT_EQ(tmpA == LLONG_MIN && tmpB == -1 ? 0 : tmpA % tmpB, tmpSignedRest) << tmpA << " % " << tmpB;
    }
}

TEST(AeabiDivisionTest, EveryPairOfEdgeValuesMatchesTheCompiler)
    {
    // The list has 18 fixed values and two for each shift from 2 to 31, 78 in all. A buffer that
    // is too small drops values without an error.
    uint32_t tmpValues[96];
    const int tmpCount = DivisionEdgeValues(tmpValues, 96);
    for (int tmpI = 0; tmpI < tmpCount; ++tmpI)
        {
        for (int tmpJ = 0; tmpJ < tmpCount; ++tmpJ)
            {
            if (tmpValues[tmpJ] != 0)
                {
                // Stops the whole test at the first bad pair; otherwise the loop would go on and
                // report thousands more.
                ASSERT_NO_FATAL_FAILURE(Check32(tmpValues[tmpI], tmpValues[tmpJ]));
                }
            }
        }

    // 78 narrow values give two wide ones each, and six limits follow: 162 entries.
    uint64_t tmpWide[200];
    const int tmpWideCount = DivisionEdgeValues64(tmpWide, 200);
    for (int tmpI = 0; tmpI < tmpWideCount; ++tmpI)
        {
        for (int tmpJ = 0; tmpJ < tmpWideCount; ++tmpJ)
            {
            if (tmpWide[tmpJ] != 0)
                {
                ASSERT_NO_FATAL_FAILURE(Check64(tmpWide[tmpI], tmpWide[tmpJ]));
                }
            }
        }
    }

TEST(AeabiDivisionTest, RandomPairsMatchTheCompiler)
    {
    TDivisionRandom tmpRandom;
    for (int tmpIndex = 0; tmpIndex < KRandomPairs; ++tmpIndex)
        {
        const uint32_t tmpDivisor = tmpRandom.Next32();
        const uint32_t tmpDividend = tmpRandom.Next32();
        // Both numbers are drawn before this test, so a skipped pair does not shift the random
        // sequence.
        if (tmpDivisor != 0)
            {
            ASSERT_NO_FATAL_FAILURE(Check32(tmpDividend, tmpDivisor));
            }
        const uint64_t tmpWideDivisor = tmpRandom.Next64();
        const uint64_t tmpWideDividend = tmpRandom.Next64();
        if (tmpWideDivisor != 0)
            {
            ASSERT_NO_FATAL_FAILURE(Check64(tmpWideDividend, tmpWideDivisor));
            }
        }
    }

// The expected values are written out here, since '/' by zero is undefined and cannot supply them.
TEST(AeabiDivisionTest, DivisionByZeroGivesZeroAndKeepsTheDividend)
    {
    EXPECT_EQ(0u, __aeabi_uidiv(1234u, 0u));
    EXPECT_EQ(0, __aeabi_idiv(-1234, 0));
    EXPECT_EQ(static_cast<uint64_t>(1234u) << 32, __aeabi_uidivmod(1234u, 0u));
    // -1234 is 0xfffffb2e as 32 bits, so the expected value is 0xfffffb2e00000000: quotient 0
    // below, the dividend above.
    EXPECT_EQ(static_cast<uint64_t>(static_cast<uint32_t>(-1234)) << 32, __aeabi_idivmod(-1234, 0));
    uint64_t tmpRest = 0;
    EXPECT_EQ(0u, UnsignedDivMod64(99u, 0u, &tmpRest));
    EXPECT_EQ(99u, tmpRest);
    }
