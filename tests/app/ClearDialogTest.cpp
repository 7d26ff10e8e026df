// The "Clear cameras" dialog in every layout and turn: where its buttons
// lie, that the picture shown and the touches agree, and that only a tap
// inside YES answers YES.

#include <gtest/gtest.h>

#include <stdint.h>

#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/ClearDialog.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "dava/CDesktop.h"
#include "dava/CPageSurface.h"
#include "dava/MInputReader.h"
#include "dava/PageTurn.h"

namespace
{
// The session and the settings the pages are drawn with; each layout starts
// them afresh.
TSessionState gTestSession = InitialSessionState();
// Shared by all tests in this file, so each test calls StartLayout() before it uses them.
TSettings gTestSettings = {};

// The screen size is that of the unturned screen, while both rectangles are in layout coordinates,
// after the turn. That is why a 320 x 240 screen at rotation 1 can have buttons down to y = 302:
// its layout is 240 x 320. Both ends of a rectangle belong to it, so 16 to 142 is 127 pixels wide.
struct TLayoutCase
    {
    int iScreenWidth;
    int iScreenHeight;
    uint32_t iRotation;
    TDialogRect iYes;
    TDialogRect iNo;
    };

// clang-format off
const TLayoutCase KLayouts[] = {
    {320, 240, 0, {16, 176, 142, 222}, {176, 176, 302, 222}},
    {320, 240, 1, {16, 256, 102, 302}, {136, 256, 222, 302}},
    {320, 240, 2, {16, 176, 142, 222}, {176, 176, 302, 222}},
    {320, 240, 3, {16, 256, 102, 302}, {136, 256, 222, 302}},
    {480, 272, 0, {16, 208, 222, 254}, {256, 208, 462, 254}},
    {480, 272, 1, {16, 416, 118, 462}, {152, 416, 254, 462}},
    {480, 272, 2, {16, 208, 222, 254}, {256, 208, 462, 254}},
    {480, 272, 3, {16, 416, 118, 462}, {152, 416, 254, 462}},
};
// clang-format on

void StartLayout(const TLayoutCase& aCase)
    {
    gTestSession = InitialSessionState();
    gTestSettings = TSettings();
    BuildMenuTable(TestPages().Menu());
    ComputeScreenLayout(TestPages().Layout(), aCase.iScreenWidth, aCase.iScreenHeight);
    gTestSettings.iRotationMode = aCase.iRotation;
    // Has to happen between the two computations: the layout is first filled from the screen's
    // size, and the button geometry must then see the turned width and height.
    if (IsQuarterTurn(aCase.iRotation))
        {
        std::swap(TestPages().Layout().iLayoutWidth, TestPages().Layout().iLayoutHeight);
        }
    ComputeButtonGeometry(TestPages().Layout());
    }

TTouchEvent Event(int aPressure, int aX, int aY)
    {
    TTouchEvent tmpEvent;
    tmpEvent.iPressure = aPressure;
    tmpEvent.iX = aX;
    tmpEvent.iY = aY;
    return tmpEvent;
    }

// What a fresh dialog answers to one tap (press and release) at screen
// point (aX, aY): 0 nothing, 1 YES, 2 NO.
int TapAnswer(int aX, int aY)
    {
    // A new wait for each tap, so that no earlier press can count towards this one. The last
    // argument is the starting time, which plays no part in a tap.
    CClearDialogWait tmpWait(TestPages().Layout(), gTestSettings.iRotationMode, 0);
    // Just a starting value. It means something once TakeTouch() has returned true, which is why
    // the return value is looked at first.
    EClearAnswer tmpAnswer = EClearAnswerNo;
    // The press must never answer by itself, wherever it lands; the release decides.
    EXPECT_FALSE(tmpWait.TakeTouch(Event(255, aX, aY), tmpAnswer));
    if (!tmpWait.TakeTouch(Event(0, aX, aY), tmpAnswer))
        {
        return 0;
        }
    return tmpAnswer == EClearAnswerYes ? 1 : 2;
    }

bool SameRect(const TDialogRect& aFirst, const TDialogRect& aSecond)
    {
    return aFirst.iXFrom == aSecond.iXFrom && aFirst.iYFrom == aSecond.iYFrom && aFirst.iXTo == aSecond.iXTo &&
           aFirst.iYTo == aSecond.iYTo;
    }
}

TEST(ClearDialogTest, ButtonsLieInTheLayoutsOwnSize)
    {
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iScreenWidth << "x" << tmpCase.iScreenHeight << " rotation "
                                        << tmpCase.iRotation);
        StartLayout(tmpCase);
        const TClearDialogGeometry tmpGeometry = ClearDialogGeometry(TestPages().Layout());
        EXPECT_TRUE(SameRect(tmpCase.iYes, tmpGeometry.iYes));
        EXPECT_TRUE(SameRect(tmpCase.iNo, tmpGeometry.iNo));
        }
    }

TEST(ClearDialogTest, TapsOnThePreferencesPageNeverAnswerYes)
    {
    // The dialog opens from the preferences page: wherever that page shows
    // a button (or Cancel), a tap answers NO or nothing, never YES. Over
    // the whole screen a tap answers YES exactly inside YES, NO exactly
    // inside NO.
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iScreenWidth << "x" << tmpCase.iScreenHeight << " rotation "
                                        << tmpCase.iRotation);
        StartLayout(tmpCase);
        // Page 6 is the preferences page, the same number that is passed to MenuEntry() below.
        gTestSession.iPage = 6;
        int tmpYes = 0;
        int tmpNo = 0;
        int tmpOnPageButtons = 0;
        for (int tmpX = 0; tmpX < tmpCase.iScreenWidth; ++tmpX)
            {
            for (int tmpY = 0; tmpY < tmpCase.iScreenHeight; ++tmpY)
                {
                const int tmpButton = HitTest(TestPages().Layout(), tmpX, tmpY, gTestSettings.iRotationMode);
                // A button counts as shown if its menu entry leads to a page; a next page of 0
                // marks one that is not on offer. The test for 0 comes first because 0 means that
                // no button was hit, and there is no entry to look up for it.
                const bool tmpOnPage = tmpButton == KCancelButton ||
                                       (tmpButton != 0 && MenuEntry(TestPages().Menu(), 6, tmpButton).iNextPage != 0);
                int tmpLayoutX = 0;
                int tmpLayoutY = 0;
                // The expected rectangles are in layout coordinates and the loops run over screen
                // pixels, so each point has to be turned before it can be compared.
                ScreenToLayout(TestPages().Layout(), tmpCase.iRotation, tmpX, tmpY, tmpLayoutX, tmpLayoutY);
                const int tmpExpected = tmpCase.iYes.Contains(tmpLayoutX, tmpLayoutY) ? 1
                                        : tmpCase.iNo.Contains(tmpLayoutX, tmpLayoutY) ? 2
                                                                                        : 0;
                const int tmpAnswer = TapAnswer(tmpX, tmpY);
                // ASSERT stops at the first wrong pixel; with EXPECT a shifted button would report
                // thousands of them.
                ASSERT_EQ(tmpExpected, tmpAnswer) << "screen " << tmpX << "," << tmpY;
                tmpOnPageButtons += tmpOnPage ? 1 : 0;
                ASSERT_FALSE(tmpOnPage && tmpAnswer == 1) << "page button " << tmpButton << " at " << tmpX << ","
                                                          << tmpY;
                tmpYes += tmpAnswer == 1 ? 1 : 0;
                tmpNo += tmpAnswer == 2 ? 1 : 0;
                }
            }
        // The + 1 is there because both edges belong to the button: 127 x 47 = 5969 pixels in the
        // first layout. YES and NO have the same size in every layout, so one area serves for both
        // counts.
        const int tmpArea = (tmpCase.iYes.iXTo - tmpCase.iYes.iXFrom + 1) * (tmpCase.iYes.iYTo - tmpCase.iYes.iYFrom + 1);
        EXPECT_EQ(tmpArea, tmpYes);
        EXPECT_EQ(tmpArea, tmpNo);
        // Without this the check against page buttons could pass for the wrong reason, namely that
        // no button was found at all. In the 320 x 240 layout more than 25600 of the 76800 pixels
        // have to lie on one.
        EXPECT_GT(tmpOnPageButtons, tmpCase.iScreenWidth * tmpCase.iScreenHeight / 3);
        }
    }

TEST(ClearDialogTest, ShownPictureAndTouchesAgree)
    {
    // Drawn on the layout's surface and turned onto the screen as a page is:
    // every screen pixel in YES's red answers YES, every one in NO's colour
    // answers NO, and each button shows its colour at its middle; the two
    // colours differ.
    ASSERT_NE(ClearDialogYesColour(), ClearDialogNoColour());
    for (const TLayoutCase& tmpCase : KLayouts)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iScreenWidth << "x" << tmpCase.iScreenHeight << " rotation "
                                        << tmpCase.iRotation);
        StartLayout(tmpCase);
        // Two surfaces of different shape: this one has the layout's size, the other the screen's.
        // At a quarter turn of 320 x 240 the page is 240 x 320, and TurnPage() carries it over.
        // The colours are then read at screen points, the same kind of point that a touch reports.
        CPageSurface tmpPage(static_cast<unsigned int>(TestPages().Layout().iLayoutWidth),
                             static_cast<unsigned int>(TestPages().Layout().iLayoutHeight));
        CPageSurface tmpScreen(static_cast<unsigned int>(tmpCase.iScreenWidth),
                               static_cast<unsigned int>(tmpCase.iScreenHeight));
        DrawClearDialog(tmpPage, TestPages().Layout(), TestPages().Fonts(), "Roadwatchcameras");
        TurnPage(tmpCase.iRotation, tmpPage, tmpScreen);
        int tmpRed = 0;
        int tmpDark = 0;
        for (int tmpX = 0; tmpX < tmpCase.iScreenWidth; ++tmpX)
            {
            for (int tmpY = 0; tmpY < tmpCase.iScreenHeight; ++tmpY)
                {
                const unsigned int tmpPixel = tmpScreen.GetPixel(tmpX, tmpY);
                // The test goes from the picture to the answer, so a pixel inside a button that
                // shows another colour, as at the rounded corners, is not held against it. How
                // many such pixels there may be is limited by the counts below.
                if (tmpPixel == ClearDialogYesColour())
                    {
                    ++tmpRed;
                    ASSERT_EQ(1, TapAnswer(tmpX, tmpY)) << tmpX << "," << tmpY;
                    }
                else if (tmpPixel == ClearDialogNoColour())
                    {
                    ++tmpDark;
                    ASSERT_EQ(2, TapAnswer(tmpX, tmpY)) << tmpX << "," << tmpY;
                    }
                else
                    {
                    // The background, or at the layout's rounded corners
                    // the surface as it was.
                    ASSERT_TRUE(tmpPixel == MakeRGB565(102, 0, 0) || tmpPixel == 0) << tmpX << "," << tmpY;
                    }
                }
            }
        // Without fonts the buttons are whole but for their rounded corners.
        const int tmpArea = (tmpCase.iYes.iXTo - tmpCase.iYes.iXFrom + 1) * (tmpCase.iYes.iYTo - tmpCase.iYes.iYFrom + 1);
        // The allowance of 40 pixels covers the corners: of 5969 pixels more than 5929 must show
        // the colour. It also fails the test if the button was not drawn, in which case the loop
        // above would have had nothing to check.
        EXPECT_GT(tmpRed, tmpArea - 40);
        EXPECT_GT(tmpDark, tmpArea - 40);
        // Read from the page and not from the screen, since the rectangles are in layout
        // coordinates. In the first layout the middle of YES is (79, 199).
        EXPECT_EQ(ClearDialogYesColour(), tmpPage.GetPixel((tmpCase.iYes.iXFrom + tmpCase.iYes.iXTo) / 2,
                                                           (tmpCase.iYes.iYFrom + tmpCase.iYes.iYTo) / 2));
        EXPECT_EQ(ClearDialogNoColour(), tmpPage.GetPixel((tmpCase.iNo.iXFrom + tmpCase.iNo.iXTo) / 2,
                                                          (tmpCase.iNo.iYFrom + tmpCase.iNo.iYTo) / 2));
        // The corners of the layout are the dialog's background on the page.
        EXPECT_EQ(MakeRGB565(102, 0, 0), tmpPage.GetPixel(5, 5));
        EXPECT_EQ(MakeRGB565(102, 0, 0), tmpPage.GetPixel(TestPages().Layout().iLayoutWidth - 6, TestPages().Layout().iLayoutHeight - 6));
        }
    }

TEST(ClearDialogTest, OnlyATapThatStartsAndEndsInAButtonAnswers)
    {
    StartLayout(KLayouts[0]);
    // The middles of the two buttons in the first layout: (16 + 142) / 2 = 79 and (176 + 302) / 2
    // = 239, both at (176 + 222) / 2 = 199.
    const int tmpYesX = 79, tmpYesY = 199, tmpNoX = 239, tmpNoY = 199;
    // What counts is where the pen went down and where it came up, and both have to be in the same
    // button. A release without a press before it is ignored, as it can belong to the touch that
    // opened the dialog. Sliding off YES and back still answers YES, so points in between do not
    // cancel. The gap between the buttons runs from x = 143 to 175, which is why 160 hits neither.
    const struct
        {
        const char* iName;
        std::vector<TTouchEvent> iEvents;
        int iAnswer; // 0 none, 1 YES, 2 NO
        } KCases[] = {
        {"a release of a pen held down before", {Event(0, tmpYesX, tmpYesY)}, 0},
        {"press and release on YES", {Event(255, tmpYesX, tmpYesY), Event(0, tmpYesX, tmpYesY)}, 1},
        {"press and release on NO", {Event(255, tmpNoX, tmpNoY), Event(0, tmpNoX, tmpNoY)}, 2},
        {"down on NO, up on YES", {Event(255, tmpNoX, tmpNoY), Event(0, tmpYesX, tmpYesY)}, 0},
        {"down on YES, up outside", {Event(255, tmpYesX, tmpYesY), Event(0, 160, 100)}, 0},
        {"between the buttons", {Event(255, 160, 199), Event(0, 160, 199)}, 0},
        {"a miss, then YES",
         {Event(255, 160, 100), Event(0, 160, 100), Event(255, tmpYesX, tmpYesY), Event(0, tmpYesX, tmpYesY)},
         1},
        {"dragged off YES and back", {Event(255, tmpYesX, tmpYesY), Event(255, 160, 100), Event(0, tmpYesX, tmpYesY)},
         1},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // One wait takes all the touches of a row, because it has to remember the press until the
        // release comes. After a miss it must be ready for a new tap, as the row "a miss, then
        // YES" shows.
        CClearDialogWait tmpWait(TestPages().Layout(), 0, 0);
        int tmpAnswer = 0;
        for (const TTouchEvent& tmpEvent : tmpCase.iEvents)
            {
            EClearAnswer tmpGiven = EClearAnswerNo;
            if (tmpWait.TakeTouch(tmpEvent, tmpGiven))
                {
                // A second answer within one row would overwrite the first unnoticed, so it is
                // refused here.
                ASSERT_EQ(0, tmpAnswer) << "answered twice";
                tmpAnswer = tmpGiven == EClearAnswerYes ? 1 : 2;
                }
            }
        EXPECT_EQ(tmpCase.iAnswer, tmpAnswer);
        }
    }

TEST(ClearDialogTest, UnansweredForAMinuteTimesOut)
    {
    StartLayout(KLayouts[0]);
    // Starts at 5000 and not at 0, so that a wait which compared the bare clock with the limit,
    // without taking off its starting time, would time out too early and be noticed. The limit
    // itself already counts as timed out; one unit before it does not.
    CClearDialogWait tmpWait(TestPages().Layout(), 0, 5000);
    EXPECT_FALSE(tmpWait.TimedOut(5000));
    EXPECT_FALSE(tmpWait.TimedOut(5000 + KClearDialogTimeout - 1));
    EXPECT_TRUE(tmpWait.TimedOut(5000 + KClearDialogTimeout));
    // Both endings come without a tap on a button, so their descriptions must differ for anyone to
    // tell which one it was.
    EXPECT_STRNE(DescribeClearAnswer(EClearAnswerTimedOut), DescribeClearAnswer(EClearAnswerScreenTaken));
    }
