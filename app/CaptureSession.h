#ifndef FIELDMARK_APP_CAPTURESESSION_H
#define FIELDMARK_APP_CAPTURESESSION_H

#include <stdint.h>

class MTomTomCommunicationLayerInterface;
class TTouchEvent;

// One capture, from the "Dropmark" command to its ending: the loading
// screen, the GPS fix, the touch loop over the menu pages and the timer,
// then the POI, a cancel, a cleared category or the end of the program.
// Every request goes through aLayer; each logs its own outcome.
void RunCaptureSession(MTomTomCommunicationLayerInterface* aLayer);

// Gives the user interface back: the registration word becomes 0 unless it
// already is.
void HandScreenBack();

// Ends the session as a Cancel does (after the category was cleared).
void EndSession();

// Has the page drawn anew at the next pass (after a dialog drew over it).
void RedrawPage();

// The loading screen, drawn into the virtual screen and shown unturned.
void DrawLoadingScreen();

// One touch event of the touch loop: follows the pen with the highlight and
// acts on the button under a lifted pen. Returns true when the session must
// end at once ("Exit program").
bool HandleTouch(const TTouchEvent& aEvent, MTomTomCommunicationLayerInterface* aLayer);

// Loop passes of the automatic save and the redraw period of its line.
const int KCountdownPasses = 200;
const int KCountdownRedraw = 40;
const unsigned int KPassMicroseconds = 25000;

#endif
