// fieldmark-sim init --fix: the GPS stream holds one RMC sentence with its
// checksum that the program reads as the fix given.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "app/GpsFix.h"
#include "lib/DevicePaths.h"
#include "tools/sim/SimCommands.h"

namespace
{
// The sentence's checksum is the XOR of the bytes between '$' and '*'.
bool ChecksumHolds(const std::string& aSentence)
    {
    const size_t tmpStar = aSentence.find('*');
    // Two characters must follow the star, hence the + 3. The test for a missing star comes first,
    // because adding to npos would wrap round.
    if (aSentence.empty() || aSentence[0] != '$' || tmpStar == std::string::npos || aSentence.size() < tmpStar + 3)
        {
        return false;
        }
    unsigned int tmpSum = 0;
    for (size_t tmpAt = 1; tmpAt < tmpStar; ++tmpAt)
        {
        tmpSum ^= static_cast<unsigned char>(aSentence[tmpAt]);
        }
    // Just the two hex digits are cut out, so the line end after them plays no part.
    return strtoul(aSentence.substr(tmpStar + 1, 2).c_str(), nullptr, 16) == tmpSum;
    }

// The fix holds its coordinates as text in degrees x 100000. Base 10 is given so that leading
// zeros do not make the number octal.
long Units(const char* aText)
    {
    return strtol(aText, nullptr, 10);
    }

// Gives eight digits, such as 20940323, to match the start of a fix's timestamp.
std::string UtcDate(time_t aTime)
    {
    char tmpText[16];
    struct tm tmpUtc;
    gmtime_r(&aTime, &tmpUtc);
    strftime(tmpText, sizeof(tmpText), "20%y%m%d", &tmpUtc);
    return tmpText;
    }

TEST(InitFix, TheGpsStreamHoldsTheFixGiven)
    {
    // The speed goes in as knots and is read back in whole km/h: 30 x 1.852 is 55.56, so 56. A
    // heading of 359.99 rounds up to 360.0 and must wrap to 000.0. A null speed means the fix has
    // neither speed nor heading.
    const struct
        {
        const char* iFix;
        long iLatitude; // degrees x 100000
        long iLongitude;
        const char* iSpeed;
        const char* iHeading;
        } KCases[] = {
        {"51.5,-0.12", 5150000, -12000, nullptr, nullptr},
        {"-33.865143,151.2099,30,271.3", -3386514, 15120990, "56", "271.3"},
        {"0,180,0,0", 0, 18000000, "0", "000.0"},
        {"-90,-180,12.5,359.99", -9000000, -18000000, "23", "000.0"},
        {"-0.00001,0.00001", -1, 1, nullptr, nullptr},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempDir tmpDir;
        // The time is taken before and after the command, so a run that crosses midnight UTC may
        // carry either date.
        const time_t tmpBefore = time(nullptr);
        ASSERT_EQ(KSimExitOk, RunWithArguments(SimInit, {"--root", tmpDir.Path(), "--fix", tmpCase.iFix}))
            << tmpCase.iFix;
        const time_t tmpAfter = time(nullptr);
        const std::string tmpSentence = ReadWholeFile(tmpDir.Path() + KGpsPipeDevice);
        EXPECT_TRUE(ChecksumHolds(tmpSentence)) << tmpSentence;
        // The first line end must be the last two bytes, which rules out a second sentence.
        EXPECT_EQ(tmpSentence.size() - 2, tmpSentence.find("\r\n")) << "one sentence: " << tmpSentence;
        const TRmcFix tmpFix = ParseRmcSentence(tmpSentence.c_str());
        ASSERT_EQ(ERmcFix, tmpFix.iResult) << tmpSentence;
        // RMC sentences carry degrees and minutes, so converting there and back may shift the last
        // digit by one.
        EXPECT_NEAR(tmpCase.iLatitude, Units(tmpFix.iLatitude), 1) << tmpSentence;
        EXPECT_NEAR(tmpCase.iLongitude, Units(tmpFix.iLongitude), 1) << tmpSentence;
        EXPECT_EQ(tmpCase.iSpeed != nullptr, tmpFix.iHasSpeed) << tmpSentence;
        if (tmpCase.iSpeed != nullptr)
            {
            EXPECT_STREQ(tmpCase.iSpeed, tmpFix.iSpeed) << tmpSentence;
            EXPECT_STREQ(tmpCase.iHeading, tmpFix.iHeading) << tmpSentence;
            }
        const std::string tmpDate = std::string(tmpFix.iTimestamp).substr(0, 8);
        EXPECT_TRUE(tmpDate == UtcDate(tmpBefore) || tmpDate == UtcDate(tmpAfter)) << tmpFix.iTimestamp;
        }
    }

TEST(InitFix, BadFixesAreRefused)
    {
    // Among these are coordinates out of range, a speed without a heading, a negative speed, empty
    // fields, a fifth value and a leading space. A heading of 360 is refused, although 359.99 is
    // accepted above.
    for (const char* tmpFix : {"91,0", "0,181", "1,2,3", "a,b", "1,2,-1,0", "1,2,3,360", "", "1,2,", "1,,2", "nan,0",
                               "1,2,3,4,5", " 1,2"})
        {
        TTempDir tmpDir;
        // The root is a folder that does not exist yet, so finding it afterwards would show that
        // the command wrote something before it checked the fix.
        EXPECT_EQ(KSimExitUsage, RunWithArguments(SimInit, {"--root", tmpDir.Join("root"), "--fix", tmpFix})) << tmpFix;
        EXPECT_NE(0, access(tmpDir.Join("root").c_str(), F_OK)) << tmpFix << ": nothing is laid out";
        }
    }
}
