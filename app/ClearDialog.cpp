// The "Clear cameras" confirmation dialog: its layout, drawing, hit test and
// wait for an answer.
#include "app/ClearDialog.h"

#include <stdio.h>

#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "dava/CGOInputReader.h"
#include "dava/CVirtualScreen.h"
#include "dava/DAVAUtil.h"
#include "dava/PageTurn.h"

namespace
{
// Measured on the 320 x 240 layout the dialog was first drawn for: buttons
// 16 px in from the sides and 17 px up from the foot, 47 px high, 34 px
// apart; the title line 40 px from the top, which grows by half of any extra
// height so the text stays between the top and the buttons.
const int KSideMargin = 16;
const int KButtonGap = 34;
const int KButtonHeight = 47;
const int KFootMargin = 17;
const int KTitleTop = 40;
const int KBaseHeight = 240;
const unsigned int KRounding = 4;
// The wait polls the pen as often as a pass of the touch loop does.
const unsigned int KPollMilliseconds = 25;

unsigned int DialogBackground()
    {
    return MakeRGB565(102, 0, 0);
    }

// aText in aFont centred across aWidth pixels from aLeft, its top at aTop.
void DrawCentred(MFrameBuffer& aSurface, MFont* aFont, const char* aText, int aLeft, int aWidth, int aTop,
                 unsigned int aColour)
    {
    DrawPageText(aSurface, aFont, aText, aLeft + (aWidth - PageTextWidth(aFont, aText)) / 2, aTop, aColour);
    }

void DrawDialogButton(MFrameBuffer& aSurface, MFont* aFont, const TDialogRect& aRect, unsigned int aFill,
                      const char* aText, unsigned int aColour)
    {
    FillPageRect(aSurface, aRect.iXFrom, aRect.iYFrom, aRect.iXTo, aRect.iYTo, aFill, KRounding);
    const int tmpTop = (aRect.iYFrom + aRect.iYTo + 1 - PageTextHeight(aFont, aText)) / 2;
    DrawCentred(aSurface, aFont, aText, aRect.iXFrom, aRect.iXTo - aRect.iXFrom + 1, tmpTop, aColour);
    }

const char* const KAnswerTexts[] = {"answered YES", "answered NO", "no answer within a minute, taken as NO",
                                    "the screen was taken back"};
}

const char* DescribeClearAnswer(EClearAnswer aAnswer)
    {
    const unsigned int tmpIndex = static_cast<unsigned int>(aAnswer);
    return tmpIndex < sizeof(KAnswerTexts) / sizeof(KAnswerTexts[0]) ? KAnswerTexts[tmpIndex] : "unknown answer";
    }

TClearDialogGeometry ClearDialogGeometry(const TLayout& aLayout)
    {
    const int tmpW = aLayout.iLayoutWidth;
    const int tmpH = aLayout.iLayoutHeight;
    const int tmpButtonWidth = (tmpW - 2 * KSideMargin - KButtonGap) / 2;
    TClearDialogGeometry tmpGeometry;
    // YES at the left, where the preferences page has no button (page 6
    // shows none at the bottom left in any layout); NO at the right, over
    // "Exit program" and Cancel, so that a tap meant for those answers NO.
    tmpGeometry.iYes.iXFrom = KSideMargin;
    tmpGeometry.iYes.iXTo = KSideMargin + tmpButtonWidth - 1;
    tmpGeometry.iNo.iXTo = tmpW - KSideMargin - 2;
    tmpGeometry.iNo.iXFrom = tmpGeometry.iNo.iXTo - tmpButtonWidth + 1;
    tmpGeometry.iYes.iYTo = tmpH - KFootMargin - 1;
    tmpGeometry.iYes.iYFrom = tmpGeometry.iYes.iYTo - KButtonHeight + 1;
    tmpGeometry.iNo.iYFrom = tmpGeometry.iYes.iYFrom;
    tmpGeometry.iNo.iYTo = tmpGeometry.iYes.iYTo;
    tmpGeometry.iFirstLineTop = KTitleTop + (tmpH - KBaseHeight) / 2;
    return tmpGeometry;
    }

void DrawClearDialog(MFrameBuffer& aSurface, const TLayout& aLayout, const TFonts& aFonts, const char* aCategory)
    {
    const int tmpW = aLayout.iLayoutWidth;
    FillPageRect(aSurface, 0, 0, tmpW - 1, aLayout.iLayoutHeight - 1, DialogBackground(), KRounding);
    const TClearDialogGeometry tmpGeometry = ClearDialogGeometry(aLayout);
    MFont* const tmpFont = aFonts.iTitle;
    char tmpQuestion[64];
    snprintf(tmpQuestion, sizeof(tmpQuestion), "'%s'?", aCategory);
    const char* const tmpLines[3] = {"Delete POI Category", "Are you sure you want to delete", tmpQuestion};
    for (int tmpLine = 0; tmpLine < 3; ++tmpLine)
        {
        DrawCentred(aSurface, tmpFont, tmpLines[tmpLine], 0, tmpW,
                    tmpGeometry.iFirstLineTop + tmpLine * KClearDialogLineStep, tmpLine == 0 ? KYellow : KWhite);
        }
    DrawDialogButton(aSurface, tmpFont, tmpGeometry.iNo, ClearDialogNoColour(), "NO", KWhite);
    DrawDialogButton(aSurface, tmpFont, tmpGeometry.iYes, ClearDialogYesColour(), "YES", KYellow);
    }

CClearDialogWait::CClearDialogWait(const TLayout& aLayout, uint32_t aRotationMode, TMonotonicTime aOpened,
                                   TMonotonicTime aTimeout)
    : iLayout(aLayout),
      iRotationMode(aRotationMode),
      iGeometry(ClearDialogGeometry(aLayout)),
      iDeadline(aOpened + aTimeout),
      iPenDown(false),
      iDownOn(EPartElsewhere)
    {
    }

CClearDialogWait::EPart CClearDialogWait::PartAt(const TTouchEvent& aEvent) const
    {
    int tmpX = 0;
    int tmpY = 0;
    ScreenToLayout(iLayout, iRotationMode, aEvent.iX, aEvent.iY, tmpX, tmpY);
    if (iGeometry.iYes.Contains(tmpX, tmpY))
        {
        return EPartYes;
        }
    return iGeometry.iNo.Contains(tmpX, tmpY) ? EPartNo : EPartElsewhere;
    }

bool CClearDialogWait::TakeTouch(const TTouchEvent& aEvent, EClearAnswer& aAnswer)
    {
    const EPart tmpPart = PartAt(aEvent);
    if (aEvent.iPressure != 0)
        {
        if (!iPenDown)
            {
            iPenDown = true;
            iDownOn = tmpPart;
            }
        return false;
        }
    const bool tmpWasDown = iPenDown;
    iPenDown = false;
    if (!tmpWasDown || tmpPart == EPartElsewhere || tmpPart != iDownOn)
        {
        return false;
        }
    aAnswer = tmpPart == EPartYes ? EClearAnswerYes : EClearAnswerNo;
    return true;
    }

bool CClearDialogWait::TimedOut(TMonotonicTime aNow) const
    {
    return aNow >= iDeadline;
    }

EClearAnswer AskClearCameras(CMenuPages& aPages, uint32_t aRotationMode, const char* aCategory,
                             MFrameBuffer& aSurface, CGOInputReader& aInput, TMonotonicTime aTimeout)
    {
    DrawClearDialog(aSurface, aPages.Layout(), aPages.Fonts(), aCategory);
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    if (&aSurface != &tmpScreen)
        {
        TurnPage(aRotationMode, aSurface, tmpScreen);
        }
    aPages.Presenter().ForgetShown();
    tmpScreen.UpdateScreen(true);
    CClearDialogWait tmpWait(aPages.Layout(), aRotationMode, MonotonicClock(), aTimeout);
    for (;;)
        {
        if (!IsUIOwner(true))
            {
            return EClearAnswerScreenTaken;
            }
        if (tmpWait.TimedOut(MonotonicClock()))
            {
            return EClearAnswerTimedOut;
            }
        aInput.WaitForInput(CGOInputReader::KTouchDevice, KPollMilliseconds);
        TTouchEvent tmpEvent;
        EClearAnswer tmpAnswer = EClearAnswerNo;
        while (aInput.ReadTouch(tmpEvent))
            {
            if (tmpWait.TakeTouch(tmpEvent, tmpAnswer))
                {
                return tmpAnswer;
                }
            }
        }
    }
