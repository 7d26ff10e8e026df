#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MessageExchange.h"
#include "SendResults.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/support/Ov2Store.h"
#include "tools/sim/support/SimProcess.h"

// The application side against the simulated navigation application, each in
// its own process, exchanging real files in a temporary root.

namespace
{
const std::string KSim = FIELDMARK_BINARY_DIR "/tools/fieldmark-sim";
const std::string KMapFolder = "/mnt/sdcard/maps/UK/";
const std::string KCategoryFile = KMapFolder + "Roadwatchcameras.ov2";

void SilentLog(const char*, int)
    {
    }

// Runs fieldmark-sim with aArguments; returns the child's pid.
pid_t StartSim(const std::vector<std::string>& aArguments)
    {
    return StartProgram(KSim, aArguments, "");
    }

// Blocks until the child ends and gives its exit code, so it suits commands that finish by
// themselves, not "--serve".
int RunSim(const std::vector<std::string>& aArguments)
    {
    return WaitChild(StartSim(aArguments));
    }

// Serves in its own process for the length of one test; never left running.
class NavIntegrationTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        ASSERT_EQ(0, access(KSim.c_str(), X_OK)) << "fieldmark-sim is not built at " << KSim;
        iRoot.MakeDir(KSdkMessageFolder);
        iRoot.MakeDir(KMapFolder);
        iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0", 4) + KMapFolder + std::string(1, '\0'));
        iLink.SetLogWriter(&SilentLog);
        }

    void TearDown() override
        {
        if (iServer > 0)
            {
            kill(iServer, SIGTERM);
            WaitChild(iServer);
            }
        iLink.SetLogWriter(nullptr);
        }

    void Serve(const std::vector<std::string>& aOptions = {})
        {
        std::vector<std::string> tmpArguments = {"nav", "--root", iRoot.Path(), "--serve", "--poll-ms", "5",
                                                 "--timeout", "120"};
        tmpArguments.insert(tmpArguments.end(), aOptions.begin(), aOptions.end());
        iServer = StartSim(tmpArguments);
        // Commands sent before the server is up could go unanswered, so this waits up to about 5
        // seconds for its pid file.
        for (int tmpTry = 0; tmpTry < 500 && !iRoot.Exists("/sim/nav.pid"); ++tmpTry)
            {
            usleep(10000);
            }
        ASSERT_TRUE(iRoot.Exists("/sim/nav.pid")) << "the simulated navigation application did not start";
        }

    TSendResult Send(const std::string& aLine)
        {
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 4321));
        return iLink.SendCommand(aLine.c_str(), tmpLayer.get());
        }

    CNavigationLink iLink;
    TTempRoot iRoot;
    pid_t iServer = -1;
    };

// POIs as GPSBabel reads them back: "lat,lon,name" per POI.
std::vector<std::string> ReadWithGpsBabel(const std::string& aFile, bool* aRan)
    {
    std::vector<std::string> tmpPois;
    // Error output is merged into the same pipe, so on a failed run the list may hold message
    // text. Callers therefore check aRan as well as the list. The single quotes keep the shell
    // from splitting the path.
    const std::string tmpCommand = "gpsbabel -i tomtom -f '" + aFile + "' -o unicsv -F - 2>&1";
    FILE* tmpPipe = popen(tmpCommand.c_str(), "r");
    *aRan = false;
    if (tmpPipe == nullptr)
        {
        return tmpPois;
        }
    char tmpLine[512];
    bool tmpHeader = true;
    while (fgets(tmpLine, sizeof(tmpLine), tmpPipe) != nullptr)
        {
        std::string tmpText(tmpLine);
        // Strips the line ending. For a line of nothing but line ends the search gives npos, and
        // npos + 1 wraps to 0, so the whole text is erased.
        tmpText.erase(tmpText.find_last_not_of("\r\n") + 1);
        // The first line holds the column titles and is dropped, so an empty store gives an empty
        // list.
        if (tmpHeader)
            {
            tmpHeader = false;
            continue;
            }
        // "No,Latitude,Longitude,Name": drop the running number.
        tmpPois.push_back(tmpText.substr(tmpText.find(',') + 1));
        }
    *aRan = pclose(tmpPipe) == 0;
    return tmpPois;
    }

bool HaveGpsBabel()
    {
    return system("gpsbabel -V >/dev/null 2>&1") == 0;
    }
}

TEST(Ov2StoreTest, CoordinatesRoundToTheNearestUnit)
    {
    CNavigationLink tmpLink;
    struct TCase
        {
        const char* iText;
        bool iValid;
        int32_t iValue;
        };
    const TCase KCases[] = {
        {"1151667", true, 1151667},  {"-4811730", true, -4811730}, {"2.5", true, 3},
        {"-2.5", true, -3},          {"-0.4", true, 0},            {"12.49", true, 12},
        {"-12.51", true, -13},       {"", false, 0},               {"abc", false, 0},
        {"12x", false, 0},           {"1e20", false, 0},           {"2147483647.6", false, 0},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iText);
        int32_t tmpValue = 0;
        ASSERT_EQ(tmpCase.iValid, Ov2ParseCoordinate(tmpCase.iText, &tmpValue));
        EXPECT_EQ(tmpCase.iValue, tmpValue);
        }
    }

TEST(Ov2StoreTest, CategoryPathsStayInsideTheMapFolder)
    {
    CNavigationLink tmpLink;
    char tmpPath[64];
    EXPECT_TRUE(Ov2CategoryPath("/maps/UK/", "Roadwatchcameras", tmpPath, sizeof(tmpPath)));
    EXPECT_STREQ("/maps/UK/Roadwatchcameras.ov2", tmpPath);
    for (const char* tmpBad : {"", ".", "..", "../x", "a/b"})
        {
        EXPECT_FALSE(Ov2CategoryPath("/maps/UK/", tmpBad, tmpPath, sizeof(tmpPath))) << tmpBad;
        }
    EXPECT_FALSE(Ov2CategoryPath("/maps/UK/", std::string(60, 'c').c_str(), tmpPath, sizeof(tmpPath)));
    }

TEST(Ov2StoreTest, GpsBabelReadsTheEmptyAndTheFilledStore)
    {
    CNavigationLink tmpLink;
    if (!HaveGpsBabel())
        {
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel): OV2 files not checked";
        }
    TTempRoot tmpRoot;
    tmpRoot.MakeDir("/maps");
    ASSERT_EQ(0, Ov2Clear("/maps/Roadwatchcameras.ov2"));
    EXPECT_EQ(std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8), tmpRoot.ReadFile("/maps/Roadwatchcameras.ov2"));
    bool tmpRan = false;
    EXPECT_TRUE(ReadWithGpsBabel(tmpRoot.Path() + "/maps/Roadwatchcameras.ov2", &tmpRan).empty());
    EXPECT_TRUE(tmpRan);
    ASSERT_EQ(0, Ov2AppendPoi("/maps/Roadwatchcameras.ov2", 1151667, 4811730, "Gatso 30 mph !01NDI7!"));
    ASSERT_EQ(0, Ov2AppendPoi("/maps/Roadwatchcameras.ov2", -12345, -5123456, "12 High Street, London"));
    const std::vector<std::string> tmpPois = ReadWithGpsBabel(tmpRoot.Path() + "/maps/Roadwatchcameras.ov2", &tmpRan);
    EXPECT_TRUE(tmpRan);
    const std::vector<std::string> tmpExpected = {"48.117300,11.516670,\"Gatso 30 mph !01NDI7!\"",
                                                  "-51.234560,-0.123450,\"12 High Street, London\""};
    EXPECT_EQ(tmpExpected, tmpPois);
    }

TEST_F(NavIntegrationTest, ContractCommandsGetTheirRepliesAndEffects)
    {
    Serve();
    EXPECT_EQ(Replied(0), Send("GetLocationInfoExV01|1151667|4811730"));
    EXPECT_STREQ("High Street", iLink.ReplyFields()[4]);
    EXPECT_STREQ("12", iLink.ReplyFields()[5]);
    EXPECT_STREQ("London (Greater London)", iLink.ReplyFields()[7]);
    EXPECT_EQ(Replied(0), Send("GetUniqueDeviceIdV01"));
    EXPECT_STRNE("", iLink.ReplyFields()[1]);
    EXPECT_EQ(Replied(0), Send("AddPoiV01|Roadwatchcameras|-1151667.5|4811730|Gatso 30 mph !01NDI7!|Roadwatchcameras"));
    EXPECT_EQ(Replied(0), Send("FlashMessageV01|'Gatso 30 mph' saved |3000"));
    EXPECT_EQ(Replied(0), Send("FlashMessageV01|Reloading map... |3000"));
    EXPECT_EQ("'Gatso 30 mph' saved \nReloading map... \n", iRoot.ReadFile("/sim/flash.log"));
    const std::string tmpName = "Gatso 30 mph !01NDI7!";
    std::string tmpRecord("\x02", 1);
    const uint32_t tmpLength = static_cast<uint32_t>(13 + tmpName.size() + 1);
    const int32_t tmpNumbers[] = {static_cast<int32_t>(tmpLength), -1151668, 4811730};
    for (int32_t tmpNumber : tmpNumbers)
        {
        for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
            {
            tmpRecord += static_cast<char>((static_cast<uint32_t>(tmpNumber) >> (8 * tmpByte)) & 0xff);
            }
        }
    tmpRecord += tmpName + std::string(1, '\0');
    EXPECT_EQ(std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8) + tmpRecord, iRoot.ReadFile(KCategoryFile));
    if (HaveGpsBabel())
        {
        bool tmpRan = false;
        const std::vector<std::string> tmpPois = ReadWithGpsBabel(iRoot.HostPath(KCategoryFile), &tmpRan);
        EXPECT_TRUE(tmpRan);
        EXPECT_EQ(std::vector<std::string>{"48.117300,-11.516680,\"Gatso 30 mph !01NDI7!\""}, tmpPois);
        }
    EXPECT_EQ(Replied(0), Send("DeleteAllPoiV01|Roadwatchcameras"));
    EXPECT_EQ(std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8), iRoot.ReadFile(KCategoryFile));
    EXPECT_EQ(0, RunSim({"nav", "--root", iRoot.Path(), "--stop"}));
    EXPECT_EQ(0, WaitChild(iServer));
    iServer = -1;
    EXPECT_FALSE(iRoot.Exists("/sim/nav.pid"));
    }

TEST_F(NavIntegrationTest, ConfiguredRepliesAndFailuresReachTheApplication)
    {
    const std::string tmpLong(2990, 'v');
    Serve({"--fail", "AddPoiV01=3", "--reply", "GetSDKVersionInfoV01=0|" + tmpLong + "|end|", "--reply",
           "GetApplicationVersionV01=0|one\ntwo|three|"});
    EXPECT_EQ(Replied(3), Send("AddPoiV01|Roadwatchcameras|1|2|name|Roadwatchcameras"));
    EXPECT_FALSE(iRoot.Exists(KCategoryFile));
    // A reply of about 3000 bytes is read whole: its last field arrives.
    EXPECT_EQ(Replied(0), Send("GetSDKVersionInfoV01"));
    EXPECT_EQ(tmpLong.substr(0, 63), iLink.ReplyFields()[1]);
    EXPECT_STREQ("end", iLink.ReplyFields()[2]);
    // A line feed ends the reply text: what follows it is not read.
    EXPECT_EQ(Replied(0), Send("GetApplicationVersionV01"));
    EXPECT_STREQ("0", iLink.ReplyFields()[0]);
    EXPECT_STREQ("", iLink.ReplyFields()[1]);
    // A request of many fields reaches the peer whole.
    std::string tmpMany = "MakeUserPoiVisibleV01";
    for (int tmpIndex = 1; tmpIndex <= 35; ++tmpIndex)
        {
        tmpMany += "|f" + std::to_string(tmpIndex);
        }
    EXPECT_EQ(Replied(0), Send(tmpMany));
    EXPECT_NE(std::string::npos, iRoot.ReadFile("/sim/requests.log").find(tmpMany + "\n"));
    }

namespace
{
// The application's side of a "Dropmark": one request through SendCommand.
class TDropmarkHandler : public MCommandHandlerInterface
    {
public:
    explicit TDropmarkHandler(CNavigationLink& aLink) : iLink(aLink) {}
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*) override
        {
        iCommand = aLayer->ArgumentCount() > 0 ? aLayer->Argument(0) : "";
        iStatus = iLink.SendCommand("GetUniqueDeviceIdV01", aLayer);
        iDeviceId = iLink.ReplyFields()[1];
        return 0;
        }
    CNavigationLink& iLink;
    std::string iCommand;
    TSendResult iStatus = Unanswered(ESendNotWritten);
    std::string iDeviceId;
    };
}

TEST_F(NavIntegrationTest, DropmarkStartsAnExchangeWithTheServingPeer)
    {
    Serve();
    ASSERT_EQ(0, RunSim({"nav", "--root", iRoot.Path(), "--dropmark", "--app-pid", "4242", "--pid", "812"}));
    const std::string tmpWord = iRoot.ReadFile(KUIRegistrationFile);
    ASSERT_EQ(4u, tmpWord.size());
    int32_t tmpOwner = 0;
    memcpy(&tmpOwner, tmpWord.data(), 4);
    EXPECT_EQ(4242, tmpOwner);
    // The simulated application numbers its commands from the process-wide
    // counter too: the Dropmark's id is whatever that gave.
    std::string tmpDropmark;
    for (const std::string& tmpName : ExchangeFilesIn(iRoot.HostPath(KSdkMessageFolder)))
        {
        if (tmpName.compare(0, 18, "nav.Fieldmark.812.") == 0 && tmpName.size() > 26
            && tmpName.compare(tmpName.size() - 8, 8, ".message") == 0)
            {
            tmpDropmark = tmpName.substr(0, tmpName.size() - 8);
            }
        }
    ASSERT_FALSE(tmpDropmark.empty());
    EXPECT_EQ(std::string("Dropmark|\0", 10), iRoot.ReadFile(std::string(KSdkMessageFolder) + tmpDropmark + ".message"));
    TDropmarkHandler tmpHandler(iLink);
    iLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ("Dropmark", tmpHandler.iCommand);
    EXPECT_EQ(Replied(0), tmpHandler.iStatus);
    EXPECT_EQ("FMSIM00001", tmpHandler.iDeviceId);
    EXPECT_NE(std::string::npos, iRoot.ReadFile("/sim/requests.log").find("GetUniqueDeviceIdV01\n"));
    // The command and the exchange it started are all taken away.
    EXPECT_EQ(std::vector<std::string>{}, ExchangeFilesIn(iRoot.HostPath(KSdkMessageFolder)));
    }

// Each run of a program starts past the ids its earlier runs used: two runs
// one after the other, with one pid, never write under the same name (a
// reply still on its way to the first could otherwise answer the second).
TEST(NavRestartTest, ARestartedProgramNeverReusesAnId)
    {
    CNavigationLink tmpLink;
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KSdkMessageFolder);
    std::vector<unsigned long> tmpIds;
    for (int tmpRun = 0; tmpRun < 3; ++tmpRun)
        {
        ASSERT_EQ(0, RunSim({"nav", "--root", tmpRoot.Path(), "--dropmark", "--app-pid", "4242", "--pid", "812"}));
        for (const std::string& tmpName : ExchangeFilesIn(tmpRoot.HostPath(KSdkMessageFolder)))
            {
            if (tmpName.compare(0, 18, "nav.Fieldmark.812.") == 0 && tmpName.find(".finished") != std::string::npos)
                {
                tmpIds.push_back(std::stoul(tmpName.substr(18)));
                unlink(tmpRoot.HostPath(std::string(KSdkMessageFolder) + tmpName).c_str());
                }
            }
        ASSERT_EQ(static_cast<size_t>(tmpRun + 1), tmpIds.size());
        }
    EXPECT_LT(tmpIds[0], tmpIds[1]);
    EXPECT_LT(tmpIds[1], tmpIds[2]);
    }

TEST(SimNavUsageTest, BadCommandLinesAreUsageErrors)
    {
    CNavigationLink tmpLink;
    TTempDir tmpRoot;
    const std::vector<std::vector<std::string>> KBad = {
        {"nav"},
        {"nav", "--root", tmpRoot.Path()},
        {"nav", "--root", tmpRoot.Path(), "--fail", "AddPoiV01=x"},
        {"nav", "--root", tmpRoot.Path(), "--serve", "--poll-ms", "0"},
        {"nav", "--root", tmpRoot.Path(), "--bogus", "1"},
        {"nav", "--root", tmpRoot.Path(), "--stop", "--serve"},
    };
    for (const std::vector<std::string>& tmpArguments : KBad)
        {
        EXPECT_EQ(2, RunSim(tmpArguments)) << tmpArguments.size();
        }
    EXPECT_EQ(1, RunSim({"nav", "--root", tmpRoot.Join("missing"), "--dropmark"}));
    EXPECT_EQ(0, RunSim({"nav", "--help"}));
    }
