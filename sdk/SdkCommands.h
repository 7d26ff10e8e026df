#ifndef FIELDMARK_SDK_SDKCOMMANDS_H
#define FIELDMARK_SDK_SDKCOMMANDS_H

#include <stdint.h>

#include "sdk/MCommandHandlerInterface.h"
#include "lib/CFileScanner.h"
#include "lib/TString.h"
#include "sdk/MTomTomCommunicationLayerInterface.h"
#include "sdk/ReplyMatching.h"
#include "sdk/ReplyTimeout.h"

// Command polling and the request/reply operation towards the navigation
// application, and the link object that holds their state.

// The fields of one reply: slot i holds reply field i, slots without a
// field hold "". A field longer than 63 bytes is cut there, or before that
// when the cut would split a UTF-8 character (only when the field is valid
// UTF-8 up to the cut; other bytes are kept as they are).
const int KReplyFieldCount = 10;
const int KReplyFieldSize = 64;
typedef char TReplyFields[KReplyFieldCount][KReplyFieldSize];

// What became of one request. Only ESendReplied carries the peer's status;
// every other outcome says why there is none.
enum ESendOutcome
    {
    ESendReplied,    // the peer answered with a status (TSendResult::iStatus)
    ESendNoStatus,   // the peer answered, but its field 0 is no number: nothing confirmed
    ESendReplyLost,  // a reply's marker came, but its message was gone before it was read
    ESendNoReply,    // no reply within the bound: the link counts as down now
    ESendLinkDown,   // not sent: the link was already down
    ESendNotWritten, // not sent: the request's files could not be written
    ESendGaveWay     // the wait was given up for a command from the navigation application
    };

// One request's result: the outcome, and the peer's status when it replied.
struct TSendResult
    {
    ESendOutcome iOutcome;
    int32_t iStatus; // the reply's field 0 when iOutcome is ESendReplied, else 0

    // The peer answered (with a status or not): the reply's fields are what
    // it said.
    bool IsAnswered() const { return iOutcome == ESendReplied || iOutcome == ESendNoStatus; }
    // The peer answered with status 0.
    bool IsSuccess() const { return iOutcome == ESendReplied && iStatus == 0; }
    // The peer answered with a status other than 0.
    bool IsRefused() const { return iOutcome == ESendReplied && iStatus != 0; }
    };

// The outcome in a few words for a log line ("replied", "no reply in time").
const char* DescribeSendOutcome(ESendOutcome aOutcome);

// The whole result in one line for a log: "status 2", "no reply in time".
// Writes into aText (aSize bytes, always terminated); returns aText.
char* DescribeSendResult(const TSendResult& aResult, char* aText, int aSize);

// Asked while SendCommand waits for a reply: true ends the wait at once
// (ESendGaveWay). The request is taken back when the peer has not taken it
// yet; a reply that still comes is a stale one.
class MReplyWaitBreak
    {
public:
    virtual ~MReplyWaitBreak() {}
    virtual bool GiveWay() = 0;
    };

// The longest a wait with a MReplyWaitBreak sleeps between two questions.
const unsigned int KWaitBreakMilliseconds = 50;

// One marker file name taken apart.
struct TMarkerName
    {
    char iSender[256];
    char iReceiver[256];
    uint32_t iProcessId;
    uint32_t iMessageId;
    };

// True when aName is exactly A.B.C.D.finished with B equal to aAppName
// (without case), C and D plain decimal numbers, A not starting with ">>"
// (the library's mark of wide text), and every file name of the exchange
// (message, marker, replies) fitting into a 255-character path.
bool ParseMarkerName(const char* aName, const char* aAppName, TMarkerName* aMarker);

// The run-log writer for the link's lines. Each line arrives complete, with
// its clock stamp and its line feed, at most 255 characters, NUL-terminated,
// with its length (aLength, the NUL not counted). The application connects
// its run log at start-up, for instance
//     iLink.SetLogWriter(&WriteLogLine);
// Without a writer (or after SetLogWriter(nullptr)) lines go to stdout.
typedef void (*TSdkLogWriter)(const char* aLine, int aLength);

// The link to the navigation application as this program keeps it: the
// reply bound, whether the link is down, a command that came in the place of
// a reply, the requests that gave up on their reply, the fields of the last
// reply, the log writer and the folder scanners kept between looks. The application owns one and hands it
// to whoever polls or sends requests.
class CNavigationLink
    {
public:
    CNavigationLink();
    ~CNavigationLink();
    CNavigationLink(const CNavigationLink&) = delete;
    CNavigationLink& operator=(const CNavigationLink&) = delete;

    void SetLogWriter(TSdkLogWriter aWriter) { iLogWriter = aWriter; }

    // The bound in force (KReplyTimeoutMilliseconds unless set). Tests and
    // the simulator set a short one; the device program never changes it.
    unsigned int ReplyTimeoutMilliseconds() const { return iReplyTimeout; }
    void SetReplyTimeout(unsigned int aMilliseconds) { iReplyTimeout = aMilliseconds; }

    // True after a request went unanswered within the bound: the link is
    // down, and SendCommand sends nothing (ESendLinkDown at once) until the
    // next incoming command, which PollCommands takes as a sign of life.
    // SetLinkUp ends that state by hand, for an exchange that does not start
    // with a command.
    bool IsLinkDown() const { return iLinkDown; }
    void SetLinkUp() { iLinkDown = false; }

    // The fields of the last reply. Every SendCommand overwrites them (all
    // "" when nothing was answered). The writable form lets a test plant a
    // stale value to see it replaced.
    const TReplyFields& ReplyFields() const { return iReplyFields; }
    TReplyFields& ReplyFields() { return iReplyFields; }

    // Looks in "/var/run/" for markers A.B.C.D.finished addressed to
    // aAppName (B, compared without case), reads each message, deletes both
    // files and hands it to aHandler. Markers of any other form stay where
    // they are: more or fewer name parts, or a pid or id that is not plain
    // decimal (no sign, no leading zeros, at most 32 bits), since their reply
    // names could never be rebuilt; so do markers that are not regular files.
    // Every command handed on sets the link up again (see IsLinkDown).
    void PollCommands(const char* aAppName, MCommandHandlerInterface* aHandler);

    // True when a marker for aAppName waits in "/var/run/" in the form
    // PollCommands takes, or a command that came in a reply's place waits
    // for the next poll. One listing of the folder; a late reply to a
    // request that no longer waits is removed on the way, never counted.
    // (The reply being waited for has that form too; SendCommand looks for
    // it once more before it gives way.)
    bool IsCommandWaiting(const char* aAppName);

    // Sends one command line ("GetSDKVersionInfoV01", or a whole
    // '|'-separated line) through aLayer, waits for the reply (at most the
    // reply bound, and only as long as aBreak does not give way) and fills
    // ReplyFields(). The result says what happened: the reply's status (field
    // 0 read as a decimal or "0x" hexadecimal integer after leading blanks,
    // with an optional sign, kept within 32 bits), or why there is none (see
    // ESendOutcome). After no reply in time the request's files are taken
    // back if the peer has not taken them, and the link counts as down. A
    // caller must never take an unsent or unanswered request for a success.
    TSendResult SendCommand(const char* aCommandLine, MTomTomCommunicationLayerInterface* aLayer,
                            MReplyWaitBreak* aBreak = nullptr);

private:
    void WriteLog(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    bool TakeLateReply(const TMarkerName& aMarker);
    void HandleMarker(const TMarkerName& aMarker, MCommandHandlerInterface* aHandler);
    void HandlePendingCommand(MCommandHandlerInterface* aHandler);
    void NoteAbandoned(MTomTomCommunicationLayerInterface* aLayer, uint32_t aId);
    bool KeepCommandFromReplysPlace(MTomTomCommunicationLayerInterface* aLayer, uint32_t aId);
    void LogRefused(const char* aWhat, const CTomTomFileLayer* aLayer, uint32_t aId);
    void ClearReplyFields();

    TSdkLogWriter iLogWriter;
    unsigned int iReplyTimeout;
    bool iLinkDown;
    // A command that came in the place of a reply, for the next poll;
    // requests that gave up on their reply.
    CPendingCommand iPendingCommand;
    CAbandonedRequests iAbandonedRequests;
    TReplyFields iReplyFields;
    // The poll's scanner, and one of its own for the look for waiting
    // commands: a wait break may be asked while PollCommands is in the
    // middle of its listing.
    CFileScanner* iFolderScanner;
    CFileScanner* iWaitingScanner;
    };

// The wait break of a request sent while nobody waits on it (a capture sent
// again from the idle loop): gives way as soon as a command comes.
class CGiveWayToCommands : public MReplyWaitBreak
    {
public:
    CGiveWayToCommands(CNavigationLink& aLink, const char* aAppName) : iLink(aLink), iAppName(aAppName) {}
    bool GiveWay() override { return iLink.IsCommandWaiting(iAppName); }

private:
    CNavigationLink& iLink;
    const char* iAppName;
    };

// Makes a text that this program did not write itself safe to use as one
// field of a command line: copies aSource into aTarget (aTargetSize bytes,
// always NUL-terminated, cut to fit) with every '|' replaced by '/', so the
// text cannot add fields, and every line feed or carriage return replaced by
// a blank, so it cannot cut the command short at the reader. aSource may be
// aTarget. Returns aTarget.
char* MakeFieldSafe(const char* aSource, char* aTarget, int aTargetSize);



#endif
