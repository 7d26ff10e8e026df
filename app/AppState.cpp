// The process-wide state's storage and the resets that bring
// the session and the whole state back to their starting values.
#include "app/AppState.h"

#include <string.h>

const char KVersionText[] = "v1.06G 060420";
const char KAppName[] = "Fieldmark";
const char KLoadingText[] = "Loading Fieldmark ...";
const char KCancelText[] = "Cancel";

TLayout gLayout;
TFonts gFonts;
TMenuEntry gMenuTable[KMenuEntryCount];
char gPageTitles[KPageCount][KMenuTextSize];
TSettings gSettings;
TSessionState gSession;

namespace
{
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
    memset(&gLayout, 0, sizeof(gLayout));
    gLayout.iTitleBandHeight = 19;
    gLayout.iBottomBandHeight = 38;
    gLayout.iCancelWidth = 106;
    gLayout.iLandscape = true;
    memset(&gFonts, 0, sizeof(gFonts));
    memset(gMenuTable, 0, sizeof(gMenuTable));
    memset(gPageTitles, 0, sizeof(gPageTitles));
    memset(&gSettings, 0, sizeof(gSettings));
    ResetSession();
    }
