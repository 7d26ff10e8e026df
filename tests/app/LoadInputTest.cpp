#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/AppState.h"
#include "app/GpsFix.h"
#include "dava/CGOInputReader.h"
#include "lib/UIRegistration.h"

// Large inputs of the devices: a long GPS stream before its first RMC
// sentence and a burst of touch records.
namespace
{
// One device root for the whole program: the input reader is made once, on
// its first use, over this root's touch FIFO.
TTempRoot* gRoot = nullptr;
int gTouchWriter = -1;

class LoadInputTest : public ::testing::Test
    {
protected:
    static void SetUpTestSuite()
        {
        gRoot = new TTempRoot();
        gTouchWriter = MakeTouchWriter(*gRoot);
        }
    static void TearDownTestSuite()
        {
        close(gTouchWriter);
        delete gRoot;
        gRoot = nullptr;
        }
    };

struct TRecord
    {
    int16_t iPressure;
    int16_t iX;
    int16_t iY;
    int16_t iPad;
    };
}

TEST_F(LoadInputTest, GpsStreamOfHundredThousandLinesBeforeItsFirstRmcStillGivesTheFix)
    {
    std::string tmpStream;
    tmpStream.reserve(100000 * 72 + 100);
    for (int tmpLine = 0; tmpLine < 100000; ++tmpLine)
        {
        // Other sentences, a noise line without '$', and another sentence
        // that is not at the start of its line (none of them is the fix).
        switch (tmpLine % 4)
            {
            case 0: tmpStream += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"; break;
            case 1: tmpStream += "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n"; break;
            case 2: tmpStream += "noise\r\n"; break;
            default: tmpStream += "x$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"; break;
            }
        }
    tmpStream += "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    gRoot->WriteFile(KGpsPipeDevice, tmpStream);
    testing::internal::CaptureStdout();
    CGpsFixReader tmpReader;
    const bool tmpFound = tmpReader.Read();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(tmpFound);
    EXPECT_STREQ("4811730", tmpReader.Fix().iLatitude);
    EXPECT_STREQ("1151667", tmpReader.Fix().iLongitude);
    EXPECT_STREQ("20940323 123519", tmpReader.Fix().iTimestamp);
    }

TEST_F(LoadInputTest, BurstOfThousandTouchRecordsLosesNoneThatTheJitterFilterKeeps)
    {
    GetUIOwner();
    SetUIOwner(getpid());
    // 500 moves of the pen, each followed by a jitter record within 4 pixels
    // of it; the burst ends with the pen lifted.
    std::vector<TRecord> tmpBurst;
    std::vector<TRecord> tmpKept;
    for (int tmpMove = 0; tmpMove < 500; ++tmpMove)
        {
        const TRecord tmpPress = {100, static_cast<int16_t>(10 + (tmpMove * 7) % 300),
                                  static_cast<int16_t>(20 + (tmpMove * 13) % 200), 0};
        tmpBurst.push_back(tmpPress);
        tmpKept.push_back(tmpPress);
        if (tmpMove < 499)
            {
            tmpBurst.push_back(TRecord{100, static_cast<int16_t>(tmpPress.iX + 3), static_cast<int16_t>(tmpPress.iY - 4), 0});
            }
        }
    const TRecord tmpRelease = {0, tmpKept.back().iX, tmpKept.back().iY, 0};
    tmpBurst.push_back(tmpRelease);
    tmpKept.push_back(tmpRelease);
    ASSERT_EQ(1000u, tmpBurst.size());
    const ssize_t tmpBytes = static_cast<ssize_t>(tmpBurst.size() * sizeof(TRecord));
    ASSERT_EQ(tmpBytes, write(gTouchWriter, tmpBurst.data(), static_cast<size_t>(tmpBytes)));

    CGOInputReader& tmpReader = GetInputReader();
    std::vector<TRecord> tmpRead;
    // Every record is taken in one call or dropped as jitter; a few calls
    // more than records find the device empty.
    for (size_t tmpCall = 0; tmpCall < tmpBurst.size() + 10; ++tmpCall)
        {
        TTouchEvent tmpEvent;
        if (tmpReader.ReadTouch(tmpEvent))
            {
            tmpRead.push_back(TRecord{static_cast<int16_t>(tmpEvent.iPressure), static_cast<int16_t>(tmpEvent.iX),
                                      static_cast<int16_t>(tmpEvent.iY), 0});
            }
        }
    ASSERT_EQ(tmpKept.size(), tmpRead.size());
    for (size_t tmpIndex = 0; tmpIndex < tmpKept.size(); ++tmpIndex)
        {
        SCOPED_TRACE(tmpIndex);
        EXPECT_EQ(tmpKept[tmpIndex].iPressure, tmpRead[tmpIndex].iPressure);
        EXPECT_EQ(tmpKept[tmpIndex].iX, tmpRead[tmpIndex].iX);
        EXPECT_EQ(tmpKept[tmpIndex].iY, tmpRead[tmpIndex].iY);
        }
    // Nothing is left over for the next session.
    TTouchEvent tmpEvent;
    EXPECT_FALSE(tmpReader.ReadTouch(tmpEvent));
    }
