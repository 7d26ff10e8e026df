#ifndef FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H
#define FIELDMARK_SDK_MTOMTOMCOMMUNICATIONLAYERINTERFACE_H

#include <stdint.h>

#include "sdk/MArguments.h"
#include "sdk/MTomTomSession.h"

class CTomTomFileLayer;

// What the last Receive found.
enum EReceiveResult
    {
    EReceiveRead,      // the peer's message was read into the list
    EReceiveNoSession, // a null session: nothing was awaited
    EReceiveNoMarker,  // the peer's marker did not come in time
    EReceiveNoMessage, // the marker came; its message was gone, unreadable or not a regular file
    EReceiveTooLarge   // the message was larger than a message can be: removed unread
    };

// The result in a few words for a log line.
inline const char* DescribeReceiveResult(EReceiveResult aResult)
    {
    switch (aResult)
        {
        case EReceiveRead:
            return "read";
        case EReceiveNoSession:
            return "nothing awaited";
        case EReceiveNoMarker:
            return "no marker in time";
        case EReceiveNoMessage:
            return "message gone or not a regular file";
        case EReceiveTooLarge:
            return "message too large, removed unread";
        }
    return "unknown";
    }

// The link to the navigation application: requests and replies as argument
// lists. The interface owns its argument list.
class MTomTomCommunicationLayerInterface
    {
public:
    explicit MTomTomCommunicationLayerInterface(MArguments* aArguments)
        : iArguments(aArguments), iLastReceive(EReceiveNoSession), iLastMessageSize(0)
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

    // Trades argument lists with aOther: each keeps what the other held.
    void SwapArguments(MTomTomCommunicationLayerInterface& aOther)
        {
        MArguments* tmpArguments = iArguments;
        iArguments = aOther.iArguments;
        aOther.iArguments = tmpArguments;
        }

    int ArgumentCount() { return iArguments->Count(); }
    const char* Argument(int32_t aIndex) { return iArguments->Get(aIndex); }
    // False when the last Receive found no answer: the peer's marker did not
    // come in time, or its message was gone, unreadable or not a regular
    // file. The list is then empty.
    bool ReplyFileRead() const { return iLastReceive == EReceiveRead || iLastReceive == EReceiveNoSession; }
    EReceiveResult LastReceive() const { return iLastReceive; }
    // The size in bytes of the message file the last Receive found (0 when
    // it found none; INT32_MAX for anything larger).
    int32_t LastMessageSize() const { return iLastMessageSize; }
    // The layer as the message-folder file layer, or null for any other
    // kind (the device build has no RTTI, so no dynamic_cast).
    virtual const CTomTomFileLayer* AsFileLayer() const { return nullptr; }

protected:
    MArguments* iArguments;
    EReceiveResult iLastReceive;
    int32_t iLastMessageSize;
    };

#endif
