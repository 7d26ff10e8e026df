#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MapFolder.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "dava/CDesktop.h"
#include "dava/CPageSurface.h"
#include "dava/PageTurn.h"
#include "AppTestSupport.h"
#include "SurfaceSteps.h"
#include "TMemoryFrameBuffer.h"

namespace
{
// The session and the settings the pages are drawn with; each layout starts
// them afresh.
TSessionState gTestSession = InitialSessionState();
TSettings gTestSettings = {};

// Written as 0xRRGGBB for MakeBmp. Pixels read back from a surface are 16 bits wide and are
// compared with MakeRGB565 of the same colour instead.
const uint32_t KRgbRed = 0xFF0000;
const uint32_t KRgbGreen = 0x00FF00;

void StartLayout(int aWidth, int aHeight, uint32_t aRotationMode)
    {
    gTestSession = InitialSessionState();
    gTestSettings = TSettings();
    BuildMenuTable(TestPages().Menu());
    ComputeScreenLayout(TestPages().Layout(), aWidth, aHeight);
    gTestSettings.iRotationMode = aRotationMode;
    if ((aRotationMode & 1) != 0)
        {
        std::swap(TestPages().Layout().iLayoutWidth, TestPages().Layout().iLayoutHeight);
        }
    ComputeButtonGeometry(TestPages().Layout());
    }

class MenuPagesTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        // Images take the device's depth: the first test's frame buffer
        // serves the whole program.
        WriteFrameBuffer(iRoot, 320, 240);
        iRoot.MakeDir(KAppIconFolder);
        }
    TTempRoot iRoot; // an application folder without icons or font
    CMapFolder iMapFolder;
    };
}

TEST_F(MenuPagesTest, HitTestFindsTheButtons)
    {
    StartLayout(320, 240, 0);
    const struct
        {
        int iX;
        int iY;
        int iButton;
        } KCases[] = {
        {300, 230, 7}, {10, 10, 0}, {50, 50, 1},  {107, 50, 2}, {213, 50, 3},
        {50, 112, 4},  {300, 150, 6}, {10, 205, 0}, {106, 50, 1}, {160, 202, 5},
        };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iButton, HitTest(TestPages().Layout(), tmpCase.iX, tmpCase.iY, gTestSettings.iRotationMode)) << tmpCase.iX << "," << tmpCase.iY;
        }
    }

TEST_F(MenuPagesTest, ButtonsSitOnTheGrid)
    {
    const struct
        {
        int iWidth;
        int iHeight;
        uint32_t iRotation;
        int iButton;
        int iX;
        int iY;
        } KCases[] = {
        {320, 240, 0, 1, 1, 20},   {320, 240, 0, 3, 213, 20},  {320, 240, 0, 4, 1, 110},
        {320, 240, 0, 6, 213, 110}, {320, 240, 1, 2, 120, 20}, {320, 240, 1, 3, 1, 107},
        {320, 240, 3, 5, 1, 193},  {480, 272, 0, 5, 161, 125},
        };
    for (const auto& tmpCase : KCases)
        {
        StartLayout(tmpCase.iWidth, tmpCase.iHeight, tmpCase.iRotation);
        int tmpX = 0;
        int tmpY = 0;
        ButtonPosition(TestPages().Layout(), tmpCase.iButton, tmpX, tmpY);
        EXPECT_EQ(tmpCase.iX, tmpX) << "button " << tmpCase.iButton;
        EXPECT_EQ(tmpCase.iY, tmpY) << "button " << tmpCase.iButton;
        }
    }

TEST_F(MenuPagesTest, EveryButtonCentreHitsItsButton)
    {
    const int KLayouts[][2] = {{320, 240}, {480, 272}};
    for (const auto& tmpLayout : KLayouts)
        {
        StartLayout(tmpLayout[0], tmpLayout[1], 0);
        for (int tmpButton = 1; tmpButton <= KCancelButton; ++tmpButton)
            {
            int tmpX = 0;
            int tmpY = 0;
            ButtonCentre(TestPages().Layout(), tmpButton, tmpX, tmpY);
            EXPECT_EQ(tmpButton, HitTest(TestPages().Layout(), tmpX, tmpY, gTestSettings.iRotationMode)) << tmpLayout[0] << "x" << tmpLayout[1] << " at " << tmpX << "," << tmpY;
            }
        }
    }

TEST_F(MenuPagesTest, PageColoursFollowTheLayout)
    {
    const struct
        {
        int iWidth;
        int iHeight;
        int iCancelLeft;
        int iCancelTop;
        int iCancelRight;
        int iCancelBottom;
        int iBandBottom;
        } KCases[] = {
        {320, 240, 211, 207, 317, 237, 201},
        {480, 272, 317, 237, 477, 269, 231},
        };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight);
        StartLayout(tmpCase.iWidth, tmpCase.iHeight, 0);
        CPageSurface tmpScreen(tmpCase.iWidth, tmpCase.iHeight);
        DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
        // Title band on the plain background, then the light button band.
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iWidth / 2, 18));
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpCase.iWidth / 2, 19));
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(0, tmpCase.iBandBottom));
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iWidth / 2, tmpCase.iBandBottom + 1));
        // The Cancel button in the dark colour, exactly its rectangle.
        const int tmpX = tmpCase.iCancelLeft + 4; // clear of the rounded corners
        EXPECT_EQ(KDarkColour, tmpScreen.GetPixel(tmpX, tmpCase.iCancelTop));
        EXPECT_EQ(KDarkColour, tmpScreen.GetPixel(tmpX, tmpCase.iCancelBottom));
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpX, tmpCase.iCancelTop - 1));
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpX, tmpCase.iCancelBottom + 1));
        const int tmpY = (tmpCase.iCancelTop + tmpCase.iCancelBottom) / 2;
        EXPECT_EQ(KDarkColour, tmpScreen.GetPixel(tmpCase.iCancelLeft, tmpY));
        EXPECT_EQ(KDarkColour, tmpScreen.GetPixel(tmpCase.iCancelRight, tmpY));
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iCancelLeft - 1, tmpY));
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iCancelRight + 1, tmpY));
        DrawCancelButton(TestPages(), tmpScreen, true);
        EXPECT_EQ(KBlack, tmpScreen.GetPixel(tmpX, tmpY));
        }
    }

TEST_F(MenuPagesTest, HighlightFillsExactlyTheButton)
    {
    StartLayout(320, 240, 0);
    CPageSurface tmpScreen(320, 240);
    DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    const struct
        {
        int iButton;
        int iLeft;
        int iTop;
        int iRight;
        int iBottom;
        } KCases[] = {
        {1, 1, 20, 106, 110},
        {6, 213, 110, 318, 200},
        };
    for (const auto& tmpCase : KCases)
        {
        DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, tmpCase.iButton, true, iMapFolder);
        const int tmpX = tmpCase.iLeft + 4;
        const int tmpY = (tmpCase.iTop + tmpCase.iBottom) / 2;
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpX, tmpCase.iTop)) << tmpCase.iButton;
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpX, tmpCase.iBottom)) << tmpCase.iButton;
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX, tmpCase.iTop - 1)) << tmpCase.iButton;
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX, tmpCase.iBottom + 1)) << tmpCase.iButton;
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iLeft, tmpY)) << tmpCase.iButton;
        EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpCase.iRight, tmpY)) << tmpCase.iButton;
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpCase.iLeft - 1, tmpY)) << tmpCase.iButton;
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpCase.iRight + 1, tmpY)) << tmpCase.iButton;
        DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, tmpCase.iButton, false, iMapFolder);
        EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX, tmpY)) << tmpCase.iButton;
        }
    }

TEST_F(MenuPagesTest, OnlyActiveButtonsAreDrawn)
    {
    // Every icon of page 4, the empty names of its hidden buttons included,
    // is a red picture: a hidden button that were drawn would show red.
    const std::string tmpRed = MakeBmp(78, 52, [](int, int) { return KRgbRed; });
    for (const char* tmpIcon : {"20", "70", "variable", "nextpage", ""})
        {
        iRoot.WriteFile(std::string(KAppIconFolder) + tmpIcon + ".bmp", tmpRed);
        }
    StartLayout(320, 240, 0);
    gTestSession.iPage = 4;
    CPageSurface tmpScreen(320, 240);
    DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    const unsigned int tmpRed565 = MakeRGB565(255, 0, 0);
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        int tmpX = 0;
        int tmpY = 0;
        ButtonPosition(TestPages().Layout(), tmpButton, tmpX, tmpY);
        const bool tmpActive = tmpButton <= 3 || tmpButton == 6;
        // Middle of the icon, which sits centred 6 rows below the button top.
        const unsigned int tmpPixel = tmpScreen.GetPixel(tmpX + 53, tmpY + 30);
        EXPECT_EQ(tmpActive ? tmpRed565 : KLightColour, tmpPixel) << "button " << tmpButton;
        }
    }

TEST_F(MenuPagesTest, CustomIconIsDoubledFromTheMapFolder)
    {
    // Left half red, right half green: a doubled icon has its edge at 22.
    const std::string tmpIcon = MakeBmp(22, 22, [](int aX, int) { return aX < 11 ? KRgbRed : KRgbGreen; });
    iRoot.WriteFile("/mnt/sdcard/UK/Speedtraps.bmp", tmpIcon);
    iRoot.WriteFile("/mnt/sdcard/Evil.bmp", tmpIcon);
    iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/UK/\0", 20));
    const unsigned int tmpRed = MakeRGB565(255, 0, 0);
    const unsigned int tmpGreen = MakeRGB565(0, 255, 0);
    const struct
        {
        const char* iName;
        bool iShown;
        } KCases[] = {
        {"Speedtraps", true},
        {"../Evil", false}, // would name a file outside the map folder
        };
    for (const auto& tmpCase : KCases)
        {
        StartLayout(320, 240, 0);
        gTestSession.iPage = 7;
        strcpy(TestPages().Menu().iEntries[43].iLabel, tmpCase.iName);
        TestPages().Menu().iEntries[43].iNextPage = 10;
        CPageSurface tmpScreen(320, 240);
        DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
        // Button 1 at (1, 20): icon column 15, custom icon at (26, 27).
        const int tmpX = 26;
        const int tmpY = 27;
        if (tmpCase.iShown)
            {
            EXPECT_EQ(tmpRed, tmpScreen.GetPixel(tmpX, tmpY));
            EXPECT_EQ(tmpRed, tmpScreen.GetPixel(tmpX + 21, tmpY + 43));
            EXPECT_EQ(tmpGreen, tmpScreen.GetPixel(tmpX + 22, tmpY));
            EXPECT_EQ(tmpGreen, tmpScreen.GetPixel(tmpX + 43, tmpY + 43));
            EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX + 44, tmpY + 20));
            EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX + 20, tmpY + 44));
            }
        else
            {
            EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX, tmpY)) << tmpCase.iName;
            EXPECT_EQ(KLightColour, tmpScreen.GetPixel(tmpX + 30, tmpY + 10)) << tmpCase.iName;
            }
        }
    }

TEST_F(MenuPagesTest, TimerCrossLiesOnTheStopwatch)
    {
    // A stopwatch with a black dot at its middle (39, 26) and a cross of the
    // same size with a red middle: with the timer on, the red covers the
    // dot's middle and the dot's rim stays black, in every layout.
    iRoot.WriteFile(std::string(KAppIconFolder) + "UseTimer.bmp",
                    MakeBmp(78, 52, [](int aX, int aY)
                            { return aX >= 37 && aX <= 41 && aY >= 24 && aY <= 28 ? 0x000000u : 0xFFFFFFu; }));
    iRoot.WriteFile(std::string(KAppIconFolder) + "cross.bmp",
                    MakeBmp(78, 52, [](int aX, int aY)
                            { return aX >= 38 && aX <= 40 && aY >= 25 && aY <= 27 ? KRgbRed : 0xFFFFFFu; }));
    const struct
        {
        int iWidth;
        int iHeight;
        uint32_t iRotation;
        } KCases[] = {{320, 240, 0}, {320, 240, 1}, {480, 272, 0}, {480, 272, 1}};
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation);
        StartLayout(tmpCase.iWidth, tmpCase.iHeight, tmpCase.iRotation);
        gTestSettings.iTimerSetting = 1;
        gTestSession.iPage = 6;
        CPageSurface tmpScreen(static_cast<unsigned int>(TestPages().Layout().iLayoutWidth),
                               static_cast<unsigned int>(TestPages().Layout().iLayoutHeight));
        DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, 1, false, iMapFolder);
        int tmpX = 0;
        int tmpY = 0;
        ButtonPosition(TestPages().Layout(), 1, tmpX, tmpY);
        const int tmpIconX = tmpX + (TestPages().Layout().iButtonWidth - 78) / 2;
        const int tmpIconY = tmpY + 6;
        EXPECT_EQ(MakeRGB565(255, 0, 0), tmpScreen.GetPixel(tmpIconX + 39, tmpIconY + 26));
        EXPECT_EQ(MakeRGB565(255, 0, 0), tmpScreen.GetPixel(tmpIconX + 38, tmpIconY + 25));
        EXPECT_EQ(0u, tmpScreen.GetPixel(tmpIconX + 37, tmpIconY + 24));
        EXPECT_EQ(0u, tmpScreen.GetPixel(tmpIconX + 41, tmpIconY + 28));
        }
    }

TEST_F(MenuPagesTest, TurnedPictureAndTouchesAgree)
    {
    for (uint32_t tmpMode = 0; tmpMode < 4; ++tmpMode)
        {
        for (int tmpButton : {1, 2, 5})
            {
            SCOPED_TRACE(testing::Message() << "mode " << tmpMode << " button " << tmpButton);
            StartLayout(320, 240, tmpMode);
            const int tmpW = TestPages().Layout().iLayoutWidth;
            const int tmpH = TestPages().Layout().iLayoutHeight;
            CPageSurface tmpPage(tmpW, tmpH);
            DrawPage(TestPages(), tmpPage, gTestSession, gTestSettings, iMapFolder);
            DrawButton(TestPages(), tmpPage, gTestSession, gTestSettings, tmpButton, true, iMapFolder);
            TMemoryFrameBuffer tmpScreen(320, 240);
            TurnPage(tmpMode, tmpPage, tmpScreen);
            EXPECT_TRUE(tmpScreen.GuardIntact());
            // The screen point that shows the middle of the button.
            int tmpX = 0;
            int tmpY = 0;
            ButtonPosition(TestPages().Layout(), tmpButton, tmpX, tmpY);
            const int tmpLayoutX = tmpX + TestPages().Layout().iButtonWidth / 2;
            const int tmpLayoutY = tmpY + TestPages().Layout().iButtonHeight / 2;
            int tmpScreenX = tmpLayoutX;
            int tmpScreenY = tmpLayoutY;
            if (tmpMode == 1)
                {
                tmpScreenX = tmpLayoutY;
                tmpScreenY = tmpW - 1 - tmpLayoutX;
                }
            else if (tmpMode == 2)
                {
                tmpScreenX = tmpW - 1 - tmpLayoutX;
                tmpScreenY = tmpH - 1 - tmpLayoutY;
                }
            else if (tmpMode == 3)
                {
                tmpScreenX = tmpH - 1 - tmpLayoutY;
                tmpScreenY = tmpLayoutX;
                }
            EXPECT_EQ(tmpButton, HitTest(TestPages().Layout(), tmpScreenX, tmpScreenY, gTestSettings.iRotationMode));
            EXPECT_EQ(KMidBlue, tmpScreen.GetPixel(tmpScreenX, tmpScreenY));
            // The light band covers the rest of the screen's button area.
            EXPECT_EQ(KLightColour, tmpPage.GetPixel(tmpLayoutX, TestPages().Layout().iTitleBandHeight));
            }
        }
    }

TEST_F(MenuPagesTest, TurnPageShowsEveryPagePixelWhereHitTestFindsIt)
    {
    // Pages of the layout's size and one smaller than it, on a row-ordered,
    // a column-ordered and a split screen: screen (x, y) shows the page
    // pixel that ScreenToLayout names, and pixels off the page stay as they
    // were.
    for (uint32_t tmpMode = 0; tmpMode < 4; ++tmpMode)
        for (int tmpShrink : {0, 7})
            {
            SCOPED_TRACE(testing::Message() << "mode " << tmpMode << " page smaller by " << tmpShrink);
            StartLayout(32, 24, tmpMode);
            const unsigned int tmpW = static_cast<unsigned int>(TestPages().Layout().iLayoutWidth - tmpShrink);
            const unsigned int tmpH = static_cast<unsigned int>(TestPages().Layout().iLayoutHeight);
            CPageSurface tmpPage(tmpW, tmpH);
            for (unsigned int tmpY = 0; tmpY < tmpH; ++tmpY)
                for (unsigned int tmpX = 0; tmpX < tmpW; ++tmpX)
                    tmpPage.SetPixel(tmpX, tmpY, 1 + tmpX * 64 + tmpY);
            TMemoryFrameBuffer tmpRows(32, 24);
            CPageSurface tmpColumns(32, 24);
            TMemoryFrameBuffer tmpSplit(32, 24, TMemoryFrameBuffer::ESplit);
            MFrameBuffer* const KScreens[] = {&tmpRows, &tmpColumns, &tmpSplit};
            for (MFrameBuffer* tmpScreen : KScreens)
                {
                for (unsigned int tmpY = 0; tmpY < 24; ++tmpY)
                    for (unsigned int tmpX = 0; tmpX < 32; ++tmpX)
                        tmpScreen->SetPixel(tmpX, tmpY, 0xFFFF);
                TurnPage(tmpMode, tmpPage, *tmpScreen);
                for (int tmpY = 0; tmpY < 24; ++tmpY)
                    for (int tmpX = 0; tmpX < 32; ++tmpX)
                        {
                        int tmpPageX = 0;
                        int tmpPageY = 0;
                        ScreenToLayout(TestPages().Layout(), tmpMode, tmpX, tmpY, tmpPageX, tmpPageY);
                        const bool tmpOnPage = tmpPageX >= 0 && tmpPageY >= 0 && tmpPageX < static_cast<int>(tmpW) &&
                                               tmpPageY < static_cast<int>(tmpH);
                        ASSERT_EQ(tmpOnPage ? 1u + tmpPageX * 64 + tmpPageY : 0xFFFFu, tmpScreen->GetPixel(tmpX, tmpY))
                            << tmpX << "," << tmpY;
                        }
                }
            EXPECT_TRUE(tmpRows.GuardIntact());
            }
    }

TEST_F(MenuPagesTest, HalfTurnPutsCancelTopLeft)
    {
    StartLayout(320, 240, 2);
    EXPECT_EQ(KCancelButton, HitTest(TestPages().Layout(), 0, 0, gTestSettings.iRotationMode));
    EXPECT_EQ(0, HitTest(TestPages().Layout(), 300, 230, gTestSettings.iRotationMode));
    CPageSurface tmpPage(320, 240);
    DrawPage(TestPages(), tmpPage, gTestSession, gTestSettings, iMapFolder);
    TMemoryFrameBuffer tmpScreen(320, 240);
    TurnPage(2, tmpPage, tmpScreen);
    EXPECT_EQ(KDarkColour, tmpScreen.GetPixel(50, 15));
    EXPECT_EQ(KDarkColour, tmpPage.GetPixel(319 - 50, 239 - 15));
    }

// Icons are kept between draws, so a refused one is logged once, naming the
// file and why, and a file replaced between two draws shows at the second.
TEST_F(MenuPagesTest, RefusedIconIsLoggedOnceAndAReplacedOneIsSeen)
    {
    const std::string KGatso = std::string(KAppIconFolder) + "gatso.bmp";
    std::string tmpCompressed = MakeBmp(78, 52, [](int, int) { return KRgbGreen; });
    tmpCompressed[30] = 1; // RLE8
    iRoot.WriteFile(KGatso, tmpCompressed);
    StartLayout(320, 240, 0);
    gTestSession.iPage = 1;
    CPageSurface tmpScreen(320, 240);
    const std::string tmpLog = PrintedBy([&] {
        DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
        DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    });
    const std::string tmpLine =
        "Image /mnt/sdcard/Fieldmark/icons/gatso.bmp not drawn: compression 1 (RLE8); only uncompressed files are read\n";
    const size_t tmpFirst = tmpLog.find(tmpLine);
    ASSERT_NE(std::string::npos, tmpFirst) << tmpLog;
    EXPECT_EQ(std::string::npos, tmpLog.find(tmpLine, tmpFirst + 1)) << tmpLog;
    // Button 1 at (1, 20); the middle of its icon.
    EXPECT_EQ(KLightColour, tmpScreen.GetPixel(54, 50));

    iRoot.WriteFile(KGatso, MakeBmp(78, 52, [](int, int) { return KRgbGreen; }));
    DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    EXPECT_EQ(MakeRGB565(0, 255, 0), tmpScreen.GetPixel(54, 50));
    iRoot.WriteFile(KGatso, MakeBmp(78, 52, [](int, int) { return KRgbRed; }));
    DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    EXPECT_EQ(MakeRGB565(255, 0, 0), tmpScreen.GetPixel(54, 50));
    ReleasePageImages(TestPages());
    }

// The light fill covers the background between its title band and its
// bottom band at once: only those two bands are kept, and the page shows
// them where the whole picture would show.
TEST_F(MenuPagesTest, BackgroundKeepsOnlyItsVisibleBands)
    {
    // Every row of the background a colour of its own.
    iRoot.WriteFile(std::string(KAppIconFolder) + "bglandscape320.bmp",
                    MakeBmp(320, 240, [](int aX, int aY) { return static_cast<uint32_t>((aY << 16) | (aX & 0xF8) << 8 | 7); }));
    StartLayout(320, 240, 0);
    gTestSession.iPage = 4;
    ReleasePageImages(TestPages());
    CPageSurface tmpScreen(320, 240);
    DrawPage(TestPages(), tmpScreen, gTestSession, gTestSettings, iMapFolder);
    const int tmpRows[] = {0, 1, 18, 202, 239};
    for (int tmpY : tmpRows)
        {
        // Points that nothing else is drawn on (no font in this root; the
        // Cancel button starts at x = 211).
        const int tmpX = tmpY < 19 ? 300 : 150;
        EXPECT_EQ(MakeRGB565(tmpY, tmpX & 0xF8, 7), tmpScreen.GetPixel(tmpX, tmpY)) << tmpX << ", " << tmpY;
        }
    EXPECT_EQ(KLightColour, tmpScreen.GetPixel(300, 19));
    const size_t tmpBands = 320u * (19u + 38u) * 2u;
    EXPECT_GE(PageImageBytes(TestPages()), tmpBands);
    EXPECT_LT(PageImageBytes(TestPages()), tmpBands + 20000u);
    ReleasePageImages(TestPages());
    }

// The page surface's steps place every pixel where GetPixelOffset does.
TEST(PageSurface, StepsMatchItsPixelOffsets)
    {
    // Width and height differ, so steps that mix up rows and columns cannot match the offsets by
    // chance.
    CPageSurface tmpPage(5, 4);
    EXPECT_TRUE(StepsMatchPixelOffsets(tmpPage));
    }
