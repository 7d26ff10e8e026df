/*
 * Runs the built fieldmark-sim decode through the shell and checks its exit code, output and
 * messages. Decode sends the two output streams to files in the fixture's temporary folder, and
 * Out and Err read them back, so they show the latest run and must be read before the next one.
 * The tests expect exit code 0 for success, 1 when an input file was refused and 2 for bad usage.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "CaptureFiles.h"
#include "TestSupport.h"

namespace
{
const TCameraShot KGatso = {4811730, 1151667, "084.4", "20940323 123519", 1, 2, 0, "TT123"};
const TCameraShot KGatsoLater = {4811733, 1151667, "86", "20940401 090000", 1, 2, 0, "TT999"};

class DecodeTool : public testing::Test
    {
protected:
    // Runs fieldmark-sim decode with aArguments; its exit code.
    int Decode(const std::string& aArguments)
        {
        const std::string tmpCommand = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim decode " + aArguments
                                       + " > " + iDir.Join("out") + " 2> " + iDir.Join("err");
        const int tmpStatus = system(tmpCommand.c_str());
        // system returns a wait status, so the exit code has to be taken out of it; -1 stands for
        // a run that did not end by exiting.
        return WIFEXITED(tmpStatus) ? WEXITSTATUS(tmpStatus) : -1;
        }
    std::string Out() const { return ReadWholeFile(iDir.Join("out")); }
    std::string Err() const { return ReadWholeFile(iDir.Join("err")); }
    TTempDir iDir;
    };

TEST_F(DecodeTool, ReadsCardsAndJournalsTogetherAndRefusesWhatIsNeither)
    {
    // Named against their content on purpose.
    WriteWholeFile(iDir.Join("card.csv"), Ov2File({CameraPoi(KGatso)}));
    WriteWholeFile(iDir.Join("captures.ov2"), JournalFile({CameraRecord(1, KGatsoLater, true)}));
    WriteWholeFile(iDir.Join("cams.csv"), "latitude,longitude,name\n48.1,11.5,Gatso\n");
    // The refused file makes the exit code 1, yet the other two are still decoded: their cameras
    // are 3 units apart and merge into one entry with 2 sightings.
    EXPECT_EQ(1, Decode(iDir.Join("card.csv") + " " + iDir.Join("captures.ov2") + " " + iDir.Join("cams.csv")));
    EXPECT_EQ("fieldmark-sim: decode: " + iDir.Join("cams.csv") + ": not an OV2 file or a capture journal, refused\n"
                  "fieldmark-sim: decode: 2 captures merged into 1 entry\n",
              Err());
    EXPECT_NE(std::string::npos, Out().find("\n48.11730,11.51667," + CameraPoiName(KGatso) + ",Gatso,30 mph,this side,"
                                            "42,084.4,TT123,2094-03-23,12:35:19,,2,\n"))
        << Out();

    // Without merging, the later sighting keeps its own entry and so its device TT999 shows up. No
    // summary is printed either.
    EXPECT_EQ(0, Decode(iDir.Join("card.csv") + " " + iDir.Join("captures.ov2") + " --no-merge --format geojson"));
    EXPECT_NE(std::string::npos, Out().find("\"device_id\": \"TT999\"")) << Out();
    EXPECT_EQ("", Err());
    }

TEST_F(DecodeTool, WritesTheChosenFormatToAFile)
    {
    WriteWholeFile(iDir.Join("c.ov2"), Ov2File({CameraPoi(KGatso)}));
    EXPECT_EQ(0, Decode(iDir.Join("c.ov2") + " --format ov2 --out " + iDir.Join("back.ov2")));
    // A card with a single camera must come back byte for byte.
    EXPECT_EQ(ReadWholeFile(iDir.Join("c.ov2")), ReadWholeFile(iDir.Join("back.ov2")));
    EXPECT_EQ("", Out());
    }

TEST_F(DecodeTool, BadUsageIsNamed)
    {
    const struct
        {
        const char* iArguments;
        const char* iMessage;
        } KCases[] = {
        {"", "fieldmark-sim: decode: missing FILE"},
        {"c.ov2 --format kml", "fieldmark-sim: decode: unknown format 'kml' (csv, gpx, geojson, osm or ov2)"},
        {"c.ov2 --out", "fieldmark-sim: decode: --out needs a value"},
        {"c.ov2 --merge-all", "fieldmark-sim: decode: unknown argument '--merge-all'"},
    };
    // Each mistake must give exactly one line on standard error, starting with the message. The
    // test creates no c.ov2, so the arguments have to be rejected before a missing file is
    // reported.
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(2, Decode(tmpCase.iArguments)) << tmpCase.iArguments;
        const std::string tmpErr = Err();
        EXPECT_EQ(0u, tmpErr.find(tmpCase.iMessage)) << tmpErr;
        EXPECT_EQ(1, std::count(tmpErr.begin(), tmpErr.end(), '\n')) << tmpErr;
        }
    }
}
