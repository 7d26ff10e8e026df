// The simulated navigation application's screen in the window: flashed
// messages read from its request log as they come, each shown for as long
// as it was asked to last, one after the other.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "TestSupport.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/support/SimMapScreen.h"

namespace
{
void AppendRequest(const TTempDir& aRoot, const std::string& aLine)
    {
    mkdir(aRoot.HostPath(KNavFolder).c_str(), 0755);
    FILE* tmpLog = fopen(aRoot.HostPath(KNavRequestLog).c_str(), "ab");
    ASSERT_NE(nullptr, tmpLog);
    fputs((aLine + "\n").c_str(), tmpLog);
    fclose(tmpLog);
    }
}

TEST(MapScreen, FlashRequestsAreReadWithTheirDuration)
    {
    const struct
        {
        const char* iLine;
        bool iFlash;
        const char* iText;
        TMonotonicTime iMilliseconds;
        } KCases[] = {
        {"FlashMessageV01|'Gatso 30 mph' saved |3000", true, "'Gatso 30 mph' saved ", 3000},
        {"FlashMessageV01|Reloading map... |1500", true, "Reloading map... ", 1500},
        {"FlashMessageV01|No duration", true, "No duration", 3000},
        {"FlashMessageV01|Odd|end", true, "Odd|end", 3000},
        {"AddPoiV01|Roadwatchcameras|1|2|x|y", false, "", 0},
    };
    for (const auto& tmpCase : KCases)
        {
        std::string tmpText;
        TMonotonicTime tmpMilliseconds = 0;
        ASSERT_EQ(tmpCase.iFlash, ParseFlashRequest(tmpCase.iLine, tmpText, tmpMilliseconds)) << tmpCase.iLine;
        if (tmpCase.iFlash)
            {
            EXPECT_EQ(tmpCase.iText, tmpText);
            EXPECT_EQ(tmpCase.iMilliseconds, tmpMilliseconds);
            }
        }
    }

TEST(MapScreen, EachMessageShowsForItsTimeInTurn)
    {
    TTempDir tmpRoot;
    const TDeviceRootScope tmpScope(tmpRoot.Path().c_str());
    AppendRequest(tmpRoot, "FlashMessageV01|Before the window|3000");
    CFlashFeed tmpFeed; // what was flashed before it started is not shown
    tmpFeed.Poll(1000);
    EXPECT_EQ("", tmpFeed.Current(1000));
    AppendRequest(tmpRoot, "GetSDKVersionInfoV01");
    AppendRequest(tmpRoot, "FlashMessageV01|Reloading map... |3000");
    tmpFeed.Poll(2000);
    AppendRequest(tmpRoot, "FlashMessageV01|'Gatso 30 mph' saved |3000");
    tmpFeed.Poll(2500);
    EXPECT_EQ("Reloading map... ", tmpFeed.Current(2500));
    EXPECT_EQ("Reloading map... ", tmpFeed.Current(4999));
    EXPECT_EQ("'Gatso 30 mph' saved ", tmpFeed.Current(5000));
    EXPECT_EQ("'Gatso 30 mph' saved ", tmpFeed.Current(7999));
    EXPECT_EQ("", tmpFeed.Current(8000));
    }
