/*
 * Builds one set of camera sightings, merges it and checks what the writers make of it, mostly by
 * handing the written file to command-line tools and searching their output. Sample turns the
 * shots into OV2 bytes, reads them back and merges them, so the reader and the merge run before a
 * writer does. Write puts the result in the fixture's temporary folder, and Check runs a tool on
 * that file. The CSV and removal tests search the writer's text directly. The expected values
 * follow from the shot constants, so changing a shot means changing the texts.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "TestSupport.h"
#include "tools/captures/CaptureMerge.h"
#include "tools/captures/CaptureWriters.h"

// The writers' files as the tools people use read them: xmllint against the
// GPX 1.1 schema, GDAL's ogrinfo, osmium and GPSBabel (scripts/deps.sh
// installs them all).

namespace
{
// Positions are degrees x 100000, latitude first: 4811730 is 48.11730. The numbers after the
// timestamp are type, speed limit and direction: 1, 2, 0 comes out as Gatso, 30 mph, this side.
const TCameraShot KGatso = {4811730, 1151667, "084.4", "20940323 123519", 1, 2, 0, "TT123"};
// Lies 5 and 3 units from KGatso with the same type, limit and direction, so the merge counts it
// as a second sighting. The merged entry is expected to keep KGatso's position, heading, time and
// device.
const TCameraShot KGatsoAgain = {4811735, 1151670, "80", "20940401 090000", 1, 2, 0, "TT999"};
const TCameraShot KMobileOtherSide = {5150000, -12000, "90", "20940402 100000", 2, 7, 1, "TT123"};
const TCameraShot KSpecsReversible = {-3376543, -212345, "10", "20940403 100000", 4, 0, 2, "TT123"};
// Type 7 is a removal report. No camera of the set is near it, so it stays an entry of its own.
const TCameraShot KRemoval = {4000000, 1000000, "", "20940404 100000", 7, 3, 0, "TT123"};
// Windows-1252 (as GPSBabel writes names), so its last three bytes are
// three letters there.
const char KHostileName[] = "Caf\xe9 <&> \"q\" \x01\x1b tab\tline\nend \xef\xbf\xbe";

// The set the tests write: a camera seen twice, cameras of each direction, a
// removal report, a POI from elsewhere with a hostile name and one on the
// antimeridian.
std::vector<TCapture> Sample()
    {
    // A plain POI is given longitude first, unlike a shot: {-100, 200} is latitude 0.00200,
    // longitude -0.00100.
    std::vector<TCapture> tmpCaptures =
        ReadBytes("c.ov2", Ov2File({CameraPoi(KGatso), CameraPoi(KGatsoAgain), CameraPoi(KMobileOtherSide),
                                    CameraPoi(KSpecsReversible), CameraPoi(KRemoval), {-100, 200, KHostileName},
                                    {18000000, 0, "on the antimeridian"}}))
            .iCaptures;
    // Counted before the merge, so that a record lost in reading is not taken for a merged one.
    // The merge then leaves six entries, as the two Gatso shots become one.
    EXPECT_EQ(7u, tmpCaptures.size());
    return MergeCaptures(tmpCaptures);
    }

// Returns standard output and error as one text. aExit gets the raw status from pclose, not an
// exit code: compare it with 0 only. It is -1, with an empty text, if the pipe cannot be opened.
std::string Run(const std::string& aCommand, int& aExit)
    {
    std::string tmpOut;
    FILE* tmpPipe = popen((aCommand + " 2>&1").c_str(), "r");
    if (tmpPipe == nullptr)
        {
        aExit = -1;
        return tmpOut;
        }
    char tmpChunk[4096];
    size_t tmpRead;
    while ((tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpPipe)) > 0)
        {
        tmpOut.append(tmpChunk, tmpRead);
        }
    aExit = pclose(tmpPipe);
    return tmpOut;
    }

// Runs a checking tool; one that is missing fails the test (scripts/deps.sh
// installs it).
std::string Check(const std::string& aTool, const std::string& aArguments)
    {
    int tmpExit = 0;
    // The shell's own lookup fails for a tool that is not installed, which keeps that case apart
    // from a tool that rejects the file.
    Run("command -v " + aTool, tmpExit);
    EXPECT_EQ(0, tmpExit) << aTool << " is missing: run scripts/deps.sh as root";
    const std::string tmpOut = Run(aTool + " " + aArguments, tmpExit);
    EXPECT_EQ(0, tmpExit) << aTool << " " << aArguments << ":\n" << tmpOut;
    return tmpOut;
    }

bool Has(const std::string& aText, const std::string& aPart)
    {
    return aText.find(aPart) != std::string::npos;
    }

// googletest makes a new fixture object for each test, so iDir is not shared and file names cannot
// clash between tests.
class CaptureWriters : public testing::Test
    {
protected:
    std::string Write(ECaptureFormat aFormat, const char* aName)
        {
        const std::string tmpPath = iDir.Join(aName);
        WriteWholeFile(tmpPath, WriteCaptures(Sample(), aFormat));
        return tmpPath;
        }
    TTempDir iDir;
    };

TEST_F(CaptureWriters, CsvListsEachCameraOnceWithItsSightings)
    {
    const std::string tmpCsv = WriteCaptures(Sample(), EFormatCsv);
    EXPECT_EQ(0u, tmpCsv.find("latitude,longitude,name,camera_type,speed_limit,direction,speed_kmh,heading,device_id,"
                              "gps_date,gps_time_utc,problem,sightings,removed\n"));
    // The row ends with an empty problem, 2 sightings and an empty removed column.
    EXPECT_TRUE(Has(tmpCsv, "\n48.11730,11.51667," + CameraPoiName(KGatso)
                                + ",Gatso,30 mph,this side,42,084.4,TT123,2094-03-23,12:35:19,,2,\n"))
        << tmpCsv;
    EXPECT_TRUE(Has(tmpCsv, ",Remove,40 mph,this side,42,,TT123,2094-04-04,10:00:00,,1,\n")) << tmpCsv;
    // Each Windows-1252 byte becomes its own UTF-8 letter, so \xe9 turns into \xc3\xa9. Quotes are
    // doubled, and control characters, tab and newline included, are spelled out as \x and two hex
    // digits.
    EXPECT_TRUE(Has(tmpCsv, "\n0.00200,-0.00100,\"Caf\xc3\xa9 <&> \"\"q\"\" \\x01\\x1B tab\\x09line\\x0Aend \xc3\xaf\xc2\xbf\xc2\xbe\","))
        << tmpCsv;
    // Counting newlines counts entries only because the newline inside the hostile name is written
    // as \x0A.
    size_t tmpLines = 0;
    for (char tmpChar : tmpCsv)
        {
        tmpLines += tmpChar == '\n' ? 1 : 0;
        }
    EXPECT_EQ(7u, tmpLines); // the header and six entries
    }

TEST_F(CaptureWriters, GpxIsValidGpx11WithTimeTypeAndTypedExtensions)
    {
    const std::string tmpGpx = Write(EFormatGpx, "c.gpx");
    const std::string tmpSchema = std::string(FIELDMARK_TEST_DATA) + "/gpx-1.1-waypoints.xsd";
    // xmllint reports "validates" on standard error, which Run has joined to the output.
    EXPECT_TRUE(Has(Check("xmllint", "--noout --schema " + tmpSchema + " " + tmpGpx), "validates"));
    const std::string tmpFields = Check("ogrinfo", "-ro -so -oo GPX_USE_EXTENSIONS=YES " + tmpGpx + " waypoints");
    for (const char* tmpField : {"time: DateTime", "type: String", "fm_speed_limit_mph: Integer", "fm_heading: Real",
                                 "fm_car_speed_kmh: Integer", "fm_direction: String", "fm_sightings: Integer",
                                 "fm_removed: Integer", "fm_device_id: String"})
        {
        EXPECT_TRUE(Has(tmpFields, tmpField)) << tmpField << "\n" << tmpFields;
        }
    const std::string tmpValues = Check("ogrinfo", "-ro -oo GPX_USE_EXTENSIONS=YES " + tmpGpx + " waypoints");
    // XML 1.0 cannot hold the characters 1 and 1B, so each becomes a question mark, while tab and
    // newline stay. GPX longitudes stop short of 180, so the antimeridian POI appears at -180.
    for (const char* tmpValue : {"time (DateTime) = 2094/03/23 12:35:19+00", "type (String) = Gatso",
                                 "fm_speed_limit_mph (Integer) = 30", "fm_heading (Real) = 84.4",
                                 "fm_sightings (Integer) = 2", "fm_direction (String) = other side",
                                 "POINT (-180 0)", "name (String) = Caf\xc3\xa9 <&> \"q\" ?? tab\tline"})
        {
        EXPECT_TRUE(Has(tmpValues, tmpValue)) << tmpValue << "\n" << tmpValues;
        }
    }

TEST_F(CaptureWriters, GeoJsonReadsWithTypedProperties)
    {
    const std::string tmpJson = Write(EFormatGeoJson, "c.geojson");
    const std::string tmpFields = Check("ogrinfo", "-ro -so -al " + tmpJson);
    for (const char* tmpField : {"Feature Count: 6", "type: String", "speed_limit_mph: Integer", "direction: String",
                                 "heading: Real", "car_speed_kmh: Integer", "time: DateTime", "device_id: String",
                                 "sightings: Integer", "removed: Integer(Boolean)"})
        {
        EXPECT_TRUE(Has(tmpFields, tmpField)) << tmpField << "\n" << tmpFields;
        }
    const std::string tmpValues = Check("ogrinfo", "-ro -al " + tmpJson);
    // A variable limit has no number, so it is expected in the text property speed_limit rather
    // than in speed_limit_mph.
    for (const char* tmpValue : {"speed_limit_mph (Integer) = 30", "heading (Real) = 84.4", "sightings (Integer) = 2",
                                 "time (DateTime) = 2094/03/23 12:35:19+00", "device_id (String) = TT123",
                                 "speed_limit (String) = variable", "POINT (11.51667 48.1173)"})
        {
        EXPECT_TRUE(Has(tmpValues, tmpValue)) << tmpValue << "\n" << tmpValues;
        }
    }

TEST_F(CaptureWriters, OsmFileHoldsNewNodesWithSpeedCameraTags)
    {
    const std::string tmpOsm = Write(EFormatOsm, "c.osm");
    const std::string tmpOpl = Check("osmium", "cat -f opl " + tmpOsm);
    // In osmium's OPL output a node is one line and %20% is an escaped space. Where a text runs on
    // from the tags to x and y, it also proves that no further tag follows. Heading 90 seen from
    // the other side gives 270, and a reversible 10 gives 10;190.
    const char* const KNodes[] = {
        // this side: the heading
        "Thighway=speed_camera,speed_camera:type=gatso,maxspeed=30%20%mph,direction=84 x11.51667 y48.1173",
        // other side: against the heading; a variable limit
        "Thighway=speed_camera,speed_camera:type=mobile,maxspeed=signals,direction=270 x-0.12 y51.5",
        // reversible: both; an unknown limit goes into the note
        "Thighway=speed_camera,speed_camera:type=specs,direction=10;190,note=Fieldmark%20%capture:%20%speed%20%limit%20%unknown",
        // a removal report is a note and nothing else
        "Tnote=speed%20%camera%20%reported%20%removed%20%(Fieldmark%20%capture%2c%%20%GPS%20%time%20%2094-04-04T10:00:00Z) x10 y40",
    };
    for (const char* tmpNode : KNodes)
        {
        EXPECT_TRUE(Has(tmpOpl, tmpNode)) << tmpNode << "\n" << tmpOpl;
        }
    int tmpNodes = 0;
    // New nodes have negative ids, so their lines start with "n-". The search needs a newline in
    // front and misses a node on the very first line, which the check below adds.
    for (size_t tmpAt = 0; (tmpAt = tmpOpl.find("\nn-", tmpAt)) != std::string::npos; ++tmpAt)
        {
        ++tmpNodes;
        }
    EXPECT_EQ(6, tmpNodes + (tmpOpl.compare(0, 2, "n-") == 0 ? 1 : 0)) << tmpOpl;
    EXPECT_FALSE(Has(tmpOpl, "action")) << "nothing is deleted or changed";
    }

TEST_F(CaptureWriters, RemovedCameraIsANoteOnlyNodeAndLeftOutOfTheCategoryFile)
    {
    // The same camera reported removed at a later time: the two merge into one entry marked as
    // removed, and the note carries the time of the report.
    TCameraShot tmpRemoval = KGatso;
    tmpRemoval.iType = 7;
    tmpRemoval.iTimestamp = "20940501 100000";
    const std::vector<TCapture> tmpSet =
        MergeCaptures(ReadBytes("c.ov2", Ov2File({CameraPoi(KGatso), CameraPoi(tmpRemoval)})).iCaptures);
    ASSERT_EQ(1u, tmpSet.size());
    EXPECT_TRUE(Has(WriteCaptures(tmpSet, EFormatOsm),
                    "<tag k=\"note\" v=\"speed camera reported removed (Fieldmark capture, GPS time "
                    "2094-05-01T10:00:00Z): Gatso, 30 mph, this side\"/>\n  </node>"));
    EXPECT_FALSE(Has(WriteCaptures(tmpSet, EFormatOsm), "highway"));
    EXPECT_TRUE(Has(WriteCaptures(tmpSet, EFormatGeoJson), "\"removed\": true"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(KEmptyCategoryFile), KEmptyCategoryFileSize),
              WriteCaptures(tmpSet, EFormatOv2));
    EXPECT_EQ(1, CapturesLeftOutOfOv2(tmpSet));
    }

TEST_F(CaptureWriters, Ov2ReadsBackThroughGpsBabelAndIsTheApplicationsOwnForm)
    {
    const std::string tmpOv2 = Write(EFormatOv2, "c.ov2");
    const std::string tmpBytes = ReadWholeFile(tmpOv2);
    // The application's empty file, then one simple POI record a camera.
    const std::string tmpName = CameraPoiName(KGatso);
    // The length is passed because the bytes start with a NUL, which would otherwise end the
    // string at once. The ninth byte, 2, opens the POI record.
    std::string tmpFirst("\x00\x08\x00\x00\x00\x00\x00\x00\x02", 9);
    // One type byte, four length bytes and two four-byte coordinates make 13, then come the name
    // and its NUL: a 20-character name gives 34. Only the low byte is filled in below, so the
    // total must stay under 256.
    const uint32_t tmpLength = static_cast<uint32_t>(13 + tmpName.size() + 1);
    tmpFirst += std::string({static_cast<char>(tmpLength), 0, 0, 0});
    // Little-endian, longitude first: b3 92 11 00 is 1151667 and d2 6b 49 00 is 4811730.
    tmpFirst += std::string("\xb3\x92\x11\x00\xd2\x6b\x49\x00", 8) + tmpName + '\0';
    EXPECT_EQ(0u, tmpBytes.find(tmpFirst));
    const std::string tmpBack = Check("gpsbabel", "-i tomtom -f " + tmpOv2 + " -o unicsv,fields=lat+lon+name -F -");
    EXPECT_TRUE(Has(tmpBack, "48.117300,11.516670,\"" + tmpName + "\"")) << tmpBack;
    EXPECT_TRUE(Has(tmpBack, "51.500000,-0.120000,\"" + CameraPoiName(KMobileOtherSide) + "\"")) << tmpBack;
    EXPECT_TRUE(Has(tmpBack, "0.000000,180.000000,\"on the antimeridian\"")) << tmpBack;
    EXPECT_FALSE(Has(tmpBack, "Remove")) << tmpBack;
    const TCaptureInput tmpRead = ReadBytes("c.ov2", tmpBytes);
    EXPECT_FALSE(tmpRead.iSkipped);
    // Six merged entries less the removal report, which the OV2 file leaves out.
    EXPECT_EQ(5u, tmpRead.iCaptures.size());
    }
}
