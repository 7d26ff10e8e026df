/*
 * Runs the layout sums of the application for two screen sizes, each upright and turned by a
 * quarter, and compares them with a table of expected numbers. A case goes from native screen size
 * to layout, then to button geometry, then to font sizes, and every step works on the layout
 * record the step before it left. The order matters, since the turn has to fall between the first
 * two steps.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MenuPages.h"

namespace
{
struct TLayoutCase
    {
    int iScreenWidth;
    int iScreenHeight;
    bool iQuarterTurn; // what a settings file with an odd rotation digit does
    int iLayoutWidth;
    int iLayoutHeight;
    bool iLandscape;
    int iButtonWidth;
    int iButtonHeight;
    int iBottomBand;
    int iCancelWidth;
    unsigned int iTitleFont;
    unsigned int iButtonFont;
    unsigned int iStatusFont;
    };

// The button sizes can be checked by hand: 320 / 3 gives 106 wide and (240 - 19 - 38) / 2 gives 91
// high, while the turned screen has 240 / 2 = 120 wide.
const TLayoutCase KCases[] = {
    {320, 240, false, 320, 240, true, 106, 91, 38, 106, 16, 14, 11},
    {480, 272, false, 480, 272, true, 160, 106, 40, 160, 17, 20, 13},
    // The font sizes and the bottom band follow the native screen, Cancel
    // the turned layout it is drawn in.
    {320, 240, true, 240, 320, false, 120, 88, 38, 106, 16, 14, 11},
    {480, 272, true, 272, 480, false, 136, 141, 40, 106, 17, 20, 13},
};
}

TEST(ApplicationLayoutTest, GeometryFollowsTheScreen)
    {
    for (const TLayoutCase& tmpCase : KCases)
        {
        CMenuPages tmpPages;
        ComputeScreenLayout(tmpPages.Layout(), tmpCase.iScreenWidth, tmpCase.iScreenHeight);
        if (tmpCase.iQuarterTurn)
            {
            // Swaps width and height alone; the turned rows still expect iLandscape to be false,
            // so ComputeButtonGeometry has to work it out from the swapped sizes.
            std::swap(tmpPages.Layout().iLayoutWidth, tmpPages.Layout().iLayoutHeight);
            }
        ComputeButtonGeometry(tmpPages.Layout());
        unsigned int tmpTitle = 0;
        unsigned int tmpButton = 0;
        unsigned int tmpStatus = 0;
        AppFontSizes(tmpPages.Layout(), tmpTitle, tmpButton, tmpStatus);
        SCOPED_TRACE(testing::Message() << tmpCase.iScreenWidth << "x" << tmpCase.iScreenHeight
                                        << (tmpCase.iQuarterTurn ? " turned" : ""));
        EXPECT_EQ(tmpCase.iLayoutWidth, tmpPages.Layout().iLayoutWidth);
        EXPECT_EQ(tmpCase.iLayoutHeight, tmpPages.Layout().iLayoutHeight);
        EXPECT_EQ(tmpCase.iLandscape, tmpPages.Layout().iLandscape);
        EXPECT_EQ(tmpCase.iButtonWidth, tmpPages.Layout().iButtonWidth);
        EXPECT_EQ(tmpCase.iButtonHeight, tmpPages.Layout().iButtonHeight);
        EXPECT_EQ(tmpCase.iBottomBand, tmpPages.Layout().iBottomBandHeight);
        EXPECT_EQ(19, tmpPages.Layout().iTitleBandHeight);
        EXPECT_EQ(tmpCase.iCancelWidth, tmpPages.Layout().iCancelWidth);
        EXPECT_EQ(tmpCase.iTitleFont, tmpTitle);
        EXPECT_EQ(tmpCase.iButtonFont, tmpButton);
        EXPECT_EQ(tmpCase.iStatusFont, tmpStatus);
        }
    }
