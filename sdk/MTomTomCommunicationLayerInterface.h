#ifndef FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H
#define FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H

#include <stdint.h>

#include "sdk/MArguments.h"
#include "sdk/MTomTomSession.h"

class CTomTomFileLayer;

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
    // Gives up on the request of aSession: takes its files away again unless
    // the peer has already taken them, and deletes aSession. True when they
    // were taken away (the peer never saw the request), false when the peer
    // had them (it may still carry the request out).
    virtual bool Withdraw(MTomTomSession* aSession) = 0;

    int ArgumentCount() { return iArguments->Count(); }
    const char* Argument(int32_t aIndex) { return iArguments->Get(aIndex); }
    // False when the last Receive found no answer: the peer's marker did not
    // come in time, or its message was gone, unreadable or not a regular
    // file. The list is then empty.
    bool ReplyFileRead() const { return iReplyFileRead; }
    // The layer as the message-folder file layer, or null for any other
    // kind (the device build has no RTTI, so no dynamic_cast).
    virtual const CTomTomFileLayer* AsFileLayer() const { return nullptr; }

protected:
    MArguments* iArguments;
    bool iReplyFileRead;
    };

#endif
