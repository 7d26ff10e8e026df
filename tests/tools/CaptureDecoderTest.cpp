/*
 * Builds POI category files (OV2) as byte strings, decodes them and checks the resulting records,
 * CSV, GPX and summary counts. SimplePoi makes one record and EmptyOv2 an opening record that
 * holds no POI; tests join these by string concatenation, damage single bytes where they need a
 * broken record, and pass the whole to Decode. Coordinates go in as whole hundred-thousandths of a
 * degree, longitude first, and come out as decimal degrees, latitude first. Three tests also run
 * outside programs through the shell with their files in a TTempDir, and the two that need
 * GPSBabel are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "TestSupport.h"
#include "tools/sim/support/CaptureDecoder.h"

namespace
{
// A readable name, the marker "!01", a base64 payload and a closing '!'. The expectations on type,
// speed, heading, date and time in the tests below all come from this one payload, so changing it
// means changing them too.
const char KExampleName[] = "Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!";

// Appends the lowest byte first whatever the host's byte order, so 16 becomes 10 00 00 00 in hex.
// Negative coordinates arrive cast to uint32_t and keep their two's complement bits: -100 becomes
// 9C FF FF FF.
void PutLe32(std::string& aOut, uint32_t aValue)
    {
    for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
        {
        aOut += static_cast<char>((aValue >> (8 * tmpByte)) & 0xFF);
        }
    }

// One record of type 2: type byte, length, longitude, latitude, then the name with a closing zero.
// Callers patch the result in place: byte 0 is the type, byte 1 the lowest byte of the length, the
// last byte the zero.
std::string SimplePoi(int32_t aLongitude, int32_t aLatitude, const std::string& aName)
    {
    std::string tmpRecord(1, '\x02');
    // The length counts the whole record, itself included: 1 type byte, 4 for the length and 8 for
    // the coordinates make 13, and the final 1 is the closing zero. "ok" gives 16.
    PutLe32(tmpRecord, static_cast<uint32_t>(13 + aName.size() + 1));
    PutLe32(tmpRecord, static_cast<uint32_t>(aLongitude));
    PutLe32(tmpRecord, static_cast<uint32_t>(aLatitude));
    return tmpRecord + aName + '\0';
    }

std::string EmptyOv2()
    {
    // The size must be given: the first byte is zero, so a string built from the bare literal
    // would be empty.
    return std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8);
    }

// Passes the size along with the bytes, since records are full of zero bytes and no terminator
// could mark the end.
TOv2Contents Decode(const std::string& aBytes)
    {
    return DecodeOv2(reinterpret_cast<const unsigned char*>(aBytes.data()), aBytes.size());
    }

TEST(CaptureDecoder, ExampleNameDecodesEveryField)
    {
    const TCaptureMetadata tmpMeta = DecodeCaptureName(KExampleName);
    // Stops here when decoding failed and prints the decoder's reason, which says more than a row
    // of mismatched fields would.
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

// A name without usable metadata must come back invalid and with a reason, because that reason is
// what fills the problem column of the CSV. The cases fail at successive stages: no marker, no
// closing '!', characters outside the alphabet, and a payload that decodes but has the wrong
// content. "%%%%" is four characters long, so its length alone would pass as base64.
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
    // A skipper has no length field: it is 1 type byte and 20 more, 21 in all. The filler 07 would
    // give an absurd length if the walk took the next four bytes for one.
    std::string tmpSkipper(1, '\x01');
    tmpSkipper += std::string(20, '\x07');
    tmpFile += tmpSkipper;
    tmpFile += SimplePoi(1151667, 4811730, KExampleName);
    std::string tmpExtended = SimplePoi(-12345, -67890, "west");
    // Type 3 starts with the same layout as type 2, so changing the type byte is enough to make
    // one.
    tmpExtended[0] = '\x03';
    tmpFile += tmpExtended;

    const TOv2Contents tmpContents = Decode(tmpFile);
    EXPECT_TRUE(tmpContents.iProblems.empty());
    ASSERT_EQ(2u, tmpContents.iPois.size());
    // The offset is that of the record's type byte in the file: 8 bytes of opening record plus 21
    // of skipper.
    EXPECT_EQ(29u, tmpContents.iPois[0].iOffset);
    EXPECT_EQ(1151667, tmpContents.iPois[0].iLongitude);
    EXPECT_EQ(4811730, tmpContents.iPois[0].iLatitude);
    EXPECT_EQ(KExampleName, tmpContents.iPois[0].iName);
    EXPECT_EQ(-12345, tmpContents.iPois[1].iLongitude);
    EXPECT_EQ(-67890, tmpContents.iPois[1].iLatitude);
    EXPECT_TRUE(Decode(EmptyOv2()).iPois.empty());
    }

// Puts one good record before each broken tail, so iPois counts that record too: 1 means the tail
// gave nothing, 2 that it was still read. Every case must report exactly one problem, which shows
// that the walk stops there and does not go on to read the rest as further records.
TEST(CaptureDecoder, MalformedRecordsEndTheWalkWithAProblem)
    {
    const std::string tmpGood = SimplePoi(1, 2, "ok");
    std::string tmpTooLong = SimplePoi(3, 4, "long");
    tmpTooLong[1] = '\x7f'; // claims 127 bytes
    std::string tmpTooShort = SimplePoi(3, 4, "short");
    // 5 covers only the type and the length, less than the 13 bytes that come before any name. A
    // walk that trusted it would land inside this record.
    tmpTooShort[1] = '\x05';
    std::string tmpNoZero = SimplePoi(3, 4, "nz");
    // The length stays right and only the closing zero is overwritten, so the record's bounds are
    // still known and its name can be kept.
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
        EXPECT_EQ(1u, tmpContents.iProblems.size());
        EXPECT_EQ("ok", tmpContents.iPois[0].iName);
        }
    }

// An undecoded POI keeps its position and name and leaves the eight metadata columns empty, hence
// nine commas before the problem text. A decoded one ends in a comma with nothing after it: its
// problem column is empty. A name with commas or quotes is put in quotes and its own quotes are
// doubled.
TEST(CaptureDecoder, CsvListsDecodedAndUndecodedPois)
    {
    TOv2Contents tmpContents = Decode(SimplePoi(1151667, 4811730, KExampleName) +
                                      SimplePoi(-100, 200, "Home, \"sweet\" home"));
    const std::string tmpCsv = FormatCapturesCsv(tmpContents);
    EXPECT_NE(std::string::npos,
              tmpCsv.find("48.11730,11.51667,Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!,"
                          "Gatso,30 mph,this side,42,084.4,unknown,2094-03-23,12:35:19,\n"))
        << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("0.00200,-0.00100,\"Home, \"\"sweet\"\" home\",,,,,,,,,")) << tmpCsv;
    }

TEST(CaptureDecoder, GpxReadsBackThroughGpsBabel)
    {
    if (system("command -v gpsbabel >/dev/null 2>&1") != 0)
        {
        GTEST_SKIP() << "gpsbabel is not installed (Debian package gpsbabel)";
        }
    TTempDir tmpDir;
    const TOv2Contents tmpContents =
        Decode(SimplePoi(1151667, 4811730, KExampleName) + SimplePoi(-212345, -3376543, "A & <B>"));
    WriteWholeFile(tmpDir.Join("c.gpx"), FormatCapturesGpx(tmpContents));
    const std::string tmpCommand = "gpsbabel -i gpx -f " + tmpDir.Join("c.gpx") + " -o unicsv,fields=lat+lon+name+desc -F " +
                                   tmpDir.Join("c.csv") + " 2>&1";
    ASSERT_EQ(0, system(tmpCommand.c_str()));
    const std::string tmpCsv = ReadWholeFile(tmpDir.Join("c.csv"));
    EXPECT_NE(std::string::npos, tmpCsv.find("48.117300,11.516670,\"Gatso 30 mph !01")) << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("type Gatso; speed limit 30 mph; direction this side")) << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("-33.765430,-2.123450,\"A & <B>\"")) << tmpCsv;
    }

// Text that is already valid UTF-8 passes unchanged; otherwise its bytes are read as Windows-1252.
// The over-long C0 AF thus becomes two characters, U+00C0 and U+00AF, written C3 80 C2 AF. A byte
// with no meaning in Windows-1252, such as 81 or 90, becomes U+FFFD (EF BF BD), so the result is
// valid UTF-8 for every case here. Literals are split after some escapes because a following 'e'
// or 'b' would be read as another hex digit.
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

// Control characters are written out as visible text, so an escape sequence in a name cannot
// recolour a terminal and a line break cannot split a row. Escaped names need no quotes, while the
// one with a comma still gets them, after its conversion from Windows-1252.
TEST(CaptureDecoder, CsvEscapesControlCharactersAndUsesUtf8)
    {
    const TOv2Contents tmpContents =
        Decode(SimplePoi(100, 200, "red \x1b[31malert\x1b[0m") + SimplePoi(100, 200, "two\nlines\tand a tab")
               + SimplePoi(100, 200, "M\xfcnchen, Marienplatz"));
    const std::string tmpCsv = FormatCapturesCsv(tmpContents);
    EXPECT_NE(std::string::npos, tmpCsv.find("0.00200,0.00100,red \\x1B[31malert\\x1B[0m,")) << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("0.00200,0.00100,two\\x0Alines\\x09and a tab,")) << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("0.00200,0.00100,\"M\xc3\xbcnchen, Marienplatz\",")) << tmpCsv;
    EXPECT_EQ(std::string::npos, tmpCsv.find('\x1b'));
    EXPECT_TRUE(IsValidUtf8(tmpCsv));
    size_t tmpLines = 0;
    for (char tmpChar : tmpCsv)
        {
        tmpLines += tmpChar == '\n' ? 1 : 0;
        }
    EXPECT_EQ(4u, tmpLines); // the header and one line a POI
    }

// The limits themselves are allowed: -90 and -180 give a waypoint. The second POI, at latitude 100
// and longitude 1000, keeps its CSV row with both complaints joined by "; " but is left out of the
// GPX, where a reader could reject it. The summary counts the two kinds of trouble apart, so
// "corner" counts only as lacking metadata and the second POI only as out of range.
TEST(CaptureDecoder, PositionsOffTheEarthAreFlaggedAndGetNoWaypoint)
    {
    const TOv2Contents tmpContents = Decode(SimplePoi(1151667, 4811730, KExampleName)
                                            + SimplePoi(100000000, 10000000, KExampleName)
                                            + SimplePoi(-18000000, -9000000, "corner"));
    const std::string tmpCsv = FormatCapturesCsv(tmpContents);
    EXPECT_NE(std::string::npos,
              tmpCsv.find("100.00000,1000.00000," + std::string(KExampleName)
                          + ",Gatso,30 mph,this side,42,084.4,unknown,2094-03-23,12:35:19,"
                            "latitude 100.00000 is outside -90..90; longitude 1000.00000 is outside -180..180\n"))
        << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find("-90.00000,-180.00000,corner,,,,,,,,,\"the name holds no ")) << tmpCsv;
    const std::string tmpGpx = FormatCapturesGpx(tmpContents);
    EXPECT_NE(std::string::npos, tmpGpx.find("<wpt lat=\"48.11730\" lon=\"11.51667\">"));
    EXPECT_NE(std::string::npos, tmpGpx.find("<wpt lat=\"-90.00000\" lon=\"-180.00000\">"));
    EXPECT_EQ(std::string::npos, tmpGpx.find("lat=\"100.00000\""));
    const TCaptureSummary tmpSummary = SummariseCaptures(tmpContents);
    EXPECT_EQ(1, tmpSummary.iWithoutMetadata);
    EXPECT_EQ(1, tmpSummary.iOutOfRange);
    }

// Takes names through a file made by another program rather than by SimplePoi, then checks the GPX
// with two independent readers.
TEST(CaptureDecoder, AccentedNamesFromGpsBabelReadBackThroughGpsBabelAndAnXmlParser)
    {
    if (system("command -v gpsbabel >/dev/null 2>&1") != 0 || system("command -v python3 >/dev/null 2>&1") != 0)
        {
        GTEST_SKIP() << "gpsbabel or python3 is not installed (Debian packages gpsbabel, python3)";
        }
    TTempDir tmpDir;
    WriteWholeFile(tmpDir.Join("in.gpx"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                   "  <wpt lat=\"48.13743\" lon=\"11.57549\"><name>M\xc3\xbcnchen Marienplatz</name></wpt>\n"
                   "  <wpt lat=\"45.76404\" lon=\"4.83566\"><name>Lyon \xe2\x80\x93 Caf\xc3\xa9 du Pont \xe2\x82\xac</name></wpt>\n"
                   "</gpx>\n");
    // GPSBabel writes the names of a category file in Windows-1252.
    ASSERT_EQ(0, system(("gpsbabel -i gpx -f " + tmpDir.Join("in.gpx") + " -o tomtom -F " + tmpDir.Join("c.ov2")).c_str()));
    const std::string tmpOv2 = ReadWholeFile(tmpDir.Join("c.ov2"));
    // Makes sure the input really holds the single byte FC for the u-umlaut. Had the file come out
    // in UTF-8, the conversion would go untested and the checks below would still pass.
    ASSERT_NE(std::string::npos, tmpOv2.find("M\xfcnchen"));
    const TOv2Contents tmpContents = Decode(tmpOv2);
    EXPECT_TRUE(tmpContents.iProblems.empty());
    const std::string tmpCsv = FormatCapturesCsv(tmpContents);
    EXPECT_TRUE(IsValidUtf8(tmpCsv));
    EXPECT_NE(std::string::npos, tmpCsv.find(",M\xc3\xbcnchen Marienplatz,")) << tmpCsv;
    EXPECT_NE(std::string::npos, tmpCsv.find(",Lyon \xe2\x80\x93 Caf\xc3\xa9 du Pont \xe2\x82\xac,")) << tmpCsv;
    WriteWholeFile(tmpDir.Join("out.gpx"), FormatCapturesGpx(tmpContents));
    // Read back by GPSBabel...
    ASSERT_EQ(0, system(("gpsbabel -i gpx -f " + tmpDir.Join("out.gpx") + " -o unicsv,fields=lat+lon+name -F "
                         + tmpDir.Join("back.csv") + " 2>&1").c_str()));
    const std::string tmpBack = ReadWholeFile(tmpDir.Join("back.csv"));
    EXPECT_NE(std::string::npos, tmpBack.find("48.137430,11.575490,\"M\xc3\xbcnchen Marienplatz\"")) << tmpBack;
    EXPECT_NE(std::string::npos, tmpBack.find("\"Lyon \xe2\x80\x93 Caf\xc3\xa9 du Pont \xe2\x82\xac\"")) << tmpBack;
    // ... and by an XML parser, which refuses a file that is not well-formed.
    const std::string tmpParse = "python3 -c \"import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
                                 "sys.stdout.buffer.write('|'.join(n.firstChild.data for n in "
                                 "d.getElementsByTagName('name')).encode('utf-8'))\" "
                                 + tmpDir.Join("out.gpx") + " > " + tmpDir.Join("names.txt");
    ASSERT_EQ(0, system(tmpParse.c_str()));
    // Compares the whole output, so an extra name, a changed order or text escaped twice fails
    // too. The script writes encoded bytes to the buffer to stay independent of the locale's
    // encoding.
    EXPECT_EQ("M\xc3\xbcnchen Marienplatz|Lyon \xe2\x80\x93 Caf\xc3\xa9 du Pont \xe2\x82\xac",
              ReadWholeFile(tmpDir.Join("names.txt")));
    }

// Foreign POIs are no error: the tool exits with 0, and standard error holds one summary line
// instead of 50. The two streams go to separate files so that the CSV can be shown to hold the
// reason for each row, here the last of the 50, while the message is compared whole.
TEST(CaptureDecoder, DecodeToolSummarisesPoisWithoutMetadataInOneLine)
    {
    TTempDir tmpDir;
    std::string tmpFile = EmptyOv2() + SimplePoi(1151667, 4811730, KExampleName);
    for (int tmpIndex = 0; tmpIndex < 50; ++tmpIndex)
        {
        tmpFile += SimplePoi(tmpIndex, tmpIndex, "POI from elsewhere " + std::to_string(tmpIndex));
        }
    WriteWholeFile(tmpDir.Join("c.ov2"), tmpFile);
    const std::string tmpCommand = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim decode "
                                   + tmpDir.Join("c.ov2") + " > " + tmpDir.Join("out.csv") + " 2> "
                                   + tmpDir.Join("err.txt");
    EXPECT_EQ(0, system(tmpCommand.c_str()));
    EXPECT_EQ("fieldmark-sim: decode: " + tmpDir.Join("c.ov2")
                  + ": 50 of 51 POIs carry no capture metadata (see the problem column)\n",
              ReadWholeFile(tmpDir.Join("err.txt")));
    const std::string tmpCsv = ReadWholeFile(tmpDir.Join("out.csv"));
    EXPECT_NE(std::string::npos, tmpCsv.find(",POI from elsewhere 49,,,,,,,,,\"the name holds no ")) << tmpCsv;
    }
}
