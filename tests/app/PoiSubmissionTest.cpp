/*
 * Runs whole captures and category deletions against a peer that plays the navigation application,
 * then compares the requests it received, the texts the application kept, the files in the map
 * folder and the run log. One device root, screen and touch channel serve the suite, while SetUp
 * gives each test a new application, peer and file layer and rebuilds the simulated card. The
 * calls under test run to their end inside the test body, so replies are set before a submit and
 * taps are queued before a dialog is asked.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "SendResults.h"
#include "AppTestSupport.h"
#include "TTestPeer.h"
#include "TestSupport.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/Base64.h"
#include "app/GpsFix.h"
#include "app/MenuTable.h"
#include "app/CKeptCaptures.h"
#include "app/CaptureSession.h"
#include "app/PoiSubmission.h"
#include "app/Settings.h"
#include "dava/CDesktop.h"
#include "dava/CGOInputReader.h"
#include "dava/CVirtualScreen.h"
#include "lib/UIRegistration.h"
#include "sdk/CTomTomFileLayer.h"

namespace
{
// The fix behind the expected numbers: 4807.0380 N is 48 + 7.038/60 = 48.1173 degrees and
// 01131.0000 E is 11 + 31/60 = 11.516667 degrees. The requests carry them times 100000, longitude
// first, as 1151667 and 4811730. Date 230394 and time 123519 become "20940323 123519", with 20 put
// before the two-digit year.
const char KExample[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A";
const char KMapFolder[] = "/mnt/sdcard/Map/";
// The length is given because the first byte is NUL: built from the bare literal the string would
// be empty.
const std::string KEmptyOv2("\x00\x08\x00\x00\x00\x00\x00\x00", 8);
// Label, "!01", encoded metadata and a closing "!", the shape that
// DeviceIdAndPlaceComeFromTheReplies builds with Base64Encode. Here the text is written out, so a
// change in the encoder itself shows too.
const std::string KExampleName = "Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!";

// One device root for the whole program: the virtual screen and the input
// reader are made once, on their first use.
TTempRoot* gRoot = nullptr;
// Descriptor that Touch writes to. It stays open for the whole suite, so taps that one test leaves
// unread are still queued for the next.
int gTouchWriter = -1;

class PoiSubmissionTest : public ::testing::Test
    {
protected:
    // The root comes first, since the frame buffer, the model file and the touch channel are made
    // inside it.
    static void SetUpTestSuite()
        {
        gRoot = new TTempRoot();
        WriteFrameBuffer(*gRoot, 320, 240);
        gRoot->WriteFile(KModelIdFile, "7\n");
        gTouchWriter = MakeTouchWriter(*gRoot);
        }
    static void TearDownTestSuite()
        {
        close(gTouchWriter);
        delete gRoot;
        gRoot = nullptr;
        }

    // The fixture object is new for each test but the root on disk is shared, so the card's
    // content is removed and rebuilt here. The result is the plain case: a 320 x 240 layout on a
    // screen of that size, a valid fix, and a map folder that already holds both category files,
    // so that a standard capture goes straight to its requests.
    void SetUp() override
        {
        iApp.reset(new CApplication);
        BuildMenuTable(iApp->Pages().Menu());
        iApp->Pages().Layout().iScreenHorizontal = iApp->Pages().Layout().iLayoutWidth = 320;
        iApp->Pages().Layout().iScreenVertical = iApp->Pages().Layout().iLayoutHeight = 240;
        iApp->GpsFix().Apply(ParseRmcSentence(KExample));
        std::string tmpRemove = "rm -rf " + gRoot->Join("mnt");
        // A failed removal ends SetUp, and gtest then skips the test body, so no test runs on the
        // files of the one before.
        ASSERT_EQ(0, system(tmpRemove.c_str()));
        gRoot->WriteFile(std::string(KAppIconFolder) + "Roadwatchcameras.bmp", "BM category icon");
        // Four header bytes, then the folder's text ended by a NUL. The header needs its explicit
        // length, being NUL bytes itself.
        gRoot->WriteFile(KCurrentMapFile, std::string("\0\0\0\0", 4) + KMapFolder + std::string(1, '\0'));
        gRoot->WriteFile(std::string(KMapFolder) + "Roadwatchcameras.ov2", KEmptyOv2);
        // Shorter than the icon written above, so a test can tell a copied icon from this one.
        gRoot->WriteFile(std::string(KMapFolder) + "Roadwatchcameras.bmp", "BM");
        // Start-up reads the journal (gone with the card's folders).
        iApp->Kept().Load();
        iPeer.reset(new TTestPeer(gRoot->HostPath(KSdkMessageFolder)));
        iLayer.reset(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        }
    // The layer is left to the fixture's destructor, so it outlives the application.
    void TearDown() override
        {
        iPeer.reset();
        iApp.reset();
        }

    // The registration opens on its first use; then the screen is ours.
    void OwnScreen()
        {
        GetUIOwner();
        SetUIOwner(getpid());
        }
    // A record is four 16-bit values, 8 bytes: pressure, x, y and a zero. Pressure 1 followed by 0
    // at the same spot makes a tap. A failed ASSERT leaves Touch, not the test that called it.
    void Touch(int aPressure, int aX, int aY)
        {
        const int16_t tmpRecord[4] = {static_cast<int16_t>(aPressure), static_cast<int16_t>(aX),
                                      static_cast<int16_t>(aY), 0};
        ASSERT_EQ(8, write(gTouchWriter, tmpRecord, sizeof(tmpRecord)));
        }

    std::unique_ptr<CApplication> iApp;
    std::unique_ptr<TTestPeer> iPeer;
    std::unique_ptr<CTomTomFileLayer> iLayer;
    };

// Fixes the whole conversation of a standard capture: the category is hidden before the POI is
// added and shown again as the last step, after the message.
TEST_F(PoiSubmissionTest, StandardCaptureSendsTheRequestsInOrder)
    {
    // The negative status yields no id, and the metadata then holds "unknown" in its place.
    iPeer->SetReply("GetUniqueDeviceIdV01", "-1|");
    ChooseGatso30ThisSide(iApp->Session().State());
    EXPECT_EQ(ESubmitStored, iApp->Session().SubmitPoi(iLayer.get()).iOutcome);
    const std::vector<std::string> tmpExpected = {
        "GetSDKVersionInfoV01",
        "GetApplicationVersionV01",
        "GetLocationInfoExV01|1151667|4811730",
        "GetUniqueDeviceIdV01",
        "MakeUserPoiVisibleV01|Roadwatchcameras|0",
        "AddPoiV01|Roadwatchcameras|1151667|4811730|" + KExampleName + "|Roadwatchcameras",
        "FlashMessageV01|'Gatso 30 mph' saved |3000",
        "MakeUserPoiVisibleV01|Roadwatchcameras|1",
    };
    EXPECT_EQ(tmpExpected, iPeer->Requests());
    EXPECT_STREQ("42;0084.4;unknown;G;20940323 123519;1;2;0", iApp->Kept().LastTexts().iMetadata);
    // The POI travels in AddPoiV01; the capture leaves the category file's eight bytes as they
    // were.
    EXPECT_EQ(KEmptyOv2, gRoot->ReadFile(std::string(KMapFolder) + "Roadwatchcameras.ov2"));
    }

TEST_F(PoiSubmissionTest, DeviceIdAndPlaceComeFromTheReplies)
    {
    iPeer->SetReply("GetUniqueDeviceIdV01", "0|GO-1234|");
    // Counting the status as field 0, the street is field 4, the number field 5 and the town field
    // 7. The town is cut before its first bracket, blank included, so "Bristol (Avon) (UK)" gives
    // "Bristol".
    iPeer->SetReply("GetLocationInfoExV01", "0|x|y|z|Main Street|12|w|Bristol (Avon) (UK)|");
    ChooseGatso30ThisSide(iApp->Session().State());
    iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_STREQ("GO-1234", iApp->Kept().LastTexts().iDeviceId);
    EXPECT_STREQ("Main Street", iApp->Kept().LastTexts().iPlaceA);
    EXPECT_STREQ("12", iApp->Kept().LastTexts().iPlaceB);
    EXPECT_STREQ("Bristol", iApp->Kept().LastTexts().iPlaceC);
    const std::string tmpName =
        std::string("Gatso 30 mph !01") + Base64Encode("42;0084.4;GO-1234;G;20940323 123519;1;2;0") + "!";
    // The add is at index 5: three queries, the device id and the hiding of the category come
    // before it.
    EXPECT_EQ("AddPoiV01|Roadwatchcameras|1151667|4811730|" + tmpName + "|Roadwatchcameras", iPeer->Requests().at(5));
    }

TEST_F(PoiSubmissionTest, DeviceIdCannotSplitTheMetadata)
    {
    // ';' splits the metadata's fields and '!' ends its payload; both become
    // '/' as '|' does in a field.
    iPeer->SetReply("GetUniqueDeviceIdV01", "0|GO;12!34|");
    ChooseGatso30ThisSide(iApp->Session().State());
    iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_STREQ("GO/12/34", iApp->Kept().LastTexts().iDeviceId);
    // The metadata has eight fields; an id that kept its ';' would make them nine and shift those
    // after it.
    EXPECT_STREQ("42;0084.4;GO/12/34;G;20940323 123519;1;2;0", iApp->Kept().LastTexts().iMetadata);
    }

TEST_F(PoiSubmissionTest, FailedAddIsReportedAndVisibilityStillRestored)
    {
    iPeer->SetReply("AddPoiV01", "-5|");
    // Both visibility calls answer 3, yet the last request still sends 1 and the outcome is that
    // of the add.
    iPeer->SetReply("MakeUserPoiVisibleV01", "3|");
    ChooseGatso30ThisSide(iApp->Session().State());
    const TSubmitResult tmpResult = iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_EQ(ESubmitRefused, tmpResult.iOutcome);
    EXPECT_EQ(Replied(-5), tmpResult.iAdd);
    const std::vector<std::string> tmpRequests = iPeer->Requests();
    ASSERT_EQ(8u, tmpRequests.size());
    EXPECT_EQ("FlashMessageV01|Failed to add POI! |3000", tmpRequests[6]);
    EXPECT_EQ("MakeUserPoiVisibleV01|Roadwatchcameras|1", tmpRequests[7]);
    }

// With no type or speed chosen the label is "Unknown type and speed ". Its own trailing blank and
// the one before "!01" make the two blanks expected in the name. The device id request at index 3
// marks a standard capture, as a custom one does not send it.
TEST_F(PoiSubmissionTest, TimerSaveWithoutChoicesIsAStandardCapture)
    {
    iApp->Session().State().iPage = 1;
    iApp->Session().State().iSelection = 0;
    iApp->Session().SubmitPoi(iLayer.get());
    const std::vector<std::string> tmpRequests = iPeer->Requests();
    ASSERT_EQ(8u, tmpRequests.size());
    EXPECT_EQ("GetUniqueDeviceIdV01", tmpRequests[3]);
    EXPECT_EQ(0u, tmpRequests[5].find("AddPoiV01|Roadwatchcameras|1151667|4811730|Unknown type and speed  !01"));
    EXPECT_EQ("FlashMessageV01|'Unknown type and speed ' saved |3000", tmpRequests[6]);
    }

// The first capture finds neither category file, makes both and asks for a map reload instead of
// adding the POI. The choices survive it, so the second capture sends the same name without
// choosing again.
TEST_F(PoiSubmissionTest, FreshMapFolderGetsItsCategoryAndReloadsTheMap)
    {
    unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.ov2").c_str());
    unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.bmp").c_str());
    ChooseGatso30ThisSide(iApp->Session().State());
    iPeer->SetReply("GetUniqueDeviceIdV01", "-1|");
    iPeer->SetReply("SwitchMapV01", "4|");
    EXPECT_EQ(ESubmitMapReloading, iApp->Session().SubmitPoi(iLayer.get()).iOutcome);
    // The extra parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{"FlashMessageV01|Reloading map... |3000", "SwitchMapV01|/mnt/sdcard/Map/"}),
              iPeer->Requests());
    EXPECT_EQ(KEmptyOv2, gRoot->ReadFile("/mnt/sdcard/Map/Roadwatchcameras.ov2"));
    // This text is the one SetUp put in the icon folder, so the file is a copy of that icon.
    EXPECT_EQ("BM category icon", gRoot->ReadFile("/mnt/sdcard/Map/Roadwatchcameras.bmp"));
    const std::string tmpLog = gRoot->ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Created empty OV2 file\n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Copying icon /mnt/sdcard/Fieldmark/icons/Roadwatchcameras.bmp to "
                                             "/mnt/sdcard/Map/Roadwatchcameras.bmp\n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Icon copied, restarting\n"));
    // The next capture adds the POI.
    iApp->Session().SubmitPoi(iLayer.get());
    // The peer's list keeps growing: 2 requests from the reload and 8 from this capture, which
    // puts the add at 2 + 5 = 7.
    const std::vector<std::string> tmpRequests = iPeer->Requests();
    ASSERT_EQ(10u, tmpRequests.size());
    EXPECT_EQ("AddPoiV01|Roadwatchcameras|1151667|4811730|" + KExampleName + "|Roadwatchcameras", tmpRequests[7]);
    }

TEST_F(PoiSubmissionTest, MissingIconOrMapFolderStillAddsThePoi)
    {
    // With the icon gone from both places there is nothing to copy, so no reload is asked and the
    // usual 8 requests go out.
    unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.bmp").c_str());
    unlink(gRoot->HostPath(std::string(KAppIconFolder) + "Roadwatchcameras.bmp").c_str());
    ChooseGatso30ThisSide(iApp->Session().State());
    iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_EQ(8u, iPeer->Requests().size());
    EXPECT_FALSE(gRoot->Exists("/mnt/sdcard/Map/Roadwatchcameras.bmp"));

    // The folder found by the first capture is remembered. It has to be forgotten before the
    // missing map file can have an effect.
    iApp->MapFolder().Forget();
    unlink(gRoot->HostPath(KCurrentMapFile).c_str());
    unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.ov2").c_str());
    iApp->Session().SubmitPoi(iLayer.get());
    // 8 from the first capture and 8 from this one: an unknown map folder costs the category files
    // but not the POI.
    EXPECT_EQ(16u, iPeer->Requests().size());
    EXPECT_FALSE(gRoot->Exists("/mnt/sdcard/Map/Roadwatchcameras.ov2"));
    }

TEST_F(PoiSubmissionTest, MapFolderAsWrittenGetsItsCategoryInside)
    {
    // Without its '/' and with a line end, as an editor may leave it: the
    // category files go inside the folder and the map switch names it.
    const struct
        {
        const char* iName;
        std::string iText;
        } KCases[] = {
        {"no trailing slash", "/mnt/sdcard/Map"},
        {"CR LF and blanks after it", "/mnt/sdcard/Map/ \r\n"},
        {"no slash, then a line feed", "/mnt/sdcard/Map\n"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        BuildMenuTable(iApp->Pages().Menu());
        // The peer's list runs on through the cases, so just the requests after this count belong
        // to the present one.
        const size_t tmpBefore = iPeer->Requests().size();
        unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.ov2").c_str());
        unlink(gRoot->HostPath("/mnt/sdcard/Map/Roadwatchcameras.bmp").c_str());
        gRoot->WriteFile(KCurrentMapFile, std::string("\0\0\0\0", 4) + tmpCase.iText);
        iApp->Session().SubmitPoi(iLayer.get());
        EXPECT_EQ(KEmptyOv2, gRoot->ReadFile("/mnt/sdcard/Map/Roadwatchcameras.ov2"));
        EXPECT_TRUE(gRoot->Exists("/mnt/sdcard/Map/Roadwatchcameras.bmp"));
        // The file that joining folder and name without a '/' would have made, beside the map
        // folder.
        EXPECT_FALSE(gRoot->Exists("/mnt/sdcard/MapRoadwatchcameras.ov2"));
        const std::vector<std::string> tmpRequests = iPeer->Requests();
        EXPECT_EQ((std::vector<std::string>{"FlashMessageV01|Reloading map... |3000", "SwitchMapV01|/mnt/sdcard/Map/"}),
                  std::vector<std::string>(tmpRequests.begin() + static_cast<long>(tmpBefore), tmpRequests.end()));
        }
    }

// '|' parts the fields of a request, so this folder's name would reach SwitchMapV01 as two fields.
TEST_F(PoiSubmissionTest, MapFolderWithTheFieldSeparatorIsRefused)
    {
    // The folder really exists, so the category files are absent because of its name and not
    // because there was nowhere to write them.
    gRoot->MakeDir("/mnt/sdcard/A|B");
    gRoot->WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/A|B/\0", 20));
    ChooseGatso30ThisSide(iApp->Session().State());
    iApp->Session().SubmitPoi(iLayer.get());
    // No category files anywhere, no map switch; the POI is still offered
    // to the navigation application.
    EXPECT_FALSE(gRoot->Exists("/mnt/sdcard/A|B/Roadwatchcameras.ov2"));
    EXPECT_FALSE(gRoot->Exists("/mnt/sdcard/A|B/Roadwatchcameras.bmp"));
    const std::vector<std::string> tmpRequests = iPeer->Requests();
    ASSERT_EQ(8u, tmpRequests.size());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(0u, tmpRequests[5].rfind("AddPoiV01|Roadwatchcameras|", 0));
    for (const std::string& tmpRequest : tmpRequests)
        {
        EXPECT_NE(0u, tmpRequest.rfind("SwitchMapV01", 0)) << tmpRequest;
        }
    const std::string tmpLog = gRoot->ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos,
              tmpLog.find(" Map folder '/mnt/sdcard/A|B/' refused, it holds '|': no category files, no map switch\n"))
        << tmpLog;
    // Refused once for the run: a second capture neither reads nor logs it again.
    iApp->Session().SubmitPoi(iLayer.get());
    const std::string tmpSecondLog = gRoot->ReadFile(KRunLogFile);
    // The first match in the first log and the last match in the second are at the same place, so
    // the second capture added no refusal.
    EXPECT_EQ(tmpLog.find(" refused"), tmpSecondLog.rfind(" refused"));
    }

// A custom capture takes its category from page 7, where selection 1 is the first name of the
// settings, and names the POI by its place: number, street, then town. It sends 7 requests rather
// than 8, the device id not being asked. Hiding and showing still apply to Roadwatchcameras.
TEST_F(PoiSubmissionTest, CustomCaptureUsesTheCategoryAndThePlace)
    {
    const std::string tmpSettings = "0\r\n0\r\nSpeed trap\r\nHazard\r\n";
    TSettingsFile tmpFile = ParseSettings(reinterpret_cast<const unsigned char*>(tmpSettings.data()),
                                          static_cast<int>(tmpSettings.size()));
    ApplySettings(tmpFile, iApp->Settings(), iApp->Pages().Layout(), iApp->Pages().Menu());
    iPeer->SetReply("GetLocationInfoExV01", "0|x|y|z|Main Street|12|w|Bristol (Avon)|");
    iApp->Session().State().iPage = 7;
    iApp->Session().State().iSelection = 1;
    iApp->Session().SubmitPoi(iLayer.get());
    const std::vector<std::string> tmpExpected = {
        "GetSDKVersionInfoV01",
        "GetApplicationVersionV01",
        "GetLocationInfoExV01|1151667|4811730",
        "MakeUserPoiVisibleV01|Roadwatchcameras|0",
        "AddPoiV01|Speed trap|1151667|4811730|12 Main Street, Bristol|Roadwatchcameras",
        "FlashMessageV01|'Speed trap' saved |3000",
        "MakeUserPoiVisibleV01|Roadwatchcameras|1",
    };
    EXPECT_EQ(tmpExpected, iPeer->Requests());
    }

// The number is read as atoi would read it: "  -7b" gives -7 and "north" gives 0. An empty street
// and town leave their separators standing, hence "-7 , ".
TEST_F(PoiSubmissionTest, PlaceNumberThatIsNotANumberGivesZero)
    {
    // The 13 bytes are two digit lines of 3 and "Hazard" with its line feed, 7.
    ApplySettings(ParseSettings(reinterpret_cast<const unsigned char*>("0\r\n0\r\nHazard\n"), 13), iApp->Settings(), iApp->Pages().Layout(), iApp->Pages().Menu());
    iPeer->SetReply("GetLocationInfoExV01", "0|||||  -7b|||");
    iApp->Session().State().iPage = 7;
    iApp->Session().State().iSelection = 1;
    iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_EQ("AddPoiV01|Hazard|1151667|4811730|-7 , |Roadwatchcameras", iPeer->Requests().at(4));
    iPeer->SetReply("GetLocationInfoExV01", "0||||A|north||C|");
    iApp->Session().SubmitPoi(iLayer.get());
    // The add is at index 4 of a custom capture's 7 requests, so in the second capture it is at 7
    // + 4 = 11.
    EXPECT_EQ("AddPoiV01|Hazard|1151667|4811730|0 A, C|Roadwatchcameras", iPeer->Requests().at(11));
    }

TEST_F(PoiSubmissionTest, OverlongRepliesAndTextsAreCutAtTheirBuffers)
    {
    const std::string tmpField(63, 'f');
    // Nine fields of 63 characters follow the status, 2 + 9 * 64 = 578 bytes, so the id and the
    // place texts are long whichever field they are taken from.
    std::string tmpReply = "0|";
    for (int tmpIndex = 1; tmpIndex < 10; ++tmpIndex)
        {
        tmpReply += tmpField + "|";
        }
    iPeer->SetReply("GetLocationInfoExV01", tmpReply);
    iPeer->SetReply("GetUniqueDeviceIdV01", tmpReply);
    // Filled by hand so that its texts take up their whole arrays. Each memset stops one byte
    // short, and the zeroed last byte ends the string.
    TRmcFix tmpFix = {};
    tmpFix.iResult = ERmcFix;
    tmpFix.iHasSpeed = true;
    tmpFix.iHasHeading = true;
    memset(tmpFix.iSpeed, '9', sizeof(tmpFix.iSpeed) - 1);
    memset(tmpFix.iHeading, '8', sizeof(tmpFix.iHeading) - 1);
    memset(tmpFix.iLatitude, '7', sizeof(tmpFix.iLatitude) - 1);
    memset(tmpFix.iLongitude, '6', sizeof(tmpFix.iLongitude) - 1);
    strcpy(tmpFix.iTimestamp, "20940323 123519");
    iApp->GpsFix().Apply(tmpFix);
    memset(iApp->Session().State().iTypeLabel, 't', sizeof(iApp->Session().State().iTypeLabel) - 1);
    memset(iApp->Session().State().iSpeedLabel, 's', sizeof(iApp->Session().State().iSpeedLabel) - 1);
    iApp->Session().SubmitPoi(iLayer.get());
    EXPECT_EQ(std::string(KDeviceIdSize - 1, 'f'), iApp->Kept().LastTexts().iDeviceId);
    EXPECT_EQ(std::string(KPlaceBSize - 1, 'f'), iApp->Kept().LastTexts().iPlaceB);
    for (const std::string& tmpRequest : iPeer->Requests())
        {
        // Strictly less than the buffer size, as one byte of the buffer goes to the NUL.
        EXPECT_LT(tmpRequest.size(), static_cast<size_t>(KPoiTextSize)) << tmpRequest;
        }
    // The metadata is cut at the encoder's work buffer, the name at its own.
    EXPECT_LT(strlen(iApp->Kept().LastTexts().iPoiName), static_cast<size_t>(KPoiTextSize));
    }

// NO returns to the session: a redraw is asked for, the session goes on and the screen stays with
// this process.
TEST_F(PoiSubmissionTest, ClearingAnsweredNoSendsNothing)
    {
    // Cleared first, so that the true expected below must have been set by the call.
    iApp->Session().State().iRedraw = false;
    iApp->Session().State().iInSession = true;
    OwnScreen();
    Touch(1, 250, 200);
    Touch(0, 250, 200);
    EXPECT_FALSE(iApp->Session().ClearCategory(iLayer.get()));
    EXPECT_TRUE(iApp->Session().State().iRedraw);
    EXPECT_TRUE(iApp->Session().State().iInSession);
    EXPECT_TRUE(iPeer->Requests().empty());
    EXPECT_EQ(getpid(), GetUIOwner());
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    // The dialog's drawing is still on the screen: its background in the middle, YES at the left
    // and NO at the right.
    EXPECT_EQ(MakeRGB565(102, 0, 0), tmpScreen.GetPixel(160, 150));
    EXPECT_EQ(ClearDialogYesColour(), tmpScreen.GetPixel(30, 180));
    EXPECT_EQ(ClearDialogNoColour(), tmpScreen.GetPixel(290, 215));
    }

// A refused delete differs from a successful one in its message; in both cases the session ends
// and the screen is given up, leaving owner 0.
TEST_F(PoiSubmissionTest, ClearingAnsweredYesDeletesTheCategory)
    {
    struct
        {
        const char* iReply;
        const char* iMessage;
        } KCases[] = {
        {"0|", "FlashMessageV01|'Roadwatchcameras' deleted...|3000"},
        {"-2|", "FlashMessageV01|Failed to delete 'Roadwatchcameras' ...|3000"},
    };
    int tmpX = 60;
    for (const auto& tmpCase : KCases)
        {
        // A new peer starts with an empty request list, so each case can compare the list whole.
        iPeer.reset(new TTestPeer(gRoot->HostPath(KSdkMessageFolder)));
        iPeer->SetReply("DeleteAllPoiV01", tmpCase.iReply);
        iApp->Session().State().iInSession = true;
        // Any value but 7 would do: the 7 expected below then has to come from the call.
        iApp->Session().State().iSelection = 2;
        OwnScreen();
        Touch(1, tmpX, 200);
        Touch(0, tmpX, 200);
        // The second tap lands at x = 70, still inside YES.
        tmpX += 10;
        iApp->Session().ClearCategory(iLayer.get());
        EXPECT_EQ((std::vector<std::string>{"DeleteAllPoiV01|Roadwatchcameras", tmpCase.iMessage}),
                  iPeer->Requests());
        EXPECT_EQ(7, iApp->Session().State().iSelection);
        EXPECT_FALSE(iApp->Session().State().iInSession);
        EXPECT_EQ(0, GetUIOwner());
        }
    }

TEST_F(PoiSubmissionTest, ClearingWhoseScreenIsTakenBackEndsAsCancel)
    {
    // A YES tap is queued, but the navigation application has the screen
    // again: nothing is deleted and the session ends as Cancel ends it.
    iApp->Session().State().iInSession = true;
    iApp->Session().State().iSelection = 2;
    OwnScreen();
    SetUIOwner(1);
    Touch(1, 60, 200);
    Touch(0, 60, 200);
    EXPECT_FALSE(iApp->Session().ClearCategory(iLayer.get()));
    EXPECT_TRUE(iPeer->Requests().empty());
    EXPECT_EQ(7, iApp->Session().State().iSelection);
    EXPECT_FALSE(iApp->Session().State().iInSession);
    OwnScreen();
    // The input reader lives on after this test. Taps left in its queue would answer YES in a
    // later test's dialog.
    GetInputReader().DiscardQueued();
    }

// No tap is queued, so the call has to end by its time limit, the 50 passed last. That result is
// distinct from the answers YES and NO.
TEST_F(PoiSubmissionTest, ClearDialogLeftAloneAnswersByItself)
    {
    OwnScreen();
    EXPECT_EQ(EClearAnswerTimedOut,
              AskClearCameras(iApp->Pages(), 0, KCategoryName, GetVirtualScreen(), GetInputReader(), 50));
    }

TEST_F(PoiSubmissionTest, QuarterTurnedLayoutAnswersInTheTurnedDialog)
    {
    // Layout 240 x 320 on the 320 x 240 screen: the dialog is turned as the
    // pages are; YES's middle (59, 279) of the layout shows at (279, 180).
    iApp->Settings().iRotationMode = 1;
    // The sides swap with the quarter turn. Screen x is layout y and screen y is 239 minus layout
    // x, which for YES's middle gives 239 - 59 = 180.
    iApp->Pages().Layout().iLayoutWidth = 240;
    iApp->Pages().Layout().iLayoutHeight = 320;
    OwnScreen();
    Touch(1, 279, 180);
    Touch(0, 279, 180);
    // In the unturned dialog the tapped spot lies at the right, on NO's side, so a YES shows that
    // taps are turned along with the drawing.
    EXPECT_EQ(EClearAnswerYes, iApp->Session().ConfirmDeleteAll());
    EXPECT_EQ(ClearDialogYesColour(), GetVirtualScreen().GetPixel(279, 180));
    EXPECT_EQ(MakeRGB565(102, 0, 0), GetVirtualScreen().GetPixel(20, 20));
    }
}
