#ifndef FIELDMARK_APP_CAPTURESESSION_H
#define FIELDMARK_APP_CAPTURESESSION_H

#include <stdint.h>

#include "app/AppState.h"
#include "app/ClearDialog.h"
#include "app/PoiSubmission.h"
#include "dava/MInputReader.h"

class CGpsFixReader;
class CKeptCaptures;
class CMapFolder;
class MTomTomCommunicationLayerInterface;
struct TCaptureRecord;

// The capture sessions, from the "Dropmark" command to their ending: the
// loading screen, the GPS fix, the touch loop over the menu pages and the
// timer, then the POI, a cancel, a cleared category or the end of the
// program. Every request goes through the session's layer; each logs its
// own outcome. The pages are drawn with aPages, the fix comes from aGpsFix,
// the current map folder from aMapFolder, the rotation and the save timer
// from aSettings, and a complete choice goes to the outbox aKept; requests
// go out on aLink. The session's page and choices are kept from one session
// to the next.
class CCaptureSession
    {
public:
    CCaptureSession(CMenuPages& aPages, CGpsFixReader& aGpsFix, CMapFolder& aMapFolder, CKeptCaptures& aKept,
                    TSettings& aSettings, CNavigationLink& aLink);
    CCaptureSession(const CCaptureSession&) = delete;
    CCaptureSession& operator=(const CCaptureSession&) = delete;

    // One session, after a "Dropmark" once the screen is this program's.
    void Run(MTomTomCommunicationLayerInterface* aLayer);

    // True once the driver chose "Exit program": the program ends.
    bool ExitChosen() const { return iExitChosen; }

    // The page, the selection and the choices so far.
    TSessionState& State() { return iState; }

    // The choice of the session that just ended (fix texts, labels, the
    // final entry's kind and category) as a capture record.
    void CaptureFromSession(TCaptureRecord& aCapture);

    // Keeps the session's choice as a new capture in the outbox (on the card
    // before its first request and before the screen is handed back).
    // Returns the record to submit.
    TCaptureRecord& KeepChosenCapture();

    // Keeps the session's choice and sends its first try (the screen already
    // handed back): what Run does after a complete choice.
    TSubmitResult SubmitPoi(MTomTomCommunicationLayerInterface* aLayer);

    // The "Delete POI Category" dialog over the page, in the page's layout
    // and turn; waits for a tap on YES or NO (at most a minute) and logs the
    // answer. Has the page drawn again after it.
    EClearAnswer ConfirmDeleteAll();

    // The "Clear cameras" button: asks with ConfirmDeleteAll; on NO the
    // session goes on; unanswered, or with the screen taken back, it ends as
    // Cancel ends it; on YES hands the screen back, deletes every POI of the
    // category, reports the outcome and ends the touch loop (selection 7,
    // in-session flag cleared). True when the user answered YES.
    bool ClearCategory(MTomTomCommunicationLayerInterface* aLayer);

    // One touch event of the touch loop: follows the pen with the highlight
    // and acts on the button under a lifted pen. Returns true when the
    // session must end at once ("Exit program").
    bool HandleTouch(const TTouchEvent& aEvent, MTomTomCommunicationLayerInterface* aLayer);

private:
    bool TakeButton(int aButton, MTomTomCommunicationLayerInterface* aLayer);
    // Ends the session as a Cancel does (after the category was cleared).
    void EndSession();
    // Has the page drawn anew at the next pass (after a dialog drew over it).
    void RedrawPage();

    CMenuPages& iPages;
    CGpsFixReader& iGpsFix;
    CMapFolder& iMapFolder;
    CKeptCaptures& iKept;
    CNavigationLink& iLink;
    TSettings& iSettings;
    TSessionState iState;
    bool iExitChosen;
    // The touch record the session reads into.
    TTouchEvent iTouchEvent;
    };

// Gives the user interface back: the registration word becomes 0 unless it
// already is.
void HandScreenBack();

// At start-up, while the virtual screen holds nothing yet: makes the loading
// screen's stored pixels when there are none good (dava/CPictureStore.h),
// using the virtual screen to draw them, and leaves it cleared.
void PrepareLoadingScreen(CMenuPages& aPages);
// The loading screen, drawn into the virtual screen and shown unturned.
void DrawLoadingScreen(CMenuPages& aPages);

// Loop passes of the automatic save and the redraw period of its line.
const int KCountdownPasses = 200;
const int KCountdownRedraw = 40;
const unsigned int KPassMicroseconds = 25000;

#endif
