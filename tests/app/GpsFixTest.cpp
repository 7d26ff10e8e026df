#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "TestSupport.h"
#include "app/AppState.h"
#include "app/GpsFix.h"

namespace
{
const char KExample[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n";

struct TExpectedFix
    {
    ERmcResult iResult;
    const char* iLatitude;
    const char* iLongitude;
    const char* iSpeed;   // null: no speed field
    const char* iHeading; // null: no course field
    const char* iTimestamp;
    };

struct TRmcCase
    {
    const char* iName;
    const char* iLine;
    TExpectedFix iExpected;
    };

const TExpectedFix KNone = {ERmcNotRmc, "", "", nullptr, nullptr, ""};
const TExpectedFix KNoFix = {ERmcNoFix, "", "", nullptr, nullptr, ""};
const TExpectedFix KMalformed = {ERmcMalformed, "", "", nullptr, nullptr, ""};
const TExpectedFix KExampleFix = {ERmcFix, "4811730", "1151667", "42", "084.4", "20940323 123519"};

const TRmcCase KCases[] = {
    {"fixed form", KExample, KExampleFix},
    {"south", "$GPRMC,123519.000,A,4807.0380,S,01131.0000,E,022.4,084.4,230394,003.1,W*6A",
     {ERmcFix, "-4811730", "1151667", "42", "084.4", "20940323 123519"}},
    {"west", "$GPRMC,123519.000,A,4807.0380,N,01131.0000,W,022.4,084.4,230394,003.1,W*6A",
     {ERmcFix, "4811730", "-1151667", "42", "084.4", "20940323 123519"}},
    {"time without fraction, three decimals", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
     KExampleFix},
    {"five decimals", "$GPRMC,123519.00,A,4807.03800,N,01131.00000,E,022.4,084.4,230394,,,A*6A\r\n", KExampleFix},
    {"no decimals", "$GPRMC,001122,A,5130,N,00007,W,0.0,0.0,010120,,*00",
     {ERmcFix, "5150000", "-11667", "0", "0.0", "20200101 001122"}},
    {"empty speed and course, date last", "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394*6A",
     {ERmcFix, "4811730", "1151667", nullptr, nullptr, "20940323 123519"}},
    {"other status counts as a fix", "$GPRMC,123519,X,4807.038,N,01131.000,E,1,2,230394",
     {ERmcFix, "4811730", "1151667", "2", "2", "20940323 123519"}},
    {"status V", "$GPRMC,123519,V,,,,,,,230394,,*6A", KNoFix},
    {"status V with a position", "$GPRMC,123519.000,V,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A", KNoFix},
    {"other sentence", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", KNone},
    {"empty line", "", KNone},
    {"tag cut short", "$GPRM", KNone},
    {"empty position", "$GPRMC,123519,A,,,,,,,230394,,*6A", KMalformed},
    {"letters in latitude", "$GPRMC,123519,A,48x7.038,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"two points in longitude", "$GPRMC,123519,A,4807.038,N,011.31.000,E,022.4,084.4,230394", KMalformed},
    {"too few degree digits", "$GPRMC,123519,A,07.038,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"short time", "$GPRMC,1235,A,4807.038,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"short date", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,2303", KMalformed},
    {"no date field", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4", KMalformed},
    {"empty status", "$GPRMC,123519,,4807.038,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"cut after the tag", "$GPRMC", KMalformed},
    {"over-long course is cut at 31 characters",
     "$GPRMC,123519,A,4807.038,N,01131.000,E,1,0123456789012345678901234567890123456789,230394",
     {ERmcFix, "4811730", "1151667", "2", "0123456789012345678901234567890", "20940323 123519"}},
    {"over-long speed is read from its first 31 characters",
     "$GPRMC,123519,A,4807.038,N,01131.000,E,00000000000000000000000000000001000,1,230394",
     {ERmcFix, "4811730", "1151667", "0", "1", "20940323 123519"}},
};

TEST(ParseRmcSentence, Table)
    {
    for (const TRmcCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        const TRmcFix tmpFix = ParseRmcSentence(tmpCase.iLine);
        const TExpectedFix& tmpExpected = tmpCase.iExpected;
        EXPECT_EQ(tmpExpected.iResult, tmpFix.iResult);
        EXPECT_STREQ(tmpExpected.iLatitude, tmpFix.iLatitude);
        EXPECT_STREQ(tmpExpected.iLongitude, tmpFix.iLongitude);
        EXPECT_EQ(tmpExpected.iSpeed != nullptr, tmpFix.iHasSpeed);
        EXPECT_STREQ(tmpExpected.iSpeed != nullptr ? tmpExpected.iSpeed : "", tmpFix.iSpeed);
        EXPECT_EQ(tmpExpected.iHeading != nullptr, tmpFix.iHasHeading);
        EXPECT_STREQ(tmpExpected.iHeading != nullptr ? tmpExpected.iHeading : "", tmpFix.iHeading);
        EXPECT_STREQ(tmpExpected.iTimestamp, tmpFix.iTimestamp);
        }
    }

TEST(ParseRmcSentence, NullLineIsNotAnRmcSentence)
    {
    EXPECT_EQ(ERmcNotRmc, ParseRmcSentence(nullptr).iResult);
    }

class ReadGpsFixTest : public ::testing::Test
    {
protected:
    void SetUp() override { ResetAppState(); }
    void TearDown() override { ResetAppState(); }
    // A new session: the fix flag is cleared before every read.
    bool ReadNewSession()
        {
        gGpsFix.iHaveFix = false;
        return ReadGpsFix();
        }
    TTempRoot iRoot;
    };

TEST_F(ReadGpsFixTest, SkipsOtherSentencesAndFillsTheFix)
    {
    iRoot.WriteFile("/dev/gpspipe", std::string("$GPGGA,123519,4807.038,N,01131.000,E,1,08\r\n") + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_TRUE(gGpsFix.iHaveFix);
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    EXPECT_STREQ("1151667", gGpsFix.iLongitude);
    EXPECT_STREQ("42", gGpsFix.iSpeed);
    EXPECT_STREQ("084.4", gGpsFix.iHeading);
    EXPECT_STREQ("20940323 123519", gGpsFix.iTimestamp);
    }

TEST_F(ReadGpsFixTest, FallsBackToGpsData)
    {
    iRoot.WriteFile("/dev/gpsdata", KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    }

TEST_F(ReadGpsFixTest, NoDeviceOrNoRmcGivesNoFix)
    {
    EXPECT_FALSE(ReadNewSession()); // neither device
    iRoot.WriteFile("/dev/gpspipe", "$GPGGA,1\r\n$GPGSV,2\r\nno line end");
    EXPECT_FALSE(ReadNewSession()); // the stream ends first
    iRoot.WriteFile("/dev/gpspipe", "");
    EXPECT_FALSE(ReadNewSession());
    EXPECT_STREQ("0", gGpsFix.iSpeed);
    EXPECT_STREQ("20000000 000000", gGpsFix.iTimestamp);
    }

TEST_F(ReadGpsFixTest, StatusVChangesNothing)
    {
    iRoot.WriteFile("/dev/gpspipe", KExample);
    ASSERT_TRUE(ReadNewSession());
    iRoot.WriteFile("/dev/gpspipe", "$GPRMC,000000.000,V,0000.0000,S,00000.0000,W,1.0,1.0,010101,,*00\r\n");
    EXPECT_FALSE(ReadNewSession());
    EXPECT_FALSE(gGpsFix.iHaveFix);
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    EXPECT_STREQ("42", gGpsFix.iSpeed);
    EXPECT_STREQ("20940323 123519", gGpsFix.iTimestamp);
    }

TEST_F(ReadGpsFixTest, EmptyFieldsKeepTheLastValuesAndCourseIsReplacedWhole)
    {
    iRoot.WriteFile("/dev/gpspipe", "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394*6A\r\n");
    ASSERT_TRUE(ReadNewSession());
    EXPECT_STREQ("0", gGpsFix.iSpeed); // first session: the start value
    EXPECT_STREQ("0", gGpsFix.iHeading);
    iRoot.WriteFile("/dev/gpspipe", "$GPRMC,123519,A,4807.038,N,01131.000,E,10,123.45,230394\r\n");
    ASSERT_TRUE(ReadNewSession());
    iRoot.WriteFile("/dev/gpspipe", "$GPRMC,123519,A,4807.038,N,01131.000,E,,84.4,230394\r\n");
    ASSERT_TRUE(ReadNewSession());
    EXPECT_STREQ("19", gGpsFix.iSpeed); // 10 knots x 1.855, kept
    EXPECT_STREQ("84.4", gGpsFix.iHeading);
    }

TEST_F(ReadGpsFixTest, SecondCallInASessionReadsNothing)
    {
    iRoot.WriteFile("/dev/gpspipe", KExample);
    ASSERT_TRUE(ReadNewSession());
    iRoot.WriteFile("/dev/gpspipe", "$GPRMC,000000,A,0100.000,N,00100.000,E,1,1,010101\r\n");
    EXPECT_TRUE(ReadGpsFix());
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    }

TEST_F(ReadGpsFixTest, LongLinesAreReadInPiecesAndNeverMistakenForASentence)
    {
    // A 300-character line whose second piece starts with the tag, then the
    // real sentence.
    std::string tmpLong = "$GPGSV," + std::string(248, 'x') + "$GPRMC,000000,A,0100.000,N,00100.000,E,1,1,010101"
        + std::string(40, 'y') + "\r\n";
    iRoot.WriteFile("/dev/gpspipe", tmpLong + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    }

TEST_F(ReadGpsFixTest, NulByteInsideALineDoesNotHideTheNextSentence)
    {
    iRoot.WriteFile("/dev/gpspipe", std::string("$GPGSV,1\0garbage\r\n", 18) + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", gGpsFix.iLatitude);
    }

TEST_F(ReadGpsFixTest, OverlongSentenceIsReadFromItsFirstPiece)
    {
    std::string tmpLine = std::string(KExample, strlen(KExample) - 2) + std::string(400, ',') + "\r\n";
    iRoot.WriteFile("/dev/gpspipe", tmpLine);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("20940323 123519", gGpsFix.iTimestamp);
    }
}
