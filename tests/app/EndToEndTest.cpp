#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EndToEndHarness.h"
#include "app/Base64.h"
#include "dava/MFrameBuffer.h"
#include "lib/DevicePaths.h"

// The whole program, driven through its devices on a 320 x 240 screen:
// buttons of the landscape layout are 106 x 91 from (1, 20); Cancel covers
// (211, 207) to (317, 237).
namespace
{
// The colours are 16-bit 565 values, as Pixel() returns them, so they compare directly. Mid blue
// serves for the title band, the loading screen and a pressed button; black for the rounded
// corners and a pressed Cancel.
const unsigned int KMidBlue565 = 0x841F;
const unsigned int KBlack565 = 0x0000;
const unsigned int KLight = MakeRGB565(232, 244, 248);
const unsigned int KDark = MakeRGB565(48, 92, 128);
const unsigned int KDialogRed = MakeRGB565(102, 0, 0);

// A point inside button n (1..6) of the 320 x 240 landscape page.
struct TPoint
    {
    int iX;
    int iY;
    };
// Gives a point near the middle of a button, three to a row. Button 5 is column 1, row 1, so it
// gives (1 * 106 + 53, 1 * 91 + 65) = (159, 156). The numbers hold for the unturned landscape page
// only; the test of turned pages uses points of its own.
TPoint Button(int aButton)
    {
    return TPoint{((aButton - 1) % 3) * 106 + 53, ((aButton - 1) / 3) * 91 + 65};
    }
const TPoint KCancel = {216, 222}; // left of the "Cancel" text
// A light pixel of the button band that no icon or label covers.
const TPoint KBandProbe = {5, 100};

const char KCategory[] = "Roadwatchcameras";

class EndToEndTest : public ::testing::Test
    {
protected:
    void Tap(int aButton)
        {
        const TPoint tmpPoint = Button(aButton);
        iApp.Tap(tmpPoint.iX, tmpPoint.iY);
        }
    // Starts the program and a session, and waits for the first page.
    void StartSession()
        {
        iApp.Start();
        iApp.SendDropmark();
        // The loading screen is mid blue at this point, so a light pixel means that the menu page
        // has replaced it. A failed ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(iApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight)) << iApp.Log();
        }
    // Compares the whole list, so order, count and text all matter. The wait uses >= so that a
    // surplus request ends it at once and then shows up in the comparison, instead of running into
    // the timeout.
    void ExpectRequests(const std::vector<std::string>& aExpected)
        {
        ASSERT_TRUE(iApp.WaitFor([&] { return iApp.Requests().size() >= aExpected.size(); })) << iApp.Log();
        usleep(300000); // nothing more may follow
        EXPECT_EQ(aExpected, iApp.Requests());
        }
    TEndToEnd iApp;
    };

// The eight requests of a capture that carries metadata. Coordinates are degrees times 100000,
// longitude first: 11 degrees 31.0000 minutes is 11.51667, hence 1151667. The category is hidden
// before the POI is added and shown again at the end. Tests rely on the positions: index 5 is
// AddPoiV01, index 6 the confirmation, and the last entry marks the end of the exchange.
std::vector<std::string> StandardRequests(const std::string& aPoiName, const std::string& aConfirmation)
    {
    return {"GetSDKVersionInfoV01",
            "GetApplicationVersionV01",
            "GetLocationInfoExV01|1151667|4811730",
            "GetUniqueDeviceIdV01",
            "MakeUserPoiVisibleV01|Roadwatchcameras|0",
            "AddPoiV01|Roadwatchcameras|1151667|4811730|" + aPoiName + "|Roadwatchcameras",
            "FlashMessageV01|" + aConfirmation + "|3000",
            "MakeUserPoiVisibleV01|Roadwatchcameras|1"};
    }

// The metadata carried between the '!' of a POI name.
std::string Metadata(const std::string& aAddPoi)
    {
    const size_t tmpStart = aAddPoi.find("!01");
    const size_t tmpEnd = aAddPoi.find('!', tmpStart + 1);
    if (tmpStart == std::string::npos || tmpEnd == std::string::npos)
        {
        return "";
        }
    const std::string tmpEncoded = aAddPoi.substr(tmpStart + 3, tmpEnd - tmpStart - 3);
    std::string tmpText(tmpEncoded.size(), '\0');
    size_t tmpLength = 0;
    if (Base64Decode(tmpEncoded.data(), tmpEncoded.size(), &tmpText[0], tmpText.size(), tmpLength) != EBase64Decoded)
        {
        return "";
        }
    return tmpText.substr(0, tmpLength);
    }
}

// Two ways to have no position must end alike: a sentence whose status field is V, which RMC uses
// for an invalid fix, and a GPS device that is absent. The log line tells the cases apart, since
// the first is read and the second cannot be opened.
TEST_F(EndToEndTest, NoFixEndsAfterTheLoadingScreen)
    {
    const struct
        {
        const char* iName;
        const char* iGps; // null: no GPS device at all
        const char* iLogLine;
        } KCases[] = {
        {"status V", "$GPRMC,123519.000,V,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n",
         " Buffer: $GPRMC"},
        {"no device", nullptr, " cannot open pipe\n"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // The case has its own harness because the GPS device must be changed before Start(). The
        // fixture's iApp stays unstarted here.
        TEndToEnd tmpApp;
        if (tmpCase.iGps != nullptr)
            {
            tmpApp.iRoot.WriteFile(KGpsPipeDevice, tmpCase.iGps);
            }
        else
            {
            unlink(tmpApp.iRoot.HostPath(KGpsPipeDevice).c_str());
            }
        tmpApp.Start();
        tmpApp.SendDropmark();
        ASSERT_TRUE(tmpApp.WaitForRequest("FlashMessageV01|No valid GPS signal! |3000")) << tmpApp.Log();
        usleep(300000);
        EXPECT_EQ(std::vector<std::string>{"FlashMessageV01|No valid GPS signal! |3000"}, tmpApp.Requests());
        // Owner() is 0 once the screen has been handed back and differs from 0 while a session
        // holds it.
        EXPECT_EQ(0, tmpApp.Owner());
        // The loading screen stays: plain background (no bitmap in this
        // root) with rounded corners, and no menu page.
        EXPECT_EQ(KMidBlue565, tmpApp.Pixel(10, 10));
        EXPECT_EQ(KMidBlue565, tmpApp.Pixel(KBandProbe.iX, KBandProbe.iY));
        EXPECT_EQ(KBlack565, tmpApp.Pixel(0, 0));
        const std::string tmpLog = tmpApp.Log();
        EXPECT_NE(std::string::npos, tmpLog.find(" Getting RMC data\n"));
        EXPECT_NE(std::string::npos, tmpLog.find(tmpCase.iLogLine));
        EXPECT_NE(std::string::npos, tmpLog.find(" Have RMC data\n"));
        }
    }

TEST_F(EndToEndTest, StandardCaptureSendsTheRequestsInOrder)
    {
    iApp.SetReply("GetUniqueDeviceIdV01", "1|");
    StartSession();
    // The first page as laid out: title band, light band, dark Cancel.
    EXPECT_EQ(KMidBlue565, iApp.Pixel(200, 5));
    EXPECT_EQ(KDark, iApp.Pixel(KCancel.iX, KCancel.iY));
    Tap(1); // Gatso
    Tap(1); // 30 mph
    Tap(1); // This side
    ExpectRequests(StandardRequests("Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!",
                                    "'Gatso 30 mph' saved "));
    EXPECT_EQ(0, iApp.Owner());
    const std::string tmpLog = iApp.Log();
    const size_t tmpLat = tmpLog.find(" Lat 4811730  Lon 1151667  Speed 42  Heading 084.4\n");
    ASSERT_NE(std::string::npos, tmpLat);
    // The line starts with the clock stamp as "%9d" writes it.
    ASSERT_GE(tmpLat, 9u);
    EXPECT_TRUE(tmpLat == 9 || tmpLog[tmpLat - 10] == '\n');
    const std::string tmpStamp = tmpLog.substr(tmpLat - 9, 9);
    char tmpPadded[16];
    snprintf(tmpPadded, sizeof(tmpPadded), "%9d", atoi(tmpStamp.c_str()));
    EXPECT_EQ(std::string(tmpPadded), tmpStamp);
    EXPECT_NE(std::string::npos, tmpLog.find(" Send Command AddPoiV01|"));
    }

TEST_F(EndToEndTest, PenHighlightFollowsAndCancelSendsNothing)
    {
    StartSession();
    const TPoint tmpSecond = Button(2);
    const TPoint tmpThird = Button(3);
    iApp.Touch(100, tmpSecond.iX, tmpSecond.iY);
    ASSERT_TRUE(iApp.WaitForPixel(tmpSecond.iX, 30, KMidBlue565));
    EXPECT_EQ(KLight, iApp.Pixel(Button(1).iX, 30));
    iApp.Touch(100, tmpThird.iX, tmpThird.iY);
    ASSERT_TRUE(iApp.WaitForPixel(tmpThird.iX, 30, KMidBlue565));
    // The pressed and the released button are presented one after the
    // other: wait for the second as well instead of catching the gap.
    EXPECT_TRUE(iApp.WaitForPixel(tmpSecond.iX, 30, KLight));
    iApp.Touch(100, KCancel.iX, KCancel.iY);
    ASSERT_TRUE(iApp.WaitForPixel(KCancel.iX, KCancel.iY, KBlack565));
    EXPECT_TRUE(iApp.WaitForPixel(tmpThird.iX, 30, KLight));
    iApp.Touch(0, KCancel.iX, KCancel.iY);
    ASSERT_TRUE(iApp.WaitFor([&] { return iApp.Owner() == 0; })) << iApp.Log();
    usleep(300000);
    EXPECT_TRUE(iApp.Requests().empty());
    }

// The screen lent to another program in a session and handed back: what it
// drew meanwhile is drawn over with the whole page, though nothing of the
// page changed.
TEST_F(EndToEndTest, ScreenHandedBackInASessionShowsTheWholePage)
    {
    StartSession();
    iApp.SetOwner(1);
    usleep(200000);
    const unsigned int KOther = 0x1234;
    iApp.PutPixel(KCancel.iX, KCancel.iY, KOther);
    iApp.PutPixel(200, 5, KOther);
    iApp.PutPixel(KBandProbe.iX, KBandProbe.iY, KOther);
    iApp.SetOwner(iApp.Child());
    EXPECT_TRUE(iApp.WaitForPixel(KCancel.iX, KCancel.iY, KDark)) << iApp.Log();
    EXPECT_EQ(KMidBlue565, iApp.Pixel(200, 5));
    EXPECT_EQ(KLight, iApp.Pixel(KBandProbe.iX, KBandProbe.iY));
    }

TEST_F(EndToEndTest, RemoveSkipsTheSpeedPagesAndKeepsTheLastSpeed)
    {
    StartSession();
    Tap(1); // Gatso
    Tap(2); // 40 mph
    Tap(1); // This side
    // This is the last request of a capture, so the list read next is complete and can be indexed.
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1")) << iApp.Log();
    const std::vector<std::string> tmpFirst = iApp.Requests();
    ASSERT_EQ(8u, tmpFirst.size());
    EXPECT_EQ(0u, tmpFirst[5].find("AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 40 mph !01"));
    // The second session ends with the same request as the first. If the old list were kept, the
    // wait below would succeed at once and the indices would point at the first capture.
    iApp.ClearRequests();
    // The next session: page 1 -> page 2, "Remove", then "Other side".
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight));
    Tap(6);
    Tap(3);
    Tap(2);
    ASSERT_TRUE(iApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1")) << iApp.Log();
    const std::vector<std::string> tmpSecond = iApp.Requests();
    ASSERT_EQ(8u, tmpSecond.size());
    // No speed was tapped in this session, so the 40 mph comes from the one before.
    EXPECT_EQ(0u, tmpSecond[5].find("AddPoiV01|Roadwatchcameras|1151667|4811730|Remove 40 mph !01")) << tmpSecond[5];
    // The first 41 characters end just after "7;3;1"; what follows is not compared. The date
    // 230394 of the GPS sentence comes out as 20940323, because the two-digit year 94 is put into
    // the 2000s.
    EXPECT_EQ("42;0084.4;GO-1234;G;20940323 123519;7;3;1", Metadata(tmpSecond[5]).substr(0, 41));
    EXPECT_EQ("FlashMessageV01|'Remove 40 mph' saved |3000", tmpSecond[6]);
    }

TEST_F(EndToEndTest, CustomCategoryCapture)
    {
    // The lines of the settings file are the screen mode, the timer switch and then a custom
    // category, which makes "Speedtraps" a button of its page.
    iApp.iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nSpeedtraps\r\n");
    StartSession();
    Tap(6); // page 2
    Tap(5); // "Custom POI"
    Tap(1); // "Speedtraps"
    // Seven requests instead of eight: the POI gets an address as its name and no metadata, and
    // the device id is not asked for. Roadwatchcameras is still the category that is hidden and
    // shown.
    ExpectRequests({"GetSDKVersionInfoV01",
                    "GetApplicationVersionV01",
                    "GetLocationInfoExV01|1151667|4811730",
                    "MakeUserPoiVisibleV01|Roadwatchcameras|0",
                    "AddPoiV01|Speedtraps|1151667|4811730|12 Main Street, Bristol|Roadwatchcameras",
                    "FlashMessageV01|'Speedtraps' saved |3000",
                    "MakeUserPoiVisibleV01|Roadwatchcameras|1"});
    }

TEST_F(EndToEndTest, ClearCamerasAsksFirst)
    {
    const struct
        {
        const char* iName;
        TPoint iAnswer;
        std::vector<std::string> iRequests;
        } KCases[] = {
        {"NO", {239, 199}, {}},
        {"YES", {79, 199}, {"DeleteAllPoiV01|Roadwatchcameras", "FlashMessageV01|'Roadwatchcameras' deleted...|3000"}},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TEndToEnd tmpApp;
        tmpApp.Start();
        tmpApp.SendDropmark();
        ASSERT_TRUE(tmpApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight)) << tmpApp.Log();
        for (int tmpButton : {1, 1, 5, 2}) // Gatso, 30 mph, Preferences, Clear cameras
            {
            const TPoint tmpPoint = Button(tmpButton);
            tmpApp.Tap(tmpPoint.iX, tmpPoint.iY);
            }
        ASSERT_TRUE(tmpApp.WaitForPixel(10, 10, KDialogRed)) << tmpApp.Log();
        tmpApp.Tap(tmpCase.iAnswer.iX, tmpCase.iAnswer.iY);
        if (tmpCase.iRequests.empty())
            {
            // The preferences page again; the session goes on until Cancel.
            ASSERT_TRUE(tmpApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight));
            EXPECT_NE(0, tmpApp.Owner());
            tmpApp.Tap(KCancel.iX, KCancel.iY);
            ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Owner() == 0; }));
            }
        else
            {
            ASSERT_TRUE(tmpApp.WaitForRequest(tmpCase.iRequests.back())) << tmpApp.Log();
            EXPECT_EQ(0, tmpApp.Owner());
            }
        usleep(300000);
        EXPECT_EQ(tmpCase.iRequests, tmpApp.Requests());
        }
    }

TEST_F(EndToEndTest, ExitProgramEndsTheTool)
    {
#if defined(FIELDMARK_UNDER_EMULATOR)
    GTEST_SKIP() << "runs the built fieldmark-sim as a program of its own, which the emulator cannot exec";
#endif
    iApp.Start(true); // the built fieldmark-sim itself
    iApp.SendDropmark();
    ASSERT_TRUE(iApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight)) << iApp.Log();
    for (int tmpButton : {1, 1, 5, 3}) // Gatso, 30 mph, Preferences, Exit program
        {
        Tap(tmpButton);
        }
    int tmpCode = -1;
    ASSERT_TRUE(iApp.WaitForExit(10, tmpCode)) << iApp.Log();
    EXPECT_EQ(0, tmpCode);
    EXPECT_EQ(std::vector<std::string>{"FlashMessageV01|Fieldmark terminated. |3000"}, iApp.Requests());
    EXPECT_NE(0, iApp.Owner()); // the screen is not handed back
    // The run log from the start-up lines to the last one.
    const std::string tmpLog = iApp.Log();
    size_t tmpAt = 0;
    for (const char* tmpLine : {" v1.06G 060420\n", " Vertical 240  Horizontal 320\n", " Fonts created\n",
                                " Menus loaded\n", " Getting RMC data\n", " Send Command FlashMessageV01|"})
        {
        const size_t tmpFound = tmpLog.find(tmpLine, tmpAt);
        ASSERT_NE(std::string::npos, tmpFound) << tmpLine << " in\n" << tmpLog;
        tmpAt = tmpFound;
        }
    // Keeps the index 9 and size() - 9 below in range; " Exiting\n" is nine characters long.
    ASSERT_GT(tmpLog.size(), 10u);
    EXPECT_EQ(" Exiting\n", tmpLog.substr(tmpLog.size() - 9));
    EXPECT_EQ(' ', tmpLog[9]); // "%9d " stamps
    // tmpAt now stands at the flash message, behind the first start's own " Vertical" line, so a
    // match here would be a second start.
    EXPECT_EQ(std::string::npos, tmpLog.find(" Vertical", tmpAt)); // one start only
    // Its standard output is the application's.
    const std::string tmpOut = iApp.iRoot.ReadFile("/stdout.txt");
    EXPECT_NE(std::string::npos, tmpOut.find(" v1.06G 060420\n"));
    EXPECT_NE(std::string::npos, tmpOut.find(" Exiting\n"));
    }

// Nothing is tapped: the timer, switched on by the second settings line, has to save the POI, with
// 0;0;0 for the choices not made.
TEST_F(EndToEndTest, TimerSavesAnUntouchedFirstSession)
    {
    iApp.iRoot.WriteFile(KSettingsFile, "0\r\n1\r\n");
    iApp.SetReply("GetUniqueDeviceIdV01", "1|");
    StartSession();
    ASSERT_TRUE(iApp.WaitForRequest("AddPoiV01|", true, 15)) << iApp.Log();
    const std::vector<std::string> tmpRequests = iApp.Requests();
    // The wait ended at AddPoiV01, so the requests after it may not have arrived yet; at least six
    // is all that can be asked.
    ASSERT_GE(tmpRequests.size(), 6u);
    EXPECT_EQ(0u, tmpRequests[5].find("AddPoiV01|Roadwatchcameras|1151667|4811730|Unknown type and speed  !01"));
    EXPECT_EQ("42;0084.4;unknown;G;20940323 123519;0;0;0", Metadata(tmpRequests[5]).substr(0, 41));
    }

TEST_F(EndToEndTest, FirstCaptureOnAFreshMapFolderReloadsTheMap)
    {
    iApp.iRoot.MakeDir("/mnt/sdcard/Fresh");
    // The length is given because the text starts with null bytes: 4 header bytes, 18 characters
    // of path and the closing null make 23.
    iApp.iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/Fresh/\0", 23));
    const std::string tmpIcon = MakeBmp(22, 22, [](int, int) { return 0x3366CCu; });
    iApp.iRoot.WriteFile(std::string(KAppIconFolder) + "Roadwatchcameras.bmp", tmpIcon);
    StartSession();
    for (int tmpButton : {1, 1, 1})
        {
        Tap(tmpButton);
        }
    // The map folder has no category file yet. This capture creates it, copies the icon and
    // reloads the map, and sends no AddPoiV01; the second capture finds the files and adds the
    // POI.
    ExpectRequests({"FlashMessageV01|Reloading map... |3000", "SwitchMapV01|/mnt/sdcard/Fresh/"});
    EXPECT_EQ(std::string("\x00\x08\x00\x00\x00\x00\x00\x00", 8),
              iApp.iRoot.ReadFile("/mnt/sdcard/Fresh/Roadwatchcameras.ov2"));
    EXPECT_EQ(tmpIcon, iApp.iRoot.ReadFile("/mnt/sdcard/Fresh/Roadwatchcameras.bmp"));
    // The next capture adds the POI.
    iApp.ClearRequests();
    iApp.StartNextSession();
    ASSERT_TRUE(iApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight));
    for (int tmpButton : {1, 1, 1})
        {
        Tap(tmpButton);
        }
    ASSERT_TRUE(iApp.WaitForRequest("AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01", true)) << iApp.Log();
    }

TEST_F(EndToEndTest, TurnedPagesAnswerWhereTheyAreShown)
    {
    // Mode 1 turns the 240 x 320 layout a quarter: its button 1 (1, 20) to
    // (120, 107) shows at screen x 20..107, y 119..238; mode 3 turns it the
    // other way. Mode 2 turns the page
    // half round: Cancel shows at the top left.
    const struct
        {
        const char* iSettings;
        TPoint iPress;
        unsigned int iPressed;
        } KCases[] = {
        {"1\r\n0\r\n", {64, 178}, KMidBlue565},
        {"3\r\n0\r\n", {255, 61}, KMidBlue565}, // the other quarter: x 212..299, y 1..120
        {"2\r\n0\r\n", {10, 10}, KBlack565},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iSettings);
        TEndToEnd tmpApp;
        tmpApp.iRoot.WriteFile(KSettingsFile, tmpCase.iSettings);
        tmpApp.Start();
        tmpApp.SendDropmark();
        // KBandProbe would not do here: in mode 1 the screen point (5, 100) is layout (139, 5),
        // above the buttons that start at y 20.
        ASSERT_TRUE(tmpApp.WaitForPixel(200, 100, KLight)) << tmpApp.Log();
        // The point must not have the pressed colour beforehand, or the wait below would prove
        // nothing.
        EXPECT_NE(tmpCase.iPressed, tmpApp.Pixel(tmpCase.iPress.iX, tmpCase.iPress.iY));
        tmpApp.Touch(100, tmpCase.iPress.iX, tmpCase.iPress.iY);
        ASSERT_TRUE(tmpApp.WaitForPixel(tmpCase.iPress.iX, tmpCase.iPress.iY, tmpCase.iPressed));
        }
    // Mode 2: the lifted pen on that corner cancels the session.
    TEndToEnd tmpApp;
    tmpApp.iRoot.WriteFile(KSettingsFile, "2\r\n0\r\n");
    tmpApp.Start();
    tmpApp.SendDropmark();
    ASSERT_TRUE(tmpApp.WaitForPixel(10, 10, KDark)) << tmpApp.Log();
    tmpApp.Tap(10, 10);
    ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Owner() == 0; }));
    usleep(300000);
    EXPECT_TRUE(tmpApp.Requests().empty());
    }

TEST_F(EndToEndTest, OtherCommandsAreReadAndDropped)
    {
    iApp.Start();
    const std::string tmpBase = iApp.iRoot.HostPath(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.9");
    WriteWholeFile(tmpBase + ".message", std::string("dropmark|\0", 10)); // the name is exact
    // The marker is written after the message, so the message is whole when the marker appears.
    // Both files vanishing is the sign that the command was taken.
    WriteWholeFile(tmpBase + ".finished", KMarkerBytes);
    ASSERT_TRUE(iApp.WaitFor([&] { return !iApp.iRoot.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.9.finished"); }));
    ASSERT_TRUE(iApp.WaitFor([&] { return !iApp.iRoot.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.9.message"); }));
    usleep(300000);
    EXPECT_TRUE(iApp.Requests().empty());
    EXPECT_EQ(KBlack565, iApp.Pixel(10, 10)); // no loading screen
    // The program still answers the real command.
    iApp.SendDropmark();
    EXPECT_TRUE(iApp.WaitForPixel(KBandProbe.iX, KBandProbe.iY, KLight)) << iApp.Log();
    }

TEST_F(EndToEndTest, ShippedApplicationFolderDrawsEveryPicture)
    {
    // The application folder the build draws: icons, backgrounds, font.
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    // One known icon stands for the whole folder; without it the test is skipped, not failed.
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    // overwrite_existing lets the copy replace files that the harness has already put into the
    // application folder.
    std::filesystem::copy(tmpShipped, iApp.iRoot.HostPath(KAppFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    iApp.iRoot.WriteFile(KSettingsFile, "0\r\n1\r\nSpeedtraps\r\n");
    const uint32_t tmpRgb = 0x3366CC;
    iApp.iRoot.WriteFile("/mnt/sdcard/UK/Speedtraps.bmp", MakeBmp(22, 22, [tmpRgb](int, int) { return tmpRgb; }));
    StartSession();
    // Type, speed, the preferences with the timer's cross, back to page 1,
    // page 2, the custom categories.
    for (int tmpButton : {1, 1, 5, 6, 6, 5})
        {
        Tap(tmpButton);
        }
    // Button 1 of page 7 shows the category's own icon doubled: (26, 27) to (69, 70).
    const unsigned int tmpIcon = MakeRGB565(0x33, 0x66, 0xCC);
    ASSERT_TRUE(iApp.WaitForPixel(26, 27, tmpIcon)) << iApp.Log();
    EXPECT_EQ(tmpIcon, iApp.Pixel(69, 70));
    // The icon of 22 pixels doubled is 44 wide, from x 26 to 69 and y 27 to 70. This point lies
    // two pixels beyond its corner and shows that it is not drawn larger.
    EXPECT_NE(tmpIcon, iApp.Pixel(71, 72));
    Tap(1);
    ASSERT_TRUE(iApp.WaitForRequest("AddPoiV01|Speedtraps|1151667|4811730|12 Main Street, Bristol|Roadwatchcameras"))
        << iApp.Log();
    }
