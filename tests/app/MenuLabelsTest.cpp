// Button labels against the shipped font: every label of the menu table
// fits its button in every layout, and a custom category name too wide for
// its button is drawn whole in the smaller font or cut with an ellipsis
// after a whole character, inside the button.

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MapFolder.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/Settings.h"
#include "dava/CDesktop.h"
#include "dava/CPageSurface.h"
#include "dava/MFont.h"
#include "AppTestSupport.h"

namespace
{
// The session and the settings the pages are drawn with; each layout starts
// them afresh.
TSessionState gTestSession = InitialSessionState();
TSettings gTestSettings = {};

const std::string KShippedFont = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark/Kestrel.ttf";

struct TLayoutCase
    {
    int iWidth;
    int iHeight;
    uint32_t iRotation;
    };
const TLayoutCase KLayouts[] = {{320, 240, 0}, {320, 240, 1}, {480, 272, 0}, {480, 272, 1}};

class MenuLabelsTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        if (ReadWholeFile(KShippedFont).empty())
            {
            GTEST_SKIP() << "no application folder font at " << KShippedFont;
            }
        iRoot.WriteFile(KFontFile, ReadWholeFile(KShippedFont));
        }
    void TearDown() override { DeleteFonts(TestPages().Fonts()); }

    // The layout, the fonts of its screen size and the menu table with a
    // custom category named aCustomName and the timer on.
    void Start(const TLayoutCase& aCase, const char* aCustomName = "School zones")
        {
        DeleteFonts(TestPages().Fonts());
        gTestSession = InitialSessionState();
        gTestSettings = TSettings();
        BuildMenuTable(TestPages().Menu());
        ComputeScreenLayout(TestPages().Layout(), aCase.iWidth, aCase.iHeight);
        PrintedBy([] { CreateFonts(TestPages().Fonts(), TestPages().Layout()); });
        ASSERT_NE(nullptr, TestPages().Fonts().iButton);
        ASSERT_NE(nullptr, TestPages().Fonts().iStatus);
        const std::string tmpSettings = std::to_string(aCase.iRotation) + "\r\n1\r\n" + aCustomName + "\n";
        ApplySettings(ParseSettings(reinterpret_cast<const unsigned char*>(tmpSettings.data()),
                                    static_cast<int>(tmpSettings.size())), gTestSettings, TestPages().Layout(), TestPages().Menu());
        ComputeButtonGeometry(TestPages().Layout());
        }
    TTempRoot iRoot;
    CMapFolder iMapFolder;
    };
}

TEST_F(MenuLabelsTest, EveryLabelOfTheMenuTableFitsItsButton)
    {
    // Every label is drawn whole inside its button; in the button
    // font itself everywhere but on the quarter-turned 480 x 272 screen,
    // whose 136-pixel buttons keep the large screen's 20-pixel font: there
    // "Unknown speed" (141 pixels) takes the smaller status font.
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        Start(tmpCase);
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation << ", room " << LabelRoom(TestPages().Layout()));
        const bool tmpNarrowPortrait = tmpCase.iWidth == 480 && tmpCase.iRotation == 1;
        int tmpLabels = 0;
        int tmpSmaller = 0;
        for (int tmpIndex = 7; tmpIndex < KFirstCustomIndex; ++tmpIndex)
            {
            const char* tmpLabel = TestPages().Menu().iEntries[tmpIndex].iLabel;
            if (tmpLabel[0] == '\0')
                {
                continue;
                }
            ++tmpLabels;
            const TButtonLabel tmpFitted = FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), tmpLabel);
            EXPECT_STREQ(tmpLabel, tmpFitted.iText);
            ASSERT_NE(nullptr, tmpFitted.iFont);
            EXPECT_EQ(static_cast<int>(tmpFitted.iFont->GetStringWidth(tmpLabel)), tmpFitted.iWidth) << tmpLabel;
            EXPECT_LE(static_cast<int>(tmpFitted.iFont->GetStringWidth(tmpLabel)), LabelRoom(TestPages().Layout())) << tmpLabel;
            if (tmpFitted.iFont != TestPages().Fonts().iButton)
                {
                ++tmpSmaller;
                EXPECT_TRUE(tmpNarrowPortrait && strcmp(tmpLabel, "Unknown speed") == 0) << tmpLabel;
                }
            }
        EXPECT_GT(tmpLabels, 20);
        EXPECT_EQ(tmpNarrowPortrait ? 1 : 0, tmpSmaller);
        // The timer's other label in the button font, and Cancel on its own button.
        EXPECT_LE(static_cast<int>(TestPages().Fonts().iButton->GetStringWidth("Turn timer on")), LabelRoom(TestPages().Layout()));
        EXPECT_LE(static_cast<int>(TestPages().Fonts().iButton->GetStringWidth("Turn timer off")), LabelRoom(TestPages().Layout()));
        EXPECT_LE(static_cast<int>(TestPages().Fonts().iButton->GetStringWidth("Cancel")), TestPages().Layout().iCancelWidth);
        }
    }

TEST_F(MenuLabelsTest, WideCustomNamesShrinkOrEndInAnEllipsis)
    {
    const char* const KNames[] = {"School zones", "Roadworks cams", "Neighbourhood watch", "Average speed zones",
                                  "Speed cams near primary schools"};
    for (const TLayoutCase& tmpCase : KLayouts)
        for (const char* tmpName : KNames)
            {
            Start(tmpCase, tmpName);
            SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                            << tmpCase.iRotation << " \"" << tmpName << "\"");
            const char* tmpStored = TestPages().Menu().iEntries[KFirstCustomIndex].iLabel;
            ASSERT_STREQ(tmpName, tmpStored);
            const TButtonLabel tmpFitted = FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), tmpStored);
            ASSERT_NE(nullptr, tmpFitted.iFont);
            EXPECT_LE(static_cast<int>(tmpFitted.iFont->GetStringWidth(tmpFitted.iText)), LabelRoom(TestPages().Layout()));
            EXPECT_EQ(static_cast<int>(tmpFitted.iFont->GetStringWidth(tmpFitted.iText)), tmpFitted.iWidth);
            const std::string tmpText = tmpFitted.iText;
            if (tmpFitted.iFont == TestPages().Fonts().iButton)
                {
                EXPECT_EQ(tmpStored, tmpText);
                EXPECT_LE(static_cast<int>(TestPages().Fonts().iButton->GetStringWidth(tmpStored)), LabelRoom(TestPages().Layout()));
                }
            else if (tmpText == tmpStored)
                {
                // Whole, in the smaller font, only when the button font is too wide.
                EXPECT_EQ(TestPages().Fonts().iStatus, tmpFitted.iFont);
                EXPECT_GT(static_cast<int>(TestPages().Fonts().iButton->GetStringWidth(tmpStored)), LabelRoom(TestPages().Layout()));
                }
            else
                {
                // A leading part of the name, then the ellipsis; the smaller
                // font could not take it whole.
                EXPECT_EQ(TestPages().Fonts().iStatus, tmpFitted.iFont);
                ASSERT_GT(tmpText.size(), strlen(KLabelEllipsis));
                const std::string tmpKept = tmpText.substr(0, tmpText.size() - strlen(KLabelEllipsis));
                EXPECT_EQ(KLabelEllipsis, tmpText.substr(tmpKept.size()));
                EXPECT_EQ(0u, std::string(tmpStored).find(tmpKept));
                EXPECT_GT(static_cast<int>(TestPages().Fonts().iStatus->GetStringWidth(tmpStored)), LabelRoom(TestPages().Layout()));
                }

            // Drawn highlighted, the label is the only white on the button
            // (the icons take white as transparent): all of it inside its
            // own button.
            gTestSession.iPage = 7;
            CPageSurface tmpScreen(static_cast<unsigned int>(TestPages().Layout().iLayoutWidth),
                                   static_cast<unsigned int>(TestPages().Layout().iLayoutHeight));
            CDesktop::FillRect(tmpScreen, 0, 0, tmpScreen.GetWidth() - 1, tmpScreen.GetHeight() - 1, KGrey, 0);
            DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, 1, true, iMapFolder);
            int tmpX = 0;
            int tmpY = 0;
            ButtonPosition(TestPages().Layout(), 1, tmpX, tmpY);
            unsigned int tmpWhite = 0;
            for (unsigned int tmpPixelY = 0; tmpPixelY < tmpScreen.GetHeight(); ++tmpPixelY)
                for (unsigned int tmpPixelX = 0; tmpPixelX < tmpScreen.GetWidth(); ++tmpPixelX)
                    {
                    if (tmpScreen.GetPixel(tmpPixelX, tmpPixelY) != KWhite)
                        {
                        continue;
                        }
                    ++tmpWhite;
                    ASSERT_GE(static_cast<int>(tmpPixelX), tmpX);
                    ASSERT_LT(static_cast<int>(tmpPixelX), tmpX + TestPages().Layout().iButtonWidth);
                    }
            EXPECT_GT(tmpWhite, 20u);
            }
    }

TEST_F(MenuLabelsTest, ShortNamesAndFitsKeepTheirText)
    {
    // The ellipsis never follows a blank, and a name of blanks stays itself.
    Start(KLayouts[0]);
    const TButtonLabel tmpLong = FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), "Speed cameras around primary schools");
    const std::string tmpText = tmpLong.iText;
    ASSERT_GT(tmpText.size(), 3u);
    EXPECT_NE(' ', tmpText[tmpText.size() - 4]);
    EXPECT_STREQ("", FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), "").iText);
    EXPECT_STREQ("Gatso", FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), "Gatso").iText);
    }

namespace
{
// Button 1 of page 7 with the custom name aName, as drawn.
std::vector<unsigned int> CustomButtonPixels(CMapFolder& aMapFolder)
    {
    gTestSession.iPage = 7;
    CPageSurface tmpScreen(static_cast<unsigned int>(TestPages().Layout().iLayoutWidth),
                           static_cast<unsigned int>(TestPages().Layout().iLayoutHeight));
    CDesktop::FillRect(tmpScreen, 0, 0, tmpScreen.GetWidth() - 1, tmpScreen.GetHeight() - 1, KGrey, 0);
    DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, 1, true, aMapFolder);
    std::vector<unsigned int> tmpPixels;
    for (unsigned int tmpY = 0; tmpY < tmpScreen.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < tmpScreen.GetWidth(); ++tmpX)
            tmpPixels.push_back(tmpScreen.GetPixel(tmpX, tmpY));
    return tmpPixels;
    }

size_t WhitePixels(const std::vector<unsigned int>& aPixels)
    {
    size_t tmpCount = 0;
    for (unsigned int tmpPixel : aPixels)
        tmpCount += tmpPixel == KWhite ? 1 : 0;
    return tmpCount;
    }
}

TEST_F(MenuLabelsTest, TypedNamesAreDrawnAsTheirCharacters)
    {
    // The same name typed in UTF-8 and in Windows-1252 draws the same
    // pixels, and its non-ASCII character draws ink of its own.
    const struct
        {
        const char* iUtf8;
        const char* iWindows1252;
        const char* iWithout; // the name without that character
        } KCases[] = {
        {"Zone \xc3\xa9" "cole", "Zone \xe9" "cole", "Zone cole"},
        {"Speed \xe2\x80\x93 40", "Speed \x96 40", "Speed  40"},
        {"\xe2\x82\xac Cams \xe2\x80\x9cnew\xe2\x80\x9d", "\x80 Cams \x93new\x94", " Cams new"},
        {"M\xc3\xbcnchen", "M\xfcnchen", "Mnchen"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iWithout);
        Start(KLayouts[0], tmpCase.iUtf8);
        ASSERT_STREQ(tmpCase.iUtf8, TestPages().Menu().iEntries[KFirstCustomIndex].iLabel); // the bytes stay as typed
        const std::vector<unsigned int> tmpUtf8 = CustomButtonPixels(iMapFolder);
        Start(KLayouts[0], tmpCase.iWindows1252);
        const std::vector<unsigned int> tmpWindows = CustomButtonPixels(iMapFolder);
        Start(KLayouts[0], tmpCase.iWithout);
        const std::vector<unsigned int> tmpWithout = CustomButtonPixels(iMapFolder);
        EXPECT_TRUE(tmpUtf8 == tmpWindows);
        EXPECT_GT(WhitePixels(tmpUtf8), WhitePixels(tmpWithout));
        }
    }

TEST_F(MenuLabelsTest, CancelLeavesTheStatusLineWholeInEveryLayout)
    {
    // The status line drawn alone, then the whole page: every pixel of the
    // line is still there, and Cancel starts where the turned layout puts
    // it (on 272 x 480 at x 163, not 109).
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        Start(tmpCase);
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation);
        const unsigned int tmpW = static_cast<unsigned int>(TestPages().Layout().iLayoutWidth);
        const unsigned int tmpH = static_cast<unsigned int>(TestPages().Layout().iLayoutHeight);
        const char* const tmpLine = "Unknown type and speed                        ";
        CPageSurface tmpAlone(tmpW, tmpH);
        TestPages().Fonts().iStatus->Render(tmpAlone, tmpLine, 4, tmpH - 36, KWhite);
        CPageSurface tmpPage(tmpW, tmpH);
        gTestSession.iPage = 1;
        DrawPage(TestPages(), tmpPage, gTestSession, gTestSettings, iMapFolder);
        int tmpLinePixels = 0;
        for (unsigned int tmpX = 0; tmpX < tmpW; ++tmpX)
            for (unsigned int tmpY = tmpH - 40; tmpY < tmpH - 20; ++tmpY)
                if (tmpAlone.GetPixel(tmpX, tmpY) == KWhite)
                    {
                    ++tmpLinePixels;
                    ASSERT_EQ(KWhite, tmpPage.GetPixel(tmpX, tmpY)) << tmpX << "," << tmpY;
                    }
        EXPECT_GT(tmpLinePixels, 100);
        const unsigned int tmpCancelLeft = tmpW - (tmpW > 320 ? 160 : 106) - 3;
        EXPECT_EQ(KDarkColour, tmpPage.GetPixel(tmpCancelLeft, tmpH - 20));
        EXPECT_NE(KDarkColour, tmpPage.GetPixel(tmpCancelLeft - 1, tmpH - 20));
        }
    }

TEST_F(MenuLabelsTest, ALabelAsWideAsItsButtonKeepsTheButtonFont)
    {
    // "Roadwork zones" is 104 pixels in the 14-pixel button font: it fits a
    // 106-pixel button and is drawn in that font, every pixel inside it.
    Start(KLayouts[0], "Roadwork zones");
    const int tmpWidth = static_cast<int>(TestPages().Fonts().iButton->GetStringWidth("Roadwork zones"));
    ASSERT_GT(tmpWidth, TestPages().Layout().iButtonWidth - 4);
    ASSERT_LE(tmpWidth, TestPages().Layout().iButtonWidth);
    const TButtonLabel tmpFitted = FitButtonLabel(TestPages().Layout(), TestPages().Fonts(), "Roadwork zones");
    EXPECT_EQ(TestPages().Fonts().iButton, tmpFitted.iFont);
    EXPECT_STREQ("Roadwork zones", tmpFitted.iText);

    gTestSession.iPage = 7;
    CPageSurface tmpScreen(static_cast<unsigned int>(TestPages().Layout().iLayoutWidth),
                           static_cast<unsigned int>(TestPages().Layout().iLayoutHeight));
    CDesktop::FillRect(tmpScreen, 0, 0, tmpScreen.GetWidth() - 1, tmpScreen.GetHeight() - 1, KGrey, 0);
    DrawButton(TestPages(), tmpScreen, gTestSession, gTestSettings, 1, true, iMapFolder);
    int tmpX = 0;
    int tmpY = 0;
    ButtonPosition(TestPages().Layout(), 1, tmpX, tmpY);
    int tmpLeft = 1 << 20;
    int tmpRight = -1;
    for (unsigned int tmpPixelY = 0; tmpPixelY < tmpScreen.GetHeight(); ++tmpPixelY)
        for (unsigned int tmpPixelX = 0; tmpPixelX < tmpScreen.GetWidth(); ++tmpPixelX)
            if (tmpScreen.GetPixel(tmpPixelX, tmpPixelY) == KWhite)
                {
                tmpLeft = std::min(tmpLeft, static_cast<int>(tmpPixelX));
                tmpRight = std::max(tmpRight, static_cast<int>(tmpPixelX));
                }
    EXPECT_GE(tmpLeft, tmpX);
    EXPECT_LT(tmpRight, tmpX + TestPages().Layout().iButtonWidth);
    // The button font's text is wider than the status font's would be.
    EXPECT_GT(tmpRight - tmpLeft + 1, static_cast<int>(TestPages().Fonts().iStatus->GetStringWidth("Roadwork zones")));
    }

TEST_F(MenuLabelsTest, ALongStatusLineStopsBeforeCancel)
    {
    // Where "Unknown type and speed Unknown speed" is wider than the room
    // left of Cancel it is cut short of Cancel (an ellipsis after a whole
    // character) and runs up close to it.
    int tmpCut = 0;
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        Start(tmpCase);
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation);
        strcpy(gTestSession.iTypeLabel, "Unknown type and speed");
        strcpy(gTestSession.iSpeedLabel, "Unknown speed");
        const unsigned int tmpW = static_cast<unsigned int>(TestPages().Layout().iLayoutWidth);
        const unsigned int tmpH = static_cast<unsigned int>(TestPages().Layout().iLayoutHeight);
        const int tmpCancelLeft = TestPages().Layout().iLayoutWidth - TestPages().Layout().iCancelWidth - 3;
        if (4 + static_cast<int>(TestPages().Fonts().iStatus->GetStringWidth("Unknown type and speed Unknown speed")) <
            tmpCancelLeft)
            {
            continue; // room enough on this layout
            }
        ++tmpCut;
        CPageSurface tmpPage(tmpW, tmpH);
        gTestSession.iPage = 1;
        DrawPage(TestPages(), tmpPage, gTestSession, gTestSettings, iMapFolder);
        // White in the status line's rows but outside Cancel (whose own
        // label is white too).
        const int tmpCancelTop = TestPages().Layout().iLayoutHeight - TestPages().Layout().iBottomBandHeight + 5;
        int tmpRight = -1;
        for (int tmpX = 0; tmpX < TestPages().Layout().iLayoutWidth; ++tmpX)
            for (int tmpY = TestPages().Layout().iLayoutHeight - 36; tmpY < TestPages().Layout().iLayoutHeight - 24; ++tmpY)
                if (tmpPage.GetPixel(tmpX, tmpY) == KWhite && (tmpX < tmpCancelLeft || tmpY < tmpCancelTop))
                    {
                    tmpRight = std::max(tmpRight, tmpX);
                    }
        EXPECT_LT(tmpRight, tmpCancelLeft - KStatusGap);
        EXPECT_GT(tmpRight, tmpCancelLeft - 20);
        }
    EXPECT_GE(tmpCut, 2);
    }
