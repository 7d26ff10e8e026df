// The device program's own integer division helpers, shift and subtract,
// for ARM cores without a divide instruction.
#include "lib/device/AeabiDivision.h"

namespace
{
// Shift-and-subtract long division: the divisor is lined up under the
// dividend's top bit, then one quotient bit is decided per step. No clz, no
// multiply; at most 32 (or 64) steps.
template <typename TUnsigned>
TUnsigned DivideUnsigned(TUnsigned aDividend, TUnsigned aDivisor, TUnsigned& aRemainder)
    {
    if (aDivisor == 0)
        {
        aRemainder = aDividend;
        return 0;
        }
    const TUnsigned tmpTopBit = static_cast<TUnsigned>(1) << (sizeof(TUnsigned) * 8 - 1);
    TUnsigned tmpBit = 1;
    TUnsigned tmpDivisor = aDivisor;
    while (tmpDivisor < aDividend && (tmpDivisor & tmpTopBit) == 0)
        {
        tmpDivisor <<= 1;
        tmpBit <<= 1;
        }
    TUnsigned tmpQuotient = 0;
    TUnsigned tmpRest = aDividend;
    while (tmpBit != 0)
        {
        if (tmpRest >= tmpDivisor)
            {
            tmpRest -= tmpDivisor;
            tmpQuotient |= tmpBit;
            }
        tmpDivisor >>= 1;
        tmpBit >>= 1;
        }
    aRemainder = tmpRest;
    return tmpQuotient;
    }

// The 32-bit case, which the program and FreeType call most: the same
// long division written out step by step, so that each quotient bit is a
// compare, a conditional subtract and a conditional set on the ARM core
// (about 3 instructions a bit instead of 7 with the loop); a dividend below
// 2^16 starts at bit 15. (aRest >> N) >= aDivisor means aDivisor << N
// fits under aRest, so the shifted divisor cannot overflow.
#define FM_DIVIDE_STEP(N)                                 \
    if ((tmpRest >> (N)) >= aDivisor)                     \
        {                                                 \
        tmpRest -= aDivisor << (N);                       \
        tmpQuotient |= 1u << (N);                         \
        }
template <>
unsigned int DivideUnsigned<unsigned int>(unsigned int aDividend, unsigned int aDivisor, unsigned int& aRemainder)
    {
    if (aDivisor == 0 || aDivisor > aDividend)
        {
        aRemainder = aDividend;
        return 0;
        }
    unsigned int tmpRest = aDividend;
    unsigned int tmpQuotient = 0;
    if ((aDividend >> 16) != 0)
        {
        FM_DIVIDE_STEP(31) FM_DIVIDE_STEP(30) FM_DIVIDE_STEP(29) FM_DIVIDE_STEP(28)
        FM_DIVIDE_STEP(27) FM_DIVIDE_STEP(26) FM_DIVIDE_STEP(25) FM_DIVIDE_STEP(24)
        FM_DIVIDE_STEP(23) FM_DIVIDE_STEP(22) FM_DIVIDE_STEP(21) FM_DIVIDE_STEP(20)
        FM_DIVIDE_STEP(19) FM_DIVIDE_STEP(18) FM_DIVIDE_STEP(17) FM_DIVIDE_STEP(16)
        }
    FM_DIVIDE_STEP(15) FM_DIVIDE_STEP(14) FM_DIVIDE_STEP(13) FM_DIVIDE_STEP(12)
    FM_DIVIDE_STEP(11) FM_DIVIDE_STEP(10) FM_DIVIDE_STEP(9) FM_DIVIDE_STEP(8)
    FM_DIVIDE_STEP(7) FM_DIVIDE_STEP(6) FM_DIVIDE_STEP(5) FM_DIVIDE_STEP(4)
    FM_DIVIDE_STEP(3) FM_DIVIDE_STEP(2) FM_DIVIDE_STEP(1) FM_DIVIDE_STEP(0)
    aRemainder = tmpRest;
    return tmpQuotient;
    }
#undef FM_DIVIDE_STEP

// Truncating signed division on the magnitudes: the quotient is negative
// when the signs differ, the remainder takes the dividend's sign. The
// magnitudes are taken in unsigned arithmetic, so the minimum value needs no
// special case (INT_MIN / -1 wraps to INT_MIN).
template <typename TSigned, typename TUnsigned>
TSigned DivideSigned(TSigned aDividend, TSigned aDivisor, TSigned& aRemainder)
    {
    const bool tmpNegativeDividend = aDividend < 0;
    const bool tmpNegativeDivisor = aDivisor < 0;
    const TUnsigned tmpDividend =
        tmpNegativeDividend ? 0 - static_cast<TUnsigned>(aDividend) : static_cast<TUnsigned>(aDividend);
    const TUnsigned tmpDivisor =
        tmpNegativeDivisor ? 0 - static_cast<TUnsigned>(aDivisor) : static_cast<TUnsigned>(aDivisor);
    TUnsigned tmpRest = 0;
    TUnsigned tmpQuotient = DivideUnsigned<TUnsigned>(tmpDividend, tmpDivisor, tmpRest);
    if (tmpNegativeDividend != tmpNegativeDivisor)
        {
        tmpQuotient = 0 - tmpQuotient;
        }
    if (tmpNegativeDividend)
        {
        tmpRest = 0 - tmpRest;
        }
    aRemainder = static_cast<TSigned>(tmpRest);
    return static_cast<TSigned>(tmpQuotient);
    }
}

extern "C"
{
unsigned int __aeabi_uidiv(unsigned int aDividend, unsigned int aDivisor)
    {
    unsigned int tmpRest = 0;
    return DivideUnsigned<unsigned int>(aDividend, aDivisor, tmpRest);
    }

int __aeabi_idiv(int aDividend, int aDivisor)
    {
    int tmpRest = 0;
    return DivideSigned<int, unsigned int>(aDividend, aDivisor, tmpRest);
    }

uint64_t __aeabi_uidivmod(unsigned int aDividend, unsigned int aDivisor)
    {
    unsigned int tmpRest = 0;
    const unsigned int tmpQuotient = DivideUnsigned<unsigned int>(aDividend, aDivisor, tmpRest);
    return static_cast<uint64_t>(tmpRest) << 32 | tmpQuotient;
    }

uint64_t __aeabi_idivmod(int aDividend, int aDivisor)
    {
    int tmpRest = 0;
    const int tmpQuotient = DivideSigned<int, unsigned int>(aDividend, aDivisor, tmpRest);
    return static_cast<uint64_t>(static_cast<unsigned int>(tmpRest)) << 32 | static_cast<unsigned int>(tmpQuotient);
    }

// Entry points of the 64-bit helpers for the assembly below.
uint64_t FmUnsignedDivMod64(uint64_t aDividend, uint64_t aDivisor, uint64_t* aRemainder)
    {
    return UnsignedDivMod64(aDividend, aDivisor, aRemainder);
    }

int64_t FmSignedDivMod64(int64_t aDividend, int64_t aDivisor, int64_t* aRemainder)
    {
    return SignedDivMod64(aDividend, aDivisor, aRemainder);
    }
}

uint64_t UnsignedDivMod64(uint64_t aDividend, uint64_t aDivisor, uint64_t* aRemainder)
    {
    // Both in 32 bits (most of the program's 64-bit divisions): the 32-bit
    // steps, each a fraction of a 64-bit one on a 32-bit core.
    if ((aDividend >> 32) == 0 && (aDivisor >> 32) == 0)
        {
        unsigned int tmpNarrowRest = 0;
        const unsigned int tmpNarrow = DivideUnsigned<unsigned int>(static_cast<unsigned int>(aDividend),
                                                                    static_cast<unsigned int>(aDivisor), tmpNarrowRest);
        *aRemainder = tmpNarrowRest;
        return tmpNarrow;
        }
    uint64_t tmpRest = 0;
    const uint64_t tmpQuotient = DivideUnsigned<uint64_t>(aDividend, aDivisor, tmpRest);
    *aRemainder = tmpRest;
    return tmpQuotient;
    }

int64_t SignedDivMod64(int64_t aDividend, int64_t aDivisor, int64_t* aRemainder)
    {
    int64_t tmpRest = 0;
    const int64_t tmpQuotient = DivideSigned<int64_t, uint64_t>(aDividend, aDivisor, tmpRest);
    *aRemainder = tmpRest;
    return tmpQuotient;
    }

#if defined(__arm__)
// __aeabi_uldivmod / __aeabi_ldivmod: dividend in r0:r1, divisor in r2:r3;
// quotient back in r0:r1, remainder in r2:r3. The C helper takes a pointer
// to the remainder as its fifth word (on the stack), so each entry keeps
// 8-byte stack alignment, calls it and loads the remainder into r2:r3.
__asm__(
    "    .text\n"
    "    .align 2\n"
    "    .arm\n"
    "    .global __aeabi_uldivmod\n"
    "    .type __aeabi_uldivmod, %function\n"
    "__aeabi_uldivmod:\n"
    "    stmfd sp!, {r4, lr}\n"
    "    sub sp, sp, #16\n"
    "    add r4, sp, #8\n"
    "    str r4, [sp]\n"
    "    bl FmUnsignedDivMod64\n"
    "    ldr r2, [sp, #8]\n"
    "    ldr r3, [sp, #12]\n"
    "    add sp, sp, #16\n"
    "    ldmfd sp!, {r4, lr}\n"
    "    bx lr\n"
    "    .size __aeabi_uldivmod, . - __aeabi_uldivmod\n"
    "    .global __aeabi_ldivmod\n"
    "    .type __aeabi_ldivmod, %function\n"
    "__aeabi_ldivmod:\n"
    "    stmfd sp!, {r4, lr}\n"
    "    sub sp, sp, #16\n"
    "    add r4, sp, #8\n"
    "    str r4, [sp]\n"
    "    bl FmSignedDivMod64\n"
    "    ldr r2, [sp, #8]\n"
    "    ldr r3, [sp, #12]\n"
    "    add sp, sp, #16\n"
    "    ldmfd sp!, {r4, lr}\n"
    "    bx lr\n"
    "    .size __aeabi_ldivmod, . - __aeabi_ldivmod\n");
#endif
