#ifndef FIELDMARK_TESTS_DEVICE_DIVISIONCASES_H
#define FIELDMARK_TESTS_DEVICE_DIVISIONCASES_H

#include <stdint.h>

// Edge values for the division helpers: zero, one, small numbers, every
// power of two, the signed limits and their neighbours, all-ones. Every pair
// of them (divisor not zero) is a case; as signed values they cover INT_MIN
// and -1.
inline int DivisionEdgeValues(uint32_t* aOut, int aCapacity)
    {
    const uint32_t KFixed[] = {0u, 1u, 2u, 3u, 5u, 7u, 10u, 1000u, 65535u, 65537u,
                               0x7ffffffeu, 0x7fffffffu, 0x80000000u, 0x80000001u,
                               0xfffffffdu, 0xfffffffeu, 0xffffffffu, 0xdeadbeefu};
    int tmpCount = 0;
    for (uint32_t tmpValue : KFixed)
        {
        if (tmpCount < aCapacity)
            {
            aOut[tmpCount++] = tmpValue;
            }
        }
    for (int tmpShift = 2; tmpShift < 32; ++tmpShift)
        {
        if (tmpCount + 1 < aCapacity)
            {
            aOut[tmpCount++] = 1u << tmpShift;
            aOut[tmpCount++] = (1u << tmpShift) - 1;
            }
        }
    return tmpCount;
    }

// 64-bit edge values: the 32-bit ones widened, plus the 64-bit limits.
inline int DivisionEdgeValues64(uint64_t* aOut, int aCapacity)
    {
    uint32_t tmpNarrow[96];
    const int tmpNarrowCount = DivisionEdgeValues(tmpNarrow, 96);
    int tmpCount = 0;
    for (int tmpIndex = 0; tmpIndex < tmpNarrowCount && tmpCount + 1 < aCapacity; ++tmpIndex)
        {
        aOut[tmpCount++] = tmpNarrow[tmpIndex];
        aOut[tmpCount++] = static_cast<uint64_t>(tmpNarrow[tmpIndex]) << 32 | 0x12345u;
        }
    const uint64_t KLimits[] = {0x7fffffffffffffffull, 0x8000000000000000ull, 0x8000000000000001ull,
                                0xffffffffffffffffull, 0xfffffffffffffffeull, 0x100000000ull};
    for (uint64_t tmpValue : KLimits)
        {
        if (tmpCount < aCapacity)
            {
            aOut[tmpCount++] = tmpValue;
            }
        }
    return tmpCount;
    }

// A small fixed-seed generator, so every run checks the same pairs.
struct TDivisionRandom
    {
    uint64_t iState = 0x9e3779b97f4a7c15ull;
    uint32_t Next32()
        {
        iState = iState * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t tmpBits = static_cast<uint32_t>(iState >> 32);
        // Vary the magnitude too: small divisors are the common case.
        return tmpBits >> (static_cast<uint32_t>(iState >> 16) & 31u);
        }
    uint64_t Next64() { return static_cast<uint64_t>(Next32()) << (Next32() & 31u) ^ Next32(); }
    };

#endif
