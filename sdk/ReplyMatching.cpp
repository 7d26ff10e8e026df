// Commands kept from a reply's place, and requests that no longer wait.
#include "sdk/ReplyMatching.h"

#include <stdio.h>
#include <string.h>

namespace
{
// The commands the navigation application sends this program.
const char* const KHandledCommands[] = {"Dropmark"};

void CopyName(char* aTarget, const char* aSource)
    {
    snprintf(aTarget, CTomTomFileLayer::KNameSize, "%s", aSource != nullptr ? aSource : "");
    }
}

bool IsHandledCommand(const char* aField)
    {
    if (aField == nullptr)
        {
        return false;
        }
    for (const char* tmpName : KHandledCommands)
        {
        if (strcmp(aField, tmpName) == 0)
            {
            return true;
            }
        }
    return false;
    }

bool CPendingCommands::Keep(const char* aSender, const char* aReceiver, uint32_t aProcessId,
                            uint32_t aMessageId, MTomTomCommunicationLayerInterface* aLayer)
    {
    if (iCount >= KCapacity || aLayer == nullptr)
        {
        return false;
        }
    TPendingCommand& tmpCommand = iCommands[iCount];
    CopyName(tmpCommand.iSender, aSender);
    CopyName(tmpCommand.iReceiver, aReceiver);
    tmpCommand.iProcessId = aProcessId;
    tmpCommand.iMessageId = aMessageId;
    // The fields came from a message of at most that size, separators
    // included, so they fit again.
    size_t tmpAt = 0;
    for (int tmpIndex = 0; tmpIndex < aLayer->ArgumentCount(); ++tmpIndex)
        {
        const char* tmpField = aLayer->Argument(tmpIndex);
        const size_t tmpLength = strlen(tmpField);
        if (tmpAt + tmpLength + 2 > sizeof(tmpCommand.iText))
            {
            break;
            }
        memcpy(tmpCommand.iText + tmpAt, tmpField, tmpLength);
        tmpAt += tmpLength;
        tmpCommand.iText[tmpAt++] = '|';
        }
    tmpCommand.iText[tmpAt] = '\0';
    ++iCount;
    return true;
    }

bool CPendingCommands::Take(TPendingCommand* aCommand)
    {
    if (iCount == 0 || aCommand == nullptr)
        {
        return false;
        }
    *aCommand = iCommands[0];
    for (int tmpIndex = 1; tmpIndex < iCount; ++tmpIndex)
        {
        iCommands[tmpIndex - 1] = iCommands[tmpIndex];
        }
    --iCount;
    return true;
    }

void LoadPendingCommand(const TPendingCommand& aCommand, CTomTomFileLayer* aLayer)
    {
    MArguments* tmpArguments = aLayer->Arguments();
    const int tmpSize = static_cast<int>(strlen(aCommand.iText)) + 1;
    if (tmpSize >= CTomTomFileLayer::KReadSize)
        {
        if (tmpArguments->Allocate(tmpSize) == 0)
            {
            return;
            }
        }
    else
        {
        tmpArguments->Reset();
        }
    memcpy(tmpArguments->Buffer(), aCommand.iText, static_cast<size_t>(tmpSize));
    tmpArguments->Parse();
    }

void CAbandonedRequests::Note(const char* aOwnName, const char* aPeerName, uint32_t aProcessId,
                              uint32_t aMessageId)
    {
    TRequest& tmpRequest = iRequests[iNext];
    CopyName(tmpRequest.iOwnName, aOwnName);
    CopyName(tmpRequest.iPeerName, aPeerName);
    tmpRequest.iProcessId = aProcessId;
    tmpRequest.iMessageId = aMessageId;
    tmpRequest.iSeen = false;
    iNext = (iNext + 1) % KCapacity;
    if (iCount < KCapacity)
        {
        ++iCount;
        }
    }

bool CAbandonedRequests::IsLateReply(const char* aSender, const char* aReceiver, uint32_t aProcessId,
                                     uint32_t aMessageId, bool* aFirstSight)
    {
    for (int tmpIndex = 0; tmpIndex < iCount; ++tmpIndex)
        {
        TRequest& tmpRequest = iRequests[tmpIndex];
        if (tmpRequest.iMessageId == aMessageId && tmpRequest.iProcessId == aProcessId
            && strcmp(tmpRequest.iPeerName, aSender) == 0 && strcmp(tmpRequest.iOwnName, aReceiver) == 0)
            {
            if (aFirstSight != nullptr)
                {
                *aFirstSight = !tmpRequest.iSeen;
                }
            tmpRequest.iSeen = true;
            return true;
            }
        }
    return false;
    }
