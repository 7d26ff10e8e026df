/*
 * Sends touch events to the application's capture session and checks what they leave behind: page,
 * selection, chosen values, button colours on the virtual screen and the settings file. The
 * fixture prepares a frame buffer, the menu table, the layout and the button geometry;
 * ButtonPoint() then turns button numbers into screen points for touching and for reading colours.
 * A pressing touch moves the highlight, and the lift makes the choice. Session and settings are
 * references into the application, so a test changes the very state that HandleTouch() works on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "dava/CDesktop.h"
#include "dava/CVirtualScreen.h"
#include "dava/MInputReader.h"

// The touch loop's reaction to single touch events on a 320 x 240 layout,
// drawn on the program's virtual screen. No request is sent by these cases.
namespace
{
struct TEvent
    {
    int iPressure;
    int iButton; // 1..6, 7 Cancel, 0 the title band
    };

// One row: the page to start on, the touches in order, and what must hold after the last of them.
// Nothing is checked between the touches except that HandleTouch() returns false.
struct TTouchCase
    {
    const char* iName;
    int iPage;
    std::vector<TEvent> iEvents;
    int iPageAfter;
    int iSelectionAfter;
    bool iInSessionAfter;
    int iHighlighted;   // button shown highlighted afterwards, 0 none
    int iPlain;         // button shown plain afterwards, 0 none
    const char* iTypeLabel;
    };

// The same point is used to touch a button and to read its colour, so it has to lie inside the
// button and on its plain fill, clear of the label. The fixed points for the title band and Cancel
// fit the 320 x 240 layout; another size needs other numbers.
void ButtonPoint(const TLayout& aLayout, int aButton, int& aX, int& aY)
    {
    if (aButton == 0)
        {
        aX = 10;
        aY = 10;
        return;
        }
    if (aButton == KCancelButton)
        {
        aX = 216;
        aY = 222;
        return;
        }
    ButtonPosition(aLayout, aButton, aX, aY);
    aX += 4;
    aY += 10;
    }

class CaptureSessionTest : public ::testing::Test
    {
protected:
    // The order counts: the button geometry is worked out from the layout, so the screen size has
    // to be entered first.
    void SetUp() override
        {
        WriteFrameBuffer(iRoot, 320, 240);
        iRoot.MakeDir(KAppIconFolder);
        BuildMenuTable(iApp.Pages().Menu());
        ComputeScreenLayout(iApp.Pages().Layout(), 320, 240);
        ComputeButtonGeometry(iApp.Pages().Layout());
        }
    unsigned int ShownColour(int aButton)
        {
        int tmpX = 0;
        int tmpY = 0;
        ButtonPoint(iApp.Pages().Layout(), aButton, tmpX, tmpY);
        return GetVirtualScreen().GetPixel(tmpX, tmpY);
        }
    // Members are built in this order. The two references below are bound to parts of iApp and
    // have to stay after it.
    TTempRoot iRoot;
    CApplication iApp;
    TSessionState& iSession = iApp.Session().State();
    TSettings& iSettings = iApp.Settings();
    };
}

TEST_F(CaptureSessionTest, TouchesFollowThePenAndTakeTheLiftedButton)
    {
    // The first two rows belong together: pressing 2 and sliding to 3 just moves the highlight,
    // and the lift on 3 then opens page 3 and clears the selection. A lift in the title band drops
    // the selection and stays on the page. A lift on the hidden button 4 of page 4 is noted as the
    // selection but leads nowhere.
    const TTouchCase KCases[] = {
        {"down on 2, moved to 3, lifted", 1, {{100, 2}, {100, 3}}, 1, 3, true, 3, 2, "Unknown type and speed"},
        {"lifted on 3 after that", 1, {{100, 2}, {100, 3}, {0, 3}}, 3, 0, true, 0, 0, "Temporary"},
        {"down on Cancel, moved to 1", 1, {{100, 7}, {100, 1}}, 1, 1, true, 1, 7, "Unknown type and speed"},
        {"lifted in the title band", 1, {{100, 1}, {0, 0}}, 1, 0, true, 0, 0, "Unknown type and speed"},
        {"lifted on a hidden button", 4, {{0, 4}}, 4, 4, true, 0, 0, "Unknown type and speed"},
        {"a direction ends the choice", 5, {{0, 1}}, 5, 1, false, 0, 0, "Unknown type and speed"},
        {"Cancel ends the session", 2, {{100, 7}, {0, 7}}, 2, 7, false, 7, 0, "Unknown type and speed"},
        {"Remove leads to the directions", 2, {{0, 3}}, 5, 0, true, 0, 0, "Remove"},
    };
    for (const TTouchCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // Assigning through the reference overwrites the application's own state. Everything is
        // set up afresh for each row, so that a label, page or selection from the row before
        // cannot carry over.
        iSession = InitialSessionState();
        iSettings = TSettings();
        BuildMenuTable(iApp.Pages().Menu());
        ComputeScreenLayout(iApp.Pages().Layout(), 320, 240);
        ComputeButtonGeometry(iApp.Pages().Layout());
        iSession.iPage = tmpCase.iPage;
        iSession.iInSession = true;
        // Cleared so that a set flag after the touches can come from nothing but the touches.
        iSession.iRedraw = false;
        // The page has to be on the virtual screen before the first touch; otherwise the button
        // expected to be plain would have no colour to compare.
        DrawPage(iApp.Pages(), PageSurface(iApp.Pages(), iSettings.iRotationMode), iSession, iSettings, iApp.MapFolder());
        for (const TEvent& tmpEvent : tmpCase.iEvents)
            {
            TTouchEvent tmpTouch;
            ButtonPoint(iApp.Pages().Layout(), tmpEvent.iButton, tmpTouch.iX, tmpTouch.iY);
            tmpTouch.iPressure = tmpEvent.iPressure;
            EXPECT_FALSE(iApp.Session().HandleTouch(tmpTouch, nullptr));
            }
        EXPECT_EQ(tmpCase.iPageAfter, iSession.iPage);
        EXPECT_EQ(tmpCase.iSelectionAfter, iSession.iSelection);
        EXPECT_EQ(tmpCase.iInSessionAfter, iSession.iInSession);
        EXPECT_STREQ(tmpCase.iTypeLabel, iSession.iTypeLabel);
        // In these rows a redraw is asked for exactly when the page changed; moving the highlight
        // does without one.
        EXPECT_EQ(tmpCase.iPageAfter != tmpCase.iPage, iSession.iRedraw);
        if (tmpCase.iHighlighted != 0)
            {
            // Cancel has its own pair of colours, black when highlighted and KDarkColour when
            // plain, so both checks treat it apart from the numbered buttons.
            EXPECT_EQ(tmpCase.iHighlighted == KCancelButton ? KBlack : KMidBlue, ShownColour(tmpCase.iHighlighted));
            }
        if (tmpCase.iPlain != 0)
            {
            EXPECT_EQ(tmpCase.iPlain == KCancelButton ? KDarkColour : KLightColour, ShownColour(tmpCase.iPlain));
            }
        }
    }

// Each row lifts the pen once on one button and checks all the values, so it also shows that a
// page leaves the others' values alone. A speed can be 0 and still be a choice: button 5 on page 3
// gives 0 with the label "Unknown speed", and the label tells it from no choice. On page 5, button
// 3 gives direction 2.
TEST_F(CaptureSessionTest, ChoicesAreKeptByPage)
    {
    const struct
        {
        int iPage;
        int iButton;
        int iType;
        int iSpeed;
        const char* iSpeedLabel;
        int iDirection;
        } KCases[] = {
        {1, 1, 1, 0, "", 0},
        {4, 2, 0, 6, "70 mph", 0},
        {3, 5, 0, 0, "Unknown speed", 0},
        {5, 3, 0, 0, "", 2},
        {2, 2, 8, 0, "", 0},
    };
    for (const auto& tmpCase : KCases)
        {
        iSession = InitialSessionState();
        iSettings = TSettings();
        BuildMenuTable(iApp.Pages().Menu());
        ComputeScreenLayout(iApp.Pages().Layout(), 320, 240);
        ComputeButtonGeometry(iApp.Pages().Layout());
        iSession.iPage = tmpCase.iPage;
        iSession.iInSession = true;
        // The pressure is not set here, so the case depends on a fresh TTouchEvent counting as a
        // lift.
        TTouchEvent tmpTouch;
        ButtonPoint(iApp.Pages().Layout(), tmpCase.iButton, tmpTouch.iX, tmpTouch.iY);
        iApp.Session().HandleTouch(tmpTouch, nullptr);
        EXPECT_EQ(tmpCase.iType, iSession.iTypeValue) << tmpCase.iPage << "/" << tmpCase.iButton;
        EXPECT_EQ(tmpCase.iSpeed, iSession.iSpeedValue) << tmpCase.iPage << "/" << tmpCase.iButton;
        EXPECT_STREQ(tmpCase.iSpeedLabel, iSession.iSpeedLabel) << tmpCase.iPage << "/" << tmpCase.iButton;
        EXPECT_EQ(tmpCase.iDirection, iSession.iDirectionValue) << tmpCase.iPage << "/" << tmpCase.iButton;
        }
    }

TEST_F(CaptureSessionTest, TimerButtonFlipsTheLabelAndRewritesTheSettings)
    {
    iSettings.iTimerRunning = true; // a countdown that the touch stops for good
    iSession.iPage = 6;
    iSession.iInSession = true;
    TTouchEvent tmpTouch;
    ButtonPoint(iApp.Pages().Layout(), 1, tmpTouch.iX, tmpTouch.iY);
    iApp.Session().HandleTouch(tmpTouch, nullptr);
    EXPECT_EQ(1, iSettings.iTimerSetting);
    // The label names what the next touch will do, so it reads "off" once the setting is 1.
    EXPECT_STREQ("Turn timer off", iApp.Pages().Menu().iEntries[KTimerIndex].iLabel);
    EXPECT_FALSE(iSettings.iTimerRunning);
    // The file holds two values with a CR LF between them and none after the second; the timer
    // setting is the second one.
    EXPECT_EQ(std::string("0\r\n1", 4), iRoot.ReadFile(KSettingsFile));
    EXPECT_EQ(6, iSession.iPage);
    // The page stays the same, but its label has changed, so it still has to be drawn again.
    EXPECT_TRUE(iSession.iRedraw);
    iApp.Session().HandleTouch(tmpTouch, nullptr);
    EXPECT_EQ(0, iSettings.iTimerSetting);
    EXPECT_STREQ("Turn timer on", iApp.Pages().Menu().iEntries[KTimerIndex].iLabel);
    EXPECT_EQ(std::string("0\r\n0", 4), iRoot.ReadFile(KSettingsFile));
    EXPECT_FALSE(iSettings.iTimerRunning);
    }
