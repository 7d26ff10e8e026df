#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CMessageFolderWatch.h"

namespace
{
typedef std::chrono::steady_clock TClock;

// A safety net long enough that a return well before it can only be the
// watch waking up.
const unsigned int KLongNet = 20000;

struct MessageFolderWatchTest : public ::testing::Test
    {
    MessageFolderWatchTest()
        {
        iRoot.MakeDir(KSdkMessageFolder);
        MessageFolderWatch().SetTiming(true, KLongNet);
        // The first wait on a new folder returns at once.
        WaitForMessageFolder(KNoDeadline);
        }
    ~MessageFolderWatchTest() override
        {
        MessageFolderWatch().SetTiming(true, KSafetyNetMilliseconds);
        MessageFolderWatch().SetIdleSafetyNet(KIdleSafetyNetMilliseconds);
        }
    // Writes aName into the folder from another thread after 30 ms.
    std::thread WriteLater(const std::string& aName)
        {
        const std::string tmpPath = iRoot.HostPath(std::string(KSdkMessageFolder) + aName);
        return std::thread([tmpPath]() {
            usleep(30000);
            WriteWholeFile(tmpPath, KMarkerBytes);
        });
        }
    TTempRoot iRoot;
    };

double SecondsOf(TClock::duration aDuration)
    {
    return std::chrono::duration<double>(aDuration).count();
    }
}

TEST_F(MessageFolderWatchTest, MarkerWrittenOrMovedInEndsTheWait)
    {
    ASSERT_TRUE(MessageFolderWatch().IsWatching());
    for (const char* tmpHow : {"written", "moved in"})
        {
        SCOPED_TRACE(tmpHow);
        const TClock::time_point tmpStart = TClock::now();
        std::thread tmpWriter;
        if (std::string(tmpHow) == "written")
            {
            tmpWriter = WriteLater("nav.Fieldmark.1.1.finished");
            }
        else
            {
            WriteWholeFile(iRoot.Join("tmp-marker"), KMarkerBytes);
            const std::string tmpFrom = iRoot.Join("tmp-marker");
            const std::string tmpTo = iRoot.HostPath(std::string(KSdkMessageFolder) + "nav.Fieldmark.1.2.finished");
            tmpWriter = std::thread([tmpFrom, tmpTo]() {
                usleep(30000);
                rename(tmpFrom.c_str(), tmpTo.c_str());
            });
            }
        WaitForMessageFolder(KNoDeadline);
        tmpWriter.join();
        EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 5.0);
        }
    }

TEST_F(MessageFolderWatchTest, OtherFilesDoNotEndTheWaitButTheDeadlineAndTheSafetyNetDo)
    {
    std::thread tmpWriter = WriteLater("gpsd.pid");
    TClock::time_point tmpStart = TClock::now();
    WaitForMessageFolder(MonotonicClock() + 400);
    tmpWriter.join();
    const double tmpWaited = SecondsOf(TClock::now() - tmpStart);
    EXPECT_GE(tmpWaited, 0.39);
    EXPECT_LT(tmpWaited, 5.0);

    MessageFolderWatch().SetTiming(true, 300);
    tmpStart = TClock::now();
    WaitForMessageFolder(KNoDeadline);
    EXPECT_GE(SecondsOf(TClock::now() - tmpStart), 0.29);
    }

TEST_F(MessageFolderWatchTest, ReplacedFolderIsWatchedAgain)
    {
    ASSERT_EQ(0, rmdir(iRoot.HostPath(KSdkMessageFolder).c_str()));
    ASSERT_EQ(0, mkdir(iRoot.HostPath(KSdkMessageFolder).c_str(), 0755));
    const TClock::time_point tmpStart = TClock::now();
    WaitForMessageFolder(KNoDeadline); // the old folder went: look again
    WaitForMessageFolder(KNoDeadline); // the new watch is fresh: look again
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 5.0);
    std::thread tmpWriter = WriteLater("nav.Fieldmark.1.1.finished");
    WaitForMessageFolder(KNoDeadline);
    tmpWriter.join();
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 5.0);
    }

TEST_F(MessageFolderWatchTest, WithoutInotifyTheFolderIsPolledEvery100Ms)
    {
    MessageFolderWatch().SetTiming(false, KLongNet);
    const TClock::time_point tmpStart = TClock::now();
    for (int tmpRound = 0; tmpRound < 3; ++tmpRound)
        {
        WaitForMessageFolder(KNoDeadline);
        }
    const double tmpWaited = SecondsOf(TClock::now() - tmpStart);
    EXPECT_FALSE(MessageFolderWatch().IsWatching());
    EXPECT_GE(tmpWaited, 0.29);
    EXPECT_LT(tmpWaited, 5.0);
    }

TEST_F(MessageFolderWatchTest, IdleWaitLooksAtOnceAfterAMarkerCameDuringAnExchange)
    {
    // A command comes while a reply wait is running; that wait takes its event.
    std::thread tmpWriter = WriteLater("nav.Fieldmark.2.1.finished");
    WaitForMessageFolder(KNoDeadline);
    tmpWriter.join();
    const TClock::time_point tmpStart = TClock::now();
    WaitForCommands(KNoDeadline);
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 1.0);
    }

// A marker that inotify does not report (a hard link raises no event the
// watch asks for) is found by the idle wait's safety net, which lists the
// folder only when it changed since a listing that found no marker.
TEST_F(MessageFolderWatchTest, IdleSafetyNetListsAFolderOnlyWhenItChanged)
    {
    CMessageFolderWatch& tmpWatch = MessageFolderWatch();
    tmpWatch.SetIdleSafetyNet(200);
    const std::string tmpFolder = iRoot.HostPath(KSdkMessageFolder);
    // A folder last changed a minute ago, listed with nothing for us in it.
    struct timeval tmpTimes[2];
    gettimeofday(&tmpTimes[0], nullptr);
    tmpTimes[0].tv_sec -= 60;
    tmpTimes[1] = tmpTimes[0];
    ASSERT_EQ(0, utimes(tmpFolder.c_str(), tmpTimes));
    EXPECT_TRUE(WaitForCommands(0)); // a deadline already past: list
    tmpWatch.BeginListing();
    tmpWatch.EndListing(false);
    EXPECT_FALSE(WaitForCommands(KNoDeadline));
    EXPECT_FALSE(WaitForCommands(MonotonicClock() + 50)); // the deadline, no look

    WriteWholeFile(iRoot.Join("unreported"), KMarkerBytes);
    ASSERT_EQ(0, link(iRoot.Join("unreported").c_str(), (tmpFolder + "/nav.Fieldmark.1.1.finished").c_str()));
    EXPECT_TRUE(WaitForCommands(KNoDeadline));

    // A listing that found a marker (left for the next poll) is not trusted.
    ASSERT_EQ(0, utimes(tmpFolder.c_str(), tmpTimes));
    tmpWatch.BeginListing();
    tmpWatch.EndListing(true);
    EXPECT_TRUE(WaitForCommands(KNoDeadline));
    // Nor one taken while the folder had only just changed.
    tmpTimes[0].tv_sec += 60;
    tmpTimes[1] = tmpTimes[0];
    ASSERT_EQ(0, utimes(tmpFolder.c_str(), tmpTimes));
    tmpWatch.BeginListing();
    tmpWatch.EndListing(false);
    EXPECT_TRUE(WaitForCommands(KNoDeadline));
    }
