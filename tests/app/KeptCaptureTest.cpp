#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "EndToEndHarness.h"
#include "dava/MFrameBuffer.h"
#include "app/CCaptureJournal.h"
#include "app/CKeptCaptures.h"
#include "app/CaptureRecord.h"
#include "app/MapFolder.h"
#include "sdk/SdkCommands.h"
#include "lib/DevicePaths.h"

// Captures that are not stored at once, through the simulated devices: the
// program runs in a child process against a peer thread; retries come after
// a few hundred milliseconds instead of the device's 10 seconds.
namespace
{
const std::string KJournal = CCaptureJournal::KPath;
// The start of the add request for the capture made by CaptureGatso30, cut after "!01" because the
// rest of the name is not known beforehand. It can therefore be compared as a prefix but not as a
// whole request.
const std::string KAddPrefix = "AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01";
// The first number is the delay before the first retry in milliseconds, the last the number of
// tries after which a capture is given up. Ten tries leave a test time to change a reply before
// that happens.
const CKeptCaptures::TTiming KQuickTiming = {300, 1200, 10};

// The latest record of every capture in the journal, by id.
std::map<uint32_t, TCaptureRecord> JournalRecords(const std::string& aText)
    {
    std::map<uint32_t, TCaptureRecord> tmpRecords;
    std::istringstream tmpLines(aText);
    std::string tmpLine;
    while (std::getline(tmpLines, tmpLine))
        {
        TCaptureRecord tmpRecord;
        if (ParseCaptureLine(tmpLine.c_str(), tmpLine.size(), tmpRecord) == ECaptureLineRead)
            {
            tmpRecords[tmpRecord.iId] = tmpRecord;
            }
        }
    return tmpRecords;
    }

// Counts the lines that begin with aPrefix. A line shorter than the prefix compares unequal, so it
// needs no length check; a whole request given as prefix also counts longer lines that begin with
// it.
int Count(const std::vector<std::string>& aLines, const std::string& aPrefix)
    {
    int tmpCount = 0;
    for (const std::string& tmpLine : aLines)
        {
        tmpCount += tmpLine.compare(0, aPrefix.size(), aPrefix) == 0 ? 1 : 0;
        }
    return tmpCount;
    }

// Gives the four bytes with the lowest first, whatever the byte order of the machine running the
// test: 1151667 is 0x001192B3 and becomes B3 92 11 00.
std::string Little32(uint32_t aValue)
    {
    std::string tmpBytes(4, '\0');
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        tmpBytes[tmpAt] = static_cast<char>(aValue >> (8 * tmpAt));
        }
    return tmpBytes;
    }

// A capture of the example fix (Gatso 30 mph, This side) kept under aName
// on the link nav/812, as a program stopped between its add and the reply
// leaves it.
TCaptureRecord NamedCapture(uint32_t aId, const char* aName)
    {
    TCaptureRecord tmpRecord = ExampleCapture(aId);
    strcpy(tmpRecord.iPoiName, aName);
    strcpy(tmpRecord.iConfirmation, "'Gatso 30 mph' saved ");
    tmpRecord.iPid = 812;
    return tmpRecord;
    }

// A journal of these captures, each kept.
std::string JournalOf(const std::vector<TCaptureRecord>& aRecords)
    {
    std::string tmpJournal = std::string(KCaptureHeader) + "\n";
    char tmpLine[KCaptureLineSize];
    for (const TCaptureRecord& tmpRecord : aRecords)
        {
        FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
        tmpJournal += tmpLine;
        }
    return tmpJournal;
    }

// A category file holding one POI of that name at the example fix.
std::string CategoryFileWith(const std::string& aName)
    {
    return std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8) + std::string(1, '\x02') +
           Little32(static_cast<uint32_t>(13 + aName.size() + 1)) + Little32(1151667) + Little32(4811730) + aName +
           std::string(1, '\0');
    }

class KeptCaptureTest : public ::testing::Test
    {
protected:
    void SetUp() override { iApp.iTiming = KQuickTiming; }

    // Gatso, 30 mph, This side on the 320 x 240 layout.
    void CaptureGatso30()
        {
        iApp.StartNextSession();
        // The taps must not go out before the menu is drawn, so this waits for the page's colour
        // at a point left of the icons. A failed ASSERT in a helper leaves only the helper; the
        // calling test goes on and fails at its own next wait.
        ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
        // The same point is tapped three times because type, speed and direction are each the
        // first button of their page. (53, 65) is the middle of that button, which covers x 1 to
        // 106 and y 20 to 110.
        for (int tmpTap = 0; tmpTap < 3; ++tmpTap)
            {
            iApp.Tap(53, 65);
            }
        }
    // Reads the file anew on each call, so it can be polled. Tests that write Journal()[1] get a
    // zeroed record while id 1 is not there yet, whose empty reason simply does not match.
    std::map<uint32_t, TCaptureRecord> Journal() { return JournalRecords(iApp.iRoot.ReadFile(KJournal)); }
    // Polls until the newest line of aId has the state. A missing id counts as not yet, and a
    // state that comes and goes between two polls can be missed, so wait for states that last at
    // least a retry delay.
    bool WaitForState(uint32_t aId, ECaptureState aState, double aSeconds = 10)
        {
        return TEndToEnd::WaitFor([&] {
            const auto tmpRecords = Journal();
            const auto tmpFound = tmpRecords.find(aId);
            return tmpFound != tmpRecords.end() && tmpFound->second.iState == aState;
        }, aSeconds);
        }

    TEndToEnd iApp;
    };
}

TEST_F(KeptCaptureTest, FirstCaptureOnAFreshMapFolderIsStoredByItselfOnce)
    {
    iApp.iRoot.MakeDir("/mnt/sdcard/Fresh");
    // The length is given because the text begins with zero bytes and would otherwise end up
    // empty: 4 zeros, 18 characters of path and the closing zero make 23.
    iApp.iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/Fresh/\0", 23));
    iApp.iRoot.WriteFile(std::string(KAppIconFolder) + "Roadwatchcameras.bmp", MakeBmp(22, 22, [](int, int) { return 0x3366CCu; }));
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest("SwitchMapV01|/mnt/sdcard/Fresh/")) << iApp.Log();
    ASSERT_TRUE(WaitForState(1, ECaptureKept));
    // Taken at once after the capture is seen as kept: the first retry is due about 300 ms later,
    // and its requests would spoil the exact comparison with the two expected ones.
    const std::vector<std::string> tmpFirst = iApp.Requests();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((std::vector<std::string>{"FlashMessageV01|Reloading map... |3000", "SwitchMapV01|/mnt/sdcard/Fresh/"}),
              tmpFirst);
    // Then, by itself, the whole request sequence of a standard capture.
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    // Stored is journaled once the POI is added; two requests end the sequence.
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1")) << iApp.Log();
    usleep(1500000); // no further try may follow
    std::vector<std::string> tmpAll = iApp.Requests();
    // Two requests of the first attempt and eight of the retry. This has to be an ASSERT, as the
    // checks below index into the list up to the eighth request of the retry.
    ASSERT_EQ(10u, tmpAll.size()) << iApp.Log();
    const std::vector<std::string> tmpAgain(tmpAll.begin() + 2, tmpAll.end());
    EXPECT_EQ("GetSDKVersionInfoV01", tmpAgain[0]);
    EXPECT_EQ("GetLocationInfoExV01|1151667|4811730", tmpAgain[2]);
    EXPECT_EQ("GetUniqueDeviceIdV01", tmpAgain[3]);
    EXPECT_EQ("MakeUserPoiVisibleV01|Roadwatchcameras|0", tmpAgain[4]);
    EXPECT_EQ(0u, tmpAgain[5].find(KAddPrefix));
    EXPECT_EQ("FlashMessageV01|'Gatso 30 mph' saved |3000", tmpAgain[6]);
    EXPECT_EQ("MakeUserPoiVisibleV01|Roadwatchcameras|1", tmpAgain[7]);
    // Counted over both attempts: the first one asked for the map reload and sent no add, so the
    // single add belongs to the retry.
    EXPECT_EQ(1, Count(tmpAll, "AddPoiV01|"));
    const TCaptureRecord tmpStored = Journal()[1];
    // The journal supplies the name's unknown tail, which proves that the name sent to the peer
    // and the name written to the card are the same.
    EXPECT_EQ(tmpAgain[5], "AddPoiV01|Roadwatchcameras|1151667|4811730|" + std::string(tmpStored.iPoiName) + "|Roadwatchcameras");
    // The attempt made at the capture itself is not counted, just the retry after it.
    EXPECT_EQ(1, tmpStored.iTries);
    }

TEST_F(KeptCaptureTest, RefusedAddIsStoredAtTheNextTryWithTheSameName)
    {
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest("FlashMessageV01|Failed to add POI! |3000")) << iApp.Log();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return strcmp(Journal()[1].iReason, "status 2") == 0; })) << iApp.Log();
    iApp.SetReply("AddPoiV01", "0|");
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(iApp.WaitForRequest("FlashMessageV01|'Gatso 30 mph' saved |3000"));
    usleep(1000000);
    std::vector<std::string> tmpAdds;
    for (const std::string& tmpLine : iApp.Requests())
        {
        if (tmpLine.compare(0, 10, "AddPoiV01|") == 0)
            {
            tmpAdds.push_back(tmpLine);
            }
        }
    ASSERT_GE(tmpAdds.size(), 2u);
    EXPECT_EQ(tmpAdds.front(), tmpAdds.back());
    EXPECT_EQ(0u, tmpAdds.back().find(KAddPrefix));
    // Its events: kept, named, refused, the next try, stored.
    const std::string tmpJournal = iApp.iRoot.ReadFile(KJournal);
    EXPECT_EQ(0u, tmpJournal.find(std::string(KCaptureHeader) + "\n1,"));
    EXPECT_NE(std::string::npos, tmpJournal.find(",failed: status 2,0,nav,812,/mnt/sdcard/UK/\n"));
    EXPECT_NE(std::string::npos, tmpJournal.find(",stored,"));
    }

TEST_F(KeptCaptureTest, KeptCaptureAlreadyInTheCategoryFileIsNotAddedAgain)
    {
    // As a program stopped between the add and its reply leaves it: two
    // named captures kept, the first already in the category file.
    iApp.iRoot.WriteFile(KJournal, JournalOf({NamedCapture(1, "Gatso 30 mph !01already!"),
                                              NamedCapture(2, "Gatso 30 mph !01not-yet!")}));
    const std::string tmpCategory = CategoryFileWith("Gatso 30 mph !01already!");
    iApp.iRoot.WriteFile("/mnt/sdcard/UK/Roadwatchcameras.ov2", tmpCategory);
    iApp.Start();
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(WaitForState(2, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return Count(iApp.Requests(), "MakeUserPoiVisibleV01|Roadwatchcameras|1") == 2; }));
    usleep(300000);
    const std::vector<std::string> tmpRequests = iApp.Requests();
    EXPECT_EQ(0, Count(tmpRequests, "AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01already!"));
    EXPECT_EQ(1, Count(tmpRequests, "AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01not-yet!|"));
    // The driver sees the usual confirmation for both.
    EXPECT_EQ(2, Count(tmpRequests, "FlashMessageV01|'Gatso 30 mph' saved |3000"));
    EXPECT_EQ(tmpCategory, iApp.iRoot.ReadFile("/mnt/sdcard/UK/Roadwatchcameras.ov2"));
    EXPECT_NE(std::string::npos, iApp.Log().find("Capture 1 is already in its category file, not added again\n"));
    }

TEST_F(KeptCaptureTest, CaptureIsGivenUpAfterItsLastTry)
    {
    iApp.iTiming = CKeptCaptures::TTiming{100, 200, 2};
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return strcmp(Journal()[1].iReason, KCaptureGaveUp) == 0; })) << iApp.Log();
    usleep(600000);
    EXPECT_EQ(3, Count(iApp.Requests(), "AddPoiV01|"));
    EXPECT_EQ(2, Journal()[1].iTries);
    EXPECT_NE(std::string::npos, iApp.Log().find("Kept capture 1 given up after 2 tries\n"));
    }

TEST_F(KeptCaptureTest, JournalThatIsNotAFileLeavesTheCaptureAsToday)
    {
    // A directory at the journal's path makes it impossible to open as a file for writing.
    iApp.iRoot.MakeDir(KJournal);
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1")) << iApp.Log();
    // Held in memory all the same: the refused capture goes out again.
    iApp.SetReply("AddPoiV01", "0|");
    ASSERT_TRUE(iApp.WaitForRequest("FlashMessageV01|'Gatso 30 mph' saved |3000")) << iApp.Log();
    const std::vector<std::string> tmpRequests = iApp.Requests();
    // The first sequence has eight requests and the retry may already have added more. The lower
    // bound is what makes the indexes 0 and 5 valid.
    ASSERT_GE(tmpRequests.size(), 8u);
    EXPECT_EQ("GetSDKVersionInfoV01", tmpRequests[0]);
    EXPECT_EQ(0u, tmpRequests[5].find(KAddPrefix));
    const std::string tmpLog = iApp.Log();
    const std::string tmpLine = "Capture journal /mnt/sdcard/Fieldmark/captures.csv is not a regular file, left alone\n";
    ASSERT_NE(std::string::npos, tmpLog.find(tmpLine));
    // Searches again from one character past the first hit. The capture goes through several
    // journal events, yet the message may appear just once.
    EXPECT_EQ(std::string::npos, tmpLog.find(tmpLine, tmpLog.find(tmpLine) + 1));
    }

TEST(KeptCaptureLoadTest, StartUpTakesUpKeptCapturesFromALargeDamagedJournal)
    {
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KAppFolder);
    TCaptureRecord tmpRecord;
    memset(&tmpRecord, 0, sizeof(tmpRecord));
    strcpy(tmpRecord.iLatitude, "4811730");
    strcpy(tmpRecord.iLongitude, "1151667");
    strcpy(tmpRecord.iCategory, "Roadwatchcameras");
    strcpy(tmpRecord.iPeer, "nav");
    char tmpLine[KCaptureLineSize];
    std::string tmpText = std::string(KCaptureHeader) + "\n";
    tmpRecord.iId = 5;
    FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
    tmpText += tmpLine;
    std::string tmpUnknown = tmpLine;
    tmpUnknown.replace(tmpUnknown.find(",kept,"), 6, ",forgotten,");
    tmpText += tmpUnknown;
    tmpRecord.iState = ECaptureStored;
    uint32_t tmpId = 6;
    while (tmpText.size() < 1024 * 1024)
        {
        tmpRecord.iId = tmpId++;
        FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
        tmpText += tmpLine;
        }
    tmpRecord.iId = tmpId;
    tmpRecord.iState = ECaptureKept;
    FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
    tmpText += std::string(tmpLine).substr(0, 30); // cut by a power loss
    tmpRoot.WriteFile(KJournal, tmpText);

    // The first try is due its whole delay after the capture was taken up;
    // the product's delay, so that a slow read (a loaded machine, the
    // sanitizers) cannot use it up before it is looked at.
    CMapFolder tmpMapFolder;
    CNavigationLink tmpLink;
    CKeptCaptures tmpKept(tmpMapFolder, tmpLink);
    const int64_t tmpDelay = CKeptCaptures::KProductTiming.iFirstRetryMs;
    tmpKept.SetTiming(CKeptCaptures::KProductTiming);
    const auto tmpBefore = std::chrono::steady_clock::now();
    PrintedBy([&] { tmpKept.Load(); });
    const int64_t tmpTook =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tmpBefore).count();
    EXPECT_EQ(1, tmpKept.PendingCount());
    EXPECT_GE(tmpKept.MillisecondsToNextTry(), tmpDelay - tmpTook - 1);
    EXPECT_LE(tmpKept.MillisecondsToNextTry(), tmpDelay);
    const std::string tmpLog = tmpRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 3 skipped (an unknown state)\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: a cut last line ignored\n"));
    // Rewritten to its bound: the kept capture is still there, last.
    const std::string tmpAfter = tmpRoot.ReadFile(KJournal);
    EXPECT_LT(tmpAfter.size(), 300u * 1024);
    const auto tmpRecords = JournalRecords(tmpAfter);
    ASSERT_EQ(1u, tmpRecords.count(5));
    EXPECT_EQ(ECaptureKept, tmpRecords.at(5).iState);
    // The next capture goes on from the highest id seen.
    TCaptureRecord tmpNew = tmpRecord;
    PrintedBy([&] { EXPECT_EQ(tmpId, tmpKept.Keep(tmpNew).iId); });
    tmpKept.SetTiming(CKeptCaptures::KProductTiming);
    PrintedBy([&] { tmpKept.Load(); });
    }

TEST_F(KeptCaptureTest, SilentPeerEndsTheSessionWithinTheBoundAndTheCaptureWaitsForTheLink)
    {
    iApp.iReplyTimeoutMs = 1500;
    iApp.SetSilent("AddPoiV01");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest(KAddPrefix, true)) << iApp.Log();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return iApp.Log().find("MakeUserPoiVisibleV01|Roadwatchcameras|1") != std::string::npos; }, 5))
        << iApp.Log();
    // Nothing more goes out on a link that is down, not even the retry.
    usleep(1000000);
    EXPECT_EQ(6u, iApp.Requests().size());
    EXPECT_EQ(ECaptureKept, Journal()[1].iState);
    // The next "Dropmark" is handled; its session brings the link back up,
    // and then the kept capture goes out again.
    iApp.SetReply("AddPoiV01", "0|");
    iApp.ClearRequests();
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
    iApp.Tap(216, 222); // Cancel
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1"));
    EXPECT_EQ(1, Count(iApp.Requests(), KAddPrefix));
    EXPECT_EQ(1, Count(iApp.Requests(), "FlashMessageV01|'Gatso 30 mph' saved |3000"));
    }

TEST_F(KeptCaptureTest, RetryLooksOnlyAtWhatTheCategoryFileGainedSinceTheFirstAdd)
    {
    // A category file whose start this program cannot read (a record kind
    // it does not know): only what came after the first add is looked at.
    const std::string KCategory = "/mnt/sdcard/UK/Roadwatchcameras.ov2";
    const std::string tmpUnknown = std::string(1, '\x09') + Little32(9) + std::string(4, 'u');
    iApp.iRoot.WriteFile(KCategory, std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8) + tmpUnknown);
    iApp.iReplyTimeoutMs = 1500;
    iApp.SetSilent("AddPoiV01");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest(KAddPrefix, true)) << iApp.Log();
    // The navigation application stored it; its reply never came.
    std::string tmpName;
    for (const std::string& tmpRequest : iApp.Requests())
        {
        if (tmpRequest.compare(0, KAddPrefix.size(), KAddPrefix) == 0)
            {
            const size_t tmpStart = KAddPrefix.size() - strlen("Gatso 30 mph !01");
            tmpName = tmpRequest.substr(tmpStart, tmpRequest.find('|', tmpStart) - tmpStart);
            }
        }
    ASSERT_FALSE(tmpName.empty());
    const std::string tmpPoi = CategoryFileWith(tmpName).substr(8);
    FILE* tmpFile = fopen(iApp.iRoot.HostPath(KCategory).c_str(), "ab");
    ASSERT_NE(nullptr, tmpFile);
    fwrite(tmpPoi.data(), 1, tmpPoi.size(), tmpFile);
    fclose(tmpFile);
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return iApp.Log().find("MakeUserPoiVisibleV01|Roadwatchcameras|1") != std::string::npos; }, 5))
        << iApp.Log();
    iApp.SetReply("AddPoiV01", "0|");
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
    iApp.Tap(216, 222); // Cancel
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    EXPECT_EQ(1, Count(iApp.Requests(), KAddPrefix));
    EXPECT_NE(std::string::npos, iApp.Log().find("Capture 1 is already in its category file, not added again\n"));
    }

TEST_F(KeptCaptureTest, WhatCouldNotBeJournaledIsWrittenOnceTheCardTakesIt)
    {
    iApp.iRoot.MakeDir(KJournal);
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest("FlashMessageV01|'Gatso 30 mph' saved |3000")) << iApp.Log();
    // Frees the journal's path while the program runs. rmdir succeeds only on an empty directory,
    // so the check also shows that nothing was put inside it. The leading slash is dropped to make
    // the path relative to the root.
    ASSERT_EQ(0, rmdir(iApp.iRoot.Join(KJournal.substr(1)).c_str()));
    // The stored capture's end reaches the journal within about a second,
    // and it is not sent again.
    ASSERT_TRUE(WaitForState(1, ECaptureStored, 5)) << iApp.Log();
    usleep(500000);
    // Writing the journal late must not look like a capture still to be sent: the one add is the
    // original one.
    EXPECT_EQ(1, Count(iApp.Requests(), KAddPrefix));
    EXPECT_EQ(1u, Journal().size());
    }

TEST_F(KeptCaptureTest, RefusedCustomCaptureGoesOutAgainAsACustomCapture)
    {
    // One setting to a line: no rotation, timer off, and the name of the custom category.
    iApp.iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nSpeedtraps\r\n");
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
    iApp.Tap(265, 156); // page 2
    iApp.Tap(159, 156); // "Custom POI"
    iApp.Tap(53, 65);   // "Speedtraps"
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return strcmp(Journal()[1].iReason, "status 2") == 0; })) << iApp.Log();
    // Another place now: the name stays the one it was given.
    iApp.SetReply("GetLocationInfoExV01", "0|x|y|z|Elm Road|7|w|Leeds|");
    // Changed after the location reply, so that a try which is accepted already meets the new
    // place. With the other order a retry could succeed on the old address and prove nothing.
    iApp.SetReply("AddPoiV01", "0|");
    ASSERT_TRUE(iApp.WaitForRequest("FlashMessageV01|'Speedtraps' saved |3000")) << iApp.Log();
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1"));
    usleep(300000);
    const std::vector<std::string> tmpRequests = iApp.Requests();
    // Two sequences of seven, one request shorter than a standard capture since the device id is
    // not asked for.
    ASSERT_EQ(14u, tmpRequests.size()) << iApp.Log();
    const std::vector<std::string> tmpFirst(tmpRequests.begin(), tmpRequests.begin() + 7);
    std::vector<std::string> tmpAgain(tmpRequests.begin() + 7, tmpRequests.end());
    EXPECT_EQ("FlashMessageV01|Failed to add POI! |3000", tmpFirst[5]);
    EXPECT_EQ("FlashMessageV01|'Speedtraps' saved |3000", tmpAgain[5]);
    // The flash message is the one entry that may differ between the two sequences. Once it is
    // made equal, the lists can be compared whole, the add with its name included.
    tmpAgain[5] = tmpFirst[5];
    EXPECT_EQ(tmpFirst, tmpAgain); // no "GetUniqueDeviceIdV01", the same add
    // The address is that of the first location reply, not Elm Road in Leeds, which the retry was
    // told.
    EXPECT_EQ("AddPoiV01|Speedtraps|1151667|4811730|12 Main Street, Bristol|Roadwatchcameras", tmpAgain[4]);
    EXPECT_EQ(ECaptureCustom, Journal()[1].iKind);
    }

TEST_F(KeptCaptureTest, RetriesFailQuietlyAndTheStoredCaptureIsConfirmedOnce)
    {
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return Journal()[1].iTries >= 2 && Count(iApp.Requests(), "AddPoiV01|") >= 3; }))
        << iApp.Log();
    iApp.SetReply("AddPoiV01", "0|");
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1"));
    usleep(500000);
    const std::vector<std::string> tmpRequests = iApp.Requests();
    // Only the driver's own try told of its failure.
    EXPECT_EQ(1, Count(tmpRequests, "FlashMessageV01|Failed to add POI! |3000")) << iApp.Log();
    EXPECT_EQ(1, Count(tmpRequests, "FlashMessageV01|'Gatso 30 mph' saved |3000"));
    EXPECT_EQ(0u, tmpRequests[6].find("FlashMessageV01|Failed to add POI!"));
    }

TEST_F(KeptCaptureTest, DropmarkDuringARetrysWaitStartsTheSessionAtOnce)
    {
    // The product's reply bound: a retry that waits on a silent peer would
    // hold the program for 30 s.
    iApp.iReplyTimeoutMs = KReplyTimeoutMilliseconds;
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return strcmp(Journal()[1].iReason, "status 2") == 0; })) << iApp.Log();
    iApp.SetSilent("AddPoiV01");
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return Count(iApp.Requests(), "AddPoiV01|") == 2; })) << iApp.Log();
    usleep(200000); // the retry waits for its reply
    iApp.SetOwner(0xFFFF); // the screen's old owner, as on the device
    const auto tmpStart = std::chrono::steady_clock::now();
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248), 3)) << iApp.Log();
    EXPECT_LT(std::chrono::steady_clock::now() - tmpStart, std::chrono::seconds(2));
    EXPECT_NE(std::string::npos, iApp.Log().find("Kept capture 1 gave way to a command from the navigation application\n"));
    iApp.Tap(216, 222); // Cancel
    // Tried again later, the try that gave way not counted.
    iApp.SetReply("AddPoiV01", "0|");
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    EXPECT_EQ(1, Journal()[1].iTries);
    EXPECT_EQ(1, Count(iApp.Requests(), "FlashMessageV01|'Gatso 30 mph' saved |3000"));
    }

TEST_F(KeptCaptureTest, CategoryLeftHiddenByACutSequenceIsShownOnceTheLinkIsUp)
    {
    iApp.iReplyTimeoutMs = 1000;
    iApp.SetSilent("FlashMessageV01");
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return iApp.Log().find("Link down, not sent: MakeUserPoiVisibleV01") != std::string::npos; }, 5))
        << iApp.Log();
    iApp.SetReply("FlashMessageV01", "0|");
    iApp.ClearRequests();
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
    iApp.Tap(216, 222); // Cancel: this session sends nothing itself
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1")) << iApp.Log();
    usleep(300000);
    EXPECT_EQ(std::vector<std::string>{"MakeUserPoiVisibleV01|Roadwatchcameras|1"}, iApp.Requests());
    }

TEST_F(KeptCaptureTest, CaptureStoredInTheMapItWasMadeInIsNotAddedToTheNextMap)
    {
    // Made and stored in map A, its reply lost, the program started again
    // with map UK the current one.
    TCaptureRecord tmpRecord = NamedCapture(1, "Gatso 30 mph !01in-map-a!");
    strcpy(tmpRecord.iMapFolder, "/mnt/sdcard/A/");
    iApp.iRoot.WriteFile(KJournal, JournalOf({tmpRecord}));
    iApp.iRoot.MakeDir("/mnt/sdcard/A");
    iApp.iRoot.WriteFile("/mnt/sdcard/A/Roadwatchcameras.ov2", CategoryFileWith(tmpRecord.iPoiName));
    iApp.Start();
    ASSERT_TRUE(WaitForState(1, ECaptureStored)) << iApp.Log();
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1"));
    EXPECT_EQ(0, Count(iApp.Requests(), "AddPoiV01|"));
    EXPECT_EQ(8u, iApp.iRoot.ReadFile("/mnt/sdcard/UK/Roadwatchcameras.ov2").size());
    EXPECT_EQ("/mnt/sdcard/A/", std::string(Journal()[1].iMapFolder));
    }

TEST_F(KeptCaptureTest, SameCameraCapturedAgainAfterAFreshMapIsOnePoi)
    {
    // Tries wait long enough for the driver to capture again first.
    iApp.iTiming = CKeptCaptures::TTiming{8000, 16000, 10};
    iApp.iRoot.MakeDir("/mnt/sdcard/Fresh");
    iApp.iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/Fresh/\0", 23));
    iApp.iRoot.WriteFile(std::string(KAppIconFolder) + "Roadwatchcameras.bmp", MakeBmp(22, 22, [](int, int) { return 0x3366CCu; }));
    iApp.Start();
    CaptureGatso30();
    ASSERT_TRUE(iApp.WaitForRequest("SwitchMapV01|/mnt/sdcard/Fresh/")) << iApp.Log();
    // Its reply taken (the harness's next "Dropmark" would have the reply's
    // own file names).
    ASSERT_TRUE(TEndToEnd::WaitFor([&] {
        const std::string tmpLog = iApp.Log();
        const size_t tmpSwitch = tmpLog.find("Send Command SwitchMapV01");
        return tmpSwitch != std::string::npos && tmpLog.find("Number of Fields", tmpSwitch) != std::string::npos;
    }));
    // "Reloading map... ": the driver captures the same camera again.
    CaptureGatso30();
    ASSERT_TRUE(WaitForState(1, ECaptureStored, 5)) << iApp.Log();
    ASSERT_TRUE(WaitForState(2, ECaptureMerged)) << iApp.Log();
    EXPECT_STREQ("into 1", Journal()[2].iReason);
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1"));
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return iApp.Owner() == 0; }));
    // Another camera at the same place (the other side) is a POI of its own.
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(5, 100, MakeRGB565(232, 244, 248))) << iApp.Log();
    iApp.Tap(53, 65);
    iApp.Tap(53, 65);
    iApp.Tap(159, 65);
    ASSERT_TRUE(WaitForState(3, ECaptureStored)) << iApp.Log();
    usleep(500000);
    const std::vector<std::string> tmpRequests = iApp.Requests();
    EXPECT_EQ(2, Count(tmpRequests, "AddPoiV01|")) << iApp.Log();
    EXPECT_EQ(2, Count(tmpRequests, "FlashMessageV01|'Gatso 30 mph' saved |3000"));
    EXPECT_EQ(0, Count(tmpRequests, "FlashMessageV01|Failed"));
    EXPECT_NE(std::string::npos,
              iApp.Log().find("Capture 2 is the same camera as kept capture 1: merged, one POI at its position\n"));
    EXPECT_EQ(1, Journal()[3].iDirectionValue);
    }

namespace
{
// aCount kept captures of the example fix, each under a name of its own.
std::vector<TCaptureRecord> ManyCaptures(uint32_t aCount)
    {
    std::vector<TCaptureRecord> tmpRecords;
    for (uint32_t tmpId = 1; tmpId <= aCount; ++tmpId)
        {
        tmpRecords.push_back(NamedCapture(tmpId, ("Gatso 30 mph !01c" + std::to_string(tmpId) + "!").c_str()));
        }
    return tmpRecords;
    }

// The adds of each of those captures among aRequests, by id (0: others of
// that form).
std::vector<int> AddsOf(uint32_t aCount, const std::vector<std::string>& aRequests)
    {
    std::vector<int> tmpAdds(aCount + 1, 0);
    const std::string tmpPrefix = "AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01c";
    for (const std::string& tmpLine : aRequests)
        {
        if (tmpLine.compare(0, tmpPrefix.size(), tmpPrefix) != 0)
            {
            continue;
            }
        const unsigned long tmpId = strtoul(tmpLine.c_str() + tmpPrefix.size(), nullptr, 10);
        tmpAdds[tmpId <= aCount ? tmpId : 0] += 1;
        }
    return tmpAdds;
    }

int StoredCount(const std::map<uint32_t, TCaptureRecord>& aRecords)
    {
    int tmpCount = 0;
    for (const auto& tmpEntry : aRecords)
        {
        tmpCount += tmpEntry.second.iState == ECaptureStored ? 1 : 0;
        }
    return tmpCount;
    }
}

TEST_F(KeptCaptureTest, FortyKeptCapturesEachTakeTheirTurnAndAreStoredOnce)
    {
    // More than the program holds at once, with the peer refusing: every
    // one is still tried.
    const uint32_t tmpCount = 40;
    iApp.iRoot.WriteFile(KJournal, JournalOf(ManyCaptures(tmpCount)));
    iApp.SetReply("AddPoiV01", "2|");
    iApp.Start();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return iApp.Log().find("Capture journal: 40 events read") != std::string::npos; }))
        << iApp.Log();
    // A line that only a journal read again after start-up would find.
    char tmpLine[KCaptureLineSize];
    const int tmpLength = FormatCaptureLine(NamedCapture(5000, "Gatso 30 mph !01c0!"), tmpLine, sizeof(tmpLine));
    const int tmpJournal = open(iApp.iRoot.Join(KJournal.substr(1)).c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(tmpLength, write(tmpJournal, tmpLine, static_cast<size_t>(tmpLength)));
    close(tmpJournal);
    ASSERT_TRUE(TEndToEnd::WaitFor([&] {
        const std::vector<int> tmpAdds = AddsOf(tmpCount, iApp.Requests());
        return std::count(tmpAdds.begin() + 1, tmpAdds.end(), 0) == 0;
    }, 30)) << iApp.Log();
    iApp.SetReply("AddPoiV01", "0|");
    iApp.ClearRequests();
    ASSERT_TRUE(TEndToEnd::WaitFor([&] { return StoredCount(Journal()) == static_cast<int>(tmpCount); }, 30))
        << iApp.Log();
    usleep(500000);
    const std::vector<int> tmpAdds = AddsOf(tmpCount, iApp.Requests());
    EXPECT_LE(*std::max_element(tmpAdds.begin() + 1, tmpAdds.end()), 1);
    EXPECT_EQ(0, tmpAdds[0]); // nor the line added after start-up
    }

TEST(KeptCaptureLoadTest, ThousandKeptCapturesInAJournalPastItsBoundAreAllHeldAndKept)
    {
    // 1,000 kept captures after enough stored events to pass the bound.
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KAppFolder);
    const uint32_t tmpCount = 1000;
    std::vector<TCaptureRecord> tmpRecords;
    for (uint32_t tmpId = 2001; tmpId <= 3000; ++tmpId)
        {
        tmpRecords.push_back(NamedCapture(tmpId, "Gatso 30 mph !01gone!"));
        tmpRecords.back().iState = ECaptureStored;
        }
    const std::vector<TCaptureRecord> tmpKept = ManyCaptures(tmpCount);
    tmpRecords.insert(tmpRecords.end(), tmpKept.begin(), tmpKept.end());
    const std::string tmpBefore = JournalOf(tmpRecords);
    ASSERT_GT(tmpBefore.size(), static_cast<size_t>(CCaptureJournal::KRewriteSize));
    tmpRoot.WriteFile(KJournal, tmpBefore);
    CMapFolder tmpMapFolder;
    CNavigationLink tmpLink;
    CKeptCaptures tmpOutbox(tmpMapFolder, tmpLink);
    PrintedBy([&] { tmpOutbox.Load(); });
    EXPECT_EQ(static_cast<int>(tmpCount), tmpOutbox.PendingCount());
    // Rewritten to its bound with every kept capture in it, as the next
    // start reads it.
    const std::string tmpAfter = tmpRoot.ReadFile(KJournal);
    EXPECT_LT(tmpAfter.size(), tmpBefore.size());
    const auto tmpLatest = JournalRecords(tmpAfter);
    int tmpStillKept = 0;
    for (uint32_t tmpId = 1; tmpId <= tmpCount; ++tmpId)
        {
        tmpStillKept += tmpLatest.count(tmpId) == 1 && tmpLatest.at(tmpId).iState == ECaptureKept ? 1 : 0;
        }
    EXPECT_EQ(static_cast<int>(tmpCount), tmpStillKept);
    PrintedBy([&] { tmpOutbox.Load(); });
    EXPECT_EQ(static_cast<int>(tmpCount), tmpOutbox.PendingCount());
    tmpRoot.WriteFile(KJournal, "");
    PrintedBy([&] { tmpOutbox.Load(); });
    }

TEST(KeptCaptureLoadTest, CapturesPastTheHeldOnesAreKeptOrLoggedAsNotKept)
    {
    // 40 captures, each another camera, on a card that takes the journal
    // and on one that does not.
    for (const bool tmpWritable : {true, false})
        {
        TTempRoot tmpRoot;
        tmpRoot.MakeDir(KAppFolder);
        if (!tmpWritable)
            {
            tmpRoot.MakeDir(KJournal);
            }
        CMapFolder tmpMapFolder;
        CNavigationLink tmpLink;
        CKeptCaptures tmpOutbox(tmpMapFolder, tmpLink);
        PrintedBy([&] { tmpOutbox.Load(); });
        for (uint32_t tmpId = 1; tmpId <= 40; ++tmpId)
            {
            TCaptureRecord tmpCapture = NamedCapture(0, "");
            snprintf(tmpCapture.iLatitude, sizeof(tmpCapture.iLatitude), "%u", 4811730 + 1000 * tmpId);
            PrintedBy([&] { tmpOutbox.Keep(tmpCapture); });
            }
        const std::string tmpLog = tmpRoot.ReadFile(KRunLogFile);
        const size_t tmpNotKept = tmpLog.find(
            "Capture 33: 32 captures wait to be journaled; this one is not kept if its first try fails\n");
        EXPECT_EQ(tmpWritable ? 40 : 32, tmpOutbox.PendingCount()) << tmpWritable;
        EXPECT_EQ(tmpWritable, tmpNotKept == std::string::npos) << tmpLog;
        EXPECT_EQ(std::string::npos, tmpLog.find("this one waits in the journal")) << tmpLog;
        if (tmpWritable)
            {
            tmpRoot.WriteFile(KJournal, "");
            }
        PrintedBy([&] { tmpOutbox.Load(); }); // forgets them
        }
    }

namespace
{
// aLine with its type value (the first number after the fix) made no number.
std::string DamagedLine(const TCaptureRecord& aRecord)
    {
    std::string tmpLine = JournalOf({aRecord}).substr(strlen(KCaptureHeader) + 1);
    tmpLine.replace(tmpLine.find(",1,Gatso,"), 9, ",x,Gatso,");
    return tmpLine;
    }
}

TEST(KeptCaptureLoadTest, OnlyTheLatestLineOfACaptureDecidesWhatItIs)
    {
    TCaptureRecord tmpStored = NamedCapture(5, "Gatso 30 mph !01second!");
    tmpStored.iState = ECaptureStored;
    const std::string tmpFirst = JournalOf({NamedCapture(5, "Gatso 30 mph !01first!")});
    const std::string tmpSecond = JournalOf({NamedCapture(5, "Gatso 30 mph !01second!")}).substr(strlen(KCaptureHeader) + 1);
    const struct
        {
        const char* iName;
        std::string iJournal;
        int iPending;
        const char* iHeldName; // the held capture's POI name; null when none is held
        const char* iReport;   // the skip logged; null when none is
        } KCases[] = {
        // An earlier line damaged in a column the latest line also has.
        {"damaged superseded line", std::string(KCaptureHeader) + "\n" + DamagedLine(NamedCapture(5, "Gatso 30 mph !01first!"))
                                        + tmpSecond,
         1, "Gatso 30 mph !01second!", nullptr},
        // The latest line of a waiting capture damaged: the line before it
        // is what the capture is.
        {"damaged latest line of a waiting capture", tmpFirst + DamagedLine(NamedCapture(5, "Gatso 30 mph !01second!")), 1,
         "Gatso 30 mph !01first!", "Capture journal: line 3 skipped (a number column that holds no number)\n"},
        // A stored line says it was stored, whatever its other columns hold.
        {"damaged stored line", tmpFirst + DamagedLine(tmpStored), 0, nullptr, nullptr},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpRoot;
        tmpRoot.MakeDir(KAppFolder);
        tmpRoot.WriteFile(KJournal, tmpCase.iJournal);
        CMapFolder tmpMapFolder;
        CNavigationLink tmpLink;
        CKeptCaptures tmpOutbox(tmpMapFolder, tmpLink);
        PrintedBy([&] { tmpOutbox.Load(); });
        EXPECT_EQ(tmpCase.iPending, tmpOutbox.PendingCount());
        const std::string tmpLog = tmpRoot.ReadFile(KRunLogFile);
        if (tmpCase.iReport != nullptr)
            {
            EXPECT_NE(std::string::npos, tmpLog.find(tmpCase.iReport)) << tmpLog;
            }
        else
            {
            EXPECT_EQ(std::string::npos, tmpLog.find("skipped")) << tmpLog;
            }
        // The same camera again: merged into the held capture, which comes
        // back whole; with none held, a capture of its own after id 5.
        TCaptureRecord* tmpHeld = nullptr;
        PrintedBy([&] { tmpHeld = &tmpOutbox.Keep(ExampleCapture(0)); });
        EXPECT_EQ(tmpCase.iHeldName != nullptr ? 5u : 6u, tmpHeld->iId);
        EXPECT_STREQ(tmpCase.iHeldName != nullptr ? tmpCase.iHeldName : "", tmpHeld->iPoiName);
        EXPECT_STREQ("4811730", tmpHeld->iLatitude);
        EXPECT_STREQ("Gatso", tmpHeld->iTypeLabel);
        }
    }

TEST(KeptCaptureLoadTest, RewriteKeepsTheLatestReadableLineOfEachWaitingCapture)
    {
    // Capture 5's first line damaged, capture 6's latest; both long before
    // the last events the rewrite keeps.
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KAppFolder);
    std::string tmpText = JournalOf({NamedCapture(6, "Gatso 30 mph !01six!")}) + DamagedLine(NamedCapture(5, "Gatso 30 mph !01bad!"))
                          + JournalOf({NamedCapture(5, "Gatso 30 mph !01five!")}).substr(strlen(KCaptureHeader) + 1)
                          + DamagedLine(NamedCapture(6, "Gatso 30 mph !01bad!"));
    std::vector<TCaptureRecord> tmpStored;
    for (uint32_t tmpId = 100; tmpId < 2100; ++tmpId)
        {
        tmpStored.push_back(NamedCapture(tmpId, "Gatso 30 mph !01gone!"));
        tmpStored.back().iState = ECaptureStored;
        }
    tmpText += JournalOf(tmpStored).substr(strlen(KCaptureHeader) + 1);
    ASSERT_GT(tmpText.size(), static_cast<size_t>(CCaptureJournal::KRewriteSize));
    tmpRoot.WriteFile(KJournal, tmpText);
    CMapFolder tmpMapFolder;
    CNavigationLink tmpLink;
    CKeptCaptures tmpOutbox(tmpMapFolder, tmpLink);
    PrintedBy([&] { tmpOutbox.Load(); });
    EXPECT_EQ(2, tmpOutbox.PendingCount());
    const std::string tmpAfter = tmpRoot.ReadFile(KJournal);
    EXPECT_NE(std::string::npos, tmpRoot.ReadFile(KRunLogFile).find("Capture journal rewritten: 1003 lines")) << tmpRoot.ReadFile(KRunLogFile);
    EXPECT_EQ(std::string::npos, tmpAfter.find("!01bad!"));
    const auto tmpLatest = JournalRecords(tmpAfter);
    ASSERT_EQ(1u, tmpLatest.count(5));
    ASSERT_EQ(1u, tmpLatest.count(6));
    EXPECT_STREQ("Gatso 30 mph !01five!", tmpLatest.at(5).iPoiName);
    EXPECT_STREQ("Gatso 30 mph !01six!", tmpLatest.at(6).iPoiName);
    EXPECT_EQ(1u, tmpLatest.count(2099));
    EXPECT_EQ(0u, tmpLatest.count(1099));
    }
