// The fixed texts' storage and the session state a program starts with.
#include "app/AppState.h"

#include <string.h>

const char KVersionText[] = "v1.06G 060420";
const char KAppName[] = "Fieldmark";
const char KLoadingText[] = "Loading Fieldmark ...";
const char KCancelText[] = "Cancel";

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
