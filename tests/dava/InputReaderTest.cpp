// The touch-screen and remote-control reader fed through real FIFOs:
// recorded record streams replayed through the jitter filter, the record
// layout, the remote key table and the ownership gate.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "InputFixture.h"
#include "dava/CGOInputReader.h"
#include "lib/DevicePaths.h"

namespace
{
// One touch in the order of the record's first three values, so {100, 50, 50} reads as pressure
// 100 at x 50, y 50. Equality covers all three, which lets whole vectors of touches be compared.
struct TTouch
    {
    int iPressure;
    int iX;
    int iY;
    bool operator==(const TTouch& aOther) const
        {
        return iPressure == aOther.iPressure && iX == aOther.iX && iY == aOther.iY;
        }
    };

// Found by argument lookup when gtest prints a vector that did not match. It has to stay in the
// namespace of TTouch to be found.
std::ostream& operator<<(std::ostream& aOut, const TTouch& aTouch)
    {
    return aOut << "(p " << aTouch.iPressure << ", " << aTouch.iX << ", " << aTouch.iY << ")";
    }

class InputReaderTest : public ::testing::Test
    {
protected:
    // The reader must exist before anything is fed: Feed opens the FIFO for writing without
    // waiting, and such an open fails while nobody has the FIFO open for reading. Each call makes
    // new FIFOs and a new reader, so a test may call it again to start afresh.
    void SetUp() override
        {
        TInputRoot::Get().OwnScreen();
        iTouchPath = Root().MakeFifo("ts");
        iRemotePath = Root().MakeFifo("remote");
        iReader.reset(new CGOInputReader(iTouchPath.c_str(), iRemotePath.c_str()));
        }
    const TInputRoot& Root() { return TInputRoot::Get(); }

    // Feeds the records and reads once per record, plus once more: what was
    // delivered, in order.
    std::vector<TTouch> Replay(const std::string& aRecords)
        {
        // All records go in with one write before the first read, so the reader meets them as a
        // backlog.
        Root().Feed(iTouchPath, aRecords);
        std::vector<TTouch> tmpDelivered;
        // The <= gives one read more than there are records: three records make four reads. A
        // record delivered twice would make the result too long and fail the comparison.
        for (size_t tmpCall = 0; tmpCall <= aRecords.size() / KInputRecordSize; ++tmpCall)
            {
            TTouchEvent tmpEvent;
            // A false result does not end the loop, because a record dropped as jitter may be
            // followed by one that has to be delivered.
            if (iReader->ReadTouch(tmpEvent))
                {
                tmpDelivered.push_back({tmpEvent.iPressure, tmpEvent.iX, tmpEvent.iY});
                }
            }
        return tmpDelivered;
        }

    std::string iTouchPath;
    std::string iRemotePath;
    std::unique_ptr<CGOInputReader> iReader;
    };

// A stream fed in order and the part of it that has to come out, named for the failure trace.
struct TStreamCase
    {
    const char* iName;
    std::vector<TTouch> iRecords;
    std::vector<TTouch> iDelivered;
    };
}

// The filter starts from pressure 0 at (0, 0) and drops a record whose pressure is unchanged and
// whose x and y are both within 4 of the last delivered point. In the drift case x 11 to 14 are at
// most 4 away from 10 and are dropped, 15 is 5 away and passes, and 16 is then only 1 away from
// 15. Measured from the previous record, each step would be 1 and the drift would never show.
TEST_F(InputReaderTest, JitterFilterPassesOnlyRealChanges)
    {
    // The last case checks sign extension: 0x8001 is 32769 unsigned and comes back as 32769 -
    // 65536 = -32767.
    const std::vector<TStreamCase> tmpCases = {
        {"release near the all-zero start is jitter", {{0, 3, 2}}, {}},
        {"release 5 away from the start is delivered", {{0, 5, 0}}, {{0, 5, 0}}},
        {"within 4 dropped, 5 in x from the last accepted delivered",
         {{100, 50, 50}, {100, 54, 46}, {100, 55, 50}},
         {{100, 50, 50}, {100, 55, 50}}},
        {"tap: press and release at one point",
         {{100, 50, 50}, {100, 51, 49}, {0, 50, 50}},
         {{100, 50, 50}, {0, 50, 50}}},
        {"slow drift is measured from the last delivered point",
         {{80, 10, 10}, {80, 11, 10}, {80, 12, 11}, {80, 13, 12}, {80, 14, 13}, {80, 15, 14}, {80, 16, 15}},
         {{80, 10, 10}, {80, 15, 14}}},
        {"pressure change alone is delivered", {{80, 10, 10}, {81, 10, 10}, {81, 10, 10}}, {{80, 10, 10}, {81, 10, 10}}},
        {"values are signed 16-bit", {{-1, -3, -32768}, {0x7FFF, 32767, 0x8001}},
         {{-1, -3, -32768}, {32767, 32767, -32767}}},
    };
    for (const TStreamCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // Called again for every case, because the last delivered point lives on in the reader.
        // Without a new one, a case would be filtered against the touch that ended the case before
        // it.
        SetUp();
        std::string tmpRecords;
        for (const TTouch& tmpTouch : tmpCase.iRecords)
            {
            tmpRecords += TouchRecord(tmpTouch.iPressure, tmpTouch.iX, tmpTouch.iY);
            }
        EXPECT_EQ(tmpCase.iDelivered, Replay(tmpRecords));
        }
    }

TEST_F(InputReaderTest, PaddingIsIgnored)
    {
    // The two records differ only in their padding. Were it compared, the second would count as a
    // change and be delivered too.
    EXPECT_EQ((std::vector<TTouch>{{100, 20, 20}}),
              Replay(TouchRecord(100, 20, 20, 0x1234) + TouchRecord(100, 20, 20, 0x5678)));
    }

TEST_F(InputReaderTest, NothingWaitingLeavesTheEventAlone)
    {
    TTouchEvent tmpEvent;
    // Values that a cleared or half-filled event would not show.
    tmpEvent.iX = 7;
    tmpEvent.iY = 8;
    tmpEvent.iPressure = 9;
    EXPECT_FALSE(iReader->ReadTouch(tmpEvent));
    EXPECT_EQ(7, tmpEvent.iX);
    EXPECT_EQ(8, tmpEvent.iY);
    EXPECT_EQ(9, tmpEvent.iPressure);
    }

TEST_F(InputReaderTest, PartialRecordIsDiscardedNotJoined)
    {
    const std::string tmpRecord = TouchRecord(100, 60, 70);
    // Five bytes hold the pressure, x and the low byte of y. Kept for later, they would be
    // completed by the first three bytes of the next record, and everything after would be read
    // out of step. The failed read has to use them up.
    Root().Feed(iTouchPath, tmpRecord.substr(0, 5));
    TTouchEvent tmpEvent;
    EXPECT_FALSE(iReader->ReadTouch(tmpEvent));
    EXPECT_EQ((std::vector<TTouch>{{100, 60, 70}}), Replay(tmpRecord));
    }

// Codes 1 to 10 have a value each; 11, 0 and 255 lie outside the table and give 0. The read still
// returns true for those, so true means that a record was taken, not that the key is known.
TEST_F(InputReaderTest, RemoteKeysMapThroughTheTable)
    {
    const std::vector<std::pair<int, int>> tmpKeys = {{1, 8}, {2, 5}, {3, 1}, {4, 4}, {5, 9}, {6, 7}, {7, 3},
                                                      {8, 2}, {9, 10}, {10, 6}, {11, 0}, {0, 0}, {255, 0}};
    for (const std::pair<int, int>& tmpKey : tmpKeys)
        {
        SCOPED_TRACE("key code " + std::to_string(tmpKey.first));
        // Only byte 5 carries the key code. The filler 0x33 is none of the codes tested, so a code
        // taken from another byte would not go unnoticed.
        std::string tmpRecord(8, '\x33');
        tmpRecord[5] = static_cast<char>(tmpKey.first);
        Root().Feed(iRemotePath, tmpRecord);
        int tmpValue = -1;
        EXPECT_TRUE(iReader->ReadRemote(tmpValue));
        EXPECT_EQ(tmpKey.second, tmpValue);
        }
    // With nothing waiting, ReadRemote stores 0 over the -1, unlike ReadTouch, which leaves its
    // event as it was.
    int tmpValue = -1;
    EXPECT_FALSE(iReader->ReadRemote(tmpValue));
    EXPECT_EQ(0, tmpValue);
    }

TEST_F(InputReaderTest, NothingIsReadWhileAnotherProcessOwnsTheScreen)
    {
    Root().GiveScreenAway();
    Root().Feed(iTouchPath, TouchRecord(100, 30, 40));
    std::string tmpRemote(8, '\0');
    tmpRemote[5] = 3;
    Root().Feed(iRemotePath, tmpRemote);
    TTouchEvent tmpEvent;
    int tmpKey = -1;
    // Polled several times, so that a refused read which still took a record out of the FIFO would
    // lose it and fail the reads further down.
    for (int tmpPoll = 0; tmpPoll < 3; ++tmpPoll)
        {
        EXPECT_FALSE(iReader->ReadTouch(tmpEvent));
        EXPECT_FALSE(iReader->ReadRemote(tmpKey));
        }
    EXPECT_EQ(0, tmpEvent.iX);
    EXPECT_EQ(0, tmpKey);
    // The records waited in the FIFOs for the screen to come back.
    Root().OwnScreen();
    ASSERT_TRUE(iReader->ReadTouch(tmpEvent));
    EXPECT_EQ(30, tmpEvent.iX);
    EXPECT_EQ(40, tmpEvent.iY);
    EXPECT_EQ(100, tmpEvent.iPressure);
    ASSERT_TRUE(iReader->ReadRemote(tmpKey));
    // Key code 3 stands for 1 in the remote key table.
    EXPECT_EQ(1, tmpKey);
    }

TEST_F(InputReaderTest, MissingDevicesDeliverNothing)
    {
    // Paths that do not exist are accepted by the constructor; each read then reports that nothing
    // came.
    CGOInputReader tmpReader("/dev/no-such-ts", "/dev/no-such-remote");
    TTouchEvent tmpEvent;
    int tmpKey = -1;
    EXPECT_FALSE(tmpReader.ReadTouch(tmpEvent));
    EXPECT_FALSE(tmpReader.ReadRemote(tmpKey));
    EXPECT_EQ(0, tmpKey);
    }

TEST_F(InputReaderTest, RegularFileStandsInForTheTouchScreen)
    {
    // The second record repeats the point and changes only the pressure, 50 to 0, which is enough
    // to pass the filter. The third read meets the end of the file and returns false.
    WriteWholeFile(Root().HostPath("/dev/ts-file"), TouchRecord(50, 1, 2) + TouchRecord(0, 1, 2));
    CGOInputReader tmpReader("/dev/ts-file", "/dev/no-such-remote");
    TTouchEvent tmpEvent;
    ASSERT_TRUE(tmpReader.ReadTouch(tmpEvent));
    EXPECT_EQ(50, tmpEvent.iPressure);
    ASSERT_TRUE(tmpReader.ReadTouch(tmpEvent));
    EXPECT_EQ(0, tmpEvent.iPressure);
    EXPECT_FALSE(tmpReader.ReadTouch(tmpEvent));
    }

TEST_F(InputReaderTest, ProgramReaderIsMadeOnFirstUseUnderTheRoot)
    {
    // The FIFO has to be there before the first GetInputReader call, which makes the one reader
    // that later calls return.
    ASSERT_EQ(0, mkfifo(Root().HostPath(KTouchDevice).c_str(), 0600));
    CGOInputReader& tmpReader = GetInputReader();
    EXPECT_EQ(&tmpReader, &GetInputReader());
    Root().Feed(KTouchDevice, TouchRecord(100, 12, 34));
    TTouchEvent tmpEvent;
    ASSERT_TRUE(tmpReader.ReadTouch(tmpEvent));
    EXPECT_EQ(12, tmpEvent.iX);
    EXPECT_EQ(34, tmpEvent.iY);
    }
