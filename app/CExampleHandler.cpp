#include "app/CExampleHandler.h"

#include <string.h>

#include "app/CaptureSession.h"

int32_t CExampleHandler::HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*)
    {
    if (aLayer == 0)
        {
        return 0;
        }
    const int tmpCount = aLayer->ArgumentCount();
    if (tmpCount < 1)
        {
        return tmpCount;
        }
    const char* tmpCommand = aLayer->Argument(0);
    const int tmpCompare = strcmp(tmpCommand == 0 ? "" : tmpCommand, "Dropmark");
    if (tmpCompare != 0)
        {
        return tmpCompare;
        }
    return RunCaptureSession(aLayer);
    }
