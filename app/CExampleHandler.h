#ifndef FIELDMARK_APP_CEXAMPLEHANDLER_H
#define FIELDMARK_APP_CEXAMPLEHANDLER_H

#include <stdint.h>

#include "sdk/MCommandHandlerInterface.h"

// The application's command handler: "Dropmark" starts a capture session;
// any other command is read and dropped.
class CExampleHandler : public MCommandHandlerInterface
    {
public:
    virtual int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession);
    };

#endif
