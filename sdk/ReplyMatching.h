#ifndef FIELDMARK_SDK_REPLYMATCHING_H
#define FIELDMARK_SDK_REPLYMATCHING_H

#include <stdint.h>

#include "sdk/CTomTomFileLayer.h"
#include "sdk/MTomTomCommunicationLayerInterface.h"

// What keeps replies and commands apart. A command from the navigation
// application and the reply to one of this program's requests are named
// alike ({peer}.{own}.{pid}.{id}), so the name alone cannot tell them apart:
// a command that lands in a reply's place is kept here for the dispatcher
// while the wait goes on, and the requests that no longer wait are
// remembered, so that a reply that still comes for one is removed unread.

// True when aField (a message's field 0) names a command the navigation
// application sends this program, not a status. Exact case, as the
// dispatcher compares.
bool IsHandledCommand(const char* aField);

// One command kept for the dispatcher.
struct TPendingCommand
    {
    char iSender[CTomTomFileLayer::KNameSize];
    char iReceiver[CTomTomFileLayer::KNameSize];
    uint32_t iProcessId;
    uint32_t iMessageId;
    // The fields as the list held them, each followed by '|'.
    char iText[CTomTomFileLayer::KMaxMessageSize];
    };

// Commands that came in a reply's place, oldest first. Two places: a command
// lands there only when its pid and id are those of the request waiting, so
// more than one at a time would take a peer that repeats its own ids.
class CPendingCommands
    {
public:
    static constexpr int KCapacity = 2;

    CPendingCommands() : iCount(0) {}
    // Keeps the fields aLayer holds as the command aSender sent to aReceiver;
    // false (nothing kept) when both places are taken.
    bool Keep(const char* aSender, const char* aReceiver, uint32_t aProcessId, uint32_t aMessageId,
              MTomTomCommunicationLayerInterface* aLayer);
    // Moves the oldest command into aCommand; false when there is none.
    bool Take(TPendingCommand* aCommand);
    bool IsEmpty() const { return iCount == 0; }

private:
    TPendingCommand iCommands[KCapacity];
    int iCount;
    };

// Fills aLayer's list with aCommand's fields, as if read from its files.
void LoadPendingCommand(const TPendingCommand& aCommand, CTomTomFileLayer* aLayer);

// Requests that gave up waiting, newest kept: a reply to one of them that
// still comes answers nothing any more. Ids never repeat within a run, so
// the last few are enough: a reply later than that many abandoned requests
// is handled as any other message would be.
class CAbandonedRequests
    {
public:
    static constexpr int KCapacity = 16;

    CAbandonedRequests() : iNext(0), iCount(0) {}
    void Note(const char* aOwnName, const char* aPeerName, uint32_t aProcessId, uint32_t aMessageId);
    // True when a message aSender.aReceiver.aProcessId.aMessageId is the late
    // reply to an abandoned request; aFirstSight is then true the first time
    // it is asked for that request (for a log written once).
    bool IsLateReply(const char* aSender, const char* aReceiver, uint32_t aProcessId, uint32_t aMessageId,
                     bool* aFirstSight);

private:
    struct TRequest
        {
        char iOwnName[CTomTomFileLayer::KNameSize];
        char iPeerName[CTomTomFileLayer::KNameSize];
        uint32_t iProcessId;
        uint32_t iMessageId;
        bool iSeen;
        };
    TRequest iRequests[KCapacity];
    int iNext;
    int iCount;
    };

#endif
