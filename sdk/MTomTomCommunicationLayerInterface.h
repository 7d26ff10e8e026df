#ifndef FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H
#define FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H

#include <stdint.h>

#include "sdk/MArguments.h"
#include "sdk/MTomTomSession.h"

// The link to the navigation application: requests and replies as argument
// lists. The interface owns its argument list.
class MTomTomCommunicationLayerInterface
    {
public:
    explicit MTomTomCommunicationLayerInterface(MArguments* aArguments)
        : iArguments(aArguments), iReplyFileRead(true)
        {
        }
    virtual ~MTomTomCommunicationLayerInterface() { delete iArguments; }
    MTomTomCommunicationLayerInterface(const MTomTomCommunicationLayerInterface&) = delete;
    MTomTomCommunicationLayerInterface& operator=(const MTomTomCommunicationLayerInterface&) = delete;

    // Starts a request: the next Send returns a session for its reply.
    virtual void BeginRequest() = 0;
    // Starts the reply to aSession's message; the next Send reuses its id.
    virtual void BeginReply(MTomTomSession* aSession) = 0;
    virtual int AddArgument(const char* aText) = 0;
    // Writes the message; a new session (request), or null (reply, failure).
    virtual MTomTomSession* Send() = 0;
    // 1 when the peer's answer to aSession is there, else 0.
    virtual int HasMessage(MTomTomSession* aSession) = 0;
    // Waits for, reads and removes the peer's message of aSession, and
    // deletes aSession. A null session only empties the list.
    virtual void Receive(MTomTomSession* aSession) = 0;

    int ArgumentCount() { return iArguments->Count(); }
    const char* Argument(int32_t aIndex) { return iArguments->Get(aIndex); }
    // False when the last Receive found the peer's marker but could not read
    // its message (gone or unreadable): an empty list that is no answer.
    bool ReplyFileRead() const { return iReplyFileRead; }

protected:
    MArguments* iArguments;
    bool iReplyFileRead;
    };

#endif
