/*
 * Checks that DecodeText turns a byte text into character codes, reading it as UTF-8 when the
 * whole text is well formed and as Windows-1252 otherwise. The tests go through Codes, which
 * decodes into a buffer of a chosen capacity, checks the closing zero and hands back just the
 * codes before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dava/TextCodes.h"

namespace
{
std::vector<unsigned int> Codes(const char* aText, unsigned int aCapacity = 64)
    {
    // Filled with a value that is not zero, so the zero found at the returned count must have been
    // written by DecodeText.
    std::vector<unsigned int> tmpCodes(aCapacity, 0xFFFFFFFFu);
    const unsigned int tmpCount = DecodeText(aText, tmpCodes.data(), aCapacity);
    EXPECT_EQ(0u, tmpCodes[tmpCount]);
    tmpCodes.resize(tmpCount);
    return tmpCodes;
    }

TEST(TextCodes, UsualTextsAsTyped)
    {
    const struct
        {
        const char* iName;
        const char* iText;
        // In the malformed cases a byte 0x80 is expected as 0x20AC, its Windows-1252 meaning,
        // while 0xA0 stays 0xA0.
        std::vector<unsigned int> iCodes;
        } KCases[] = {
        {"ASCII", "Gatso 30", {'G', 'a', 't', 's', 'o', ' ', '3', '0'}},
        {"UTF-8, two bytes", "\xc3\xa9t\xc3\xa9", {0xE9, 't', 0xE9}},
        {"UTF-8, three bytes", "\xe2\x80\x93\xe2\x82\xac", {0x2013, 0x20AC}},
        {"UTF-8, four bytes", "\xf0\x9f\x93\xb7", {0x1F4F7}},
        {"Windows-1252 punctuation", "\x80\x91\x92\x93\x94\x96\x97\x85", {0x20AC, 0x2018, 0x2019, 0x201C, 0x201D, 0x2013,
                                                                         0x2014, 0x2026}},
        {"Windows-1252 letters", "\x8a\x8c\x8e\x9a\x9c\x9e\x9f\x83", {0x160, 0x152, 0x17D, 0x161, 0x153, 0x17E, 0x178,
                                                                     0x192}},
        {"Windows-1252's unassigned bytes stay", "\x81\x8d\x8f\x90\x9d", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
        {"Latin-1 range as it is", "Caf\xe9 \xfc\xdf", {'C', 'a', 'f', 0xE9, ' ', 0xFC, 0xDF}},
        // One malformed sequence makes the whole text Windows-1252, never a
        // mixture of the two readings.
        {"UTF-8 beside a lone high byte", "\xc3\xa9 \xe9", {0xC3, 0xA9, ' ', 0xE9}},
        {"overlong form", "\xc0\xaf", {0xC0, 0xAF}},
        {"UTF-16 surrogate in UTF-8", "\xed\xa0\x80", {0xED, 0xA0, 0x20AC}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {0xF4, 0x90, 0x20AC, 0x20AC}},
        {"cut sequence at the end", "ab\xe2\x80", {'a', 'b', 0xE2, 0x20AC}},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        EXPECT_EQ(tmpCase.iCodes, Codes(tmpCase.iText));
        }
    EXPECT_FALSE(NeedsDecoding("Gatso 30 mph"));
    EXPECT_TRUE(NeedsDecoding("Zone \x96"));
    }

TEST(TextCodes, CapacityIsNeverPassed)
    {
    // The closing zero takes one place of the capacity: three two-byte characters into 3 places
    // give two codes, and a capacity of 1 leaves room for the zero alone.
    EXPECT_EQ((std::vector<unsigned int>{0xE9, 0xE9}), Codes("\xc3\xa9\xc3\xa9\xc3\xa9", 3));
    EXPECT_EQ(std::vector<unsigned int>{}, Codes("abc", 1));
    }
}
