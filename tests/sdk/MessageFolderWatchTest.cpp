#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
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
            // Created outside the message folder and renamed into it, so the folder sees a move
            // and no write. Both paths lie under the same root, as rename() cannot cross file
            // systems.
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
        // Far above the 30 ms delay and far below the 20 s net, so a pass means that the marker
        // woke the wait.
        EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 5.0);
        }
    }

TEST_F(MessageFolderWatchTest, OtherFilesDoNotEndTheWaitButTheDeadlineAndTheSafetyNetDo)
    {
    std::thread tmpWriter = WriteLater("gpsd.pid");
    TClock::time_point tmpStart = TClock::now();
    // The deadline is a point in time, not a duration. The other file arrives after about 30 ms;
    // if it ended the wait, the time would fall far below the 0.39 s expected.
    WaitForMessageFolder(MonotonicClock() + 400);
    tmpWriter.join();
    const double tmpWaited = SecondsOf(TClock::now() - tmpStart);
    EXPECT_GE(tmpWaited, 0.39);
    EXPECT_LT(tmpWaited, 5.0);

    MessageFolderWatch().SetTiming(true, 300);
    tmpStart = TClock::now();
    // With no deadline and no writer, the 300 ms net is what ends this wait.
    WaitForMessageFolder(KNoDeadline);
    EXPECT_GE(SecondsOf(TClock::now() - tmpStart), 0.29);
    }

TEST_F(MessageFolderWatchTest, ReplacedFolderIsWatchedAgain)
    {
    // rmdir() needs an empty folder, so this has to come before anything is written. The new
    // folder has the same path but is another directory to inotify, which follows the directory
    // and not its name.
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

// A file held open in the folder (as the registration word's map is) keeps
// the folder's removal from being reported: its entry in the parent folder
// tells.
TEST_F(MessageFolderWatchTest, FolderReplacedWhileAFileInItIsHeldOpenIsSeenAtOnce)
    {
    const std::string tmpFolder = iRoot.HostPath(KSdkMessageFolder);
    const std::string tmpHeldFile = tmpFolder + "uipidshm";
    WriteWholeFile(tmpHeldFile, std::string(4, '\0'));
    const int tmpHeld = open(tmpHeldFile.c_str(), O_RDWR);
    ASSERT_GE(tmpHeld, 0);
    WaitForMessageFolder(MonotonicClock() + 50); // the file's own events taken
    const TClock::time_point tmpStart = TClock::now();
    std::thread tmpReplacer([tmpFolder, tmpHeldFile]() {
        usleep(30000);
        unlink(tmpHeldFile.c_str());
        rmdir(tmpFolder.c_str());
        mkdir(tmpFolder.c_str(), 0755);
    });
    WaitForMessageFolder(KNoDeadline);
    tmpReplacer.join();
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 1.5);
    WaitForMessageFolder(KNoDeadline); // the new folder's watch is fresh: look
    std::thread tmpWriter = WriteLater("nav.Fieldmark.1.1.finished");
    WaitForMessageFolder(KNoDeadline);
    tmpWriter.join();
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 3.0);
    close(tmpHeld);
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
    // Three rounds of 100 ms make about 0.3 s; waiting for the net instead would take a minute.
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
    // The event is already used up, so this call has to know of it by other means, or it would
    // block until the 20 s net.
    WaitForCommands(KNoDeadline);
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 1.0);
    }

// A marker that is made and then neither closed after writing nor moved in
// (linked in, or held open by a slow writer) ends the idle wait shortly
// after it was made (its safety net comes only once a minute).
TEST_F(MessageFolderWatchTest, MarkerLinkedInOrLeftOpenEndsTheIdleWait)
    {
    const std::string tmpMarker = iRoot.HostPath(std::string(KSdkMessageFolder) + "nav.Fieldmark.1.1.finished");
    for (const char* tmpHow : {"linked in", "made and held open"})
        {
        SCOPED_TRACE(tmpHow);
        unlink(tmpMarker.c_str());
        WaitForMessageFolder(MonotonicClock() + 50); // the removal's events taken
        WaitForCommands(0);                          // and the idle wait's look
        const bool tmpLink = std::string(tmpHow) == "linked in";
        WriteWholeFile(iRoot.Join("elsewhere"), KMarkerBytes);
        const std::string tmpFrom = iRoot.Join("elsewhere");
        const TClock::time_point tmpStart = TClock::now();
        std::thread tmpMaker([tmpLink, tmpFrom, tmpMarker]() {
            usleep(30000);
            if (tmpLink)
                {
                link(tmpFrom.c_str(), tmpMarker.c_str());
                return;
                }
            const int tmpFile = open(tmpMarker.c_str(), O_WRONLY | O_CREAT, 0644);
            usleep(3000000);
            close(tmpFile);
        });
        EXPECT_TRUE(WaitForCommands(KNoDeadline));
        const double tmpWaited = SecondsOf(TClock::now() - tmpStart);
        tmpMaker.join();
        EXPECT_LT(tmpWaited, 1.5);
        }
    }

// The idle wait's safety net never lists the folder: other programs' files
// changing it are no reason.
TEST_F(MessageFolderWatchTest, IdleSafetyNetDoesNotList)
    {
    MessageFolderWatch().SetIdleSafetyNet(200);
    EXPECT_TRUE(WaitForCommands(0)); // a deadline already past: list
    iRoot.WriteFile(std::string(KSdkMessageFolder) + "gpsd.pid", "12");
    const TClock::time_point tmpStart = TClock::now();
    EXPECT_FALSE(WaitForCommands(KNoDeadline));
    EXPECT_GE(SecondsOf(TClock::now() - tmpStart), 0.19);
    EXPECT_FALSE(WaitForCommands(MonotonicClock() + 50)); // the deadline, no look
    }

// The idle loop makes its watch before its first listing: the first idle
// wait then waits for what comes after it instead of looking again at once.
TEST_F(MessageFolderWatchTest, WatchMadeBeforeTheFirstListingDoesNotLookAgain)
    {
    TTempRoot tmpFresh;
    tmpFresh.MakeDir(KSdkMessageFolder);
    WaitForCommands(0); // the fixture's own look taken
    WatchForCommands();
    EXPECT_TRUE(MessageFolderWatch().IsWatching());
    EXPECT_FALSE(WaitForCommands(MonotonicClock() + 100));
    const std::string tmpMarker = tmpFresh.HostPath(std::string(KSdkMessageFolder) + "nav.Fieldmark.1.1.finished");
    std::thread tmpWriter([tmpMarker]() {
        usleep(30000);
        WriteWholeFile(tmpMarker, KMarkerBytes);
    });
    const TClock::time_point tmpStart = TClock::now();
    EXPECT_TRUE(WaitForCommands(KNoDeadline));
    tmpWriter.join();
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 5.0);
    }

// A folder mounted over (as root; else removed and made again while held
// open) reports nothing to the watch: the idle safety net's check of the
// path finds it, and the new folder is watched.
TEST_F(MessageFolderWatchTest, FolderReplacedUnreportedIsFoundByTheIdleSafetyNet)
    {
    MessageFolderWatch().SetIdleSafetyNet(400);
    const std::string tmpFolder = iRoot.HostPath(KSdkMessageFolder);
    const bool tmpMount = geteuid() == 0;
    DIR* tmpHeld = opendir(tmpFolder.c_str());
    ASSERT_NE(nullptr, tmpHeld);
    WaitForCommands(0); // the fixture's own look taken
    const TClock::time_point tmpStart = TClock::now();
    std::thread tmpReplacer([tmpFolder, tmpMount]() {
        usleep(30000);
        if (tmpMount)
            {
            mount("tmpfs", tmpFolder.c_str(), "tmpfs", 0, "size=64k");
            return;
            }
        rmdir(tmpFolder.c_str());
        mkdir(tmpFolder.c_str(), 0755);
    });
    bool tmpLook = false;
    while (!tmpLook && SecondsOf(TClock::now() - tmpStart) < 5.0)
        {
        tmpLook = WaitForCommands(KNoDeadline);
        }
    tmpReplacer.join();
    closedir(tmpHeld);
    EXPECT_TRUE(tmpLook);
    EXPECT_LT(SecondsOf(TClock::now() - tmpStart), 2.0);
    if (tmpMount)
        {
        EXPECT_GE(SecondsOf(TClock::now() - tmpStart), 0.39); // nothing reported: the net found it
        }
    // The new folder's markers end the wait.
    WaitForCommands(KNoDeadline); // the new watch is fresh: look
    std::thread tmpWriter = WriteLater("nav.Fieldmark.1.3.finished");
    const TClock::time_point tmpWriteStart = TClock::now();
    EXPECT_TRUE(WaitForCommands(KNoDeadline));
    tmpWriter.join();
    EXPECT_LT(SecondsOf(TClock::now() - tmpWriteStart), 1.0);
    EXPECT_TRUE(MessageFolderWatch().IsWatching());
    if (tmpMount)
        {
        umount2(tmpFolder.c_str(), MNT_DETACH);
        }
    }
