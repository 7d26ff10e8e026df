/*
 * Checks the search for a POI by name and position in OV2 data. Small helpers put records together
 * byte by byte, and Holds runs the scan over them through a memory stream; the tests of files and
 * marks work in a TTempRoot instead. The cases cover which records match, which are stepped over,
 * which end the scan, and records that straddle a read block. The mark test takes its mark first,
 * then changes the file and searches, since the mark decides how much is read.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "app/Ov2PoiScan.h"

namespace
{
std::string Little32(uint32_t aValue)
    {
    std::string tmpBytes(4, '\0');
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        // The cast keeps the low byte of each shifted value, so the lowest byte comes first: 9000
        // (0x2328) gives 28 23 00 00.
        tmpBytes[tmpAt] = static_cast<char>(aValue >> (8 * tmpAt));
        }
    return tmpBytes;
    }

std::string Poi(int32_t aLongitude, int32_t aLatitude, const std::string& aName)
    {
    // The length counts the whole record: 1 type byte, 4 for the length itself, 4 for each
    // coordinate, then the name and its NUL. "After" gives 13 + 5 + 1 = 19.
    return std::string(1, '\x02') + Little32(static_cast<uint32_t>(13 + aName.size() + 1)) +
           Little32(static_cast<uint32_t>(aLongitude)) + Little32(static_cast<uint32_t>(aLatitude)) + aName +
           std::string(1, '\0');
    }

const std::string KEmpty("\x00\x08\x00\x00\x00\x00\x00\x00", 8);
// The length field says 100, but the record takes 1 + 4 + 16 = 21 bytes. The scan must step over
// just those 21 to find a POI placed right behind it.
const std::string KSkipper = std::string(1, '\x01') + Little32(100) + std::string(16, '\x05');
const std::string KExtended = std::string(1, '\x03') + Little32(20) + std::string(15, 'e');

bool Holds(const std::string& aBytes, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    FILE* tmpStream = fmemopen(const_cast<char*>(aBytes.data()), aBytes.size(), "rb");
    if (tmpStream == nullptr)
        {
        // Many cases expect false, so a stream that does not open has to fail the test rather than
        // pass as "not found".
        ADD_FAILURE() << "fmemopen";
        return false;
        }
    const bool tmpHolds = Ov2StreamHoldsPoi(tmpStream, aLongitude, aLatitude, aName);
    fclose(tmpStream);
    return tmpHolds;
    }
}

TEST(Ov2PoiScanTest, FindsASimplePoiByNameAndPosition)
    {
    const std::string tmpFile = KEmpty + KSkipper + Poi(1151667, 4811730, "Other") + KExtended +
                                Poi(1151667, 4811730, "Gatso 30 mph !01x!") + Poi(-5, -7, "South west") +
                                Poi(INT32_MIN, INT32_MAX, "Edge");
    // Either coordinate may be off by 1. INT32_MAX and INT32_MIN are 2^32 - 1 apart, which wraps
    // to -1 in 32 bits and would pass as one unit off, so the comparison must not wrap.
    const struct
        {
        const char* iName;
        int32_t iLongitude;
        int32_t iLatitude;
        const char* iPoi;
        bool iHolds;
        } KCases[] = {
        {"exact", 1151667, 4811730, "Gatso 30 mph !01x!", true},
        {"one unit off (rounding)", 1151668, 4811729, "Gatso 30 mph !01x!", true},
        {"two units off", 1151669, 4811730, "Gatso 30 mph !01x!", false},
        {"name differs", 1151667, 4811730, "Gatso 30 mph !01y!", false},
        {"a prefix of the name", 1151667, 4811730, "Gatso 30 mph", false},
        {"negative coordinates", -5, -7, "South west", true},
        {"the deleted record is no POI", 0, 0, "", false},
        {"at the ends of the range", INT32_MIN + 1, INT32_MAX - 1, "Edge", true},
        {"no wrap past the ends", INT32_MAX, INT32_MIN, "Edge", false},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        EXPECT_EQ(tmpCase.iHolds, Holds(tmpFile, tmpCase.iLongitude, tmpCase.iLatitude, tmpCase.iPoi));
        }
    }

TEST(Ov2PoiScanTest, StopsAtARecordThatCannotBeRead)
    {
    const std::string tmpPoi = Poi(1, 2, "After");
    // A length below the 13 header bytes or past the end gives false; 0xFFFFFFF0 read as signed
    // would be -16 and step backwards. The missing NUL differs: length 18 covers just the letters
    // of "After", so that record is whole and matches.
    const struct
        {
        const char* iName;
        std::string iBytes;
        bool iHolds;
        } KCases[] = {
        {"good", KEmpty + tmpPoi, true},
        {"cut record", KEmpty + tmpPoi.substr(0, tmpPoi.size() - 3), false},
        {"unknown type before", KEmpty + std::string(1, '\x09') + Little32(13) + tmpPoi, false},
        {"length below its header", std::string(1, '\x02') + Little32(3) + tmpPoi, false},
        {"huge length", std::string(1, '\x00') + Little32(0xFFFFFFF0u) + tmpPoi, false},
        {"name without its NUL cut short", std::string(1, '\x02') + Little32(13 + 5) + Little32(1) + Little32(2) + "After", true},
        {"empty", "", false},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        EXPECT_EQ(tmpCase.iHolds, Holds(tmpCase.iBytes, 1, 2, "After"));
        }
    }

// The file is read in blocks of 4096 bytes: a record cut by a block's end
// reads as a whole one, at every place the cut can fall.
TEST(Ov2PoiScanTest, RecordsAcrossABlockEnd)
    {
    const size_t KBlock = 4096;
    // A deleted record of aLength bytes, to put what follows where it should be.
    const auto tmpPad = [](size_t aLength) {
        return std::string(1, '\x00') + Little32(static_cast<uint32_t>(aLength)) + std::string(aLength - 5, 'p');
    };
    const std::string tmpPoi = Poi(1, 2, "After");
    const std::string tmpLongName = Poi(1, 2, std::string(300, 'n'));
    // 5 + 8995 = 9000 bytes, more than two blocks, so the scan has to pass over a block in which
    // no record starts.
    const std::string tmpBigExtended = std::string(1, '\x03') + Little32(9000) + std::string(8995, 'e');
    // The POI takes 19 bytes and the skipper 21, so 1 to 25 puts the block's end at each place
    // inside them, right behind them and a little beyond.
    for (size_t tmpBefore = 1; tmpBefore <= 25; ++tmpBefore)
        {
        SCOPED_TRACE(tmpBefore);
        // A record starting tmpBefore bytes before the first block's end.
        const std::string tmpLead = tmpPad(KBlock - tmpBefore);
        const struct
            {
            const char* iName;
            std::string iBytes;
            bool iHolds;
            } KCases[] = {
            {"the POI", tmpLead + tmpPoi, true},
            {"another name there", tmpLead + Poi(1, 2, "Afterx"), false},
            {"a skipper", tmpLead + KSkipper + tmpPoi, true},
            {"a deleted record", tmpLead + KEmpty + tmpPoi, true},
            {"a name too long to compare", tmpLead + tmpLongName + tmpPoi, true},
            {"an extended record longer than a block", tmpLead + tmpBigExtended + tmpPoi, true},
            {"the POI cut at the file's end", tmpLead + tmpPoi.substr(0, tmpPoi.size() - 1), false},
            {"a record cut before it", tmpLead + tmpBigExtended.substr(0, 5000) + tmpPoi, false},
            {"an unknown type", tmpLead + std::string(1, '\x09') + Little32(13) + tmpPoi, false},
        };
        // The POI cut by one byte loses its NUL while its length still says 19, so it is
        // incomplete. The extended record cut at 5000 still claims 9000 bytes, so the POI's bytes
        // count as its contents.
        for (const auto& tmpCase : KCases)
            {
            SCOPED_TRACE(tmpCase.iName);
            EXPECT_EQ(tmpCase.iHolds, Holds(tmpCase.iBytes, 1, 2, "After"));
            }
        }
    }

TEST(Ov2PoiScanTest, FileIsReadOnlyAndOnlyWhenRegular)
    {
    TTempRoot tmpRoot;
    const std::string tmpBytes = KEmpty + Poi(1, 2, "Here");
    tmpRoot.WriteFile("/mnt/sdcard/UK/Roadwatchcameras.ov2", tmpBytes);
    EXPECT_TRUE(Ov2FileHoldsPoi("/mnt/sdcard/UK/Roadwatchcameras.ov2", 1, 2, "Here"));
    EXPECT_EQ(tmpBytes, tmpRoot.ReadFile("/mnt/sdcard/UK/Roadwatchcameras.ov2"));
    EXPECT_FALSE(Ov2FileHoldsPoi("/mnt/sdcard/UK/Missing.ov2", 1, 2, "Here"));
    // Linux lets a folder be opened for reading, so a successful open does not prove that the path
    // is a regular file.
    tmpRoot.MakeDir("/mnt/sdcard/UK/Folder.ov2");
    EXPECT_FALSE(Ov2FileHoldsPoi("/mnt/sdcard/UK/Folder.ov2", 1, 2, "Here"));
    }

TEST(Ov2PoiScanTest, CoordinateTextsRoundToWholeUnits)
    {
    int32_t tmpValue = 0;
    EXPECT_TRUE(Ov2Coordinate("4811730", tmpValue));
    EXPECT_EQ(4811730, tmpValue);
    EXPECT_TRUE(Ov2Coordinate("-1151667.5", tmpValue));
    // The half goes away from zero here; dropping the fraction would give -1151667.
    EXPECT_EQ(-1151668, tmpValue);
    EXPECT_FALSE(Ov2Coordinate("", tmpValue));
    EXPECT_FALSE(Ov2Coordinate("12x", tmpValue));
    EXPECT_FALSE(Ov2Coordinate("1e20", tmpValue));
    }

TEST(Ov2PoiScanTest, AfterAMarkOnlyWhatTheFileGainedIsReadUnlessItShrankOrWasReplaced)
    {
    const std::string KFile = "/mnt/sdcard/UK/Roadwatchcameras.ov2";
    // 8 + 17 = 25 bytes. In the last case below the new "Here" record fills offsets 8 to 25, so
    // reading on from 25 would start at its closing NUL and miss it.
    const std::string KMarked = KEmpty + Poi(5, 6, "Old");
    enum EChange
        {
        EAppend,
        ERewriteInPlace,
        EReplace
        };
    const struct
        {
        const char* iName;
        std::string iBefore;
        EChange iChange;
        std::string iAfter; // appended, or the whole new file
        bool iFound;
        } KCases[] = {
        {"appended after the mark", KMarked, EAppend, Poi(1, 2, "Here"), true},
        {"already there at the mark, not read again", KMarked + Poi(1, 2, "Here"), EAppend, Poi(7, 8, "Later"), false},
        {"shrank: read whole", KMarked + Poi(7, 8, "A longer name than the new file holds"), ERewriteInPlace,
         KEmpty + Poi(1, 2, "Here"), true},
        {"replaced by a larger file: read whole", KMarked, EReplace, KEmpty + Poi(1, 2, "Here") + Poi(5, 6, "Old"), true},
        {"grown in place, the mark inside a record: read whole", KMarked, ERewriteInPlace,
         KEmpty + Poi(1, 2, "Here") + Poi(5, 6, "Old and renamed"), true},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpRoot;
        tmpRoot.WriteFile(KFile, tmpCase.iBefore);
        TOv2Mark tmpMark;
        ASSERT_TRUE(Ov2FileMark(KFile.c_str(), tmpMark));
        const std::string tmpHost = tmpRoot.HostPath(KFile);
        if (tmpCase.iChange == EAppend)
            {
            FILE* tmpFile = fopen(tmpHost.c_str(), "ab");
            ASSERT_NE(nullptr, tmpFile);
            fwrite(tmpCase.iAfter.data(), 1, tmpCase.iAfter.size(), tmpFile);
            fclose(tmpFile);
            }
        else if (tmpCase.iChange == ERewriteInPlace)
            {
            FILE* tmpFile = fopen(tmpHost.c_str(), "r+b");
            ASSERT_NE(nullptr, tmpFile);
            fwrite(tmpCase.iAfter.data(), 1, tmpCase.iAfter.size(), tmpFile);
            // Without this the old tail would stay in the case that shrinks from 76 to 26 bytes.
            // Bytes still buffered are written from offset 0 by fclose and fill exactly this
            // length.
            ASSERT_EQ(0, ftruncate(fileno(tmpFile), static_cast<off_t>(tmpCase.iAfter.size())));
            fclose(tmpFile);
            }
        else
            {
            tmpRoot.WriteFile(KFile + ".new", tmpCase.iAfter);
            // Both files exist until the rename, so the path now names a different file. Its size
            // alone, 43 bytes after 25, would look like an append.
            ASSERT_EQ(0, rename((tmpHost + ".new").c_str(), tmpHost.c_str()));
            }
        EXPECT_EQ(tmpCase.iFound, Ov2FileHoldsPoiSince(KFile.c_str(), &tmpMark, 1, 2, "Here"));
        // Without the mark the whole file is read.
        EXPECT_TRUE(Ov2FileHoldsPoiSince(KFile.c_str(), nullptr, 1, 2, "Here"));
        }
    TTempRoot tmpRoot;
    TOv2Mark tmpMark;
    EXPECT_FALSE(Ov2FileMark("/mnt/sdcard/UK/Missing.ov2", tmpMark));
    }
