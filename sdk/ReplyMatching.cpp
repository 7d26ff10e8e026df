// Commands kept from a reply's place, and requests that no longer wait.
#include "sdk/ReplyMatching.h"

#include <string.h>

bool IsHandledCommand(const char* aField)
    {
    // The one command the navigation application sends this program.
    return aField != nullptr && strcmp(aField, "Dropmark") == 0;
    }

bool CPendingCommand::Keep(const CTomTomFileLayer& aFrom, MTomTomCommunicationLayerInterface* aLayer,
                           uint32_t aMessageId)
    {
    if (iLayer != nullptr)
        {
        return false;
        }
    iLayer = CTomTomFileLayer::Create(aFrom.OwnName(), aFrom.PeerName(), static_cast<int>(aFrom.ProcessId()));
    if (iLayer == nullptr)
        {
        return false;
        }
    iLayer->SwapArguments(*aLayer);
    iMessageId = aMessageId;
    return true;
    }

CTomTomFileLayer* CPendingCommand::Take(uint32_t* aMessageId)
    {
    CTomTomFileLayer* tmpLayer = iLayer;
    iLayer = nullptr;
    *aMessageId = iMessageId;
    return tmpLayer;
    }

void CAbandonedRequests::Note(uint32_t aProcessId, uint32_t aMessageId)
    {
    TRequest& tmpRequest = iRequests[iNext];
    tmpRequest.iProcessId = aProcessId;
    tmpRequest.iMessageId = aMessageId;
    tmpRequest.iSeen = false;
    iNext = (iNext + 1) % KCapacity;
    }

bool CAbandonedRequests::IsLateReply(uint32_t aProcessId, uint32_t aMessageId, bool* aFirstSight)
    {
    for (TRequest& tmpRequest : iRequests)
        {
        if (aMessageId != 0 && tmpRequest.iMessageId == aMessageId && tmpRequest.iProcessId == aProcessId)
            {
            *aFirstSight = !tmpRequest.iSeen;
            tmpRequest.iSeen = true;
            return true;
            }
        }
    return false;
    }
