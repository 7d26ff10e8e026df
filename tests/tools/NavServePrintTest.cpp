// fieldmark-sim nav --serve prints each flashed message on its standard
// output as it comes, control characters escaped.

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SendResults.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/support/SimProcess.h"

namespace
{
const std::string KSim = FIELDMARK_BINARY_DIR "/tools/fieldmark-sim";

void SilentLog(const char*, int)
    {
    }

TEST(NavServePrint, EachFlashIsPrintedAsItComes)
    {
    CNavigationLink tmpLink;
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KSdkMessageFolder);
    // This line is in the log before the server starts, and the output expected below does not
    // contain it, so only messages that arrive while it serves may be printed.
    tmpRoot.WriteFile("/sim/flash.log", "an old message\n");
    tmpLink.SetLogWriter(&SilentLog);
    const std::string tmpOut = tmpRoot.Join("nav.out");
    const pid_t tmpServer = StartProgram(
        KSim, {"nav", "--root", tmpRoot.Path(), "--serve", "--poll-ms", "5", "--timeout", "60"}, tmpOut);
    // Waits at most 500 x 10 ms = 5 s for the pid file, the sign that the server is up; the
    // commands below need it running to get their replies.
    for (int tmpTry = 0; tmpTry < 500 && !tmpRoot.Exists("/sim/nav.pid"); ++tmpTry)
        {
        usleep(10000);
        }
    ASSERT_TRUE(tmpRoot.Exists("/sim/nav.pid"));
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 4321));
    EXPECT_EQ(Replied(0), tmpLink.SendCommand("FlashMessageV01|'Gatso 30 mph' saved |3000", tmpLayer.get()));
    // Printed while the peer serves, not only when it ends.
    for (int tmpTry = 0; tmpTry < 200 && ReadWholeFile(tmpOut).empty(); ++tmpTry)
        {
        usleep(10000);
        }
    // The text between the bars is printed whole, so the space after "saved" stays in front of the
    // newline.
    EXPECT_EQ("nav: flash: 'Gatso 30 mph' saved \n", ReadWholeFile(tmpOut));
    EXPECT_EQ(Replied(0), tmpLink.SendCommand("FlashMessageV01|red \x1b[31m|3000", tmpLayer.get()));
    // A command that flashes nothing is answered too, but adds no line to the output compared at
    // the end.
    EXPECT_EQ(Replied(0), tmpLink.SendCommand("GetSDKVersionInfoV01", tmpLayer.get()));
    // The server is stopped and waited for before the last read, so its output is complete by
    // then.
    kill(tmpServer, SIGTERM);
    WaitChild(tmpServer);
    tmpLink.SetLogWriter(nullptr);
    EXPECT_EQ("nav: flash: 'Gatso 30 mph' saved \nnav: flash: red \\x1B[31m\n", ReadWholeFile(tmpOut));
    }
}
