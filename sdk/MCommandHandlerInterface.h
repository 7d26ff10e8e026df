#ifndef FIELDMARK_SDK_MCOMMANDHANDLERINTERFACE_H
#define FIELDMARK_SDK_MCOMMANDHANDLERINTERFACE_H

#include <stdint.h>

#include "sdk/MTomTomCommunicationLayerInterface.h"
#include "sdk/MTomTomSession.h"

// Receives every command addressed to this program. The layer holds the
// parsed incoming message; neither argument is the handler's to delete.
class MCommandHandlerInterface
    {
public:
    virtual int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession) = 0;
    virtual ~MCommandHandlerInterface() {}
    };

#endif
