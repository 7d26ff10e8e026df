// The process-wide state's storage and the resets that bring
// the fix, the session and the whole state back to their starting values.
#include "app/AppState.h"

#include <string.h>

const char KVersionText[] = "v1.06G 060420";
const char KAppName[] = "Fieldmark";
const char KLoadingText[] = "Loading Fieldmark ...";
const char KCancelText[] = "Cancel";

char gLogLine[KLogLineSize];

TLayout gLayout;
TFonts gFonts;
TMenuEntry gMenuTable[KMenuEntryCount];
char gPageTitles[KPageCount][KMenuTextSize];
TSettings gSettings;
TGpsFix gGpsFix;
TSessionState gSession;
bool gRunning = true;
char gMapFolder[KMapFolderSize];
bool gMapFolderKnown = false;
bool gMapFolderRefused = false;

namespace
{
void ResetGpsFix()
    {
    memset(&gGpsFix, 0, sizeof(gGpsFix));
    strcpy(gGpsFix.iSpeed, "0");
    strcpy(gGpsFix.iHeading, "0");
    strcpy(gGpsFix.iTimestamp, "20000000 000000");
    }

void ResetSession()
    {
    memset(&gSession, 0, sizeof(gSession));
    gSession.iPage = 1;
    gSession.iCountdown = 200;
    gSession.iRedraw = true;
    strcpy(gSession.iTypeLabel, "Unknown type and speed");
    }

// Static initialisation leaves everything as a fresh start.
struct TInitialState
    {
    TInitialState() { ResetAppState(); }
    } gInitialState;
}

void ResetAppState()
    {
    memset(gLogLine, 0, sizeof(gLogLine));
    memset(&gLayout, 0, sizeof(gLayout));
    gLayout.iTitleBandHeight = 19;
    gLayout.iBottomBandHeight = 38;
    gLayout.iCancelWidth = 106;
    gLayout.iLandscape = true;
    memset(&gFonts, 0, sizeof(gFonts));
    memset(gMenuTable, 0, sizeof(gMenuTable));
    memset(gPageTitles, 0, sizeof(gPageTitles));
    memset(&gSettings, 0, sizeof(gSettings));
    ResetGpsFix();
    ResetSession();
    gRunning = true;
    memset(gMapFolder, 0, sizeof(gMapFolder));
    gMapFolderKnown = false;
    gMapFolderRefused = false;
    }
