#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SendResults.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/support/SimProcess.h"

// nav --silent and --slow: the replies that tests and soak runs need from
// the simulated navigation application, in a process of its own.
namespace
{
const std::string KSim = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim";
const std::string KMap = "/mnt/sdcard/Map/";

void SilentLog(const char*, int)
    {
    }

class NavFaultOptionsTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        ASSERT_EQ(0, access(KSim.c_str(), X_OK));
        iRoot.MakeDir(KSdkMessageFolder);
        iRoot.MakeDir(KMap);
        iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0", 4) + KMap + std::string(1, '\0'));
        iLink.SetLogWriter(&SilentLog);
        }
    void TearDown() override
        {
        if (iServer > 0)
            {
            kill(iServer, SIGTERM);
            waitpid(iServer, nullptr, 0);
            }
        iLink.SetReplyTimeout(KReplyTimeoutMilliseconds);
        iLink.SetLinkUp();
        iLink.SetLogWriter(nullptr);
        }
    void Serve(const std::vector<std::string>& aOptions)
        {
        std::vector<std::string> tmpArguments = {"nav", "--root", iRoot.Path(), "--serve", "--poll-ms", "5",
                                                 "--timeout", "60"};
        tmpArguments.insert(tmpArguments.end(), aOptions.begin(), aOptions.end());
        iServer = StartProgram(KSim, tmpArguments, "");
        for (int tmpTry = 0; tmpTry < 500 && !iRoot.Exists("/sim/nav.pid"); ++tmpTry)
            {
            usleep(10000);
            }
        ASSERT_TRUE(iRoot.Exists("/sim/nav.pid"));
        }
    TSendResult Send(const std::string& aLine)
        {
        iLink.SetLinkUp();
        return iLink.SendCommand(aLine.c_str(), iLayer.get());
        }

    CNavigationLink iLink;
    TTempRoot iRoot;
    pid_t iServer = -1;
    std::unique_ptr<CTomTomFileLayer> iLayer{CTomTomFileLayer::Create("Fieldmark", "nav", 4321)};
    };
}

TEST_F(NavFaultOptionsTest, SilentCommandIsCarriedOutButNotAnsweredTheFirstTimes)
    {
    Serve({"--silent", "AddPoiV01=2"});
    iLink.SetReplyTimeout(500);
    const std::string tmpAdd = "AddPoiV01|Roadwatchcameras|1151667|4811730|Lost reply|Roadwatchcameras";
    EXPECT_EQ(Unanswered(ESendNoReply), Send(tmpAdd));
    EXPECT_EQ(Unanswered(ESendNoReply), Send(tmpAdd));
    EXPECT_EQ(Replied(0), Send(tmpAdd));
    // All three were stored: 8 bytes, then three records of 13 + 11 bytes.
    EXPECT_EQ(8u + 3 * 24, iRoot.ReadFile(KMap + "Roadwatchcameras.ov2").size());
    EXPECT_EQ(Replied(0), Send("GetSDKVersionInfoV01")); // other commands are answered
    }

TEST_F(NavFaultOptionsTest, SlowCommandIsAnsweredAfterItsDelay)
    {
    Serve({"--slow", "GetSDKVersionInfoV01=400"});
    const auto tmpStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Replied(0), Send("GetSDKVersionInfoV01"));
    const auto tmpTook = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tmpStart);
    EXPECT_GE(tmpTook.count(), 400);
    EXPECT_EQ(Replied(0), Send("GetApplicationVersionV01"));
    }

TEST_F(NavFaultOptionsTest, BadOptionsAreRefused)
    {
    for (const char* tmpOptions : {"--silent AddPoiV01=0", "--silent =3", "--slow AddPoiV01=x", "--slow AddPoiV01"})
        {
        SCOPED_TRACE(tmpOptions);
        // The options are left unquoted so that the shell splits "--silent AddPoiV01=0" into two
        // arguments. system() returns a wait status, from which the exit code 2 has to be
        // extracted.
        const std::string tmpCommand = KSim + " nav --root " + iRoot.Path() + " --serve " + tmpOptions + " 2>/dev/null";
        const int tmpStatus = system(tmpCommand.c_str());
        EXPECT_TRUE(WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 2);
        }
    }

TEST_F(NavFaultOptionsTest, ServingNavTakesNewFaultsAndSendsItsOwnDropmarks)
    {
    Serve({});
    const auto tmpRun = [&](const std::vector<std::string>& aOptions) {
        std::vector<std::string> tmpArguments = {"nav", "--root", iRoot.Path()};
        tmpArguments.insert(tmpArguments.end(), aOptions.begin(), aOptions.end());
        return WaitChild(StartProgram(KSim, tmpArguments, ""));
    };
    EXPECT_EQ(Replied(0), Send("GetUniqueDeviceIdV01"));
    ASSERT_EQ(0, tmpRun({"--set", "--fail", "GetUniqueDeviceIdV01=-1"}));
    EXPECT_EQ(Replied(-1), Send("GetUniqueDeviceIdV01"));
    ASSERT_EQ(0, tmpRun({"--set"}));
    EXPECT_EQ(Replied(0), Send("GetUniqueDeviceIdV01"));
    // Two "Dropmark"s from the serving process: its pid, growing ids.
    ASSERT_EQ(0, tmpRun({"--app-pid", "4242", "--dropmark", "--from-server"}));
    ASSERT_EQ(0, tmpRun({"--dropmark", "--from-server"}));
    const std::string tmpPrefix = "nav.Fieldmark." + std::to_string(iServer) + ".";
    std::vector<unsigned long> tmpIds;
    for (const std::string& tmpName : FolderNames(iRoot.HostPath(KSdkMessageFolder)))
        {
        if (tmpName.compare(0, tmpPrefix.size(), tmpPrefix) == 0 && tmpName.find(".message") != std::string::npos)
            {
            tmpIds.push_back(std::stoul(tmpName.substr(tmpPrefix.size())));
            EXPECT_EQ(std::string("Dropmark|\0", 10), iRoot.ReadFile(std::string(KSdkMessageFolder) + tmpName));
            }
        }
    ASSERT_EQ(2u, tmpIds.size());
    EXPECT_NE(tmpIds[0], tmpIds[1]);
    // Without a serving nav there is nobody to send it.
    kill(iServer, SIGTERM);
    waitpid(iServer, nullptr, 0);
    iServer = -1;
    EXPECT_EQ(1, tmpRun({"--dropmark", "--from-server"}));
    }
