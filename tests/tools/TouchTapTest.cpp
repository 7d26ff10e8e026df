// fieldmark-sim tap: what it writes is read by the input reader as a press
// and a release at the given screen point; bad arguments and devices that
// cannot take the tap give clear failures without waiting.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/dava/InputFixture.h"
#include "dava/CGOInputReader.h"
#include "lib/DevicePaths.h"
#include "tools/sim/SimCommands.h"

namespace
{
// Returns the exit code of the tap command; the arguments start after the command name.
int RunTap(std::vector<std::string> aArguments)
    {
    return RunWithArguments(SimTap, aArguments);
    }

class TouchTapTest : public ::testing::Test
    {
protected:
    // The size file holds 240,320, yet the tests tap a screen 320 wide and 240 high, as the
    // panel's sides are swapped against the screen's. The touch device is removed so that each
    // test starts without one and makes the kind it needs: a FIFO, a regular file or none.
    void SetUp() override
        {
        Root().OwnScreen();
        iRootPath = Root().Path();
        MakeDirs(Root().HostPath(KFrameBufferInfoFolder));
        WriteWholeFile(Root().HostPath(KFrameBufferVirtualSizeFile), "240,320\n");
        WriteWholeFile(Root().HostPath(KFrameBufferBitsPerPixelFile), "16\n");
        unlink(Root().HostPath(KTouchDevice).c_str());
        }
    const TInputRoot& Root() { return TInputRoot::Get(); }

    // The FIFO must exist before the reader is built on its path. The second path names a device
    // that does not exist, so touches are the only input.
    std::unique_ptr<CGOInputReader> OpenReaderOnFifo()
        {
        EXPECT_EQ(0, mkfifo(Root().HostPath(KTouchDevice).c_str(), 0600));
        return std::unique_ptr<CGOInputReader>(new CGOInputReader(KTouchDevice, "/dev/no-remote"));
        }

    std::string iRootPath;
    };
}

TEST_F(TouchTapTest, TapIsAPressAndAReleaseAtThePoint)
    {
    std::unique_ptr<CGOInputReader> tmpReader = OpenReaderOnFifo();
    // The repeated point shows that a second tap at the same place still gives both events. (0, 0)
    // and (319, 239) are opposite corners of the 320x240 screen, the outermost points a tap may
    // name.
    const std::vector<std::pair<int, int>> tmpPoints = {{300, 230}, {300, 230}, {0, 0}, {319, 239}, {2, 1}};
    for (const std::pair<int, int>& tmpPoint : tmpPoints)
        {
        SCOPED_TRACE(std::to_string(tmpPoint.first) + ", " + std::to_string(tmpPoint.second));
        ASSERT_EQ(KSimExitOk,
                  RunTap({"--root", iRootPath, std::to_string(tmpPoint.first), std::to_string(tmpPoint.second)}));
        TTouchEvent tmpEvent;
        ASSERT_TRUE(tmpReader->ReadTouch(tmpEvent));
        EXPECT_GT(tmpEvent.iPressure, 0);
        EXPECT_EQ(tmpPoint.first, tmpEvent.iX);
        EXPECT_EQ(tmpPoint.second, tmpEvent.iY);
        ASSERT_TRUE(tmpReader->ReadTouch(tmpEvent));
        EXPECT_EQ(0, tmpEvent.iPressure);
        EXPECT_EQ(tmpPoint.first, tmpEvent.iX);
        EXPECT_EQ(tmpPoint.second, tmpEvent.iY);
        // A third read finds nothing, so a tap is exactly two events and none is left over for the
        // next point.
        EXPECT_FALSE(tmpReader->ReadTouch(tmpEvent));
        }
    }

TEST_F(TouchTapTest, RegularFileGetsTheRecordsAppended)
    {
    // Stands for records already in the file; a tap that truncated it would lose them.
    const std::string tmpEarlier = TouchRecord(9, 9, 9);
    WriteWholeFile(Root().HostPath(KTouchDevice), tmpEarlier);
    ASSERT_EQ(KSimExitOk, RunTap({"--root", iRootPath, "10", "20"}));
    // The press carries pressure 255 and the release 0, both at the tapped point, in that order
    // after the old record.
    EXPECT_EQ(tmpEarlier + TouchRecord(255, 10, 20) + TouchRecord(0, 10, 20), ReadWholeFile(Root().HostPath(KTouchDevice)));
    }

TEST_F(TouchTapTest, BadArgumentsAreUsageErrors)
    {
    // The number cases sit at the limits: 32768 is one more than a signed 16-bit value holds, 320
    // is one past the last column 319, and 240 one past the last row 239. "2x" starts with a digit
    // but must be refused as a whole.
    const std::vector<std::vector<std::string>> tmpCases = {
        {},
        {"10", "20"},
        {"--root"},
        {"--root", iRootPath},
        {"--root", iRootPath, "10"},
        {"--root", iRootPath, "10", "20", "30"},
        {"--root", iRootPath, "ten", "20"},
        {"--root", iRootPath, "10", "-1"},
        {"--root", iRootPath, "10", "2x"},
        {"--root", iRootPath, "32768", "0"},
        {"--root", iRootPath, "320", "0"},
        {"--root", iRootPath, "0", "240"},
        {"--root", iRootPath, "--size", "1", "2"},
    };
    // With a writable device in place, a refusal can only come from the arguments, and the file
    // shows at the end whether any case wrote to it.
    WriteWholeFile(Root().HostPath(KTouchDevice), "");
    for (const std::vector<std::string>& tmpCase : tmpCases)
        {
        std::string tmpLine;
        for (const std::string& tmpArgument : tmpCase)
            {
            tmpLine += tmpArgument + " ";
            }
        SCOPED_TRACE(tmpLine);
        EXPECT_EQ(KSimExitUsage, RunTap(tmpCase));
        }
    EXPECT_EQ("", ReadWholeFile(Root().HostPath(KTouchDevice)));
    }

TEST_F(TouchTapTest, FifoWithoutReaderFailsAtOnce)
    {
    // Nobody opens the read end. An ordinary blocking open for writing would wait for a reader, so
    // a tap that did so would hang here instead of returning the failure code.
    ASSERT_EQ(0, mkfifo(Root().HostPath(KTouchDevice).c_str(), 0600));
    EXPECT_EQ(KSimExitFailure, RunTap({"--root", iRootPath, "10", "20"}));
    }

TEST_F(TouchTapTest, MissingDeviceOrRootFails)
    {
    // SetUp has removed the touch device, so this root is good but has nothing to write to.
    EXPECT_EQ(KSimExitFailure, RunTap({"--root", iRootPath, "10", "20"}));
    EXPECT_EQ(KSimExitFailure, RunTap({"--root", iRootPath + "/no-such-root", "10", "20"}));
    }

// The tap gets a root other than the one in force; DeviceRoot must read the same afterwards, or
// later code in this process would use the wrong tree.
TEST_F(TouchTapTest, CallersDeviceRootIsKept)
    {
    const std::string tmpBefore = DeviceRoot();
    WriteWholeFile(Root().HostPath(KTouchDevice), "");
    TTempDir tmpOther;
    MakeDirs(tmpOther.HostPath("/dev"));
    WriteWholeFile(tmpOther.HostPath(KTouchDevice), "");
    ASSERT_EQ(KSimExitOk, RunTap({"--root", tmpOther.Path(), "1", "1"}));
    EXPECT_EQ(tmpBefore, DeviceRoot());
    // Two records of 8 bytes, press and release, show that the tap went to the root it was given.
    EXPECT_EQ(16u, ReadWholeFile(tmpOther.HostPath(KTouchDevice)).size());
    }
