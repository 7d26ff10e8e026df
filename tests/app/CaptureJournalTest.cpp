/*
 * Exercises the capture journal, a text file with a header line and one line per event, through a
 * temporary root. The tests either append through the journal and look at the file, or write a
 * file by hand and look at what Read passes to a callback, what it counts and what it logs.
 * Expected lines come from the same formatter the journal's records use, so a test damages a good
 * line in one place and leaves the rest valid. Later tests cover rewriting a large journal, line
 * offsets and a read that can be repeated in full.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "TestSupport.h"
#include "app/CCaptureJournal.h"
#include "app/RunLog.h"

namespace
{
const std::string KJournal = CCaptureJournal::KPath;

// The text ends in its own newline, which is why the tests join these lines without adding one,
// but add one after the header and after rubbish.
std::string LineOf(const TCaptureRecord& aRecord)
    {
    char tmpLine[KCaptureLineSize];
    FormatCaptureLine(aRecord, tmpLine, sizeof(tmpLine));
    return tmpLine;
    }

struct TRead
    {
    std::vector<uint32_t> iIds;
    std::vector<ECaptureState> iStates;
    };

// Keeps repeated ids, as a capture has a line for each of its events; the two vectors stay in
// step, so iStates[i] belongs to iIds[i].
void Collect(const TCaptureRecord& aRecord, void* aContext)
    {
    TRead& tmpRead = *static_cast<TRead*>(aContext);
    tmpRead.iIds.push_back(aRecord.iId);
    tmpRead.iStates.push_back(aRecord.iState);
    }

// iRoot is declared before iJournal, so the root is there before the journal is built and goes
// only after the journal is destroyed.
class CaptureJournalTest : public ::testing::Test
    {
protected:
    void SetUp() override { iRoot.MakeDir(KAppFolder); }
    std::string Log() const { return iRoot.ReadFile(RunLogPath()); }
    bool Read(TRead& aRead, CCaptureJournal::TReadCounts& aCounts)
        {
        // PrintedBy returns the printed text, not the result of the call, so the result leaves the
        // lambda through iResult. The text is dropped here because the tests read the log file
        // instead.
        PrintedBy([&] { iResult = iJournal.Read(&Collect, &aRead, aCounts); });
        return iResult;
        }
    TTempRoot iRoot;
    CCaptureJournal iJournal;
    bool iResult = false;
    };
}

TEST_F(CaptureJournalTest, AppendsAfterAHeaderAndReadsBackInOrder)
    {
    ASSERT_TRUE(iJournal.Append(ExampleCapture(1)));
    ASSERT_TRUE(iJournal.Append(ExampleCapture(2)));
    ASSERT_TRUE(iJournal.Append(ExampleCapture(1, ECaptureStored)));
    EXPECT_EQ(std::string(KCaptureHeader) + "\n" + LineOf(ExampleCapture(1)) + LineOf(ExampleCapture(2)) +
                  LineOf(ExampleCapture(1, ECaptureStored)),
              iRoot.ReadFile(KJournal));
    EXPECT_EQ(static_cast<long>(iRoot.ReadFile(KJournal).size()), iJournal.Size());
    TRead tmpRead;
    CCaptureJournal::TReadCounts tmpCounts;
    ASSERT_TRUE(Read(tmpRead, tmpCounts));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 1}), tmpRead.iIds);
    EXPECT_EQ(ECaptureStored, tmpRead.iStates[2]);
    // The header counts as a line: 1 + 3 events.
    EXPECT_EQ(4, tmpCounts.iLines);
    EXPECT_EQ(0, tmpCounts.iSkipped);
    EXPECT_FALSE(tmpCounts.iTorn);
    }

TEST_F(CaptureJournalTest, BadLinesAreSkippedAndLoggedAndACutLastLineIgnored)
    {
    std::string tmpUnknown = LineOf(ExampleCapture(2));
    // The commas on both sides keep the search to a whole column, so a label that happened to
    // contain the word would not be hit.
    tmpUnknown.replace(tmpUnknown.find(",kept,"), 6, ",mislaid,");
    // Forty characters without a newline stand for a write that was broken off.
    const std::string tmpTorn = LineOf(ExampleCapture(3)).substr(0, 40);
    iRoot.WriteFile(KJournal, std::string(KCaptureHeader) + "\n" + LineOf(ExampleCapture(1)) + tmpUnknown +
                                  "rubbish\n" + std::string(5000, 'y') + "\n" + tmpTorn);
    TRead tmpRead;
    CCaptureJournal::TReadCounts tmpCounts;
    ASSERT_TRUE(Read(tmpRead, tmpCounts));
    EXPECT_EQ(std::vector<uint32_t>{1}, tmpRead.iIds);
    EXPECT_EQ(3, tmpCounts.iSkipped);
    EXPECT_TRUE(tmpCounts.iTorn);
    const std::string tmpLog = Log();
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 3 skipped (an unknown state)\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 4 skipped (fewer columns than the header names)\n"));
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 5 skipped (a line longer than any record)\n"));
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: a cut last line ignored\n"));
    // The next event starts a line of its own after the cut one.
    PrintedBy([&] { iResult = iJournal.Append(ExampleCapture(4)); });
    ASSERT_TRUE(iResult);
    const std::string tmpText = iRoot.ReadFile(KJournal);
    // Compares just the tail of the file: the cut text, the newline that Append has to put in, and
    // the new line. Without that newline the new event would be glued to the cut text and lost
    // with it.
    EXPECT_EQ(tmpTorn + "\n" + LineOf(ExampleCapture(4)), tmpText.substr(tmpText.size() - tmpTorn.size() - 1 - LineOf(ExampleCapture(4)).size()));
    TRead tmpAgain;
    ASSERT_TRUE(Read(tmpAgain, tmpCounts));
    // The cut text is now a complete line, but still no record, so it adds no id.
    EXPECT_EQ((std::vector<uint32_t>{1, 4}), tmpAgain.iIds);
    }

TEST_F(CaptureJournalTest, JournalThatIsNotARegularFileIsLeftAlone)
    {
    const struct
        {
        const char* iName;
        bool iFifo;
        } KCases[] = {{"folder", false}, {"FIFO", true}};
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // Each case has a root and a journal of its own, so what one case has already logged
        // cannot silence the message in the next.
        TTempRoot tmpRoot;
        tmpRoot.MakeDir(KAppFolder);
        if (tmpCase.iFifo)
            {
            // A plain open of a FIFO waits for the other end, so a journal that opened it without
            // looking first could hang this test instead of failing it.
            ASSERT_EQ(0, mkfifo(tmpRoot.HostPath(KCaptureJournalFile).c_str(), 0600));
            }
        else
            {
            tmpRoot.MakeDir(KJournal);
            }
        CCaptureJournal tmpJournal;
        TRead tmpRead;
        CCaptureJournal::TReadCounts tmpCounts;
        // Both start as true, the opposite of what is expected, so the false values must come from
        // the calls.
        bool tmpRead1 = true;
        bool tmpAppend = true;
        PrintedBy([&] {
            tmpRead1 = tmpJournal.Read(&Collect, &tmpRead, tmpCounts);
            tmpAppend = tmpJournal.Append(ExampleCapture(1));
            // One more attempt on the same journal, to give a repeated message the chance to show
            // up in the log.
            tmpJournal.Append(ExampleCapture(2));
        });
        EXPECT_FALSE(tmpRead1);
        EXPECT_FALSE(tmpAppend);
        struct stat tmpInfo;
        ASSERT_EQ(0, stat(tmpRoot.HostPath(KCaptureJournalFile).c_str(), &tmpInfo));
        // For the FIFO this shows it was not replaced by a regular file; for the folder it shows
        // only that no FIFO took its place.
        EXPECT_EQ(tmpCase.iFifo, S_ISFIFO(tmpInfo.st_mode));
        const std::string tmpLog = tmpRoot.ReadFile(RunLogPath());
        const std::string tmpLine = "Capture journal /mnt/sdcard/Fieldmark/captures.csv is not a regular file, left alone\n";
        ASSERT_NE(std::string::npos, tmpLog.find(tmpLine)) << tmpLog;
        // Searches again from one character past the first hit, so any second copy of the line
        // would be found.
        EXPECT_EQ(std::string::npos, tmpLog.find(tmpLine, tmpLog.find(tmpLine) + 1)) << "logged once";
        }
    }

TEST_F(CaptureJournalTest, UnwritableJournalIsLoggedOnceUntilItWorksAgain)
    {
    // A file in the application folder's place takes no journal, for root
    // too (which writes through permissions).
    std::string tmpFolder = iRoot.HostPath(KAppFolder);
    tmpFolder.pop_back(); // the folder entry itself, without its trailing '/'
    // rmdir removes an empty folder only, so this has to come before anything is written there.
    ASSERT_EQ(0, rmdir(tmpFolder.c_str()));
    iRoot.WriteFile(KAppFolder, "a file where the folder should be");
    // The run log is on the same card: its lines are read from stdout.
    std::string tmpLog = PrintedBy([&] {
        EXPECT_FALSE(iJournal.Append(ExampleCapture(1)));
        EXPECT_FALSE(iJournal.Append(ExampleCapture(2)));
    });
    unlink(tmpFolder.c_str());
    iRoot.MakeDir(KAppFolder);
    // The output is added to that of the failed attempts, so the search for a second failure
    // message below covers the recovery as well.
    tmpLog += PrintedBy([&] { EXPECT_TRUE(iJournal.Append(ExampleCapture(3))); });
    // Only the start of the message, up to where the wording may vary.
    const std::string tmpFailure = "Capture journal /mnt/sdcard/Fieldmark/captures.csv cannot be written";
    ASSERT_NE(std::string::npos, tmpLog.find(tmpFailure)) << tmpLog;
    EXPECT_EQ(std::string::npos, tmpLog.find(tmpFailure, tmpLog.find(tmpFailure) + 1)) << "logged once";
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal written again\n")) << tmpLog;
    }

TEST_F(CaptureJournalTest, RewriteKeepsTheLastEventsAndEveryPendingCapture)
    {
    // About 1 MB of events: capture 1 kept early on, then many stored ones.
    std::string tmpText = std::string(KCaptureHeader) + "\n" + LineOf(ExampleCapture(1));
    // Always the next free id: after the loop the last event has tmpId - 1, and as ids start at 1
    // that is also the number of records.
    uint32_t tmpId = 2;
    while (tmpText.size() < 1024 * 1024)
        {
        tmpText += LineOf(ExampleCapture(tmpId++, ECaptureStored));
        }
    iRoot.WriteFile(KJournal, tmpText);
    TRead tmpRead;
    CCaptureJournal::TReadCounts tmpCounts;
    ASSERT_TRUE(Read(tmpRead, tmpCounts));
    EXPECT_EQ(static_cast<int>(tmpId - 1), tmpCounts.iRecords);
    EXPECT_TRUE(iJournal.NeedsRewrite());
    const TCaptureRecord tmpPending = ExampleCapture(1);
    // Rewrite takes pointers to the pending captures and their count. Capture 1 is the oldest line
    // of the file, far outside the events that are kept, so it survives only through this list.
    const TCaptureRecord* tmpList[] = {&tmpPending};
    PrintedBy([&] { EXPECT_TRUE(iJournal.Rewrite(tmpList, 1)); });
    TRead tmpAfter;
    ASSERT_TRUE(Read(tmpAfter, tmpCounts));
    ASSERT_EQ(static_cast<size_t>(CCaptureJournal::KKeptEvents + 1), tmpAfter.iIds.size());
    // The kept events run from tmpId - KKeptEvents to tmpId - 1. If tmpId were 5000 and 1000
    // events were kept, they would be 4000 to 4999. The pending capture follows them as the last
    // line.
    EXPECT_EQ(tmpId - CCaptureJournal::KKeptEvents, tmpAfter.iIds.front());
    EXPECT_EQ(tmpId - 1, tmpAfter.iIds[CCaptureJournal::KKeptEvents - 1]);
    EXPECT_EQ(1u, tmpAfter.iIds.back());
    EXPECT_EQ(ECaptureKept, tmpAfter.iStates.back());
    EXPECT_LT(iRoot.ReadFile(KJournal).size(), 300u * 1024);
    // No partly written file may stay behind next to the journal.
    EXPECT_FALSE(iRoot.Exists(KJournal + ".part"));
    // Right after a rewrite another is not due, even when it stays large.
    EXPECT_FALSE(iJournal.NeedsRewrite());
    }

TEST_F(CaptureJournalTest, LineWithANulByteIsSkippedAloneAndTheNextOneRead)
    {
    std::string tmpNul = LineOf(ExampleCapture(2));
    // Overwrites the 'e' of the state column. Code that took the line for a C string would see it
    // end there, and could lose its place for the lines after it.
    tmpNul[tmpNul.find(",kept,") + 2] = '\0';
    std::string tmpLastNul = LineOf(ExampleCapture(4));
    // The damaged last line still has its newline, so it must count as skipped and not as cut.
    tmpLastNul[5] = '\0';
    iRoot.WriteFile(KJournal, std::string(KCaptureHeader) + "\n" + LineOf(ExampleCapture(1)) + tmpNul +
                                  LineOf(ExampleCapture(3)) + tmpLastNul);
    TRead tmpRead;
    CCaptureJournal::TReadCounts tmpCounts;
    ASSERT_TRUE(Read(tmpRead, tmpCounts));
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), tmpRead.iIds);
    EXPECT_EQ(5, tmpCounts.iLines);
    EXPECT_EQ(2, tmpCounts.iSkipped);
    EXPECT_FALSE(tmpCounts.iTorn);
    const std::string tmpLog = Log();
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 3 skipped (a NUL byte in the line)\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find("Capture journal: line 5 skipped (a NUL byte in the line)\n")) << tmpLog;
    }

namespace
{
// Carries the journal along with the results, because the callback has to ask it for the offset of
// the record being delivered.
struct TPlaces
    {
    CCaptureJournal* iJournal;
    std::vector<uint32_t> iIds;
    std::vector<int32_t> iOffsets;
    };

void CollectPlace(const TCaptureRecord& aRecord, void* aContext)
    {
    TPlaces& tmpPlaces = *static_cast<TPlaces*>(aContext);
    tmpPlaces.iIds.push_back(aRecord.iId);
    // Asked from inside the callback, while Read is still at this record's line.
    tmpPlaces.iOffsets.push_back(tmpPlaces.iJournal->LineOffset());
    }
}

TEST_F(CaptureJournalTest, LinesAcrossBlocksAreReadWhereTheyStart)
    {
    // Lines of many lengths, so that they end anywhere in a block, and
    // among them rubbish lines: the longest complete one, one a byte too
    // long, and one longer than a whole block.
    std::string tmpText = std::string(KCaptureHeader) + "\n";
    std::vector<uint32_t> tmpIds;
    std::vector<int32_t> tmpOffsets;
    for (uint32_t tmpId = 1; tmpId <= 300; ++tmpId)
        {
        TCaptureRecord tmpRecord = ExampleCapture(tmpId, tmpId % 3 == 0 ? ECaptureStored : ECaptureKept);
        // The name is 0 to 199 characters long, so lines differ in length: id 199 has 199, id 200
        // has none and id 201 has one.
        memset(tmpRecord.iPoiName, 'n', tmpId % 200);
        tmpRecord.iPoiName[tmpId % 200] = '\0';
        tmpIds.push_back(tmpId);
        // Taken before the line is appended, so it is the offset of the line's first byte.
        tmpOffsets.push_back(static_cast<int32_t>(tmpText.size()));
        tmpText += LineOf(tmpRecord);
        if (tmpId == 100)
            {
            // With its newline and a terminating NUL this fills KCaptureLineSize exactly. It is
            // therefore read as a complete line and refused for its columns, not its length.
            tmpText += std::string(KCaptureLineSize - 2, 'a') + "\n";
            }
        if (tmpId == 150)
            {
            tmpText += std::string(KCaptureLineSize - 1, 'b') + "\n";
            }
        if (tmpId == 200)
            {
            tmpText += std::string(5000, 'c') + "\n";
            }
        }
    iRoot.WriteFile(KJournal, tmpText);
    TPlaces tmpPlaces = {&iJournal, {}, {}};
    CCaptureJournal::TReadCounts tmpCounts;
    PrintedBy([&] { iResult = iJournal.Read(&CollectPlace, &tmpPlaces, tmpCounts); });
    ASSERT_TRUE(iResult);
    EXPECT_EQ(tmpIds, tmpPlaces.iIds);
    EXPECT_EQ(tmpOffsets, tmpPlaces.iOffsets);
    EXPECT_EQ(3, tmpCounts.iSkipped);
    EXPECT_EQ(static_cast<long>(tmpText.size()), iJournal.Size());
    const std::string tmpLog = Log();
    EXPECT_NE(std::string::npos, tmpLog.find("line 102 skipped (fewer columns than the header names)\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find("line 153 skipped (a line longer than any record)\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find("line 204 skipped (a line longer than any record)\n")) << tmpLog;
    TCaptureRecord tmpBack;
    // Index 250 holds id 251, whose name has 251 % 200 = 51 characters. It lies after all three
    // rubbish lines, so a slip in the offsets would show here.
    ASSERT_TRUE(iJournal.ReadAt(tmpOffsets[250], tmpBack));
    EXPECT_EQ(251u, tmpBack.iId);
    EXPECT_EQ(std::string(251 % 200, 'n'), tmpBack.iPoiName);
    }

namespace
{
// A read-back that finds what it is told to, forgetting what was read when
// it does not.
struct TReadBack
    {
    TRead* iRead;
    bool iWhole;
    int iCalls;
    };

bool ReadBack(void* aContext)
    {
    TReadBack& tmpBack = *static_cast<TReadBack*>(aContext);
    ++tmpBack.iCalls;
    // Returning false makes Read go through the file again, with the same callback. What the first
    // pass collected has to go first, or its ids would stand in front of those of the second.
    if (!tmpBack.iWhole)
        {
        *tmpBack.iRead = TRead();
        }
    return tmpBack.iWhole;
    }

// Read hands one context to both callbacks, so this one unpacks the TReadBack and passes on the
// TRead inside it.
void CollectInto(const TCaptureRecord& aRecord, void* aContext)
    {
    Collect(aRecord, static_cast<TReadBack*>(aContext)->iRead);
    }
}

TEST_F(CaptureJournalTest, StatesOnlyReadTakesLinesDamagedElsewhereAndReadsAgainWholeWhenAskedTo)
    {
    std::string tmpDamaged = LineOf(ExampleCapture(2));
    // Damages the type value alone; id and state stay readable, which is what a states-only pass
    // needs.
    tmpDamaged.replace(tmpDamaged.find(",1,Gatso,"), 9, ",x,Gatso,");
    std::string tmpUnknown = LineOf(ExampleCapture(3));
    tmpUnknown.replace(tmpUnknown.find(",kept,"), 6, ",mislaid,");
    iRoot.WriteFile(KJournal, std::string(KCaptureHeader) + "\n" + LineOf(ExampleCapture(1)) + tmpDamaged + tmpUnknown
                                  + LineOf(ExampleCapture(2, ECaptureStored)));
    for (const bool tmpWhole : {true, false})
        {
        SCOPED_TRACE(tmpWhole);
        // Both rounds read the same file, so the log is emptied to keep the first round's messages
        // out of the second's checks.
        iRoot.WriteFile(RunLogPath(), "");
        TRead tmpRead;
        TReadBack tmpBack = {&tmpRead, tmpWhole, 0};
        CCaptureJournal::TReadCounts tmpCounts;
        PrintedBy([&] { iResult = iJournal.Read(&CollectInto, &tmpBack, tmpCounts, &ReadBack); });
        ASSERT_TRUE(iResult);
        // Asked once in both rounds: the whole read that follows a refusal does not ask again.
        EXPECT_EQ(1, tmpBack.iCalls);
        // The damaged type value is read past when the read-back takes the
        // states; the whole read skips it.
        EXPECT_EQ(tmpWhole ? (std::vector<uint32_t>{1, 2, 2}) : (std::vector<uint32_t>{1, 2}), tmpRead.iIds);
        EXPECT_EQ(tmpWhole ? 1 : 2, tmpCounts.iSkipped);
        const std::string tmpLog = Log();
        const std::string tmpStateSkip = "Capture journal: line 4 skipped (an unknown state)\n";
        ASSERT_NE(std::string::npos, tmpLog.find(tmpStateSkip)) << tmpLog;
        EXPECT_EQ(std::string::npos, tmpLog.find(tmpStateSkip, tmpLog.find(tmpStateSkip) + 1)) << tmpLog;
        EXPECT_EQ(!tmpWhole, tmpLog.find("Capture journal: line 3 skipped (a number column that holds no number)\n")
                                 != std::string::npos)
            << tmpLog;
        }
    }
