/*
 * Checks how an RMC sentence becomes the position, speed, course and time texts of a fix, and how
 * the reader finds such a sentence in a GPS stream. The first half feeds single lines to
 * ParseRmcSentence from a table. The second half puts files or FIFOs at the device paths of a
 * temporary root and lets one CGpsFixReader read them, session after session. Values last from one
 * session to the next, while the fix flag must be cleared with ForgetFix before a read or nothing
 * is read.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "app/AppState.h"
#include "app/GpsFix.h"

namespace
{
// Worked through: 48 degrees 07.0380 minutes is 48 + 7.038 / 60 = 48.1173, written 4811730 in
// units of 1/100000 degree. 11 degrees 31 minutes is 11.516667, rounded to 1151667. 22.4 knots x
// 1.855 = 41.55, rounded to 42. The course is copied as it stands, and 230394 with 123519 gives
// "20940323 123519", the year always taken as 20yy.
const char KExample[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// Latitude and longitude are texts in 1/100000 degree, with a minus for south and west. A null
// speed or course means the field was empty, which is not the same as a speed of "0".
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

// The three outcomes without a fix share one rule: every text is empty and neither flag is set,
// even when the sentence carried a readable position, as in "status V with a position".
const TExpectedFix KNone = {ERmcNotRmc, "", "", nullptr, nullptr, ""};
const TExpectedFix KNoFix = {ERmcNoFix, "", "", nullptr, nullptr, ""};
const TExpectedFix KMalformed = {ERmcMalformed, "", "", nullptr, nullptr, ""};
const TExpectedFix KExampleFix = {ERmcFix, "4811730", "1151667", "42", "084.4", "20940323 123519"};

// Rules the rows pin down: the talker is two capital letters, so $PGRMC passes the tag and fails
// on its fields. The checksum does not decide, since altered rows keep *6A and some have none. V
// means no fix, an empty status is malformed, and another letter counts as a fix. Limits are
// inclusive: 9000.000 passes, 9000.001 does not. Minutes stay below 60, but second 60 is accepted.
// Dates follow the calendar of 20yy, so 290224 passes and 290223 fails. Without decimals, 00007 W
// is 7 / 60 = 0.116667, giving -11667.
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
    // Real-shaped sentences of other talkers: several systems at once (GN),
    // GLONASS (GL), Galileo (GA), BeiDou (BD), inertial (IN).
    {"GN, u-blox form", "$GNRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*57\r\n",
     {ERmcFix, "4728524", "856525", "0", "77.52", "20021209 083559"}},
    {"GL", "$GLRMC,111111.000,A,5106.9792,N,01701.3264,E,0.13,309.62,120598,,*10\r\n",
     {ERmcFix, "5111632", "1702211", "0", "309.62", "20980512 111111"}},
    {"GA, south and west", "$GARMC,225446,A,3723.2475,S,12158.3416,W,000.5,054.7,191194,020.3,E*68",
     {ERmcFix, "-3738746", "-12197236", "1", "054.7", "20941119 225446"}},
    {"BD, empty speed and course", "$BDRMC,000000.00,A,0000.0000,N,00000.0000,E,,,010100,,,A*4F",
     {ERmcFix, "0", "0", nullptr, nullptr, "20000101 000000"}},
    {"IN, leap day", "$INRMC,235960,A,5231.8770,N,01323.1580,E,12.3,180.0,290224,,*00",
     {ERmcFix, "5253128", "1338597", "23", "180.0", "20240229 235960"}},
    {"GN status V", "$GNRMC,083559.00,V,,,,,,,091202,,,N*76", KNoFix},
    {"lower-case talker", "$gpRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394", KNone},
    {"digit in the talker", "$G1RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394", KNone},
    {"other sentence of GN", "$GNRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20", KNone},
    {"proprietary sentence that looks like one", "$PGRMC,A,218.8,M,2,,,,,,,4*4D", KMalformed},
    // Fixes that cannot be true.
    {"latitude exactly 90", "$GPRMC,123519,A,9000.000,S,18000.000,W,0,0,230394",
     {ERmcFix, "-9000000", "-18000000", "0", "0", "20940323 123519"}},
    {"latitude 99 59", "$GPRMC,123519,A,9959.000,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"latitude just past 90", "$GPRMC,123519,A,9000.001,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"longitude 999", "$GPRMC,123519,A,4807.038,N,99900.000,E,022.4,084.4,230394", KMalformed},
    {"longitude 180 01", "$GPRMC,123519,A,4807.038,N,18001.000,E,022.4,084.4,230394", KMalformed},
    {"minutes of 60", "$GPRMC,123519,A,4860.000,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"longitude minutes of 75", "$GPRMC,123519,A,4807.038,N,01175.000,E,022.4,084.4,230394", KMalformed},
    {"date 99/99/99", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,999999", KMalformed},
    {"day 0", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,000394", KMalformed},
    {"April 31", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310494", KMalformed},
    {"February 29 of a common year", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,290223", KMalformed},
    {"hour 25", "$GPRMC,253519,A,4807.038,N,01131.000,E,022.4,084.4,230394", KMalformed},
    {"course that would split the metadata", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,27;1!3,230394",
     KMalformed},
    {"speed that is no number", "$GPRMC,123519,A,4807.038,N,01131.000,E,fast,084.4,230394", KMalformed},
    {"signed speed", "$GPRMC,123519,A,4807.038,N,01131.000,E,-1.0,084.4,230394", KMalformed},
    {"course with two points", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,08.4.4,230394", KMalformed},
    {"course of a point only", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,.,230394", KMalformed},
};

TEST(ParseRmcSentence, Table)
    {
    for (const TRmcCase& tmpCase : KCases)
        {
        // Names the row in a failure message; the checks below are the same lines for the whole
        // table.
        SCOPED_TRACE(tmpCase.iName);
        const TRmcFix tmpFix = ParseRmcSentence(tmpCase.iLine);
        const TExpectedFix& tmpExpected = tmpCase.iExpected;
        EXPECT_EQ(tmpExpected.iResult, tmpFix.iResult);
        EXPECT_STREQ(tmpExpected.iLatitude, tmpFix.iLatitude);
        EXPECT_STREQ(tmpExpected.iLongitude, tmpFix.iLongitude);
        // The flag and the text are checked apart: an empty field must clear the flag and also
        // leave the text empty, so that the reader can tell it from a speed of 0.
        EXPECT_EQ(tmpExpected.iSpeed != nullptr, tmpFix.iHasSpeed);
        EXPECT_STREQ(tmpExpected.iSpeed != nullptr ? tmpExpected.iSpeed : "", tmpFix.iSpeed);
        EXPECT_EQ(tmpExpected.iHeading != nullptr, tmpFix.iHasHeading);
        EXPECT_STREQ(tmpExpected.iHeading != nullptr ? tmpExpected.iHeading : "", tmpFix.iHeading);
        EXPECT_STREQ(tmpExpected.iTimestamp, tmpFix.iTimestamp);
        }
    }

// Null gets the same result as an empty line and is not dereferenced.
TEST(ParseRmcSentence, NullLineIsNotAnRmcSentence)
    {
    EXPECT_EQ(ERmcNotRmc, ParseRmcSentence(nullptr).iResult);
    }

// One reader serves all sessions of a test, so values left by an earlier read are visible to a
// later one. Each test gets a new reader and an empty root. iRoot is declared first, so it is set
// up before the reader and outlives it.
class ReadGpsFixTest : public ::testing::Test
    {
protected:
    // A new session: the fix flag is cleared before every read.
    bool ReadNewSession()
        {
        // Clears the flag but not the texts, which StatusVChangesNothing relies on. Without this
        // call, Read returns at once with the old fix.
        iReader.ForgetFix();
        return iReader.Read();
        }
    TTempRoot iRoot;
    CGpsFixReader iReader;
    };

TEST_F(ReadGpsFixTest, SkipsOtherSentencesAndFillsTheFix)
    {
    iRoot.WriteFile(KGpsPipeDevice, std::string("$GPGGA,123519,4807.038,N,01131.000,E,1,08\r\n") + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_TRUE(iReader.Fix().iHaveFix);
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    EXPECT_STREQ("1151667", iReader.Fix().iLongitude);
    EXPECT_STREQ("42", iReader.Fix().iSpeed);
    EXPECT_STREQ("084.4", iReader.Fix().iHeading);
    EXPECT_STREQ("20940323 123519", iReader.Fix().iTimestamp);
    }

// Nothing is written at KGpsPipeDevice, so the read has to go on to the second path.
TEST_F(ReadGpsFixTest, FallsBackToGpsData)
    {
    iRoot.WriteFile(KGpsDataDevice, KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    }

TEST_F(ReadGpsFixTest, NoDeviceOrNoRmcGivesNoFix)
    {
    EXPECT_FALSE(ReadNewSession()); // neither device
    // The last line has no line end, so the reader must stop at the end of the stream and not wait
    // for the rest of the line.
    iRoot.WriteFile(KGpsPipeDevice, "$GPGGA,1\r\n$GPGSV,2\r\nno line end");
    EXPECT_FALSE(ReadNewSession()); // the stream ends first
    iRoot.WriteFile(KGpsPipeDevice, "");
    EXPECT_FALSE(ReadNewSession());
    // After three failed reads the start values are still there: "0" for speed and a timestamp
    // with month and day 00, which no parsed sentence can produce.
    EXPECT_STREQ("0", iReader.Fix().iSpeed);
    EXPECT_STREQ("20000000 000000", iReader.Fix().iTimestamp);
    }

TEST_F(ReadGpsFixTest, StatusVChangesNothing)
    {
    iRoot.WriteFile(KGpsPipeDevice, KExample);
    ASSERT_TRUE(ReadNewSession());
    // Every field differs from the first session's, so a value taken over from a sentence with
    // status V would show below.
    iRoot.WriteFile(KGpsPipeDevice, "$GPRMC,000000.000,V,0000.0000,S,00000.0000,W,1.0,1.0,010101,,*00\r\n");
    EXPECT_FALSE(ReadNewSession());
    // The flag is down because the new session cleared it and nothing raised it again; the texts
    // are still those of the session before.
    EXPECT_FALSE(iReader.Fix().iHaveFix);
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    EXPECT_STREQ("42", iReader.Fix().iSpeed);
    EXPECT_STREQ("20940323 123519", iReader.Fix().iTimestamp);
    }

TEST_F(ReadGpsFixTest, EmptyFieldsKeepTheLastValuesAndCourseIsReplacedWhole)
    {
    iRoot.WriteFile(KGpsPipeDevice, "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394*6A\r\n");
    ASSERT_TRUE(ReadNewSession());
    EXPECT_STREQ("0", iReader.Fix().iSpeed); // first session: the start value
    EXPECT_STREQ("0", iReader.Fix().iHeading);
    // Leaves a six-character course behind for the third session. Writing "84.4" over "123.45"
    // without ending the text would read "84.445".
    iRoot.WriteFile(KGpsPipeDevice, "$GPRMC,123519,A,4807.038,N,01131.000,E,10,123.45,230394\r\n");
    ASSERT_TRUE(ReadNewSession());
    iRoot.WriteFile(KGpsPipeDevice, "$GPRMC,123519,A,4807.038,N,01131.000,E,,84.4,230394\r\n");
    ASSERT_TRUE(ReadNewSession());
    EXPECT_STREQ("19", iReader.Fix().iSpeed); // 10 knots x 1.855, kept
    EXPECT_STREQ("84.4", iReader.Fix().iHeading);
    }

// Uses Read directly, without ForgetFix: the flag is still up, so the call reports the fix it has.
// The new file holds latitude 1 degree, which would come out as 100000 if it were read.
TEST_F(ReadGpsFixTest, SecondCallInASessionReadsNothing)
    {
    iRoot.WriteFile(KGpsPipeDevice, KExample);
    ASSERT_TRUE(ReadNewSession());
    iRoot.WriteFile(KGpsPipeDevice, "$GPRMC,000000,A,0100.000,N,00100.000,E,1,1,010101\r\n");
    EXPECT_TRUE(iReader.Read());
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    }

TEST_F(ReadGpsFixTest, LongLinesAreReadInPiecesAndNeverMistakenForASentence)
    {
    // A 300-character line whose second piece starts like a tag without its
    // '$', then the real sentence.
    std::string tmpLong = "$GPGSV," + std::string(248, 'x') + "GPRMC,000000,A,0100.000,N,00100.000,E,1,1,010101"
        + std::string(40, 'y') + "\r\n";
    // "$GPGSV," is 7 characters and the filler 248, so GPRMC begins after exactly 255 characters,
    // where the second piece starts. Taking that piece for a sentence would give latitude 100000
    // instead of 4811730.
    iRoot.WriteFile(KGpsPipeDevice, tmpLong + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    }

TEST_F(ReadGpsFixTest, RmcSentenceAfterBinaryOutputOnTheSameLineIsFound)
    {
    // u-blox logs: UBX messages (sync 0xB5 0x62, then class, id, length and
    // binary payload that may hold NUL, line feed-free '$' and any byte) run
    // straight into the NMEA sentence, on one line, once short and once
    // longer than the line buffer.
    const std::string tmpUbx("\xB5\x62\x01\x07\x5C\x00\x00\x24\x10\x00\xE8\x03\x00\x00\x07\x1B\x0C\x25\xB5\x62", 20);
    // The two runs put 20 and 30 + 20 + 600 = 650 bytes before the real sentence. In the longer
    // one the line has to be read in several pieces before the '$' that counts turns up.
    for (const std::string& tmpBinary : {tmpUbx, std::string(30, '\x7f') + tmpUbx + std::string(600, '\x55')})
        {
        SCOPED_TRACE(tmpBinary.size());
        iRoot.WriteFile(KGpsPipeDevice, tmpBinary + KExample);
        EXPECT_TRUE(ReadNewSession());
        EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
        EXPECT_STREQ("20940323 123519", iReader.Fix().iTimestamp);
        }
    }

TEST_F(ReadGpsFixTest, NulByteInsideALineDoesNotHideTheNextSentence)
    {
    // 8 characters, the NUL, 7 more and the line end make 18; without that count the string would
    // stop at "$GPGSV,1" and the test would hold no NUL at all.
    iRoot.WriteFile(KGpsPipeDevice, std::string("$GPGSV,1\0garbage\r\n", 18) + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    }

TEST_F(ReadGpsFixTest, StreamWhereOnlyGnrmcCarriesTheFix)
    {
    // A multi-constellation receiver: every sentence but the satellites in
    // view comes from the GN talker.
    iRoot.WriteFile(KGpsPipeDevice,
                    "$GNGGA,083559.00,4717.11437,N,00833.91522,E,1,12,0.6,499.6,M,48.0,M,,*4F\r\n"
                    "$GNGSA,A,3,23,29,07,08,09,18,26,28,,,,,1.94,1.18,1.54,1*0D\r\n"
                    "$GPGSV,3,1,12,07,79,048,42,08,30,095,43,09,62,255,44,16,29,276,42*75\r\n"
                    "$GLGSV,2,1,08,65,26,067,29,71,15,331,27,72,53,023,36,73,36,257,34*65\r\n"
                    "$GNRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*57\r\n"
                    "$GNVTG,77.52,T,,M,0.004,N,0.008,K,A*3C\r\n");
    EXPECT_TRUE(ReadNewSession());
    // 47 degrees 17.11437 minutes is 47.2852395, rounded to 4728524. The GGA line has the same
    // position, but the course and the date below can come only from the RMC sentence.
    EXPECT_STREQ("4728524", iReader.Fix().iLatitude);
    EXPECT_STREQ("856525", iReader.Fix().iLongitude);
    EXPECT_STREQ("77.52", iReader.Fix().iHeading);
    EXPECT_STREQ("20021209 083559", iReader.Fix().iTimestamp);
    }

TEST_F(ReadGpsFixTest, SentencesThatCannotBeTrueArePassedOverForTheNext)
    {
    // The first sentence breaks the ranges of position and date. The second has the right position
    // and fails on its course alone, so the heading checked below shows that the third was used
    // and nothing of the second was kept.
    iRoot.WriteFile(KGpsPipeDevice, std::string("$GPRMC,123519,A,9959.000,N,99900.000,E,1,1,999999\r\n"
                                                "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,27;1!3,230394\r\n")
                                        + KExample);
    EXPECT_TRUE(ReadNewSession());
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    EXPECT_STREQ("084.4", iReader.Fix().iHeading);
    }

TEST_F(ReadGpsFixTest, AStreamOfUnusableSentencesEndsWithoutAFix)
    {
    // Five unusable RMC sentences are as many as are read; the good one
    // after them is never reached.
    std::string tmpStream;
    // Minutes of 60 make each of the five malformed. Fewer of them would let the read reach the
    // good sentence, so this count has to follow the reader's limit.
    for (int tmpIndex = 0; tmpIndex < 5; ++tmpIndex)
        {
        tmpStream += "$GPRMC,123519,A,4860.000,N,01131.000,E,022.4,084.4,230394\r\n";
        }
    iRoot.WriteFile(KGpsPipeDevice, tmpStream + KExample);
    EXPECT_FALSE(ReadNewSession());
    // Still the start value: the unusable sentences left no part of their position behind.
    EXPECT_STREQ("", iReader.Fix().iLatitude);
    }

// Status V is an answer from the receiver and ends the session's read, unlike a malformed
// sentence, which is passed over for the next one.
TEST_F(ReadGpsFixTest, StatusVEndsTheReadEvenWithAFixAfterIt)
    {
    iRoot.WriteFile(KGpsPipeDevice, std::string("$GNRMC,083559.00,V,,,,,,,091202,,,N*76\r\n") + KExample);
    EXPECT_FALSE(ReadNewSession());
    }

TEST_F(ReadGpsFixTest, AFifoWithoutWriterGivesNoFixAfterTheSilenceWait)
    {
    iRoot.MakeDir("/dev");
    // A FIFO differs from the plain files above in that a reader can be left waiting on it. mkfifo
    // makes no parent folder, hence the MakeDir before it.
    ASSERT_EQ(0, mkfifo(iRoot.HostPath(KGpsPipeDevice).c_str(), 0600));
    iReader.SetSilenceMilliseconds(200);
    const auto tmpStart = std::chrono::steady_clock::now();
    const std::string tmpOut = PrintedBy([&] { EXPECT_FALSE(ReadNewSession()); });
    const auto tmpTaken = std::chrono::steady_clock::now() - tmpStart;
    // A wide margin over the 200 ms, so a slow machine does not fail the test while a read that
    // hangs on the open or on the data still does.
    EXPECT_LT(tmpTaken, std::chrono::seconds(3));
    EXPECT_NE(std::string::npos, tmpOut.find(" The GPS stream sent nothing for 200 ms\n")) << tmpOut;
    }

TEST_F(ReadGpsFixTest, AFifoWhoseWriterStartsLateStillGivesTheFix)
    {
    iRoot.MakeDir("/dev");
    const std::string tmpFifo = iRoot.HostPath(KGpsPipeDevice);
    ASSERT_EQ(0, mkfifo(tmpFifo.c_str(), 0600));
    // The writer's open returns only once the reader has opened its end, and 100 ms more pass
    // before any data. The reader must take neither the missing writer nor the quiet start for the
    // end of the stream. The silence wait is left at its default here.
    std::thread tmpReceiver([&] {
        const int tmpWriter = open(tmpFifo.c_str(), O_WRONLY); // waits for the reader
        usleep(100000);
        const std::string tmpText = std::string("$GPGGA,1\r\n") + KExample;
        EXPECT_EQ(static_cast<ssize_t>(tmpText.size()), write(tmpWriter, tmpText.data(), tmpText.size()));
        close(tmpWriter);
    });
    EXPECT_TRUE(ReadNewSession());
    // Joined before the function ends, since the thread uses the local path by reference.
    tmpReceiver.join();
    EXPECT_STREQ("4811730", iReader.Fix().iLatitude);
    }

TEST_F(ReadGpsFixTest, AReceiverThatStopsMidSentenceGivesNoFixAfterTheSilenceWait)
    {
    iRoot.MakeDir("/dev");
    const std::string tmpFifo = iRoot.HostPath(KGpsPipeDevice);
    ASSERT_EQ(0, mkfifo(tmpFifo.c_str(), 0600));
    iReader.SetSilenceMilliseconds(200);
    // A receiver that is there before the read, sends half a sentence and
    // then stays open but silent: until the read is over, or at most 5 s.
    const int tmpWriter = open(tmpFifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(tmpWriter, 0);
    const std::string tmpText = "$GPGGA,1\r\n$GPRMC,123519,A,48";
    ASSERT_EQ(static_cast<ssize_t>(tmpText.size()), write(tmpWriter, tmpText.data(), tmpText.size()));
    // Atomic because both threads touch it at the same time. tmpClosedFirst needs no such care: it
    // is written by the thread and read only after the join.
    std::atomic<bool> tmpReadOver{false};
    bool tmpClosedFirst = false;
    std::thread tmpReceiver([&] {
        // The 5 s are a way out: if the silence wait did not work, closing the FIFO would end the
        // read, and the test would fail instead of hanging.
        const auto tmpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!tmpReadOver && std::chrono::steady_clock::now() < tmpEnd)
            {
            usleep(10000);
            }
        tmpClosedFirst = !tmpReadOver;
        close(tmpWriter);
    });
    const std::string tmpOut = PrintedBy([&] { EXPECT_FALSE(ReadNewSession()); });
    // Has to be set before the join, or the thread would keep the FIFO open until its 5 s are
    // over.
    tmpReadOver = true;
    tmpReceiver.join();
    EXPECT_FALSE(tmpClosedFirst); // ended by the silence wait, not by the receiver closing
    EXPECT_NE(std::string::npos, tmpOut.find(" The GPS stream sent nothing for 200 ms\n")) << tmpOut;
    }

TEST_F(ReadGpsFixTest, OverlongSentenceIsReadFromItsFirstPiece)
    {
    // The line end is taken off and 400 commas follow the 74 characters of the sentence, 474 in
    // all. The first piece therefore holds the whole sentence, and the extra empty fields after it
    // must not spoil the result.
    std::string tmpLine = std::string(KExample, strlen(KExample) - 2) + std::string(400, ',') + "\r\n";
    iRoot.WriteFile(KGpsPipeDevice, tmpLine);
    EXPECT_TRUE(ReadNewSession());
    // The date is the last field the fix needs, so a right timestamp shows that the first piece
    // reached far enough.
    EXPECT_STREQ("20940323 123519", iReader.Fix().iTimestamp);
    }
}
