#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CCsvArguments.h"
#include "sdk/CTomTomFileLayer.h"

namespace
{
const std::string KRun = KSdkMessageFolder;

struct CTomTomFileLayerTest : public ::testing::Test
    {
    CTomTomFileLayerTest()
        {
        // The folder has to be there before a request goes out, since Send fails without it.
        iRoot.MakeDir(KSdkMessageFolder);
        iLayer.reset(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        }

    // Sends one request holding aArgument and returns its session's id.
    int32_t SendRequest(const char* aArgument)
        {
        iLayer->BeginRequest();
        iLayer->AddArgument(aArgument);
        MTomTomSession* tmpSession = iLayer->Send();
        EXPECT_NE(nullptr, tmpSession);
        // The id is not reachable through MTomTomSession, hence the cast. The session belongs to
        // the caller, so it is deleted once its id is copied; -1 marks a failed send.
        const int32_t tmpId = tmpSession != nullptr ? static_cast<CTomTomFileLayer::CSession*>(tmpSession)->iId : -1;
        delete tmpSession;
        return tmpId;
        }

    // Puts the peer's reply pair for aId in place and lets the layer read it.
    void ReceiveReply(int32_t aId, const std::string& aContent)
        {
        const std::string tmpStem = KRun + "nav.Fieldmark.77." + std::to_string(aId);
        // The message goes down before its marker, the order a reader that watches for markers
        // depends on.
        iRoot.WriteFile(tmpStem + ".message", aContent);
        iRoot.WriteFile(tmpStem + ".finished", KMarkerBytes);
        iLayer->BeginRequest();
        // The new session is handed over to Receive and not deleted here.
        iLayer->Receive(new CTomTomFileLayer::CSession(aId));
        EXPECT_FALSE(iRoot.Exists(tmpStem + ".finished"));
        EXPECT_FALSE(iRoot.Exists(tmpStem + ".message"));
        }

    // Declared before iLayer, so it is destroyed after it and the root outlives the layer that
    // works in it.
    TTempRoot iRoot;
    std::unique_ptr<CTomTomFileLayer> iLayer;
    };
}

TEST_F(CTomTomFileLayerTest, RequestWritesMessageAndMarkerByteForByte)
    {
    ASSERT_NE(nullptr, iLayer);
    const int32_t tmpId = SendRequest("FlashMessageV01|Reloading map... |3000");
    const std::string tmpStem = KRun + "Fieldmark.nav.77." + std::to_string(tmpId);
    EXPECT_EQ(std::string("FlashMessageV01|Reloading map... |3000|\0", 40), iRoot.ReadFile(tmpStem + ".message"));
    EXPECT_EQ(KMarkerBytes, iRoot.ReadFile(tmpStem + ".finished"));
    EXPECT_EQ(tmpId + 1, SendRequest("GetSDKVersionInfoV01"));
    EXPECT_TRUE(iRoot.Exists(KRun + "Fieldmark.nav.77." + std::to_string(tmpId + 1) + ".finished"));
    }

TEST_F(CTomTomFileLayerTest, ReplyReusesTheSessionIdAndReturnsNoSession)
    {
    CTomTomFileLayer::CSession tmpIncoming(5);
    iLayer->BeginReply(&tmpIncoming);
    iLayer->AddArgument("0");
    EXPECT_EQ(nullptr, iLayer->Send());
    EXPECT_EQ(std::string("0|\0", 3), iRoot.ReadFile(KRun + "Fieldmark.nav.77.5.message"));
    EXPECT_TRUE(iRoot.Exists(KRun + "Fieldmark.nav.77.5.finished"));
    // A request after it takes the process's next id, not the reply's.
    const uint32_t tmpNext = PeekNextMessageId();
    EXPECT_EQ(static_cast<int32_t>(tmpNext), SendRequest("next"));
    }

TEST_F(CTomTomFileLayerTest, HasMessageSeesOnlyThePeersMarkerOfThatId)
    {
    CTomTomFileLayer::CSession tmpSession(3);
    EXPECT_EQ(0, iLayer->HasMessage(&tmpSession));
    iRoot.WriteFile(KRun + "Fieldmark.nav.77.3.finished", KMarkerBytes); // own name first: not the peer's
    iRoot.WriteFile(KRun + "nav.Fieldmark.77.4.finished", KMarkerBytes); // another id
    EXPECT_EQ(0, iLayer->HasMessage(&tmpSession));
    iRoot.WriteFile(KRun + "nav.Fieldmark.77.3.finished", KMarkerBytes);
    // No message file exists in this test, so the marker alone decides.
    EXPECT_EQ(1, iLayer->HasMessage(&tmpSession));
    }

TEST_F(CTomTomFileLayerTest, ReceiveReadsRepliesOfEveryShape)
    {
    struct TCase
        {
        const char* iName;
        std::string iContent;
        int iCount;
        std::string iLast;
        int iBufferSize;
        };
    // The long reply has 2 + 2997 + 1 = 3000 bytes and needs 3001 with its NUL; the others stay in
    // the inline 1024. The short case after it shows that the list returns to the inline buffer.
    // In the line feed case "second|" is never read, which leaves two fields.
    const std::string tmpLong = std::string(2997, 'z');
    const TCase KCases[] = {
        {"short reply", std::string("0|Main Street|12|\0", 18), 3, "12", 1024},
        {"empty file", "", 0, "", 1024},
        {"line feed ends the read", "0|first|\nsecond|", 2, "first", 1024},
        {"3000 bytes without line feed", "0|" + tmpLong + "|", 2, tmpLong, 3001},
        {"last field without separator", "0|abc", 1, "0", 1024},
    };
    int32_t tmpId = 10;
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // Each case has its own id, starting at 11, so files left by one case cannot answer for
        // the next.
        ReceiveReply(++tmpId, tmpCase.iContent);
        ASSERT_EQ(tmpCase.iCount, iLayer->ArgumentCount());
        EXPECT_EQ(tmpCase.iBufferSize, static_cast<CCsvArguments*>(iLayer->Arguments())->BufferSize());
        if (tmpCase.iCount > 0)
            {
            EXPECT_STREQ("0", iLayer->Argument(0));
            EXPECT_EQ(tmpCase.iLast, iLayer->Argument(tmpCase.iCount - 1));
            }
        }
    }

TEST_F(CTomTomFileLayerTest, MarkerWithoutMessageGivesAnEmptyListAndIsRemoved)
    {
    iRoot.WriteFile(KRun + "nav.Fieldmark.77.9.finished", KMarkerBytes);
    iLayer->AddArgument("stale");
    iLayer->BeginRequest();
    iLayer->Receive(new CTomTomFileLayer::CSession(9));
    EXPECT_EQ(0, iLayer->ArgumentCount());
    EXPECT_FALSE(iRoot.Exists(KRun + "nav.Fieldmark.77.9.finished"));
    }

TEST_F(CTomTomFileLayerTest, ReceiveWithoutSessionOnlyEmptiesTheList)
    {
    iLayer->AddArgument("a");
    iLayer->Receive(nullptr);
    EXPECT_EQ(0, iLayer->ArgumentCount());
    EXPECT_STREQ("", iLayer->Arguments()->Buffer());
    }

TEST_F(CTomTomFileLayerTest, MissingMessageFolderMakesSendFail)
    {
    TTempRoot tmpBareRoot; // no /var/run/ in it
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    tmpLayer->BeginRequest();
    tmpLayer->AddArgument("GetUniqueDeviceIdV01");
    const uint32_t tmpNext = PeekNextMessageId();
    EXPECT_EQ(nullptr, tmpLayer->Send());
    // The id is used up all the same.
    EXPECT_EQ(static_cast<int32_t>(tmpNext), tmpLayer->LastId());
    EXPECT_NE(tmpNext, PeekNextMessageId());
    }

TEST_F(CTomTomFileLayerTest, MessageThatCannotBeWrittenWholeGetsNoMarker)
    {
    // A file size limit below the message makes its write fail part-way.
    EXPECT_EXIT(
        {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit tmpLimit;
        tmpLimit.rlim_cur = 10;
        tmpLimit.rlim_max = 10;
        setrlimit(RLIMIT_FSIZE, &tmpLimit);
        const std::string tmpStem = KRun + "Fieldmark.nav.77." + NextIdText();
        iLayer->BeginRequest();
        iLayer->AddArgument("AddPoiV01|Roadwatchcameras|1|2|name|Roadwatchcameras");
        const bool tmpRefused = iLayer->Send() == nullptr;
        _exit(tmpRefused && !iRoot.Exists(tmpStem + ".finished") && !iRoot.Exists(tmpStem + ".message") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    }

// Names of requests are easy to foresee: a link put under one beforehand is
// removed and the request written as a file of its own; what the link
// pointed at is never touched, nor made when it did not exist.
TEST_F(CTomTomFileLayerTest, LinksUnderRequestNamesAreReplacedNeverFollowed)
    {
    iRoot.MakeDir("/outside");
    iRoot.WriteFile("/outside/target", "keep");
    const std::string tmpTarget = iRoot.HostPath("/outside/target");
    const std::string tmpMissing = iRoot.HostPath("/outside/missing");
    for (const std::string& tmpPointsAt : {tmpTarget, tmpMissing})
        {
        SCOPED_TRACE(tmpPointsAt);
        const std::string tmpStem = KRun + "Fieldmark.nav.77." + NextIdText();
        ASSERT_EQ(0, symlink(tmpPointsAt.c_str(), iRoot.HostPath(tmpStem + ".message").c_str()));
        ASSERT_EQ(0, symlink(tmpPointsAt.c_str(), iRoot.HostPath(tmpStem + ".finished").c_str()));
        SendRequest("FlashMessageV01|x|3000");
        for (const char* tmpSuffix : {".message", ".finished"})
            {
            struct stat tmpInfo;
            ASSERT_EQ(0, lstat(iRoot.HostPath(tmpStem + tmpSuffix).c_str(), &tmpInfo));
            EXPECT_TRUE(S_ISREG(tmpInfo.st_mode)) << tmpSuffix;
            }
        EXPECT_EQ(std::string("FlashMessageV01|x|3000|\0", 24), iRoot.ReadFile(tmpStem + ".message"));
        EXPECT_EQ("keep", iRoot.ReadFile("/outside/target"));
        EXPECT_FALSE(iRoot.Exists("/outside/missing"));
        }
    }

TEST_F(CTomTomFileLayerTest, NamesThatCannotFormAPathAreRefusedInsteadOfCut)
    {
    // "Fieldmark." and 250 characters already make 260, above the usual limit of 255 bytes for one
    // file name. A shortened name would point to a different file.
    const std::string tmpLongName(250, 'n');
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", tmpLongName.c_str(), 77));
    tmpLayer->BeginRequest();
    tmpLayer->AddArgument("x");
    EXPECT_EQ(nullptr, tmpLayer->Send());
    // Waiting for a reply whose name cannot exist returns at once.
    tmpLayer->Receive(new CTomTomFileLayer::CSession(1));
    EXPECT_EQ(0, tmpLayer->ArgumentCount());
    }

TEST_F(CTomTomFileLayerTest, MinusOneStandsForThisProcess)
    {
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("a", "b", -1));
    EXPECT_EQ(static_cast<uint32_t>(getpid()), tmpLayer->ProcessId());
    // The counter starts at 0, which is why the first request of a layer has id 1.
    EXPECT_EQ(0, tmpLayer->LastId());
    }
