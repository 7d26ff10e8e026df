/*
 * Checks the reading of capture files, both OV2 categories and the capture journal, into one
 * common list of captures. Most tests build a file's bytes in memory, pass them with a file name
 * to ReadBytes, and look at the kind, the captures and the notes that come back. Notes are the
 * reader's account of what it refused, skipped or left out, so their wording is part of what is
 * tested. Damage in one place must not cost the captures that can still be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "TestSupport.h"

namespace
{
const TCameraShot KGatso = {4811730, 1151667, "084.4", "20940323 123519", 1, 2, 0, "TT123"};

// Looks for a part of a note, so a test can fix the wording that matters and leave out text that
// may vary, such as the system's reason for a failed open.
bool HasNote(const TCaptureInput& aInput, const std::string& aPart)
    {
    for (const std::string& tmpNote : aInput.iNotes)
        {
        if (tmpNote.find(aPart) != std::string::npos)
            {
            return true;
            }
        }
    return false;
    }

// The names are chosen to mislead: OV2 bytes under .csv, a journal under .ov2. A category with no
// POIs is still OV2, while a file of no bytes at all is unknown.
TEST(CaptureReaders, FilesAreRecognisedByTheirContentNotTheirName)
    {
    const std::string tmpJournal = JournalFile({CameraRecord(1, KGatso, true)});
    const struct
        {
        const char* iFile;
        std::string iBytes;
        ECaptureFileKind iKind;
        } KCases[] = {
        {"cams.csv", Ov2File({CameraPoi(KGatso)}), ECaptureFileOv2},
        {"empty-category.csv", Ov2File({}), ECaptureFileOv2},
        {"captures.ov2", tmpJournal, ECaptureFileJournal},
        {"headerless.csv", JournalLine(CameraRecord(1, KGatso, true)), ECaptureFileJournal},
        {"cams.csv", "latitude,longitude,name\n48.1,11.5,Gatso\n", ECaptureFileUnknown},
        {"cams.ov2", std::string("\x09\x00\x00\x00\x00", 5), ECaptureFileUnknown},
        {"cut.ov2", std::string("\x02\xff\x00\x00\x00\x01", 6), ECaptureFileUnknown},
        {"empty.ov2", "", ECaptureFileUnknown},
    };
    for (const auto& tmpCase : KCases)
        {
        const TCaptureInput tmpInput = ReadBytes(tmpCase.iFile, tmpCase.iBytes);
        EXPECT_EQ(tmpCase.iKind, tmpInput.iKind) << tmpCase.iFile;
        // Refused goes with the unknown kind and with no other, so a recognised file is never
        // turned away here, even an empty category.
        EXPECT_EQ(tmpCase.iKind == ECaptureFileUnknown, tmpInput.iRefused) << tmpCase.iFile;
        if (tmpInput.iRefused)
            {
            ASSERT_EQ(1u, tmpInput.iNotes.size()) << tmpCase.iFile;
            // Position 0 means that the note starts with the file's name, which tells the files
            // apart when several are read.
            EXPECT_EQ(0u, tmpInput.iNotes[0].find(std::string(tmpCase.iFile) + ": ")) << tmpInput.iNotes[0];
            EXPECT_TRUE(tmpInput.iCaptures.empty());
            }
        }
    EXPECT_TRUE(HasNote(ReadBytes("cams.csv", "latitude,longitude\n"), "cams.csv: not an OV2 file or a capture journal"));
    EXPECT_TRUE(HasNote(ReadCaptureFile("/nonexistent/cams.ov2"), "/nonexistent/cams.ov2: cannot be read ("));
    }

TEST(CaptureReaders, JournalKeepsTheLatestLineOfEachCaptureAndSaysWhatItSkipped)
    {
    // Starts as a camera record to fill the common fields; the next lines turn it into a stored
    // place with a category and a name of its own.
    TCaptureRecord tmpCustom = CameraRecord(2, {4811000, 1151000, "10", "20940324 080000", 0, 0, 0, ""}, false);
    tmpCustom.iKind = ECaptureCustom;
    snprintf(tmpCustom.iCategory, sizeof(tmpCustom.iCategory), "Fuel");
    snprintf(tmpCustom.iPoiName, sizeof(tmpCustom.iPoiName), "12 Main Street, Springfield");
    tmpCustom.iState = ECaptureStored;
    const std::string tmpJournal = JournalFile({CameraRecord(1, KGatso, false), tmpCustom})
                                   + "a line from elsewhere\n" + JournalLine(CameraRecord(1, KGatso, true))
                                   + JournalLine(CameraRecord(3, KGatso, false)).substr(0, 40);
    const TCaptureInput tmpInput = ReadBytes("captures.csv", tmpJournal);
    ASSERT_EQ(ECaptureFileJournal, tmpInput.iKind);
    ASSERT_EQ(2u, tmpInput.iCaptures.size());
    const TCapture& tmpCamera = tmpInput.iCaptures[0];
    EXPECT_TRUE(tmpCamera.iCamera);
    EXPECT_EQ(CameraPoiName(KGatso), tmpCamera.iName); // the stored line's name, not the kept one's
    EXPECT_EQ("TT123", tmpCamera.iDeviceId);
    EXPECT_EQ(4811730, tmpCamera.iLatitude);
    EXPECT_EQ(1151667, tmpCamera.iLongitude);
    EXPECT_EQ("20940323 123519", tmpCamera.iTimestamp);
    const TCapture& tmpPlace = tmpInput.iCaptures[1];
    EXPECT_FALSE(tmpPlace.iCamera);
    EXPECT_TRUE(tmpPlace.iCustom);
    EXPECT_EQ("Fuel", tmpPlace.iCategory);
    EXPECT_EQ("12 Main Street, Springfield", tmpPlace.iName);
    EXPECT_EQ("20940324 080000", tmpPlace.iTimestamp);
    EXPECT_TRUE(tmpInput.iSkipped);
    EXPECT_TRUE(HasNote(tmpInput, "captures.csv: line 4 skipped (")) << ::testing::PrintToString(tmpInput.iNotes);
    EXPECT_TRUE(HasNote(tmpInput, "captures.csv: line 6 has no line end")) << ::testing::PrintToString(tmpInput.iNotes);
    }

// A kept record holds neither a name nor a device here. The name is made up with "unknown" in the
// device's field, while iDeviceId stays empty so that the placeholder is not taken for a real
// device.
TEST(CaptureReaders, KeptCaptureWithoutANameGetsTheNameTheDeviceGivesIt)
    {
    const TCaptureInput tmpInput = ReadBytes("captures.csv", JournalFile({CameraRecord(1, KGatso, false)}));
    ASSERT_EQ(1u, tmpInput.iCaptures.size());
    TCameraShot tmpUnknownDevice = KGatso;
    tmpUnknownDevice.iDeviceId = "unknown";
    EXPECT_EQ(CameraPoiName(tmpUnknownDevice), tmpInput.iCaptures[0].iName);
    EXPECT_EQ("", tmpInput.iCaptures[0].iDeviceId);
    }

TEST(CaptureReaders, PositionsOffTheEarthAreNamedAndLeftOut)
    {
    TCaptureRecord tmpFar = CameraRecord(2, KGatso, true);
    // One unit past the pole: 9000001 is 90.00001 degrees.
    snprintf(tmpFar.iLatitude, sizeof(tmpFar.iLatitude), "9000001");
    TCaptureRecord tmpNoNumber = CameraRecord(3, KGatso, true);
    snprintf(tmpNoNumber.iLongitude, sizeof(tmpNoNumber.iLongitude), "east");
    const TCaptureInput tmpJournal =
        ReadBytes("captures.csv", JournalFile({CameraRecord(1, KGatso, true), tmpFar, tmpNoNumber}));
    EXPECT_EQ(1u, tmpJournal.iCaptures.size());
    EXPECT_TRUE(HasNote(tmpJournal, "capture 2: latitude 90.00001 is outside -90..90; left out"));
    EXPECT_TRUE(HasNote(tmpJournal, "capture 3: its position is not a number; left out"));

    // Each entry is longitude, latitude, name. The limits themselves belong to the range, so both
    // corners are kept and, with "in", make three captures.
    const TCaptureInput tmpOv2 = ReadBytes("c.ov2", Ov2File({{1151667, 4811730, "in"},
                                                             {100000000, 10000000, "far"},
                                                             {-18000000, -9000000, "corner"},
                                                             {18000000, 9000000, "other corner"},
                                                             {-18000001, 0, "west of the antimeridian"}}));
    ASSERT_EQ(3u, tmpOv2.iCaptures.size());
    EXPECT_EQ("corner", tmpOv2.iCaptures[1].iName);
    // Offset 24 is the 8 bytes at the start of the file plus the 16 of the record "in" (13 + 2 +
    // 1). Both faults of the position go into a single note.
    EXPECT_TRUE(HasNote(tmpOv2, "c.ov2: offset 24: latitude 100.00000 is outside -90..90; longitude 1000.00000 is "
                                "outside -180..180; left out"))
        << ::testing::PrintToString(tmpOv2.iNotes);
    EXPECT_TRUE(HasNote(tmpOv2, "longitude -180.00001 is outside -180..180; left out"));
    // Leaving out a sound record with an impossible position is not the same as skipping bytes
    // that could not be read.
    EXPECT_FALSE(tmpOv2.iSkipped);
    }

TEST(CaptureReaders, HostileCategoryFilesAreReadAsFarAsTheyAreSound)
    {
    const std::string tmpGood = Ov2File({CameraPoi(KGatso)});
    std::string tmpHuge(1, '\x02');
    // The length is 0x7FFFFFFF, the largest signed 32-bit value, so adding it to an offset in that
    // type would overflow.
    tmpHuge += std::string("\xff\xff\xff\x7f", 4) + std::string(8, '\0') + "x";
    const std::string tmpCases[] = {
        tmpHuge,                                   // a length far past the end
        std::string("\x02\x0e\x00\x00\x00", 5),    // a record cut inside its coordinates
        std::string("\x01\x00\x00\x00", 4),        // a skipper cut short
        std::string("\x02\x10\x00\x00\x00", 5) + std::string(8, '\0') + "abc", // a name without its end
    };
    for (const std::string& tmpTail : tmpCases)
        {
        const TCaptureInput tmpInput = ReadBytes("c.ov2", tmpGood + tmpTail);
        EXPECT_EQ(ECaptureFileOv2, tmpInput.iKind);
        EXPECT_TRUE(tmpInput.iSkipped);
        // Only "not empty" is asked, because the number differs: a name without its end may still
        // give a capture, the cut records do not.
        ASSERT_FALSE(tmpInput.iCaptures.empty());
        EXPECT_EQ(CameraPoiName(KGatso), tmpInput.iCaptures[0].iName);
        // The damage starts right where the good file ends, so its size is the offset the note
        // must name.
        EXPECT_TRUE(HasNote(tmpInput, "c.ov2: offset " + std::to_string(tmpGood.size()) + ": ")) << ::testing::PrintToString(tmpInput.iNotes);
        }
    }

// Fifty foreign POIs must not give fifty notes. The one real capture makes the total 51, and the
// second file checks the singular wording.
TEST(CaptureReaders, NamesWithoutMetadataAreCountedInOneLine)
    {
    std::vector<TPoiBytes> tmpPois = {CameraPoi(KGatso)};
    for (int tmpIndex = 0; tmpIndex < 50; ++tmpIndex)
        {
        tmpPois.push_back({tmpIndex, tmpIndex, "POI from elsewhere " + std::to_string(tmpIndex)});
        }
    const TCaptureInput tmpInput = ReadBytes("c.ov2", Ov2File(tmpPois));
    ASSERT_EQ(1u, tmpInput.iNotes.size());
    EXPECT_EQ("c.ov2: 50 of 51 POIs carry no capture metadata", tmpInput.iNotes[0]);
    const TCaptureInput tmpOne = ReadBytes("c.ov2", Ov2File({{1, 1, "home"}}));
    ASSERT_EQ(1u, tmpOne.iNotes.size());
    EXPECT_EQ("c.ov2: 1 of 1 POI carries no capture metadata", tmpOne.iNotes[0]);
    }
TEST(CaptureReaders, JournalOfAnotherVersionIsStillAJournal)
    {
    // A header with one column more, as a later version may write it: still
    // a journal, its lines read as far as they are this version's.
    const std::string tmpJournal = std::string(KCaptureHeader) + ",map_folder\n"
                                   + JournalLine(CameraRecord(1, KGatso, true));
    const TCaptureInput tmpInput = ReadBytes("captures.csv", tmpJournal);
    EXPECT_EQ(ECaptureFileJournal, tmpInput.iKind);
    EXPECT_EQ(1u, tmpInput.iCaptures.size());
    EXPECT_TRUE(HasNote(tmpInput, "captures.csv: the header names other columns")) << ::testing::PrintToString(tmpInput.iNotes);
    // The kind rests on the header: a line of three fields after it does not make the file
    // unknown.
    EXPECT_EQ(ECaptureFileJournal,
              ReadBytes("captures.csv", std::string(KCaptureHeader) + ",map_folder\n1,2,3\n").iKind);
    }
}
