/*
 * Checks how long a request waits for its reply and what is left behind when the wait ends: by
 * timeout, by a reply, or by an incoming command. The tests send through a layer made with process
 * id 77 while a thread plays the peer or nobody answers, then look at the outcome, the files in
 * the message folder, the link state and the log. File names are built from NextIdText before the
 * send, because the id they need is the one the coming request will take. Peer threads use the
 * fixture's temporary root, so they are joined before a test ends.
 */
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SendResults.h"
#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

namespace
{
// The expected log texts below spell this value out as "150 ms", so the two have to change
// together.
const unsigned int KShortTimeout = 150;

// The log writer is a plain function without an object to keep lines in, so they are gathered
// here; the fixture empties the list for each test.
std::vector<std::string> gLogLines;

void CollectLogLine(const char* aLine, int)
    {
    gLogLines.push_back(aLine);
    }

// Looks for a part of a line, so callers can leave out the clock stamp in front of the text.
bool Logged(const std::string& aText)
    {
    for (const std::string& tmpLine : gLogLines)
        {
        if (tmpLine.find(aText) != std::string::npos)
            {
            return true;
            }
        }
    return false;
    }

// Sends one request of its own for each command and notes whether the link
// was down when the command came in.
class TSendingHandler : public MCommandHandlerInterface
    {
public:
    explicit TSendingHandler(CNavigationLink& aLink) : iLink(aLink) {}
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*) override
        {
        // Noted before the send, because a request that gets no reply takes the link down again
        // and would hide the state the command found.
        iDownAtStart.push_back(iLink.IsLinkDown());
        iStatus = iLink.SendCommand("GetSDKVersionInfoV01", aLayer);
        return 0;
        }
    CNavigationLink& iLink;
    std::vector<bool> iDownAtStart;
    TSendResult iStatus = Unanswered(ESendNotWritten);
    };

struct ReplyWaitTest : public ::testing::Test
    {
    // The short timeout keeps the unanswered sends quick; tests that expect a reply or a command
    // raise it first.
    ReplyWaitTest()
        {
        iRoot.MakeDir(KSdkMessageFolder);
        gLogLines.clear();
        iLink.SetLogWriter(&CollectLogLine);
        iLink.SetReplyTimeout(KShortTimeout);
        }
    ~ReplyWaitTest() override
        {
        iLink.SetReplyTimeout(KReplyTimeoutMilliseconds);
        iLink.SetLinkUp();
        iLink.SetLogWriter(nullptr);
        }
    CNavigationLink iLink;
    TTempRoot iRoot;
    };
}

TEST_F(ReplyWaitTest, UnansweredRequestIsTakenBackAndTheLinkIsDownUntilTheNextCommand)
    {
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    // Receiver and sender swap places in a reply, but process id and message id stay: this request
    // would be answered by "nav.Fieldmark.77." and the same id.
    const std::string tmpRequest = std::string(KSdkMessageFolder) + "Fieldmark.nav.77." + NextIdText();
    const auto tmpStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Unanswered(ESendNoReply), iLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|x|Roadwatchcameras", tmpLayer.get()));
    const auto tmpWaited = std::chrono::steady_clock::now() - tmpStart;
    // The lower bound shows that the whole timeout was used; the upper one is wide so that a busy
    // machine does not fail the test.
    EXPECT_GE(tmpWaited, std::chrono::milliseconds(KShortTimeout));
    EXPECT_LT(tmpWaited, std::chrono::seconds(5));
    EXPECT_FALSE(iRoot.Exists(tmpRequest + ".finished"));
    EXPECT_FALSE(iRoot.Exists(tmpRequest + ".message"));
    EXPECT_TRUE(iLink.IsLinkDown());
    EXPECT_TRUE(Logged(" No reply within 150 ms, request taken back; link down until the next command\n"));
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        EXPECT_STREQ("", iLink.ReplyFields()[tmpIndex]);
        }

    // The rest of the session is not sent, not even written.
    gLogLines.clear();
    const auto tmpSkipStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Unanswered(ESendLinkDown), iLink.SendCommand("FlashMessageV01|Failed to add POI! |3000", tmpLayer.get()));
    // Returning in less than one timeout shows that no second wait was started.
    EXPECT_LT(std::chrono::steady_clock::now() - tmpSkipStart, std::chrono::milliseconds(KShortTimeout));
    EXPECT_FALSE(iRoot.Exists(std::string(KSdkMessageFolder) + "Fieldmark.nav.77." + NextIdText() + ".message"));
    EXPECT_TRUE(Logged(" Link down, not sent: FlashMessageV01|Failed to add POI! |3000\n"));
    // The line "Send Command" is missing too, so the link state is looked at before a request is
    // logged.
    EXPECT_FALSE(Logged("Send Command"));

    // The next command is a sign of life: its requests go out again.
    iRoot.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.message", std::string("Dropmark|\0", 10));
    // The marker goes in last, since it is what announces the message; a poll that saw it earlier
    // could find no message to read.
    iRoot.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.finished", KMarkerBytes);
    TSendingHandler tmpHandler(iLink);
    iLink.PollCommands("Fieldmark", &tmpHandler);
    // One entry, false: the handler ran once, and the link was already up again when it was
    // called.
    EXPECT_EQ(std::vector<bool>{false}, tmpHandler.iDownAtStart);
    // Nobody answers this request either, so the log is what shows that it went out.
    EXPECT_TRUE(Logged(" Send Command GetSDKVersionInfoV01\n"));
    }

TEST_F(ReplyWaitTest, RequestThePeerTookButNeverAnsweredIsLeftToThePeer)
    {
    // A peer that takes the marker and keeps the message (still reading it).
    const std::string tmpRequest = std::string(KSdkMessageFolder) + "Fieldmark.nav.77." + NextIdText();
    // unlink succeeds only once the marker is there, so the loop retries each millisecond until
    // the request has been written. The five seconds merely keep the thread from running on if no
    // request comes.
    std::thread tmpPeer([this, tmpRequest]() {
        const auto tmpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < tmpEnd)
            {
            if (unlink(iRoot.HostPath(tmpRequest + ".finished").c_str()) == 0)
                {
                return;
                }
            usleep(1000);
            }
    });
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    EXPECT_EQ(Unanswered(ESendNoReply), iLink.SendCommand("GetUniqueDeviceIdV01", tmpLayer.get()));
    tmpPeer.join();
    EXPECT_TRUE(iLink.IsLinkDown());
    // "was taken" instead of "taken back": with the marker gone the sender can no longer withdraw
    // the request.
    EXPECT_TRUE(Logged(" No reply within 150 ms, request was taken; link down until the next command\n"));
    // The message must stay, as the peer may still be reading it.
    EXPECT_TRUE(iRoot.Exists(tmpRequest + ".message"));
    }

TEST_F(ReplyWaitTest, ReplyWithinTheBoundIsTaken)
    {
    // Far above the 50 ms the peer takes, so a slow machine does not turn the reply into a
    // timeout.
    iLink.SetReplyTimeout(5000);
    const std::string tmpReply = std::string(KSdkMessageFolder) + "nav.Fieldmark.77." + NextIdText();
    std::thread tmpPeer([this, tmpReply]() {
        usleep(50000);
        // The length is given because the text holds a zero byte at its end: seven characters and
        // the zero make 8.
        WriteWholeFile(iRoot.HostPath(tmpReply + ".message"), std::string("0|id42|\0", 8));
        WriteWholeFile(iRoot.HostPath(tmpReply + ".finished"), KMarkerBytes);
    });
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    EXPECT_EQ(Replied(0), iLink.SendCommand("GetUniqueDeviceIdV01", tmpLayer.get()));
    tmpPeer.join();
    EXPECT_STREQ("id42", iLink.ReplyFields()[1]);
    EXPECT_FALSE(iLink.IsLinkDown());
    }

TEST_F(ReplyWaitTest, WaitGivesWayToAnIncomingCommandAndTheLinkStaysUp)
    {
    // With ten seconds to run, a return within two can't be the timeout.
    iLink.SetReplyTimeout(10000);
    const std::string tmpRun = KSdkMessageFolder;
    // The reply to the request being waited for does not make it give way;
    // a command does, however long the wait still had to run.
    const std::string tmpRequest = tmpRun + "Fieldmark.nav.77." + NextIdText();
    // Captures by reference, so the strings and the fixture must outlive the thread; the join
    // below sees to that.
    std::thread tmpPeer([&]() {
        usleep(200000);
        WriteWholeFile(iRoot.HostPath(tmpRun + "nav.Fieldmark.812.9.message"), std::string("Dropmark|\0", 10));
        WriteWholeFile(iRoot.HostPath(tmpRun + "nav.Fieldmark.812.9.finished"), KMarkerBytes);
    });
    std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
    CGiveWayToCommands tmpBreak(iLink, "Fieldmark");
    const auto tmpStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Unanswered(ESendGaveWay), iLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|x|Roadwatchcameras",
                                                    tmpLayer.get(), &tmpBreak));
    const auto tmpWaited = std::chrono::steady_clock::now() - tmpStart;
    tmpPeer.join();
    EXPECT_GE(tmpWaited, std::chrono::milliseconds(200));
    EXPECT_LT(tmpWaited, std::chrono::milliseconds(2000));
    // Giving way says nothing about the peer's health, so unlike a timeout it leaves the link up
    // and later requests are still sent.
    EXPECT_FALSE(iLink.IsLinkDown());
    EXPECT_TRUE(Logged(" Reply wait given up for a command, request taken back\n"));
    EXPECT_FALSE(iRoot.Exists(tmpRequest + ".message"));
    EXPECT_FALSE(iRoot.Exists(tmpRequest + ".finished"));
    // The command is still there for the poll.
    EXPECT_TRUE(iLink.IsCommandWaiting("Fieldmark"));
    // Only the marker is removed and the message stays, which shows that a command counts as
    // waiting by its marker alone.
    unlink(iRoot.HostPath(tmpRun + "nav.Fieldmark.812.9.finished").c_str());
    EXPECT_FALSE(iLink.IsCommandWaiting("Fieldmark"));

    // Its own reply, already there, is taken and is no reason to give way.
    const std::string tmpReply = tmpRun + "nav.Fieldmark.77." + NextIdText();
    WriteWholeFile(iRoot.HostPath(tmpReply + ".message"), std::string("0|\0", 3));
    WriteWholeFile(iRoot.HostPath(tmpReply + ".finished"), KMarkerBytes);
    EXPECT_EQ(Replied(0), iLink.SendCommand("FlashMessageV01|x|3000", tmpLayer.get(), &tmpBreak));
    }
