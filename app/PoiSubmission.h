#ifndef FIELDMARK_APP_POISUBMISSION_H
#define FIELDMARK_APP_POISUBMISSION_H

#include <stdint.h>

#include "sdk/SdkCommands.h"

class MTomTomCommunicationLayerInterface;
struct TCaptureRecord;

// The POI category of the camera captures and its file names in the map
// folder ("%s%s.ov2", "%s%s.bmp").
extern const char KCategoryName[];  // "Roadwatchcameras"

// An empty category file as the application creates it and
// "DeleteAllPoiV01" leaves it: one deleted record, 8 bytes.
const int KEmptyCategoryFileSize = 8;
extern const unsigned char KEmptyCategoryFile[KEmptyCategoryFileSize];

// Writes the empty category file as aDevicePath, whole or not at all (under
// a temporary name, then renamed into place); a file already there is kept
// (and the result an error) unless aReplace. KErrNone or the error.
int WriteEmptyCategoryFile(const char* aDevicePath, bool aReplace);

// Size of every text of a submission (command lines, name, metadata ...).
const int KPoiTextSize = 256;
const int KPlaceBSize = 16;
const int KDeviceIdSize = 32;

// The texts of the last submission, kept process-wide.
struct TPoiTexts
    {
    char iPlaceA[KPoiTextSize];
    char iPlaceB[KPlaceBSize];
    char iPlaceC[KPoiTextSize];
    char iDeviceId[KDeviceIdSize];
    char iMetadata[KPoiTextSize];
    char iPoiName[KPoiTextSize];
    char iConfirmation[KPoiTextSize];
    char iAddCategory[KPoiTextSize];
    };
extern TPoiTexts gPoiTexts;

// The choice of the session that just ended (fix texts, labels, the final
// entry's kind and category) as a capture record.
void CaptureFromSession(TCaptureRecord& aCapture);

// Keeps the session's choice as a new capture in the journal, before its
// submission's first request (and before the screen is handed back).
void KeepChosenCapture();

// The end of a session that ended with a choice (the screen already handed
// back): submits the capture kept by KeepChosenCapture (keeping it first
// when that was not called). Returns the result of the last request sent.
TSendResult SubmitPoi(MTomTomCommunicationLayerInterface* aLayer);

// Submits one capture: makes sure that the category file and icon exist in
// the map folder (a freshly copied icon reloads the map instead, and the
// capture stays kept), asks for the place and the device id, and adds the
// POI: a standard camera POI, or a custom category's POI. A capture named
// before keeps its name. When aAgain (a resubmission) and the category file
// already holds the POI, it is not added again. The outcome goes into the
// journal: stored, failed with the status, or still kept when no reply
// came. Returns the result of the last request sent.
TSendResult SubmitCapture(TCaptureRecord& aCapture, MTomTomCommunicationLayerInterface* aLayer, bool aAgain);

// The full-screen "Delete POI Category" dialog, drawn unturned on the
// virtual screen; waits for a lifted pen and returns true for YES (the right
// half of the screen). Sets the session's redraw flag.
bool ConfirmDeleteAll();

// The "Clear cameras" button: asks with ConfirmDeleteAll; on YES hands the
// screen back, deletes every POI of the category, reports the outcome and
// ends the touch loop (selection 7, in-session flag cleared). True when the
// user answered YES.
bool ClearCategory(MTomTomCommunicationLayerInterface* aLayer);

#endif
