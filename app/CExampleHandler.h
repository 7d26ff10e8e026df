#ifndef FIELDMARK_APP_CEXAMPLEHANDLER_H
#define FIELDMARK_APP_CEXAMPLEHANDLER_H

#include <stdint.h>

#include "sdk/MCommandHandlerInterface.h"

// The application's command handler: "Dropmark" starts a capture session
// once the UI registration word names this process (waiting up to
// KSessionOwnerWaitMilliseconds for it, else the command is logged and
// dropped); any other command is read and dropped.
// About a second: long enough for a word written just after the command.
const int KSessionOwnerWaitMilliseconds = 1000;

// HandleCommand returns 0 for a "Dropmark" (the session's requests log their
// own outcomes), the field count when there is no field 0, and the
// comparison with "Dropmark" for any other command; PollCommands ignores it.
class CExampleHandler : public MCommandHandlerInterface
    {
public:
    virtual int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession);
    };

#endif
