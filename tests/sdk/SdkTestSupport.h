/*
 * Stands in for an SDK command handler: it returns 0 for every command and notes each call in one
 * public list, in call order, for a test to compare.
 */
#ifndef FIELDMARK_TESTS_SDK_SDKTESTSUPPORT_H
#define FIELDMARK_TESTS_SDK_SDKTESTSUPPORT_H

#include <string>
#include <vector>

#include "MessageExchange.h"
#include "TestSupport.h"
#include "sdk/MCommandHandlerInterface.h"
#include "sdk/MTomTomCommunicationLayerInterface.h"

// Keeps field 0 of every command that reached it, "<empty>" for none.
class TCommandRecorder : public MCommandHandlerInterface
    {
public:
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*) override
        {
        // The count is checked before field 0 is read, so a command without arguments still leaves
        // an entry.
        iCommands.push_back(aLayer->ArgumentCount() > 0 ? aLayer->Argument(0) : "<empty>");
        return 0;
        }
    std::vector<std::string> iCommands;
    };

#endif
