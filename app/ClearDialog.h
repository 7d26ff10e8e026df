#ifndef FIELDMARK_APP_CLEARDIALOG_H
#define FIELDMARK_APP_CLEARDIALOG_H

#include <stdint.h>

#include "app/AppState.h"
#include "app/MenuPages.h"
#include "dava/CDesktop.h"
#include "lib/MonotonicClock.h"

class CGOInputReader;
class MFrameBuffer;
class TTouchEvent;

// The "Clear cameras" confirmation ("Delete POI Category", NO and YES): laid
// out in the layout's own size, drawn on the page surface so that it is
// shown turned as the pages are, and answered only by a tap inside one of
// its two buttons.

// How the dialog ended.
enum EClearAnswer
    {
    EClearAnswerYes,        // a tap inside YES: delete
    EClearAnswerNo,         // a tap inside NO: back to the page
    EClearAnswerTimedOut,   // no answer within KClearDialogTimeout: taken as NO
    EClearAnswerScreenTaken // the navigation application took the screen back
    };
// One line for the run log.
const char* DescribeClearAnswer(EClearAnswer aAnswer);

// Left unanswered, the dialog holds the whole program: no command of the
// navigation application is read and no kept capture is sent while it is
// shown. A minute is ample to read two lines and tap; a dialog left longer
// was forgotten (the driver drove on), and NO loses nothing.
const TMonotonicTime KClearDialogTimeout = 60000;

// A rectangle of layout pixels, corners inclusive.
struct TDialogRect
    {
    int iXFrom;
    int iYFrom;
    int iXTo;
    int iYTo;
    bool Contains(int aX, int aY) const { return aX >= iXFrom && aX <= iXTo && aY >= iYFrom && aY <= iYTo; }
    };

// Where the dialog's parts lie in a layout: YES left, NO right, both along
// the bottom; the three text lines centred above them. On 320 x 240 YES
// covers (16, 176) to (142, 222) and NO (176, 176) to (302, 222).
struct TClearDialogGeometry
    {
    TDialogRect iNo;
    TDialogRect iYes;
    int iFirstLineTop; // the title line; the other two follow KClearDialogLineStep apart
    };
const int KClearDialogLineStep = 30;
TClearDialogGeometry ClearDialogGeometry(const TLayout& aLayout);

// Fill colours of the two buttons: NO as the pages' Cancel, YES red.
inline unsigned int ClearDialogNoColour()
    {
    return KDarkColour;
    }
inline unsigned int ClearDialogYesColour()
    {
    return KRed;
    }

// Draws the whole dialog on aSurface (of the layout's size) with the title
// font of aFonts, asking about the category aCategory.
void DrawClearDialog(MFrameBuffer& aSurface, const TLayout& aLayout, const TFonts& aFonts, const char* aCategory);

// The answer, one touch record after another. A tap answers when its pen
// went down and came up inside the same button; a release without a press
// seen since the dialog opened (a pen held down from the page) and a
// release outside the button it went down on answer nothing.
class CClearDialogWait
    {
public:
    CClearDialogWait(const TLayout& aLayout, uint32_t aRotationMode, TMonotonicTime aOpened,
                     TMonotonicTime aTimeout = KClearDialogTimeout);
    // True, with aAnswer set, when aEvent (screen coordinates) answers.
    bool TakeTouch(const TTouchEvent& aEvent, EClearAnswer& aAnswer);
    // True once the bound has passed at aNow.
    bool TimedOut(TMonotonicTime aNow) const;

private:
    // The part of the dialog under a touch.
    enum EPart
        {
        EPartElsewhere,
        EPartYes,
        EPartNo
        };
    EPart PartAt(const TTouchEvent& aEvent) const;

    TLayout iLayout;
    uint32_t iRotationMode;
    TClearDialogGeometry iGeometry;
    TMonotonicTime iDeadline;
    bool iPenDown; // a pen went down while the dialog was open and is not up yet
    EPart iDownOn; // where it went down
    };

// Draws the dialog on aSurface in the layout and title font of aPages,
// shows it on the display in aRotationMode
// (turned as the pages are) and waits for the answer, polling aInput every
// pass. Ends early when this process no longer owns the screen.
EClearAnswer AskClearCameras(CMenuPages& aPages, uint32_t aRotationMode, const char* aCategory,
                             MFrameBuffer& aSurface, CGOInputReader& aInput,
                             TMonotonicTime aTimeout = KClearDialogTimeout);

#endif
