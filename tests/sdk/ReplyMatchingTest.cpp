#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "SendResults.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/MessageIds.h"
#include "sdk/SdkCommands.h"

// Which reply belongs to which request: ids that never repeat, commands that
// are never taken for replies, and late replies that answer nothing.
namespace
{
const std::string KRun = KSdkMessageFolder;

std::vector<std::string> gLogLines;

void CollectLogLine(const char* aLine, int)
    {
    gLogLines.push_back(aLine);
    }

int CountLogged(const std::string& aText)
    {
    int tmpCount = 0;
    for (const std::string& tmpLine : gLogLines)
        {
        tmpCount += tmpLine.find(aText) != std::string::npos ? 1 : 0;
        }
    return tmpCount;
    }

struct ReplyMatchingTest : public ::testing::Test
    {
    ReplyMatchingTest()
        {
        iRoot.MakeDir(KSdkMessageFolder);
        gLogLines.clear();
        iLink.SetLogWriter(&CollectLogLine);
        }
    ~ReplyMatchingTest() override
        {
        iLink.SetReplyTimeout(KReplyTimeoutMilliseconds);
        iLink.SetLinkUp();
        iLink.SetLogWriter(nullptr);
        }

    // Answers the request aStem ("Fieldmark.nav.77.N") with aReply once its
    // marker is there, as the peer does: in a thread, after aDelayMs.
    std::thread AnswerLater(const std::string& aStem, const std::string& aReply, int aDelayMs)
        {
        return std::thread([this, aStem, aReply, aDelayMs]() {
            const std::string tmpMarker = iRoot.HostPath(KRun + aStem + ".finished");
            for (int tmpTry = 0; tmpTry < 5000 && access(tmpMarker.c_str(), F_OK) != 0; ++tmpTry)
                {
                usleep(1000);
                }
            usleep(static_cast<useconds_t>(aDelayMs) * 1000);
            unlink(tmpMarker.c_str());
            unlink(iRoot.HostPath(KRun + aStem + ".message").c_str());
            const std::string tmpReply = "nav.Fieldmark" + aStem.substr(aStem.find(".nav") + 4);
            WriteWholeFile(iRoot.HostPath(KRun + tmpReply + ".message"), aReply + std::string(1, '\0'));
            WriteWholeFile(iRoot.HostPath(KRun + tmpReply + ".finished"), KMarkerBytes);
        });
        }

    CNavigationLink iLink;
    TTempRoot iRoot;
    };
}

// Every layer lives for one command; the ids of its requests still come from
// one counter, so no two requests of the program share a name.
TEST_F(ReplyMatchingTest, RequestsOfDifferentLayersNeverShareAnId)
    {
    std::vector<int32_t> tmpIds;
    for (int tmpLayerCount = 0; tmpLayerCount < 3; ++tmpLayerCount)
        {
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        for (int tmpRequest = 0; tmpRequest < 2; ++tmpRequest)
            {
            tmpLayer->BeginRequest();
            tmpLayer->AddArgument("GetSDKVersionInfoV01");
            delete tmpLayer->Send();
            tmpIds.push_back(tmpLayer->LastId());
            }
        }
    for (size_t tmpAt = 1; tmpAt < tmpIds.size(); ++tmpAt)
        {
        EXPECT_GT(tmpIds[tmpAt], tmpIds[tmpAt - 1]);
        }
    EXPECT_EQ(6u, ExchangeFilesIn(iRoot.HostPath(KSdkMessageFolder)).size() / 2);
    }

// A request that timed out gets its reply later, while the next command's
// request waits: the late "0|" must not answer the later request, and is
// removed unread (logged once) when the folder is next looked at.
TEST_F(ReplyMatchingTest, LateReplyNeverAnswersALaterRequest)
    {
    iLink.SetReplyTimeout(100);
    std::unique_ptr<CTomTomFileLayer> tmpFirst(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    EXPECT_EQ(Unanswered(ESendNoReply), iLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|A|Roadwatchcameras", tmpFirst.get()));
    const std::string tmpLate = "nav.Fieldmark.77." + std::to_string(tmpFirst->LastId());
    iRoot.WriteFile(KRun + tmpLate + ".message", std::string("0|\0", 3));
    iRoot.WriteFile(KRun + tmpLate + ".finished", KMarkerBytes);

    iLink.SetLinkUp();
    iLink.SetReplyTimeout(5000);
    std::unique_ptr<CTomTomFileLayer> tmpSecond(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    std::thread tmpPeer = AnswerLater("Fieldmark.nav.77." + NextIdText(), "5|", 50);
    EXPECT_EQ(Replied(5), iLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|B|Roadwatchcameras", tmpSecond.get()));
    tmpPeer.join();

    TCommandRecorder tmpHandler;
    for (int tmpPoll = 0; tmpPoll < 2; ++tmpPoll)
        {
        iLink.PollCommands("Fieldmark", &tmpHandler);
        }
    EXPECT_EQ(std::vector<std::string>{}, tmpHandler.iCommands);
    EXPECT_FALSE(iRoot.Exists(KRun + tmpLate + ".finished"));
    EXPECT_FALSE(iRoot.Exists(KRun + tmpLate + ".message"));
    EXPECT_EQ(1, CountLogged(" Late reply to request " + std::to_string(tmpFirst->LastId()) + " removed unread\n"));
    }

// A command of the navigation application that carries the pid and id of the
// request waiting lands where its reply is looked for: it is handed to the
// dispatcher as the command it is, and the wait goes on for the real reply.
TEST_F(ReplyMatchingTest, CommandInTheReplysPlaceIsHandedOnAndTheWaitGoesOn)
    {
    iLink.SetReplyTimeout(5000);
    const std::string tmpId = NextIdText();
    const std::string tmpReply = "nav.Fieldmark.77." + tmpId;
    iRoot.WriteFile(KRun + tmpReply + ".message", std::string("Dropmark|\0", 10));
    iRoot.WriteFile(KRun + tmpReply + ".finished", KMarkerBytes);
    std::thread tmpPeer([this, tmpReply]() {
        // The real reply comes once the command is out of its way.
        const std::string tmpMarker = iRoot.HostPath(KRun + tmpReply + ".finished");
        for (int tmpTry = 0; tmpTry < 5000 && access(tmpMarker.c_str(), F_OK) == 0; ++tmpTry)
            {
            usleep(1000);
            }
        usleep(50000);
        WriteWholeFile(iRoot.HostPath(KRun + tmpReply + ".message"), std::string("0|id42|\0", 8));
        WriteWholeFile(tmpMarker, KMarkerBytes);
    });
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    EXPECT_EQ(Replied(0), iLink.SendCommand("GetUniqueDeviceIdV01", tmpLayer.get()));
    tmpPeer.join();
    EXPECT_STREQ("id42", iLink.ReplyFields()[1]);
    EXPECT_EQ(1, CountLogged(" Command Dropmark in the place of the reply to request " + tmpId
                             + " kept for the next poll\n"));
    EXPECT_EQ(0, CountLogged("Reply without a status"));

    TCommandRecorder tmpHandler;
    iLink.PollCommands("Fieldmark", &tmpHandler);
    iLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(std::vector<std::string>{"Dropmark"}, tmpHandler.iCommands);
    EXPECT_FALSE(iRoot.Exists(KRun + tmpReply + ".finished"));
    EXPECT_FALSE(iRoot.Exists(KRun + tmpReply + ".message"));
    }

// The note of ids is written as a file of its own: a link put under its name
// is replaced, and what it pointed at stays as it was.
TEST_F(ReplyMatchingTest, NoteOfIdsIsNeverWrittenThroughALink)
    {
    iRoot.WriteFile("/outside", "keep");
    const std::string tmpNote = iRoot.HostPath(KMessageIdMarkFile);
    ASSERT_EQ(0, symlink(iRoot.HostPath("/outside").c_str(), tmpNote.c_str()));
    // Enough ids to start a new block, which is noted.
    for (uint32_t tmpCount = 0; tmpCount <= KMessageIdBlock; ++tmpCount)
        {
        NextMessageId();
        }
    struct stat tmpInfo;
    ASSERT_EQ(0, lstat(tmpNote.c_str(), &tmpInfo));
    EXPECT_TRUE(S_ISREG(tmpInfo.st_mode));
    // It holds the end of the block in use: past every id handed out.
    const std::string tmpNoted = iRoot.ReadFile(KMessageIdMarkFile);
    ASSERT_EQ(4u, tmpNoted.size());
    uint32_t tmpEnd = 0;
    memcpy(&tmpEnd, tmpNoted.data(), 4);
    EXPECT_GT(tmpEnd, PeekNextMessageId());
    EXPECT_EQ("keep", iRoot.ReadFile("/outside"));
    }
