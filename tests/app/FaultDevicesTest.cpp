#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "EndToEndHarness.h"
#include "lib/DevicePaths.h"

// The whole program on a device root where one of its devices is missing.
namespace
{
bool Has(const std::vector<std::string>& aLines, const std::string& aLine)
    {
    for (const std::string& tmpLine : aLines)
        {
        if (tmpLine.compare(0, aLine.size(), aLine) == 0)
            {
            return true;
            }
        }
    return false;
    }
}

TEST(FaultDevicesTest, NoTouchDeviceStillSavesByTimerAndKeepsRunning)
    {
    TEndToEnd tmpApp;
    unlink(tmpApp.iRoot.HostPath(KTouchDevice).c_str());
    tmpApp.iRoot.WriteFile(KSettingsFile, "0\r\n1\r\n"); // timer on
    tmpApp.Start();
    tmpApp.SendDropmark();
    ASSERT_TRUE(tmpApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1", false, 15)) << tmpApp.Log();
    EXPECT_TRUE(Has(tmpApp.Requests(), "AddPoiV01|Roadwatchcameras|1151667|4811730|Unknown type and speed  !01"));
    int tmpCode = 0;
    EXPECT_FALSE(tmpApp.WaitForExit(0.3, tmpCode)) << "ended with " << tmpCode;
    }

TEST(FaultDevicesTest, NoGpsDeviceReportsEachCaptureAndKeepsRunning)
    {
    TEndToEnd tmpApp;
    unlink(tmpApp.iRoot.HostPath(KGpsPipeDevice).c_str());
    tmpApp.Start();
    for (int tmpSession = 1; tmpSession <= 2; ++tmpSession)
        {
        tmpApp.StartNextSession();
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Requests().size() == static_cast<size_t>(tmpSession); }))
            << tmpApp.Log();
        }
    EXPECT_EQ(std::vector<std::string>(2, "FlashMessageV01|No valid GPS signal! |3000"), tmpApp.Requests());
    int tmpCode = 0;
    EXPECT_FALSE(tmpApp.WaitForExit(0.3, tmpCode)) << "ended with " << tmpCode;
    }

TEST(FaultDevicesTest, UnusableRegistrationFileEndsTheProgramWithItsMessage)
    {
    const struct
        {
        const char* iName;
        bool iFolder; // "uipidshm" is a folder; else a link into a missing folder
        } KCases[] = {
        {"a folder named uipidshm", true},
        {"uipidshm in a folder that does not exist", false},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TEndToEnd tmpApp;
        const std::string tmpWord = tmpApp.iRoot.HostPath(KUIRegistrationFile);
        if (tmpCase.iFolder)
            {
            tmpApp.iRoot.MakeDir(KUIRegistrationFile);
            }
        else
            {
            ASSERT_EQ(0, symlink(tmpApp.iRoot.Join("gone/uipidshm").c_str(), tmpWord.c_str()));
            }
        tmpApp.Start();
        tmpApp.SendDropmark();
        int tmpCode = -1;
        ASSERT_TRUE(tmpApp.WaitForExit(10, tmpCode)) << tmpApp.Log();
        EXPECT_EQ(1, tmpCode);
        EXPECT_NE(std::string::npos, tmpApp.iRoot.ReadFile("/stdout.txt").find("Error: cannot open uipid file.\n"));
        EXPECT_EQ(std::vector<std::string>{}, tmpApp.Requests());
        }
    }

TEST(FaultDevicesTest, AFontFileThatCannotServeGivesWayToTheShippedFont)
    {
    const struct
        {
        const char* iName;
        const char* iFont; // null: no font file
        bool iShipped;     // the shipped font file is on the card
        bool iAtlas;       // the shipped font's atlas is on the card
        std::vector<const char*> iLines;
        bool iCreated;
        } KCases[] = {
        {"no font file", nullptr, true, false,
         {" Font file /mnt/sdcard/Fieldmark/Kestrel.ttf is missing or cannot be read\n",
          " Menus drawn with the shipped font /mnt/sdcard/Fieldmark/DejaVuSansCondensed.ttf\n"},
         true},
        {"a file that is no font", "not a font", true, false,
         {" Font file /mnt/sdcard/Fieldmark/Kestrel.ttf refused: not a TrueType (.ttf) font file\n",
          " Menus drawn with the shipped font /mnt/sdcard/Fieldmark/DejaVuSansCondensed.ttf\n"},
         true},
        {"the shipped font's atlas alone", "not a font", false, true,
         {" Menus drawn with the shipped font /mnt/sdcard/Fieldmark/DejaVuSansCondensed.ttf\n"}, true},
        {"neither font", nullptr, false, false,
         {" Fonts not created: the font file /mnt/sdcard/Fieldmark/DejaVuSansCondensed.ttf is missing\n"}, false},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TEndToEnd tmpApp;
        unlink(tmpApp.iRoot.HostPath(KFontFile).c_str());
        if (tmpCase.iFont != nullptr)
            {
            tmpApp.iRoot.WriteFile(KFontFile, tmpCase.iFont);
            }
        if (!tmpCase.iShipped)
            {
            unlink(tmpApp.iRoot.HostPath(KShippedFontFile).c_str());
            }
        if (tmpCase.iAtlas)
            {
            const std::string tmpAtlas =
                ReadWholeFile(std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark/DejaVuSansCondensed.glyphs");
            ASSERT_FALSE(tmpAtlas.empty());
            tmpApp.iRoot.WriteFile(KShippedAtlasFile, tmpAtlas);
            }
        tmpApp.Start();
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Log().find(" Menus loaded\n") != std::string::npos; }))
            << tmpApp.Log();
        for (const char* tmpLine : tmpCase.iLines)
            {
            EXPECT_NE(std::string::npos, tmpApp.Log().find(tmpLine)) << tmpApp.Log();
            }
        EXPECT_EQ(tmpCase.iCreated, tmpApp.Log().find(" Fonts created\n") != std::string::npos);
        }
    }

TEST(FaultDevicesDeathTest, FrameBufferThatCannotServeEndsTheStartWithOneLine)
    {
    const struct
        {
        const char* iName;
        const char* iVirtualSize;
        const char* iBits;
        size_t iBytes;
        const char* iLine;
        } KCases[] = {
        {"stand-in shorter than its geometry", "320,240\n", "16\n", 320 * 240,
         "the file holds 76800 bytes, a 320x240 screen needs 153600"},
        {"32 bits per pixel", "320,240\n", "32\n", 320 * 240 * 4, "it has 32 bits per pixel, not 16"},
        {"odd height", "320,239\n", "16\n", 320 * 239 * 2, "its screen height of 239 pixels is odd"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpRoot;
        tmpRoot.MakeDir(KSdkMessageFolder);
        tmpRoot.MakeDir(KAppFolder);
        WriteFrameBufferStandIn(tmpRoot.Path(), std::string(tmpCase.iBytes, '\0'), tmpCase.iVirtualSize, tmpCase.iBits);
        EXPECT_EXIT(exit(RunApplication() == 0 ? 0 : 1), ::testing::ExitedWithCode(1),
                    std::string("^Fieldmark: the frame buffer /dev/fb cannot serve: ") + tmpCase.iLine + "\n$");
        }
    }
