/*
 * Checks three parts of the capture decoder: the walk over the records of an OV2 file, the split
 * of a capture's name into fields, and the change of a name's text to UTF-8. The helpers lay
 * records out byte by byte without the decoder's own code, so a wrong layout cannot cancel out
 * between writer and reader. Walk tests join records into one string and pass it through Decode;
 * the others call the decoder directly.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "TestSupport.h"
#include "tools/captures/CaptureDecoder.h"

namespace
{
const char KExampleName[] = "Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!";

// Low byte first: 16 becomes 10 00 00 00 in hex. The unsigned value lets a negative coordinate
// pass as its two's complement bits.
void PutLe32(std::string& aOut, uint32_t aValue)
    {
    for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
        {
        aOut += static_cast<char>((aValue >> (8 * tmpByte)) & 0xFF);
        }
    }

// The length counts the whole record: 1 type byte, 4 length bytes and 8 of coordinates make 13,
// then come the name and its closing zero. "ok" gives 13 + 2 + 1 = 16. Longitude goes before
// latitude.
std::string SimplePoi(int32_t aLongitude, int32_t aLatitude, const std::string& aName)
    {
    std::string tmpRecord(1, '\x02');
    PutLe32(tmpRecord, static_cast<uint32_t>(13 + aName.size() + 1));
    PutLe32(tmpRecord, static_cast<uint32_t>(aLongitude));
    PutLe32(tmpRecord, static_cast<uint32_t>(aLatitude));
    return tmpRecord + aName + '\0';
    }

std::string EmptyOv2()
    {
    // The explicit 8 is needed because the literal starts with a zero byte, where a plain C string
    // would end.
    return std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8);
    }

TOv2Contents Decode(const std::string& aBytes)
    {
    return DecodeOv2(reinterpret_cast<const unsigned char*>(aBytes.data()), aBytes.size());
    }

TEST(CaptureDecoder, ExampleNameDecodesEveryField)
    {
    const TCaptureMetadata tmpMeta = DecodeCaptureName(KExampleName);
    ASSERT_TRUE(tmpMeta.iValid) << tmpMeta.iProblem;
    EXPECT_EQ("Gatso 30 mph", tmpMeta.iReadable);
    EXPECT_EQ("42", tmpMeta.iSpeed);
    EXPECT_EQ("084.4", tmpMeta.iHeading);
    EXPECT_EQ("unknown", tmpMeta.iDeviceId);
    EXPECT_EQ("2094-03-23", tmpMeta.iDate);
    EXPECT_EQ("12:35:19", tmpMeta.iTime);
    EXPECT_EQ(1, tmpMeta.iType);
    EXPECT_EQ(2, tmpMeta.iSpeedCode);
    EXPECT_EQ(0, tmpMeta.iDirection);
    EXPECT_STREQ("Gatso", CameraTypeName(tmpMeta.iType));
    EXPECT_STREQ("30 mph", SpeedLimitName(tmpMeta.iSpeedCode));
    EXPECT_STREQ("this side", DirectionName(tmpMeta.iDirection));
    }

TEST(CaptureDecoder, NamesWithoutMetadataAreReported)
    {
    const char* const KNames[] = {
        "12 Main Street, Springfield",   // a custom capture
        "Gatso 30 mph !01",              // payload cut off
        "Gatso 30 mph !01%%%%!",         // not base64
        "Gatso 30 mph !01YWJj!",         // base64 of "abc": not the eight fields
        "",
    };
    for (const char* tmpName : KNames)
        {
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpName);
        EXPECT_FALSE(tmpMeta.iValid) << tmpName;
        EXPECT_FALSE(tmpMeta.iProblem.empty()) << tmpName;
        }
    }

TEST(CaptureDecoder, WalksRecordsOfEveryType)
    {
    std::string tmpFile = EmptyOv2();
    // A skipper carries no length: it is the type byte and 20 more, 21 in all. Read as a length,
    // the filler would send the walk far past the end.
    std::string tmpSkipper(1, '\x01');
    tmpSkipper += std::string(20, '\x07');
    tmpFile += tmpSkipper;
    tmpFile += SimplePoi(1151667, 4811730, KExampleName);
    std::string tmpExtended = SimplePoi(-12345, -67890, "west");
    tmpExtended[0] = '\x03';
    tmpFile += tmpExtended;

    const TOv2Contents tmpContents = Decode(tmpFile);
    EXPECT_TRUE(tmpContents.iProblems.empty());
    ASSERT_EQ(2u, tmpContents.iPois.size());
    // The empty record's 8 bytes and the skipper's 21 come first: 8 + 21 = 29.
    EXPECT_EQ(29u, tmpContents.iPois[0].iOffset);
    EXPECT_EQ(1151667, tmpContents.iPois[0].iLongitude);
    EXPECT_EQ(4811730, tmpContents.iPois[0].iLatitude);
    EXPECT_EQ(KExampleName, tmpContents.iPois[0].iName);
    EXPECT_EQ(-12345, tmpContents.iPois[1].iLongitude);
    EXPECT_EQ(-67890, tmpContents.iPois[1].iLatitude);
    EXPECT_TRUE(Decode(EmptyOv2()).iPois.empty());
    }

TEST(CaptureDecoder, MalformedRecordsEndTheWalkWithAProblem)
    {
    const std::string tmpGood = SimplePoi(1, 2, "ok");
    std::string tmpTooLong = SimplePoi(3, 4, "long");
    tmpTooLong[1] = '\x7f'; // claims 127 bytes
    std::string tmpTooShort = SimplePoi(3, 4, "short");
    // A length of 5 covers the type and the length field alone, less than the 13 bytes that must
    // precede a name.
    tmpTooShort[1] = '\x05';
    std::string tmpNoZero = SimplePoi(3, 4, "nz");
    tmpNoZero[tmpNoZero.size() - 1] = 'x';
    const struct
        {
        std::string iTail;
        size_t iPois;
        } KCases[] = {
        {tmpTooLong, 1},
        {tmpTooShort, 1},
        {std::string("\x09\x00\x00\x00\x00", 5), 1}, // unknown type
        {std::string("\x02\x10", 2), 1},             // header cut short
        {tmpNoZero, 2},                              // read, but reported
        {std::string("\x01\x00\x00", 3), 1},         // skipper cut short
    };
    for (const auto& tmpCase : KCases)
        {
        const TOv2Contents tmpContents = Decode(tmpGood + tmpCase.iTail);
        EXPECT_EQ(tmpCase.iPois, tmpContents.iPois.size());
        // One problem per case: the walk must not go on from a guessed place and report more.
        EXPECT_EQ(1u, tmpContents.iProblems.size());
        EXPECT_EQ("ok", tmpContents.iPois[0].iName);
        }
    }

// Text that is not valid UTF-8 is expected to be taken as Windows-1252 throughout, byte by byte:
// C0 AF becomes U+00C0 and U+00AF. A byte undefined there becomes U+FFFD, as 90 does in the last
// case. Some literals are split because a hex escape would swallow a following "e" or "b".
TEST(CaptureDecoder, NamesBecomeUtf8)
    {
    const struct
        {
        const char* iName;
        std::string iText;
        std::string iUtf8;
        } KCases[] = {
        {"ASCII", "Gatso 30 mph", "Gatso 30 mph"},
        {"valid UTF-8 stays", "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x93\xb7", "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x93\xb7"},
        {"Windows-1252 letters", "M\xfcnchen, Caf\xe9, Stra\xdf" "e", "M\xc3\xbcnchen, Caf\xc3\xa9, Stra\xc3\x9f" "e"},
        {"Windows-1252 0x80 to 0x9F", "\x80\x96\x9f", "\xe2\x82\xac\xe2\x80\x93\xc5\xb8"},
        {"bytes Windows-1252 leaves undefined", "a\x81" "b", "a\xef\xbf\xbd" "b"},
        {"over-long form is no UTF-8", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"surrogate is no UTF-8", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"cut sequence is no UTF-8", "Stra\xc3", "Stra\xc3\x83"},
        {"past U+10FFFF is no UTF-8", "\xf4\x90\x80\x80", "\xc3\xb4\xef\xbf\xbd\xe2\x82\xac\xe2\x82\xac"},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iUtf8, TextAsUtf8(tmpCase.iText)) << tmpCase.iName;
        EXPECT_TRUE(IsValidUtf8(TextAsUtf8(tmpCase.iText))) << tmpCase.iName;
        }
    }

}
