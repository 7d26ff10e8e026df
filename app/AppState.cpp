// The process-wide state's storage, its reset, and the session state a
// program starts with.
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
namespace
{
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
    }

TSessionState InitialSessionState()
    {
    TSessionState tmpState;
    memset(&tmpState, 0, sizeof(tmpState));
    tmpState.iPage = 1;
    tmpState.iCountdown = 200;
    tmpState.iRedraw = true;
    strcpy(tmpState.iTypeLabel, "Unknown type and speed");
    return tmpState;
    }
