/*
 * Checks the Base64 encoder and decoder against fixed texts, including the padding with ';', the
 * cut of long input and the decoder's refusals. Encoding never yields '=' here, because the text
 * is filled up to a multiple of three first, yet the decoder has to take input with or without it.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/Base64.h"

namespace
{
struct TBase64Case
    {
    const char* iText;
    const char* iEncoded;
    };

TEST(Base64Encode, Table)
    {
    const TBase64Case KCases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI7"},  // padded to "ab;"
        {"a", "YTs7"},   // "a;;"
        {"", ""},
        {"\xff\xfe\xfd", "//79"}, // bytes taken as unsigned
        {"42;0084.4;unknown;G;20940323 123519;1;2;0",
         "NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7"},
    };
    for (const TBase64Case& tmpCase : KCases)
        {
        EXPECT_STREQ(tmpCase.iEncoded, Base64Encode(tmpCase.iText)) << tmpCase.iText;
        }
    EXPECT_STREQ("", Base64Encode(nullptr));
    }

TEST(Base64Encode, LongTextIsCutAtTheWorkBuffer)
    {
    // 126 characters fit the 128-byte work buffer; the rest is cut.
    const std::string tmpKept(KBase64MaxInput, 'x');
    // Three bytes become four characters, so 126 bytes give 126 / 3 * 4 = 168.
    const std::string tmpExpected = Base64Encode(tmpKept.c_str());
    EXPECT_EQ(168u, tmpExpected.size());
    EXPECT_EQ(tmpExpected, Base64Encode((tmpKept + std::string(1000, 'y')).c_str()));
    // 125 characters are padded with one ';' to 126.
    const std::string tmpPadded = Base64Encode(std::string(125, 'x').c_str());
    // The length is the same as for 126 characters, so only the content tells the ';' from a real
    // last 'x'.
    EXPECT_EQ(168u, tmpPadded.size());
    EXPECT_NE(tmpExpected, tmpPadded);
    }

TEST(Base64Decode, SaysWhatTheDecodingCameTo)
    {
    const struct
        {
        const char* iEncoded;
        // Room for decoded bytes alone, with no terminator: "abc" fits in 3.
        size_t iRoom;
        EBase64Result iResult;
        const char* iDecoded;
        } KCases[] = {
        {"YWJj", 3, EBase64Decoded, "abc"},
        {"YWI=", 2, EBase64Decoded, "ab"},  // ends at the first '='
        {"YWI", 2, EBase64Decoded, "ab"},   // padding not required
        {"", 0, EBase64Decoded, ""},
        {"YW*j", 3, EBase64NotBase64, nullptr},
        {"YWJj", 2, EBase64NoRoom, nullptr},
    };
    for (const auto& tmpCase : KCases)
        {
        char tmpOut[8] = {};
        // Starts at a count no row expects, so a successful decoding has to set it, to 0 for empty
        // input too.
        size_t tmpDecoded = 99;
        const EBase64Result tmpResult =
            Base64Decode(tmpCase.iEncoded, strlen(tmpCase.iEncoded), tmpOut, tmpCase.iRoom, tmpDecoded);
        EXPECT_EQ(tmpCase.iResult, tmpResult) << tmpCase.iEncoded << ": " << DescribeBase64Result(tmpResult);
        if (tmpCase.iDecoded != nullptr)
            {
            EXPECT_EQ(std::string(tmpCase.iDecoded), std::string(tmpOut, tmpDecoded)) << tmpCase.iEncoded;
            }
        }
    }
}
