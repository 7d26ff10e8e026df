/*
 * Checks how captures of one camera are joined: which pairs count as the same camera, what the
 * joined entry keeps, and how a removal report acts on it. Camera writes a shot as OV2 bytes and
 * reads it back, so the merge is tested on captures as the reader delivers them. Each test then
 * hands a list to MergeCaptures and looks at the size, order and fields of the result. Positions
 * are in units of 0.00001 degree, about 1.11 m along a meridian.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "TestSupport.h"
#include "tools/captures/CaptureMerge.h"

namespace
{
const int KGatso = 1;
const int KMobile = 2;
// As a capture's type this reports that a camera is gone; it is matched to a camera of another
// type, unlike two sightings.
const int KRemove = 7;
const int KThisSide = 0;
const int KOtherSide = 1;

TCapture Camera(int32_t aLatitude, int32_t aLongitude, const char* aHeading, int aType, int aDirection,
                const char* aTimestamp)
    {
    const TCameraShot tmpShot = {aLatitude, aLongitude, aHeading, aTimestamp, aType, 2, aDirection, "TT1"};
    const TCaptureInput tmpInput = ReadBytes("c.ov2", Ov2File({CameraPoi(tmpShot)}));
    // ASSERT cannot be used in a function that returns a value, so at() guards the access: it
    // throws on an empty list instead of reading past it.
    EXPECT_EQ(1u, tmpInput.iCaptures.size());
    return tmpInput.iCaptures.at(0);
    }

// The cases bracket the limits: 49 m joins and 56 m does not, headings 40 degrees apart join and
// 90 do not. Headings wrap at north, so 350 and 30 differ by 40. Longitudes wrap too: 17999980 and
// -17999980 are 20 + 20 = 40 units apart, 44 m at the equator. Near a pole the longitude says
// little: two points 20 units (22 m) from it, a quarter turn apart, are 22 * 1.414 = 31 m from
// each other.
TEST(CaptureMerge, NearAndFarPairs)
    {
    const struct
        {
        const char* iName;
        TCapture iFirst;
        TCapture iSecond;
        bool iSameCamera;
        } KCases[] = {
        {"same spot", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "90", KGatso, KThisSide, "20940102 100000"), true},
        {"49 m apart (0.00044 degrees of latitude)", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150044, -12000, "90", KGatso, KThisSide, "20940102 100000"), true},
        {"56 m apart", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150050, -12000, "90", KGatso, KThisSide, "20940102 100000"), false},
        {"headings 40 degrees apart", Camera(5150000, -12000, "350", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "30", KGatso, KThisSide, "20940102 100000"), true},
        {"headings 90 degrees apart: the other road of a junction",
         Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "180", KGatso, KThisSide, "20940102 100000"), false},
        {"one heading unknown", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "", KGatso, KThisSide, "20940102 100000"), true},
        {"other direction", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "90", KGatso, KOtherSide, "20940102 100000"), false},
        {"other type", Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(5150000, -12000, "90", KMobile, KThisSide, "20940102 100000"), false},
        {"across the antimeridian, 44 m", Camera(0, 17999980, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(0, -17999980, "90", KGatso, KThisSide, "20940102 100000"), true},
        {"the antimeridian's two sides far apart", Camera(0, 17999900, "90", KGatso, KThisSide, "20940101 100000"),
         Camera(0, -17999900, "90", KGatso, KThisSide, "20940102 100000"), false},
        {"near the north pole, a quarter turn of longitude, 31 m", Camera(8999980, 0, "0", KGatso, KThisSide, "20940101 100000"),
         Camera(8999980, 9000000, "0", KGatso, KThisSide, "20940102 100000"), true},
        {"near the south pole, half a turn of longitude, 111 m", Camera(-8999950, 0, "0", KGatso, KThisSide, "20940101 100000"),
         Camera(-8999950, 18000000, "0", KGatso, KThisSide, "20940102 100000"), false},
    };
    for (const auto& tmpCase : KCases)
        {
        // The later capture is passed first, so the expected order can only come from the
        // timestamps, not from the input.
        const std::vector<TCapture> tmpMerged = MergeCaptures({tmpCase.iSecond, tmpCase.iFirst});
        ASSERT_EQ(tmpCase.iSameCamera ? 1u : 2u, tmpMerged.size()) << tmpCase.iName;
        // The earliest capture comes first and keeps its position and time.
        EXPECT_EQ(tmpCase.iFirst.iTimestamp, tmpMerged[0].iTimestamp) << tmpCase.iName;
        EXPECT_EQ(tmpCase.iFirst.iLatitude, tmpMerged[0].iLatitude) << tmpCase.iName;
        EXPECT_EQ(tmpCase.iFirst.iLongitude, tmpMerged[0].iLongitude) << tmpCase.iName;
        EXPECT_EQ(tmpCase.iSameCamera ? 2 : 1, tmpMerged[0].iSightings) << tmpCase.iName;
        }
    }

TEST(CaptureMerge, DistancesAreOnTheGround)
    {
    EXPECT_NEAR(48.9, CaptureDistanceMetres(Camera(5150000, 0, "", KGatso, 0, ""), Camera(5150044, 0, "", KGatso, 0, "")), 0.2);
    // Subtracting the longitudes without the wrap would give almost a full turn of the globe
    // instead of 44.5 m.
    EXPECT_NEAR(44.5, CaptureDistanceMetres(Camera(0, 17999980, "", KGatso, 0, ""), Camera(0, -17999980, "", KGatso, 0, "")), 0.2);
    }

TEST(CaptureMerge, OneCaptureReadFromTheJournalAndTheCardCountsOnce)
    {
    const TCameraShot tmpShot = {5150000, -12000, "90", "20940101 100000", KGatso, 2, KThisSide, "TT1"};
    std::vector<TCapture> tmpAll = ReadBytes("captures.csv", JournalFile({CameraRecord(1, tmpShot, true)})).iCaptures;
    const std::vector<TCapture> tmpCard = ReadBytes("c.ov2", Ov2File({CameraPoi(tmpShot)})).iCaptures;
    tmpAll.insert(tmpAll.end(), tmpCard.begin(), tmpCard.end());
    // The card's copy goes in twice, which makes three copies of one shot with the same time and
    // device. A sighting must stand for a separate capture, so the count stays 1.
    tmpAll.insert(tmpAll.end(), tmpCard.begin(), tmpCard.end());
    const std::vector<TCapture> tmpMerged = MergeCaptures(tmpAll);
    ASSERT_EQ(1u, tmpMerged.size());
    EXPECT_EQ(1, tmpMerged[0].iSightings);
    }

TEST(CaptureMerge, RemoveMarksTheCameraItNamesUntilItIsSeenAgain)
    {
    const TCapture tmpCamera = Camera(5150000, -12000, "90", KGatso, KThisSide, "20940101 100000");
    // About 11 m north of the camera and 5 degrees off its heading, so it matches without being
    // identical. It is also passed first below, yet must act on the camera seen four days earlier.
    const TCapture tmpRemoval = Camera(5150010, -12000, "95", KRemove, KThisSide, "20940105 100000");
    std::vector<TCapture> tmpMerged = MergeCaptures({tmpRemoval, tmpCamera});
    ASSERT_EQ(1u, tmpMerged.size());
    EXPECT_TRUE(tmpMerged[0].iRemoved);
    EXPECT_EQ("20940105 100000", tmpMerged[0].iRemovedAt);
    // The removal marks the entry but is no sighting of the camera.
    EXPECT_EQ(1, tmpMerged[0].iSightings);

    // Seen again after the removal: back.
    tmpMerged = MergeCaptures({tmpRemoval, tmpCamera, Camera(5150000, -12000, "90", KGatso, KThisSide, "20940109 100000")});
    ASSERT_EQ(1u, tmpMerged.size());
    EXPECT_FALSE(tmpMerged[0].iRemoved);
    // The sightings of the 1st and the 9th count; the removal between them adds none.
    EXPECT_EQ(2, tmpMerged[0].iSightings);

    // A removal of the other side, or one before the camera was first seen,
    // names no camera of the set: it stays a report of its own.
    const TCapture tmpOtherSide = Camera(5150010, -12000, "95", KRemove, KOtherSide, "20940105 100000");
    const TCapture tmpEarly = Camera(5150010, -12000, "95", KRemove, KThisSide, "20931231 100000");
    for (const TCapture& tmpUnmatched : {tmpOtherSide, tmpEarly})
        {
        tmpMerged = MergeCaptures({tmpCamera, tmpUnmatched});
        ASSERT_EQ(2u, tmpMerged.size());
        // Both entries are checked, so the test does not depend on where the unmatched report
        // lands in the result.
        EXPECT_FALSE(tmpMerged[0].iRemoved || tmpMerged[1].iRemoved);
        }
    }

// Without metadata the name has to agree as well as the place. The third "Home" repeats the first
// exactly and adds no sighting, the one 10 units (11 m) away adds the second, and "Work" stays
// apart although it shares their position.
TEST(CaptureMerge, PoisWithoutMetadataJoinOnlyOnesOfTheSameName)
    {
    const std::vector<TCapture> tmpPois =
        ReadBytes("c.ov2", Ov2File({{100, 100, "Home"}, {110, 100, "Home"}, {100, 100, "Home"}, {100, 100, "Work"}})).iCaptures;
    const std::vector<TCapture> tmpMerged = MergeCaptures(tmpPois);
    ASSERT_EQ(2u, tmpMerged.size());
    EXPECT_EQ("Home", tmpMerged[0].iName);
    EXPECT_EQ(2, tmpMerged[0].iSightings);
    EXPECT_EQ("Work", tmpMerged[1].iName);
    }
}
