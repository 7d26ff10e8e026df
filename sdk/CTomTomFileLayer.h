#ifndef FIELDMARK_SDK_CTOMTOMFILELAYER_H
#define FIELDMARK_SDK_CTOMTOMFILELAYER_H

#include <stdint.h>

#include "lib/TString.h"
#include "sdk/CMessageFolderWatch.h"
#include "sdk/MTomTomCommunicationLayerInterface.h"
#include "sdk/MTomTomSession.h"

// The file-based link: every message is a pair of files in "/var/run/",
//   {sender}.{receiver}.{pid}.{id}.message   the argument text and its NUL
//   {sender}.{receiver}.{pid}.{id}.finished  "finish\n" and its NUL (8 bytes)
// The marker is written only after the message has been written, synced and
// closed, so a reader that sees the marker finds the message complete. A
// reader deletes the marker first, then the message.
//
// This layer writes with (own name, peer name) and reads with (peer name,
// own name); a request and its reply share pid and id. Only regular files
// count as the peer's marker or message: anything else of that name (a FIFO,
// a socket, a device any process may have put there) is never opened in a
// way that could block, and never read; links are never followed. Files this
// layer writes are made new under their name (whatever stood there removed,
// then created exclusively), so they can never be written through a link.
// A request's id comes from the process's one counter (sdk/MessageIds.h); a
// reply carries the id of the message it answers.

// A marker's text, written with its NUL: 8 bytes.
constexpr char KMarkerText[] = "finish\n";

class CTomTomFileLayer : public MTomTomCommunicationLayerInterface
    {
public:
    static constexpr int KNameSize = 256;
    static constexpr int KPathSize = 256;
    static constexpr int KReadSize = 1024;
    // The largest message file read, its NUL included. The longest message
    // the navigation application sends is the place description answering
    // "GetLocationInfoExV01": some ten fields of names, a few hundred bytes.
    // 4 KB leaves room for long names in any script (up to 4 bytes a
    // character), while a runaway file costs no more memory than this.
    // A larger one is removed unread (EReceiveTooLarge).
    static constexpr int KMaxMessageSize = 4096;

    class CSession : public MTomTomSession
        {
    public:
        explicit CSession(int32_t aId) : iId(aId) {}
        int32_t iId;
        };

    // A new layer with an empty '|' argument list, or null when memory runs
    // out. A process id of -1 stands for the calling process. Names are cut
    // to 255 characters.
    static CTomTomFileLayer* Create(const char* aOwnName, const char* aPeerName, int aProcessId);
    ~CTomTomFileLayer() override;

    void BeginRequest() override;
    void BeginReply(MTomTomSession* aSession) override;
    int AddArgument(const char* aText) override;
    MTomTomSession* Send() override;
    int HasMessage(MTomTomSession* aSession) override;
    // Waits at most KReplyTimeoutMilliseconds for the marker (SendCommand
    // waits under the link's own bound and calls it once the marker is there).
    void Receive(MTomTomSession* aSession) override;
    bool Withdraw(MTomTomSession* aSession) override;
    // Removes the marker and then the message aSender.aReceiver.aPid.aId
    // unread.
    static void Discard(const char* aSender, const char* aReceiver, uint32_t aPid, uint32_t aId);

    const CTomTomFileLayer* AsFileLayer() const override { return this; }
    const char* OwnName() const { return iOwnName; }
    const char* PeerName() const { return iPeerName; }
    uint32_t ProcessId() const { return iProcessId; }
    int32_t LastId() const { return iLastId; }
    MArguments* Arguments() { return iArguments; }

private:
    // True once the peer's marker for aSession is there; false when
    // aDeadline came first.
    bool WaitForMarker(MTomTomSession* aSession, TMonotonicTime aDeadline);
    CTomTomFileLayer(MArguments* aArguments, const char* aOwnName, const char* aPeerName, uint32_t aProcessId);

    // One direction's file path: the stem "/var/run/SENDER.RECEIVER.PID."
    // made once (iStem its length, -1 when no file of that direction can be
    // named), and the id last put after it (its digits end at iIdEnd, -1
    // while none is there): a request and its reply name a dozen files, of
    // a few ids.
    struct TExchangePath
        {
        TStringBuffer<KPathSize> iPath;
        int iStem;
        int iIdEnd;
        uint32_t iId;
        };

    // The path of file aId with aEnding (aEndingLength bytes) on aPath's
    // stem; null when it does not fit.
    static TString* PathOf(TExchangePath& aPath, uint32_t aId, const char* aEnding, int aEndingLength);
    static void BuildStem(TExchangePath& aPath, const char* aSender, const char* aReceiver, uint32_t aPid);
    TString* OutgoingPath(uint32_t aId, bool aMarker);
    TString* IncomingPath(uint32_t aId, bool aMarker);

    char iOwnName[KNameSize];
    char iPeerName[KNameSize];
    TExchangePath iOutgoing;
    TExchangePath iIncoming;
    int32_t iLastId;
    uint32_t iProcessId;
    uint32_t iReplyMode;
    int32_t iReplyId; // the id a reply reuses (BeginReply)
    // The peer's marker for this id was found by the last call on the
    // layer, HasMessage: Receive, asked next, does not look for it again.
    bool iMarkerSeen;
    uint32_t iMarkerSeenId;
    };

#endif
