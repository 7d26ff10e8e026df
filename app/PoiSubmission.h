#ifndef FIELDMARK_APP_POISUBMISSION_H
#define FIELDMARK_APP_POISUBMISSION_H

#include <stdint.h>

#include "lib/DeviceFiles.h"
#include "sdk/SdkCommands.h"

class CMapFolder;
class MTomTomCommunicationLayerInterface;
struct TCaptureRecord;

// The request sequence of one capture: the category file and icon in the map
// folder, the place and device id, the name, "AddPoiV01", the message the
// driver sees and the category's visibility. It knows nothing of the screen
// or of the journal: it says what came of a capture in a TSubmitResult, and
// its caller journals it.

// The POI category of the camera captures and its file names in the map
// folder ("%s%s.ov2", "%s%s.bmp").
extern const char KCategoryName[];  // "Roadwatchcameras"

// An empty category file as the application creates it and
// "DeleteAllPoiV01" leaves it: one deleted record, 8 bytes.
const int KEmptyCategoryFileSize = 8;
extern const unsigned char KEmptyCategoryFile[KEmptyCategoryFileSize];

// Writes the empty category file as aDevicePath, whole or not at all (under
// a temporary name, then renamed into place); a file already there is kept
// (and the result an error) unless aReplace. EFileOk or the error.
EFileResult WriteEmptyCategoryFile(const char* aDevicePath, bool aReplace);

// Size of every text of a submission (command lines, name, metadata ...).
const int KPoiTextSize = 256;
const int KPlaceBSize = 16;
const int KDeviceIdSize = 32;

// The texts of one submission; the caller owns them.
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

// What a submission came to.
enum ESubmitOutcome
    {
    ESubmitStored,        // "AddPoiV01" answered 0
    ESubmitAlreadyStored, // a category file already holds it: not added again
    ESubmitRefused,       // "AddPoiV01" answered with another status
    ESubmitUnconfirmed,   // nothing says whether it was added (no reply, no status, link down)
    ESubmitGaveWay,       // cut short for a command from the navigation application
    ESubmitMapReloading   // a fresh category: the map is reloaded, the capture was not sent
    };

// The outcome in a few words for a log line.
const char* DescribeSubmitOutcome(ESubmitOutcome aOutcome);

struct TSubmitResult
    {
    ESubmitOutcome iOutcome;
    TSendResult iAdd;     // the result of "AddPoiV01" (when it was sent)
    bool iCategoryHidden; // "...|0" may have hidden the category and "...|1" was not answered
    bool iCategoryShown;  // "...|1" was answered
    };

// How a capture goes out.
struct TSubmitRequest
    {
    CNavigationLink& iLink;
    MTomTomCommunicationLayerInterface* iLayer;
    // Asked during every reply wait; null waits for each reply.
    MReplyWaitBreak* iBreak;
    // A capture sent again: a failure shows the driver nothing.
    bool iAgain;
    };

// A capture goes out in two steps, so that its caller can put the name on
// the card and look for the POI in between.
//
// BeginSubmission makes sure that the category file and icon exist in the
// current map folder (aMapFolder) (a freshly copied icon reloads the map instead), asks for the
// place and the device id, names the POI (a standard camera POI, or a custom
// category's POI) and hides the category for the add. A capture named
// before keeps its name; a new name is kept in aCapture once every reply it
// rests on came. True when the add is to follow; false when the map is
// reloading or a request gave way (aResult says which).
bool BeginSubmission(TCaptureRecord& aCapture, const TSubmitRequest& aRequest, CMapFolder& aMapFolder,
                     TPoiTexts& aTexts, TSubmitResult& aResult);

// EndSubmission adds the POI unless aAlreadyStored, shows the driver the
// confirmation when it is stored, "Failed to add POI! " when a first try is
// not confirmed (a capture sent again shows nothing then), and shows the
// category again. aCapture's state is not changed: the caller journals the
// outcome in aResult.
void EndSubmission(TCaptureRecord& aCapture, const TSubmitRequest& aRequest, const TPoiTexts& aTexts,
                   bool aAlreadyStored, TSubmitResult& aResult);

// Shows the camera category again ("MakeUserPoiVisibleV01|...|1") after a
// sequence that hid it was cut short. True when the peer answered.
bool ShowCategoryAgain(CNavigationLink& aLink, MTomTomCommunicationLayerInterface* aLayer, MReplyWaitBreak* aBreak);

// "Clear cameras" confirmed: deletes every POI of the category and reports
// the outcome. The result of "DeleteAllPoiV01".
TSendResult DeleteAllCameras(CNavigationLink& aLink, MTomTomCommunicationLayerInterface* aLayer);

#endif
