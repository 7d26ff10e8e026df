#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/CCaptureJournal.h"
#include "tools/captures/CaptureDecoder.h"
#include "tools/sim/support/SimProcess.h"

// The program killed between a capture's journal line and the reply to its
// "AddPoiV01", then started again: the built tool in processes of its own,
// a simulated navigation application that stores the POI but never answers.
namespace
{
const std::string KSim = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim";
const std::string KCategoryFile = "/mnt/sdcard/Map/Roadwatchcameras.ov2";

pid_t StartSim(const std::vector<std::string>& aArguments, const std::string& aOutput)
    {
    return StartProgram(KSim, aArguments, aOutput);
    }

int RunSim(const std::vector<std::string>& aArguments)
    {
    return WaitChild(StartSim(aArguments, "/dev/null"));
    }

// Polls every 10 ms, so the default 15 seconds gives 1500 tries plus the time the condition itself
// takes. The condition is tested once more after the last sleep, so a change during that sleep
// still counts.
bool WaitFor(const std::function<bool()>& aCondition, double aSeconds = 15)
    {
    for (int tmpStep = 0; tmpStep < aSeconds * 100; ++tmpStep)
        {
        if (aCondition())
            {
            return true;
            }
        usleep(10000);
        }
    return aCondition();
    }

// Counts the lines that begin with aPrefix; a match further along a line is not counted. A last
// line without a line feed is still examined, because the position then jumps to the end of the
// text.
int CountLines(const std::string& aText, const std::string& aPrefix)
    {
    int tmpCount = 0;
    for (size_t tmpAt = 0; tmpAt < aText.size();)
        {
        tmpCount += aText.compare(tmpAt, aPrefix.size(), aPrefix) == 0 ? 1 : 0;
        const size_t tmpEnd = aText.find('\n', tmpAt);
        tmpAt = tmpEnd == std::string::npos ? aText.size() : tmpEnd + 1;
        }
    return tmpCount;
    }

// The guard matters because kill() with 0 or -1 addresses groups of processes rather than one
// child. Waiting afterwards means the process is gone, and can write no more, when this returns.
void Kill(pid_t aPid, int aSignal)
    {
    if (aPid > 0)
        {
        kill(aPid, aSignal);
        int tmpStatus = 0;
        waitpid(aPid, &tmpStatus, 0);
        }
    }
}

namespace
{
// One run: a capture through a fresh map folder, killed after its add was
// carried out but before the reply, then started again.
void KillBeforeTheReplyAndRestart(const std::vector<std::string>& aNavFaults)
    {
    TTempDir tmpDir;
    const std::string tmpRoot = tmpDir.Join("root");
    ASSERT_EQ(0, RunSim({"init", "--root", tmpRoot}));
    const auto tmpRead = [&](const std::string& aDevicePath) { return ReadWholeFile(tmpRoot + aDevicePath); };
    std::vector<std::string> tmpNavArguments = {"nav", "--root", tmpRoot, "--serve", "--poll-ms", "5", "--timeout",
                                                "120", "--silent", "AddPoiV01"};
    tmpNavArguments.insert(tmpNavArguments.end(), aNavFaults.begin(), aNavFaults.end());
    const pid_t tmpNav = StartSim(tmpNavArguments, tmpDir.Join("nav.out"));
    const std::vector<std::string> tmpRun = {"run", "--root", tmpRoot, "--first-retry-ms", "200"};
    pid_t tmpApp = StartSim(tmpRun, tmpDir.Join("first.out"));
    ASSERT_TRUE(WaitFor([&] { return tmpRead(KRunLogFile).find("Menus loaded") != std::string::npos; }));
    ASSERT_EQ(0, RunSim({"nav", "--root", tmpRoot, "--app-pid", std::to_string(tmpApp), "--dropmark"}));
    ASSERT_TRUE(WaitFor([&] { return tmpRead(KRunLogFile).find(" Lat ") != std::string::npos; }));
    for (int tmpTap = 0; tmpTap < 3; ++tmpTap)
        {
        ASSERT_EQ(0, RunSim({"tap", "--root", tmpRoot, "53", "65"}));
        }
    // A fresh map folder: the map is reloaded, then the kept capture goes
    // out again by itself, and its add is carried out but never answered.
    ASSERT_TRUE(WaitFor([&] { return tmpRead("/sim/requests.log").find("AddPoiV01|") != std::string::npos; }))
        << tmpRead(KRunLogFile);
    ASSERT_TRUE(WaitFor([&] { return tmpRead(KCategoryFile).size() > 8; }));
    EXPECT_NE(std::string::npos, tmpRead("/sim/requests.log").find("SwitchMapV01|/mnt/sdcard/Map/"));
    Kill(tmpApp, SIGKILL);
    const std::string tmpJournal = tmpRead(CCaptureJournal::KPath);
    EXPECT_EQ(std::string::npos, tmpJournal.find(",stored,")) << tmpJournal;
    EXPECT_NE(std::string::npos, tmpJournal.find("Gatso 30 mph !01")) << "named before the add";

    tmpApp = StartSim(tmpRun, tmpDir.Join("second.out"));
    ASSERT_TRUE(WaitFor([&] { return tmpRead(CCaptureJournal::KPath).find(",stored,") != std::string::npos; }))
        << tmpRead(KRunLogFile);
    usleep(600000);
    Kill(tmpApp, SIGTERM);
    RunSim({"nav", "--root", tmpRoot, "--stop"});
    Kill(tmpNav, SIGTERM);

    const std::string tmpFile = tmpRead(KCategoryFile);
    const TOv2Contents tmpContents = DecodeOv2(reinterpret_cast<const unsigned char*>(tmpFile.data()), tmpFile.size());
    ASSERT_EQ(1u, tmpContents.iPois.size());
    EXPECT_EQ(0u, tmpContents.iPois[0].iName.find("Gatso 30 mph !01"));
    EXPECT_EQ(1, CountLines(tmpRead("/sim/requests.log"), "AddPoiV01|"));
    EXPECT_NE(std::string::npos, tmpRead("/sim/flash.log").find("'Gatso 30 mph' saved \n"));
    EXPECT_NE(std::string::npos,
              tmpRead(KRunLogFile).find("Capture 1 is already in its category file, not added again\n"));
    }
}

TEST(KeptCaptureRestartTest, KilledBeforeTheReplyThenStartedAgainStoresTheCaptureOnce)
    {
    ASSERT_EQ(0, access(KSim.c_str(), X_OK)) << "fieldmark-sim is not built at " << KSim;
    // A refused device id is an answer: the name (with "unknown") is on the
    // card before the add all the same.
    const std::vector<std::vector<std::string>> KFaults = {{}, {"--fail", "GetUniqueDeviceIdV01=-1"}};
    for (const std::vector<std::string>& tmpFaults : KFaults)
        {
        SCOPED_TRACE(tmpFaults.empty() ? "device id given" : "device id refused");
        KillBeforeTheReplyAndRestart(tmpFaults);
        }
    }
