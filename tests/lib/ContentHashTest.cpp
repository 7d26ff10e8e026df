// The content hash of the program's files: the same value whatever the
// block's alignment and length, and block after block as in one piece (on
// ARM the aligned words go eight at a time through an assembler routine).

#include <gtest/gtest.h>

#include <string.h>

#include "lib/ContentHash.h"

namespace
{
// The hash's definition, a word at a time.
uint32_t OneWordAtATime(uint32_t aHash, const unsigned char* aData, size_t aLength)
    {
    for (size_t tmpAt = 0; tmpAt < aLength; tmpAt += 4)
        {
        uint32_t tmpWord = 0;
        for (size_t tmpByte = 0; tmpByte < 4 && tmpAt + tmpByte < aLength; ++tmpByte)
            {
            tmpWord |= static_cast<uint32_t>(aData[tmpAt + tmpByte]) << (8 * tmpByte);
            }
        aHash = (aHash ^ tmpWord) * 16777619u;
        }
    return aHash;
    }
}

TEST(ContentHash, EveryLengthAndAlignmentHashesAsItsDefinition)
    {
    alignas(8) static unsigned char tmpData[2100];
    for (size_t tmpIndex = 0; tmpIndex < sizeof(tmpData); ++tmpIndex)
        {
        tmpData[tmpIndex] = static_cast<unsigned char>(tmpIndex * 37 + (tmpIndex >> 5));
        }
    for (size_t tmpOffset = 0; tmpOffset < 5; ++tmpOffset)
        {
        for (size_t tmpLength = 0; tmpLength < 300; ++tmpLength)
            {
            ASSERT_EQ(OneWordAtATime(KContentHashStart, tmpData + tmpOffset, tmpLength),
                      HashContent(KContentHashStart, tmpData + tmpOffset, tmpLength))
                << tmpOffset << " " << tmpLength;
            }
        }
    const uint32_t tmpWhole = HashContent(KContentHashStart, tmpData, 2096);
    EXPECT_EQ(OneWordAtATime(KContentHashStart, tmpData, 2096), tmpWhole);
    EXPECT_EQ(tmpWhole, HashContent(HashContent(KContentHashStart, tmpData, 1028), tmpData + 1028, 1068));
    tmpData[2000] ^= 1;
    EXPECT_NE(tmpWhole, HashContent(KContentHashStart, tmpData, 2096));
    }
