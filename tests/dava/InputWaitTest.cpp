// Waiting for the pen: poll on the touch and remote FIFOs, and the cases in
// which the wait must sleep out its time instead.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "InputFixture.h"
#include "dava/CGOInputReader.h"

namespace
{
typedef std::chrono::steady_clock TClock;

double SecondsSince(TClock::time_point aStart)
    {
    return std::chrono::duration<double>(TClock::now() - aStart).count();
    }

class InputWaitTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        Root().OwnScreen();
        iTouchPath = Root().MakeFifo("ts");
        iRemotePath = Root().MakeFifo("remote");
        iReader.reset(new CGOInputReader(iTouchPath.c_str(), iRemotePath.c_str()));
        }
    void TearDown() override { Root().GiveScreenAway(); }
    const TInputRoot& Root() { return TInputRoot::Get(); }

    std::string iTouchPath;
    std::string iRemotePath;
    std::unique_ptr<CGOInputReader> iReader;
    };
}

TEST_F(InputWaitTest, RecordEndsTheWaitAtOnce)
    {
    const std::string tmpTouch = iTouchPath;
    std::thread tmpPen([tmpTouch]() {
        usleep(30000);
        TInputRoot::Get().Feed(tmpTouch, TouchRecord(255, 53, 65));
    });
    const TClock::time_point tmpStart = TClock::now();
    EXPECT_EQ(CGOInputReader::KTouchDevice,
              iReader->WaitForInput(CGOInputReader::KTouchDevice | CGOInputReader::KRemoteDevice, 10000));
    tmpPen.join();
    EXPECT_LT(SecondsSince(tmpStart), 5.0);
    TTouchEvent tmpEvent;
    ASSERT_TRUE(iReader->ReadTouch(tmpEvent));
    EXPECT_EQ(53, tmpEvent.iX);

    Root().Feed(iRemotePath, std::string(8, '\x03'));
    EXPECT_EQ(CGOInputReader::KRemoteDevice,
              iReader->WaitForInput(CGOInputReader::KTouchDevice | CGOInputReader::KRemoteDevice, 10000));
    // A device not asked for does not end the wait.
    const TClock::time_point tmpQuiet = TClock::now();
    EXPECT_EQ(0u, iReader->WaitForInput(CGOInputReader::KTouchDevice, 100));
    EXPECT_GE(SecondsSince(tmpQuiet), 0.09);
    }

TEST_F(InputWaitTest, WaitSleepsOutItsTimeWhenNothingCanBeTaken)
    {
    // Nothing waiting.
    TClock::time_point tmpStart = TClock::now();
    EXPECT_EQ(0u, iReader->WaitForInput(CGOInputReader::KTouchDevice, 80));
    EXPECT_GE(SecondsSince(tmpStart), 0.079);

    // A record waits, but the screen is not ours: it stays queued.
    Root().Feed(iTouchPath, TouchRecord(255, 10, 20));
    Root().GiveScreenAway();
    tmpStart = TClock::now();
    EXPECT_EQ(0u, iReader->WaitForInput(CGOInputReader::KTouchDevice, 80));
    EXPECT_GE(SecondsSince(tmpStart), 0.079);
    Root().OwnScreen();
    EXPECT_EQ(CGOInputReader::KTouchDevice, iReader->WaitForInput(CGOInputReader::KTouchDevice, 80));

    // A remote FIFO whose writer came and went reads as hung up: no spin.
    {
    const int tmpWriter = open(Root().HostPath(iRemotePath).c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(tmpWriter, 0);
    close(tmpWriter);
    }
    TTouchEvent tmpEvent;
    ASSERT_TRUE(iReader->ReadTouch(tmpEvent));
    tmpStart = TClock::now();
    EXPECT_EQ(0u, iReader->WaitForInput(CGOInputReader::KTouchDevice | CGOInputReader::KRemoteDevice, 80));
    EXPECT_GE(SecondsSince(tmpStart), 0.079);
    }

TEST_F(InputWaitTest, RegularFileStandInIsNeverWaitedOn)
    {
    // A regular file always polls as ready, even at its end.
    const std::string tmpFile = "/dev/ts-file";
    WriteWholeFile(Root().HostPath(tmpFile), TouchRecord(255, 1, 2));
    CGOInputReader tmpReader(tmpFile.c_str(), "/dev/no-remote");
    const TClock::time_point tmpStart = TClock::now();
    EXPECT_EQ(0u, tmpReader.WaitForInput(CGOInputReader::KTouchDevice, 80));
    EXPECT_GE(SecondsSince(tmpStart), 0.079);
    TTouchEvent tmpEvent;
    EXPECT_TRUE(tmpReader.ReadTouch(tmpEvent));
    }
