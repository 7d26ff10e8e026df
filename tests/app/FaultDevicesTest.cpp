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
// Looks for a line that begins with aLine, not one equal to it, so a POI name can be checked up to
// "!01" without its encoded metadata. A line shorter than aLine does not match.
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
    // The last request of the capture; the timer needs a while to fire, hence the limit of 15.
    ASSERT_TRUE(tmpApp.WaitForRequest("MakeUserPoiVisibleV01|Roadwatchcameras|1", false, 15)) << tmpApp.Log();
    EXPECT_TRUE(Has(tmpApp.Requests(), "AddPoiV01|Roadwatchcameras|1151667|4811730|Unknown type and speed  !01"));
    int tmpCode = 0;
    // WaitForExit() returning false is the wanted result: the program is still running after the
    // wait.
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
        // The requests are not cleared between the sessions, so the count must equal the session
        // number. The second round shows that a failed capture leaves the program ready for the
        // next command.
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Requests().size() == static_cast<size_t>(tmpSession); }))
            << tmpApp.Log();
        }
    EXPECT_EQ(std::vector<std::string>(2, "FlashMessageV01|No valid GPS signal! |3000"), tmpApp.Requests());
    int tmpCode = 0;
    EXPECT_FALSE(tmpApp.WaitForExit(0.3, tmpCode)) << "ended with " << tmpCode;
    }

// A "uipidshm" that is not a regular file of 4 bytes is someone else's
// business: it is never mapped, written or followed, the program logs it once
// and goes on without the screen (a Dropmark then starts no session).
TEST(FaultDevicesTest, UnusableRegistrationFileIsLeftAloneAndTheProgramGoesOn)
    {
    const struct
        {
        const char* iName;
        const char* iStands; // what stands under the name: "folder", "dangling", "link", "short"
        const char* iLine;
        } KCases[] = {
        {"a folder named uipidshm", "folder", "uipid file left alone: not a regular file of 4 bytes\n"},
        {"a link into a folder that does not exist", "dangling", "uipid file left alone: a link, not followed\n"},
        {"a link to a file naming this program", "link", "uipid file left alone: a link, not followed\n"},
        {"a file of 8 bytes", "short", "uipid file left alone: not a regular file of 4 bytes\n"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TEndToEnd tmpApp;
        const std::string tmpWord = tmpApp.iRoot.HostPath(KUIRegistrationFile);
        const std::string tmpStands = tmpCase.iStands;
        if (tmpStands == "folder")
            {
            tmpApp.iRoot.MakeDir(KUIRegistrationFile);
            }
        else if (tmpStands == "dangling")
            {
            ASSERT_EQ(0, symlink(tmpApp.iRoot.Join("gone/uipidshm").c_str(), tmpWord.c_str()));
            }
        else if (tmpStands == "link")
            {
            tmpApp.iRoot.WriteFile("/elsewhere", "");
            ASSERT_EQ(0, symlink(tmpApp.iRoot.HostPath("/elsewhere").c_str(), tmpWord.c_str()));
            }
        else
            {
            tmpApp.iRoot.WriteFile(KUIRegistrationFile, "12345678");
            }
        tmpApp.Start(); // the word of a link's target names the program
        const std::string tmpTarget = tmpStands == "link" ? tmpApp.iRoot.ReadFile("/elsewhere") : "";
        tmpApp.SendDropmark();
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Log().find("Dropmark dropped") != std::string::npos; }))
            << tmpApp.Log();
        int tmpCode = -1;
        EXPECT_FALSE(tmpApp.WaitForExit(0.3, tmpCode)) << "ended with " << tmpCode;
        const std::string tmpOut = tmpApp.iRoot.ReadFile("/stdout.txt");
        const size_t tmpAt = tmpOut.find(tmpCase.iLine);
        EXPECT_NE(std::string::npos, tmpAt) << tmpOut;
        EXPECT_EQ(std::string::npos, tmpOut.find(tmpCase.iLine, tmpAt + 1)) << "logged more than once";
        EXPECT_EQ(std::string::npos, tmpOut.find("Opening in")) << tmpOut;
        EXPECT_EQ(std::vector<std::string>{}, tmpApp.Requests());
        if (tmpStands == "link")
            {
            EXPECT_EQ(4u, tmpTarget.size());
            EXPECT_EQ(tmpTarget, tmpApp.iRoot.ReadFile("/elsewhere"));
            }
        if (tmpStands == "short")
            {
            EXPECT_EQ(8u, tmpApp.iRoot.ReadFile(KUIRegistrationFile).size());
            }
        EXPECT_FALSE(tmpApp.iRoot.Exists("/gone"));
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
        // EXPECT_EXIT runs the statement in a child process, and exit() is needed because
        // returning would not count as an end. The pattern is anchored at both ends, so standard
        // error must hold this one line and nothing else.
        EXPECT_EXIT(exit(RunApplication() == 0 ? 0 : 1), ::testing::ExitedWithCode(1),
                    std::string("^Fieldmark: the frame buffer /dev/fb cannot serve: ") + tmpCase.iLine + "\n$");
        }
    }
