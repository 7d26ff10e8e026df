/*
 * Checks the run log, from single lines and their cut to the bound on the whole file, and the
 * reading of the map folder from the current-map file, whose result is logged there too. The
 * fixture makes a temporary device root with the application folder in it, and the code under test
 * finds its files under the root made last. Expected sizes are worked out from the line and file
 * limits of the headers, but the bound test counts on its lines being exactly 64 bytes long.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/AppState.h"
#include "app/MapFolder.h"
#include "app/RunLog.h"
#include "TestSupport.h"

namespace
{

class RunLogTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        // The log does not make its own folder: without this one the lines would reach standard
        // output and no file.
        iRoot.MakeDir(KAppFolder);
        }
    TTempRoot iRoot;
    };
}

TEST_F(RunLogTest, LinesAreAppendedAndAStartEmptiesTheLog)
    {
    // Left over from an earlier run, to show that ClearRunLog and not the first line removes it.
    iRoot.WriteFile(KRunLogFile, "old run\n");
    ClearRunLog();
    LogLine("%9d %s\n", 7, "v1.06G 060420");
    LogLine("%9d Menus loaded\n", 12);
    EXPECT_EQ("        7 v1.06G 060420\n       12 Menus loaded\n", iRoot.ReadFile(KRunLogFile));
    }

TEST_F(RunLogTest, AnOverLongLineIsCutAtTheLineBuffer)
    {
    const std::string tmpLong(1000, 'm');
    LogLine("%9d Map folder: %s\n", 1, tmpLong.c_str());
    LogLine("%9d Menus loaded\n", 2);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    // 23 is the length of the second line: 9 for the padded number, a blank, 12 for the text and
    // the line end. The cut first line keeps KLogLineSize - 1 bytes, line end included.
    ASSERT_EQ(static_cast<size_t>(KLogLineSize - 1) + 23, tmpLog.size());
    EXPECT_EQ('\n', tmpLog[KLogLineSize - 2]); // the cut line keeps its line end
    EXPECT_EQ("        2 Menus loaded\n", tmpLog.substr(KLogLineSize - 1));
    }

// A finished line goes out as it came up to the longest line; from there
// on it is cut, its last kept byte becoming the line end.
TEST_F(RunLogTest, AFinishedLineIsWrittenWholeOrCutAtTheLineSize)
    {
    const size_t KLongest = static_cast<size_t>(KLogLineSize) - 1;
    const size_t KLengths[] = {KLongest - 1, KLongest, KLongest + 1, 600};
    for (const size_t tmpLength : KLengths)
        {
        ClearRunLog();
        // tmpLength counts the line end. At exactly KLongest the whole line and the cut one are
        // the same text, so the first length with a visible loss is KLongest + 1, which drops one
        // 'w'.
        const std::string tmpLine = std::string(tmpLength - 1, 'w') + "\n";
        WriteLogLine(tmpLine.c_str(), static_cast<int>(tmpLine.size()));
        const std::string tmpExpected
            = tmpLength < KLongest ? tmpLine : std::string(KLongest - 1, 'w') + "\n";
        EXPECT_EQ(tmpExpected, iRoot.ReadFile(KRunLogFile)) << tmpLength;
        }
    }

// The log is found under the device root in force at each line.
TEST_F(RunLogTest, LinesFollowTheDeviceRoot)
    {
    LogLine("%9d first\n", 1);
        {
        // This root is in force from its construction to the end of the block; after that the
        // fixture's root takes over again.
        TTempRoot tmpOther;
        tmpOther.MakeDir(KAppFolder);
        LogLine("%9d second\n", 2);
        EXPECT_EQ("        2 second\n", tmpOther.ReadFile(KRunLogFile));
        }
    LogLine("%9d third\n", 3);
    EXPECT_EQ("        1 first\n        3 third\n", iRoot.ReadFile(KRunLogFile));
    }

TEST_F(RunLogTest, AMissingFolderStillLetsTheLineThrough)
    {
    TTempRoot tmpEmpty; // no application folder: the log cannot be opened
    testing::internal::CaptureStdout();
    LogLine("%9d Fonts created\n", 3);
    EXPECT_EQ("        3 Fonts created\n", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(tmpEmpty.Exists(KRunLogFile));
    }

namespace
{
// One map file and what CMapFolder makes of it: iKnown is the expected result of Get. A null
// iFolder stands for a folder that fills the buffer, of which just the length is checked.
struct TMapCase
    {
    const char* iName;
    std::string iFile;
    bool iKnown;
    const char* iFolder;
    };
}

TEST_F(RunLogTest, MapFolderComesFromTheMapFile)
    {
    // The text starts after 4 header bytes and ends at a NUL or the end of the file. The explicit
    // lengths of 24 keep the NULs in the literals. At the limit, '/' with 253 letters and '/' is
    // 255 characters and fits, while '/' with 254 letters is already 255 and the added slash would
    // make 256. An empty folder counts as known, a file shorter than the header does not.
    const TMapCase KCases[] = {
        {"folder ends at its NUL", std::string("\x01\x02\x03\x04/mnt/sdcard/UK/\0junk", 24), true, "/mnt/sdcard/UK/"},
        {"folder runs to the end", std::string("abcd/mnt/sdcard/Benelux/"), true, "/mnt/sdcard/Benelux/"},
        {"header only", std::string("abcd"), true, ""},
        {"shorter than the header", std::string("ab"), false, ""},
        {"missing slash is added", std::string("abcd/mnt/sdcard/UK"), true, "/mnt/sdcard/UK/"},
        {"line end and blanks are cut", std::string("abcd/mnt/sdcard/UK/ \t\r\n\0", 24), true, "/mnt/sdcard/UK/"},
        {"cut, then the slash added", std::string("abcd/mnt/sdcard/UK\r\n"), true, "/mnt/sdcard/UK/"},
        {"only blanks: empty", std::string("abcd \r\n"), true, ""},
        {"blanks inside stay", std::string("abcd/mnt/sdcard/My maps/"), true, "/mnt/sdcard/My maps/"},
        {"field separator refused", std::string("abcd/mnt/sdcard/A|B/"), false, ""},
        {"line end inside refused", std::string("abcd/mnt/sd\ncard/"), false, ""},
        {"255 characters with the slash fit", "abcd/" + std::string(253, 'f') + "/", true, nullptr},
        {"over-long text is refused", "abcd/" + std::string(400, 'f'), false, ""},
        {"254 characters leave no room for the slash", "abcd/" + std::string(254, 'f'), false, ""},
    };
    for (const TMapCase& tmpCase : KCases)
        {
        // A new object for each case, because a folder once read is kept and the next file would
        // not be looked at.
        CMapFolder tmpMapFolder;
        iRoot.WriteFile(KCurrentMapFile, tmpCase.iFile);
        EXPECT_EQ(tmpCase.iKnown, tmpMapFolder.Get()) << tmpCase.iName;
        if (tmpCase.iFolder != nullptr)
            {
            EXPECT_STREQ(tmpCase.iFolder, tmpMapFolder.Folder()) << tmpCase.iName;
            }
        else
            {
            EXPECT_EQ(static_cast<size_t>(KMapFolderSize - 1), strlen(tmpMapFolder.Folder())) << tmpCase.iName;
            }
        }
    }

// A failed Get is not remembered, so the file written afterwards is found. A successful one is:
// the later change to FR goes unseen and the folder stays UK.
TEST_F(RunLogTest, MapFolderIsReadOnceAndRetriedWhileMissing)
    {
    CMapFolder tmpMapFolder;
    EXPECT_FALSE(tmpMapFolder.Get());
    iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/UK/\0", 20));
    EXPECT_TRUE(tmpMapFolder.Get());
    iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/FR/\0", 20));
    EXPECT_TRUE(tmpMapFolder.Get());
    EXPECT_STREQ("/mnt/sdcard/UK/", tmpMapFolder.Folder());
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Map folder: /mnt/sdcard/UK/\n"));
    }

TEST_F(RunLogTest, LogKeepsWithinItsBoundDroppingItsOlderHalf)
    {
    // Lines of 64 bytes; the case of a card too full for the copy moves the
    // newer half in place (the copy's name is taken by a folder).
    for (const bool tmpFullCard : {false, true})
        {
        SCOPED_TRACE(tmpFullCard ? "no room for a copy" : "room for a copy");
        ClearRunLog();
        const std::string tmpTemporary = std::string(KRunLogFile) + ".tmp";
        if (tmpFullCard)
            {
            iRoot.MakeDir(tmpTemporary);
            }
        // Three times as many lines as the bound holds, so older lines have to be dropped more
        // than once.
        const int tmpLines = 3 * static_cast<int>(KRunLogBound / 64);
        // LogLine also prints to standard output; capturing it keeps these lines out of the test's
        // own report.
        testing::internal::CaptureStdout();
        for (int tmpLine = 0; tmpLine < tmpLines; ++tmpLine)
            {
            LogLine("%9d Capture line %040d\n", 1, tmpLine);
            }
        testing::internal::GetCapturedStdout();
        const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
        EXPECT_LE(tmpLog.size(), static_cast<size_t>(KRunLogBound));
        EXPECT_GE(tmpLog.size(), static_cast<size_t>(KRunLogBound / 2 - 64));
        ASSERT_EQ(0u, tmpLog.size() % 64) << "whole lines only";
        char tmpLast[80];
        snprintf(tmpLast, sizeof(tmpLast), "%9d Capture line %040d\n", 1, tmpLines - 1);
        EXPECT_EQ(tmpLast, tmpLog.substr(tmpLog.size() - 64));
        // Lines in order, none missing since the first one kept.
        const int tmpFirst = atoi(tmpLog.substr(23, 40).c_str());
        for (size_t tmpAt = 0; tmpAt < tmpLog.size(); tmpAt += 64)
            {
            char tmpExpected[80];
            snprintf(tmpExpected, sizeof(tmpExpected), "%9d Capture line %040d\n", 1,
                     tmpFirst + static_cast<int>(tmpAt / 64));
            ASSERT_EQ(tmpExpected, tmpLog.substr(tmpAt, 64));
            }
        // In the full-card case this is the folder made above; otherwise the copy must not be left
        // behind.
        EXPECT_EQ(tmpFullCard, iRoot.Exists(tmpTemporary));
        if (tmpFullCard)
            {
            rmdir(iRoot.HostPath(tmpTemporary).c_str());
            }
        }
    }
