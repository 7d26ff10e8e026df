#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/support/Ov2Store.h"

// The simulated navigation application's POI store on a card that fills up,
// and with a map folder that is not absolute.
namespace
{
const std::string KEmptyOv2("\x00\x08\x00\x00\x00\x00\x00\x00", 8);

// Appends in a child process whose files may not grow past aLimit bytes, as
// on a card with that much room: the write stops part-way through the record.
int AppendWithRoomFor(const char* aDevicePath, off_t aLimit)
    {
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit tmpLimit;
        getrlimit(RLIMIT_FSIZE, &tmpLimit);
        tmpLimit.rlim_cur = static_cast<rlim_t>(aLimit);
        setrlimit(RLIMIT_FSIZE, &tmpLimit);
        _exit(Ov2AppendPoi(aDevicePath, 1151667, 4811730, "Gatso 30 mph !01NDI7MDA4NC40O0ZNU0lNMDAwMDE7!") == 0 ? 0 : 1);
        }
    int tmpStatus = -1;
    waitpid(tmpChild, &tmpStatus, 0);
    return WIFEXITED(tmpStatus) ? WEXITSTATUS(tmpStatus) : -1;
    }
}

TEST(FaultOv2StoreTest, FailedAppendOnAFullCardLeavesTheFileAsItWas)
    {
    TTempRoot tmpRoot;
    tmpRoot.MakeDir("/maps");
    const char KFile[] = "/maps/Roadwatchcameras.ov2";
    ASSERT_EQ(0, Ov2Clear(KFile));
    ASSERT_EQ(0, Ov2AppendPoi(KFile, -12345, -5123456, "12 High Street, London"));
    const std::string tmpBefore = tmpRoot.ReadFile(KFile);
    // Room for a few bytes of the next record only.
    EXPECT_EQ(1, AppendWithRoomFor(KFile, static_cast<off_t>(tmpBefore.size()) + 5));
    EXPECT_EQ(tmpBefore, tmpRoot.ReadFile(KFile));
    // With room again, the next append lands right after the last whole record.
    EXPECT_EQ(0, AppendWithRoomFor(KFile, 1 << 20));
    const std::string tmpAfter = tmpRoot.ReadFile(KFile);
    ASSERT_GT(tmpAfter.size(), tmpBefore.size());
    EXPECT_EQ(tmpBefore, tmpAfter.substr(0, tmpBefore.size()));
    EXPECT_EQ('\x02', tmpAfter[tmpBefore.size()]);
    }

TEST(FaultOv2StoreTest, MapFolderThatIsNotAbsoluteIsRefused)
    {
    const struct
        {
        const char* iName;
        std::string iMapFile;
        } KCases[] = {
        {"empty folder", std::string("\0\0\0\0\0", 5)},
        {"relative folder", std::string("\0\0\0\0Map/\0", 9)},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpRoot;
        tmpRoot.MakeDir("/sim");
        tmpRoot.MakeDir("/Map");
        tmpRoot.WriteFile(KCurrentMapFile, tmpCase.iMapFile);
        TNavConfig tmpConfig;
        CNavHandler tmpNav(tmpConfig);
        const std::vector<std::string> tmpReply =
            tmpNav.Answer({"AddPoiV01", "Roadwatchcameras", "1151667", "4811730", "Gatso 30 mph", "Roadwatchcameras"});
        ASSERT_FALSE(tmpReply.empty());
        EXPECT_NE("0", tmpReply[0]);
        EXPECT_NE("0", tmpNav.Answer({"DeleteAllPoiV01", "Roadwatchcameras"}).at(0));
        EXPECT_FALSE(tmpRoot.Exists("/Map/Roadwatchcameras.ov2"));
        EXPECT_FALSE(tmpRoot.Exists("Roadwatchcameras.ov2"));
        EXPECT_NE(0, access("Roadwatchcameras.ov2", F_OK)); // nothing in the working folder
        EXPECT_NE(0, access("Map/Roadwatchcameras.ov2", F_OK));
        }
    char tmpPath[64];
    EXPECT_FALSE(Ov2CategoryPath("", "Roadwatchcameras", tmpPath, sizeof(tmpPath)));
    EXPECT_FALSE(Ov2CategoryPath("maps/UK/", "Roadwatchcameras", tmpPath, sizeof(tmpPath)));
    EXPECT_TRUE(Ov2CategoryPath("/maps/UK/", "Roadwatchcameras", tmpPath, sizeof(tmpPath)));
    }
