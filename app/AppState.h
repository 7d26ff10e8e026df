#ifndef FIELDMARK_APP_APPSTATE_H
#define FIELDMARK_APP_APPSTATE_H

#include <stdint.h>

#include "dava/RotationMode.h"
#include "lib/DevicePaths.h"

// The capture application's fixed texts and the plain types its objects
// share: the pages' layout, fonts and menu table, the settings and the
// session state (their owners are in app/Application.h).

class MFont;

// Fixed texts (the fixed paths are in lib/DevicePaths.h).
extern const char KVersionText[];    // "v1.06G 060420"
extern const char KAppName[];        // "Fieldmark"
extern const char KLoadingText[];    // "Loading Fieldmark ...", the loading screen's line
extern const char KCancelText[];     // "Cancel", on every page's Cancel button

// The menu pages' layout: the native screen, the (possibly quarter-turned)
// layout the pages are drawn in, its bands and its buttons.
struct TLayout
    {
    int32_t iScreenHorizontal;
    int32_t iScreenVertical;
    int32_t iLayoutWidth;
    int32_t iLayoutHeight;
    int32_t iTitleBandHeight;  // 19
    int32_t iBottomBandHeight; // 38, or 40 when the screen is 272 high
    int32_t iCancelWidth;      // 106, or 160 on layouts wider than 320
    bool iLandscape;
    int32_t iButtonWidth;
    int32_t iButtonHeight;
    };

// The pages' three fonts (owned by whoever made them; null when missing).
struct TFonts
    {
    MFont* iTitle;
    MFont* iButton;
    MFont* iStatus;
    };

// Menu table: button n (1..6) of page p (1..7) at index p * 6 + n.
const int KMenuEntryCount = 50;
const int KMenuTextSize = 32;
const int KPageCount = 8;
struct TMenuEntry
    {
    int32_t iValue;
    char iIcon[KMenuTextSize];
    char iLabel[KMenuTextSize];
    int32_t iNextPage; // 0 hidden, 1..9 next page, 10 choice complete
    };
// The table of every page's buttons and the page titles.
struct TMenuTable
    {
    TMenuEntry iEntries[KMenuEntryCount];
    char iPageTitles[KPageCount][KMenuTextSize];
    };

// Settings file values (all 0 until the file is read).
struct TSettings
    {
    uint32_t iRotationMode; // an ERotationMode
    int32_t iTimerSetting;  // 0 or 1
    bool iTimerRunning;
    };

// Sizes of the GPS fix texts.
const int KFixTextSize = 32;
const int KTimestampSize = 16;

// Capture session state; the choices are kept from one session to the next.
struct TSessionState
    {
    int32_t iPage;
    int32_t iSelection; // 0 none, 1..6 button, 7 Cancel
    int32_t iCountdown;
    bool iRedraw;
    bool iPresent;
    bool iInSession;
    int32_t iTypeValue;
    char iTypeLabel[KMenuTextSize];
    int32_t iSpeedValue;
    char iSpeedLabel[KMenuTextSize];
    int32_t iDirectionValue;
    };

// The session state of a program just started: page 1, the whole countdown,
// a page to draw, "Unknown type and speed".
TSessionState InitialSessionState();

// Size of the map folder text (CurrentMap.dat's folder with its '/').
const int KMapFolderSize = 256;

#endif
