#ifndef FIELDMARK_SDK_SDKCOMMANDS_H
#define FIELDMARK_SDK_SDKCOMMANDS_H

#include <stdint.h>

#include "sdk/MCommandHandlerInterface.h"
#include "sdk/MTomTomCommunicationLayerInterface.h"

// Command polling and the request/reply operation towards the navigation
// application.

// The fields of the last reply: slot i holds reply field i, slots without a
// field hold "". Every SendCommand overwrites it. A field longer than 63
// bytes is cut there, or before that when the cut would split a UTF-8
// character (only when the field is valid UTF-8 up to the cut; other bytes
// are kept as they are).
const int KReplyFieldCount = 10;
const int KReplyFieldSize = 64;
extern char ReplyFields[KReplyFieldCount][KReplyFieldSize];

// Status SendCommand returns when a request got no answer that says
// anything: not sent, not answered in time, or a reply that confirms nothing.
const int32_t KSendFailed = -1;

// The longest SendCommand waits for a reply. The navigation application
// answers within milliseconds; one that has not answered after 30 s is hung
// or has lost the request, and the program must be free again for the
// driver's next "Dropmark" rather than wait for ever. Long enough for an
// application busy with a map reload or a slow card.
const unsigned int KReplyTimeoutMilliseconds = 30000;
// The bound in force (KReplyTimeoutMilliseconds unless set). Tests set a
// short one in-process; the program never changes it.
unsigned int ReplyTimeoutMilliseconds();
void SetReplyTimeout(unsigned int aMilliseconds);

// True after a request went unanswered within the bound: the link is down,
// and SendCommand sends nothing (returns KSendFailed at once) until the next
// incoming command, which PollCommands takes as a sign of life. SetLinkUp
// ends that state by hand, for an exchange that does not start with a
// command.
bool IsLinkDown();
void SetLinkUp();

// Looks in "/var/run/" for markers A.B.C.D.finished addressed to aAppName
// (B, compared without case), reads each message, deletes both files and
// hands it to aHandler. Markers of any other form stay where they are: more
// or fewer name parts, or a pid or id that is not plain decimal (no sign, no
// leading zeros, at most 32 bits), since their reply names could never be
// rebuilt; so do markers that are not regular files. Every command handed on
// sets the link up again (see IsLinkDown).
void PollCommands(const char* aAppName, MCommandHandlerInterface* aHandler);

// Sends one command line ("GetSDKVersionInfoV01", or a whole '|'-separated
// line) through aLayer, waits for the reply (at most the reply time-out) and
// fills ReplyFields. Returns the reply's status, field 0 as a decimal number
// (an optional sign and digits, nothing else; kept within 32 bits), or
// KSendFailed when the request could not be written, the link is down, no
// reply came in time (the request's files are then taken back if the peer
// has not taken them, and the link counts as down), the reply's message was
// gone when its marker was seen, or the reply has no field 0 or one that is
// not such a number: a caller must never take an unsent or unanswered
// request for a success.
int32_t SendCommand(const char* aCommandLine, MTomTomCommunicationLayerInterface* aLayer);

// The run-log writer for SendCommand's lines. Each line arrives complete,
// with its clock stamp and its line feed, at most 255 characters. The
// application connects its run log at start-up, for instance
//     void LogSdkLine(const char* aLine)
//         { snprintf(gLogLine, sizeof(gLogLine), "%s", aLine); WriteLogLine(); }
//     SetSdkLogWriter(&LogSdkLine);
// Without a writer (or after SetSdkLogWriter(nullptr)) lines go to stdout.
typedef void (*TSdkLogWriter)(const char* aLine);
void SetSdkLogWriter(TSdkLogWriter aWriter);

// Makes a text that this program did not write itself safe to use as one
// field of a command line: copies aSource into aTarget (aTargetSize bytes,
// always NUL-terminated, cut to fit) with every '|' replaced by '/', so the
// text cannot add fields, and every line feed or carriage return replaced by
// a blank, so it cannot cut the command short at the reader. aSource may be
// aTarget. Returns aTarget.
char* MakeFieldSafe(const char* aSource, char* aTarget, int aTargetSize);

// One marker file name taken apart.
struct TMarkerName
    {
    char iSender[256];
    char iReceiver[256];
    uint32_t iProcessId;
    uint32_t iMessageId;
    };

// True when aName is exactly A.B.C.D.finished with B equal to aAppName
// (without case), C and D plain decimal numbers, and every file name of the
// exchange (message, marker, replies) fitting into a 255-character path.
bool ParseMarkerName(const char* aName, const char* aAppName, TMarkerName* aMarker);

#endif
