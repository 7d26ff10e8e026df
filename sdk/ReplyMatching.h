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

// A command that came in a reply's place, until the next poll: a layer of its
// own, addressed as the command was, holding the command's fields, and the
// command's id. One place: a command lands there only when its pid and id
// are those of the request waiting, and a poll runs only after the request
// sequence of a session ends, so a second one before that would take a peer
// that repeats its own ids.
class CPendingCommand
    {
public:
    CPendingCommand() : iLayer(nullptr), iMessageId(0) {}
    // A command still kept goes with its holder.
    ~CPendingCommand() { delete iLayer; }
    CPendingCommand(const CPendingCommand&) = delete;
    CPendingCommand& operator=(const CPendingCommand&) = delete;

    // Takes the fields aLayer holds (aLayer's list is then empty) as the
    // command of id aMessageId; false, with nothing taken, when the place is
    // taken or memory runs out.
    bool Keep(const CTomTomFileLayer& aFrom, MTomTomCommunicationLayerInterface* aLayer, uint32_t aMessageId);
    // Hands the layer holding the command and its id over (the caller
    // deletes the layer); null when there is none.
    CTomTomFileLayer* Take(uint32_t* aMessageId);
    bool IsEmpty() const { return iLayer == nullptr; }

private:
    CTomTomFileLayer* iLayer;
    uint32_t iMessageId;
    };

// Requests that gave up waiting, newest kept: a reply to one of them that
// still comes answers nothing any more. Ids never repeat within a run, so a
// request is known by its pid and id, and the last few are enough: a reply
// later than that many abandoned requests is handled as any other message.
class CAbandonedRequests
    {
public:
    static constexpr int KCapacity = 16;

    constexpr CAbandonedRequests() : iRequests(), iNext(0) {}
    void Note(uint32_t aProcessId, uint32_t aMessageId);
    // True when a message with aProcessId and aMessageId is the late reply
    // to an abandoned request; aFirstSight is then true the first time it is
    // asked for that request (for a log written once).
    bool IsLateReply(uint32_t aProcessId, uint32_t aMessageId, bool* aFirstSight);

private:
    struct TRequest
        {
        uint32_t iProcessId;
        uint32_t iMessageId; // 0: no request (ids start at 1)
        bool iSeen;
        };
    TRequest iRequests[KCapacity];
    int iNext;
    };

#endif
