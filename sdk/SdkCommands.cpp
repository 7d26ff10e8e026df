// Command polling and the request/reply operation towards the navigation
// application: the link object with its reply bound and link-down state,
// SendCommand, and the reply fields.
#include "sdk/SdkCommands.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <new>

#include "lib/CFileScanner.h"
#include "lib/DecimalText.h"
#include "lib/DevicePaths.h"
#include "lib/TString.h"
#include "sdk/CMessageFolderWatch.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/ReplyMatching.h"


namespace
{
const uint32_t KFilesOnly = CFileScanner::KFilesOnly;
const char KMarkerSuffix[] = ".finished";
const int KLogSize = 256;
// Longest file name of an exchange: "/var/run/" plus the name fit in 255.
const int KMaxExchangeName = 255 - 9;

int ClockStamp()
    {
    return static_cast<int>(clock());
    }

// Hands one finished line (NUL-terminated, aLength bytes before the NUL) to
// aWriter, or to standard output without one.
void PassSdkLine(TSdkLogWriter aWriter, const char* aLine, int aLength)
    {
    if (aWriter != nullptr)
        {
        aWriter(aLine, aLength);
        return;
        }
    fputs(aLine, stdout);
    fflush(stdout);
    }

// The request's own lines (the command, the reply's fields), the log's
// most frequent, put together piece by piece without printf: the same
// text as "%9d " and the pieces would print, cut as WriteSdkLog cuts.
class TSdkLine
    {
public:
    TSdkLine() : iLength(PaddedDecimalText(ClockStamp(), 9, iText)), iCut(false) { Put(" ", 1); }

    TSdkLine& Text(const char* aText)
        {
        aText = aText != nullptr ? aText : "(null)";
        return Put(aText, strnlen(aText, static_cast<size_t>(KLogSize - iLength)));
        }

    // A piece whose length is known at compile time, not measured again.
    template <size_t N>
    TSdkLine& Literal(const char (&aText)[N])
        {
        return Put(aText, N - 1);
        }

    TSdkLine& Number(int aValue)
        {
        char tmpDigits[KDecimalTextSize];
        return Put(tmpDigits, static_cast<size_t>(SignedDecimalText(aValue, tmpDigits)));
        }

    void Write(TSdkLogWriter aWriter)
        {
        Put("\n", 1);
        if (iCut)
            {
            iText[KLogSize - 2] = '\n';
            }
        iText[iLength] = '\0';
        PassSdkLine(aWriter, iText, iLength);
        }

private:
    // Appends aLength bytes of aText, as many as fit before the NUL.
    TSdkLine& Put(const char* aText, size_t aLength)
        {
        const size_t tmpFree = static_cast<size_t>(KLogSize - 1 - iLength);
        const size_t tmpTaken = aLength > tmpFree ? tmpFree : aLength;
        memcpy(iText + iLength, aText, tmpTaken);
        iLength += static_cast<int>(tmpTaken);
        iCut = iCut || tmpTaken < aLength;
        return *this;
        }

    char iText[KLogSize];
    int iLength;
    bool iCut;
    };

// Plain decimal: digits only, no leading zero unless the number is 0, at
// most 32 bits. Exactly what "%u" writes back.
bool ReadPlainDecimal(const char* aText, size_t aLength, uint32_t* aValue)
    {
    if (aLength == 0 || aLength > 10 || (aText[0] == '0' && aLength > 1))
        {
        return false;
        }
    uint64_t tmpValue = 0;
    for (size_t tmpAt = 0; tmpAt < aLength; ++tmpAt)
        {
        if (aText[tmpAt] < '0' || aText[tmpAt] > '9')
            {
            return false;
            }
        tmpValue = tmpValue * 10 + static_cast<uint64_t>(aText[tmpAt] - '0');
        }
    if (tmpValue > UINT32_MAX)
        {
        return false;
        }
    *aValue = static_cast<uint32_t>(tmpValue);
    return true;
    }

int DigitValue(char aChar, int aBase)
    {
    int tmpValue = 99;
    if (aChar >= '0' && aChar <= '9')
        {
        tmpValue = aChar - '0';
        }
    else if (aChar >= 'a' && aChar <= 'f')
        {
        tmpValue = aChar - 'a' + 10;
        }
    else if (aChar >= 'A' && aChar <= 'F')
        {
        tmpValue = aChar - 'A' + 10;
        }
    return tmpValue < aBase ? tmpValue : -1;
    }

// The status in a reply's field 0: leading blanks, an optional sign, then a
// decimal number or "0x" and a hexadecimal one, nothing after it; kept within
// 32 bits. False for anything else (empty, no digits, text after them).
bool ReadStatus(const char* aField, int32_t* aStatus)
    {
    const char* tmpAt = aField;
    while (*tmpAt == ' ' || *tmpAt == '\t')
        {
        ++tmpAt;
        }
    const bool tmpNegative = *tmpAt == '-';
    if (*tmpAt == '-' || *tmpAt == '+')
        {
        ++tmpAt;
        }
    int tmpBase = 10;
    if (tmpAt[0] == '0' && (tmpAt[1] == 'x' || tmpAt[1] == 'X'))
        {
        tmpBase = 16;
        tmpAt += 2;
        }
    if (*tmpAt == '\0')
        {
        return false;
        }
    int64_t tmpValue = 0;
    for (; *tmpAt != '\0'; ++tmpAt)
        {
        const int tmpDigit = DigitValue(*tmpAt, tmpBase);
        if (tmpDigit < 0)
            {
            return false;
            }
        if (tmpValue <= INT32_MAX)
            {
            tmpValue = tmpValue * tmpBase + tmpDigit;
            }
        }
    if (tmpNegative)
        {
        tmpValue = -tmpValue;
        }
    *aStatus = tmpValue > INT32_MAX ? INT32_MAX : tmpValue < INT32_MIN ? INT32_MIN : static_cast<int32_t>(tmpValue);
    return true;
    }

TSendResult Outcome(ESendOutcome aOutcome)
    {
    TSendResult tmpResult = {aOutcome, 0};
    return tmpResult;
    }

// Length of a UTF-8 sequence by its lead byte; 0 for a byte that cannot
// start one.
int Utf8SequenceLength(unsigned char aLead)
    {
    if (aLead < 0x80)
        {
        return 1;
        }
    if (aLead >= 0xC2 && aLead <= 0xDF)
        {
        return 2;
        }
    if (aLead >= 0xE0 && aLead <= 0xEF)
        {
        return 3;
        }
    if (aLead >= 0xF0 && aLead <= 0xF4)
        {
        return 4;
        }
    return 0;
    }

// How many bytes of aField to keep in a slot of aCapacity bytes (with its
// NUL): all of it when it fits; else the bytes before the cut, less a UTF-8
// character that the cut would split, as long as the field is well-formed
// UTF-8 up to there (that character included). Bytes that are not UTF-8 are
// cut where they fall.
size_t KeptFieldLength(const char* aField, size_t aCapacity)
    {
    const size_t tmpCut = aCapacity - 1;
    if (strnlen(aField, aCapacity) <= tmpCut)
        {
        return strlen(aField);
        }
    const unsigned char* tmpBytes = reinterpret_cast<const unsigned char*>(aField);
    size_t tmpAt = 0;
    while (tmpAt < tmpCut)
        {
        const size_t tmpLength = static_cast<size_t>(Utf8SequenceLength(tmpBytes[tmpAt]));
        if (tmpLength == 0)
            {
            return tmpCut;
            }
        // Continuation bytes may run past the cut: the field goes on there
        // (a NUL ends the check as a byte that is no continuation).
        for (size_t tmpNext = 1; tmpNext < tmpLength; ++tmpNext)
            {
            if ((tmpBytes[tmpAt + tmpNext] & 0xC0) != 0x80)
                {
                return tmpCut;
                }
            }
        if (tmpAt + tmpLength > tmpCut)
            {
            return tmpAt; // this character would be split
            }
        tmpAt += tmpLength;
        }
    return tmpCut;
    }

void CopyReplyField(char* aSlot, const char* aField)
    {
    const size_t tmpLength = KeptFieldLength(aField, KReplyFieldSize);
    memcpy(aSlot, aField, tmpLength);
    aSlot[tmpLength] = '\0';
    }


enum EReplyWait
    {
    EReplyCame,
    EReplyTimedOut,
    EReplyGivenWay
    };

// Waits for the peer's answer to aSession until aDeadline, or until aBreak
// gives way (asked at least every KWaitBreakMilliseconds).
EReplyWait WaitForReply(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession,
                        TMonotonicTime aDeadline, MReplyWaitBreak* aBreak)
    {
    while (aLayer->HasMessage(aSession) == 0)
        {
        const TMonotonicTime tmpNow = MonotonicClock();
        if (tmpNow >= aDeadline)
            {
            return EReplyTimedOut;
            }
        if (aBreak != nullptr && aBreak->GiveWay())
            {
            // The marker it saw may be this very reply.
            return aLayer->HasMessage(aSession) != 0 ? EReplyCame : EReplyGivenWay;
            }
        TMonotonicTime tmpUntil = aDeadline;
        if (aBreak != nullptr && tmpNow + KWaitBreakMilliseconds < tmpUntil)
            {
            tmpUntil = tmpNow + KWaitBreakMilliseconds;
            }
        WaitForMessageFolder(tmpUntil);
        }
    return EReplyCame;
    }

// One line for a message of aLayer's peer that was larger than a message can
// be, and so was removed unread: "Reply nav.Fieldmark.812.7 of 5000 bytes
// refused unread".
}

void CNavigationLink::LogRefused(const char* aWhat, const CTomTomFileLayer* aLayer, uint32_t aId)
    {
    WriteLog("%9d %s %s.%s.%u.%u of %d bytes refused unread\n", ClockStamp(), aWhat, aLayer->PeerName(),
                aLayer->OwnName(), static_cast<unsigned int>(aLayer->ProcessId()), static_cast<unsigned int>(aId),
                static_cast<int>(aLayer->LastMessageSize()));
    }

// True when aMarker is the late reply to a request that no longer waits: its
// files are then removed unread (and logged the first time).
bool CNavigationLink::TakeLateReply(const TMarkerName& aMarker)
    {
    bool tmpFirstSight = false;
    if (!iAbandonedRequests.IsLateReply(aMarker.iProcessId, aMarker.iMessageId, &tmpFirstSight))
        {
        return false;
        }
    CTomTomFileLayer::Discard(aMarker.iSender, aMarker.iReceiver, aMarker.iProcessId, aMarker.iMessageId);
    if (tmpFirstSight)
        {
        WriteLog("%9d Late reply to request %u removed unread\n", ClockStamp(),
                    static_cast<unsigned int>(aMarker.iMessageId));
        }
    return true;
    }

void CNavigationLink::HandleMarker(const TMarkerName& aMarker, MCommandHandlerInterface* aHandler)
    {
    if (TakeLateReply(aMarker))
        {
        return;
        }
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create(aMarker.iReceiver, aMarker.iSender,
                                                          static_cast<int>(aMarker.iProcessId));
    if (tmpLayer == nullptr)
        {
        return;
        }
    const int32_t tmpId = static_cast<int32_t>(aMarker.iMessageId);
    // The handler's session is only lent to it; Receive deletes the other.
    CTomTomFileLayer::CSession tmpHandled(tmpId);
    MTomTomSession* tmpIncoming = new (std::nothrow) CTomTomFileLayer::CSession(tmpId);
    if (tmpIncoming == nullptr || tmpLayer->HasMessage(tmpIncoming) == 0)
        {
        // Out of memory (the files wait for the next poll), or taken by
        // someone else since the listing, or not a regular file.
        delete tmpIncoming;
        delete tmpLayer;
        return;
        }
    tmpLayer->Receive(tmpIncoming);
    if (tmpLayer->LastReceive() == EReceiveTooLarge)
        {
        LogRefused("Command", tmpLayer, aMarker.iMessageId);
        }
    else
        {
        iLinkDown = false;
        aHandler->HandleCommand(tmpLayer, &tmpHandled);
        }
    delete tmpLayer;
    }

CNavigationLink::CNavigationLink()
    : iLogWriter(nullptr), iReplyTimeout(KReplyTimeoutMilliseconds), iLinkDown(false), iFolderScanner(nullptr),
      iWaitingScanner(nullptr)
    {
    ClearReplyFields();
    }

CNavigationLink::~CNavigationLink()
    {
    delete iFolderScanner;
    delete iWaitingScanner;
    }

void CNavigationLink::ClearReplyFields()
    {
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        iReplyFields[tmpIndex][0] = '\0';
        }
    }

void CNavigationLink::WriteLog(const char* aFormat, ...)
    {
    char tmpLine[KLogSize];
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpLength = vsnprintf(tmpLine, sizeof(tmpLine), aFormat, tmpArguments);
    va_end(tmpArguments);
    if (tmpLength >= KLogSize)
        {
        // A cut line still ends its line.
        tmpLine[KLogSize - 2] = '\n';
        }
    PassSdkLine(iLogWriter, tmpLine, tmpLength < 0 ? 0 : tmpLength < KLogSize ? tmpLength : KLogSize - 1);
    }

char* MakeFieldSafe(const char* aSource, char* aTarget, int aTargetSize)
    {
    if (aTarget == nullptr || aTargetSize <= 0)
        {
        return aTarget;
        }
    if (aSource == nullptr)
        {
        aSource = "";
        }
    int tmpAt = 0;
    for (; tmpAt < aTargetSize - 1 && aSource[tmpAt] != '\0'; ++tmpAt)
        {
        char tmpChar = aSource[tmpAt];
        if (tmpChar == '|')
            {
            tmpChar = '/';
            }
        else if (tmpChar == '\n' || tmpChar == '\r')
            {
            tmpChar = ' ';
            }
        aTarget[tmpAt] = tmpChar;
        }
    aTarget[tmpAt] = '\0';
    return aTarget;
    }

bool ParseMarkerName(const char* aName, const char* aAppName, TMarkerName* aMarker)
    {
    if (aName == nullptr || aAppName == nullptr || aMarker == nullptr || !TextEndsWith(aName, KMarkerSuffix))
        {
        return false;
        }
    const size_t tmpLength = strlen(aName);
    if (tmpLength > static_cast<size_t>(KMaxExchangeName))
        {
        return false;
        }
    // A.B.C.D before the suffix: three dots, and none in D.
    const size_t tmpStemLength = tmpLength - (sizeof(KMarkerSuffix) - 1);
    const char* tmpParts[4];
    size_t tmpPartLengths[4];
    size_t tmpStart = 0;
    for (int tmpPart = 0; tmpPart < 3; ++tmpPart)
        {
        const char* tmpDot = static_cast<const char*>(memchr(aName + tmpStart, '.', tmpStemLength - tmpStart));
        if (tmpDot == nullptr)
            {
            return false;
            }
        tmpParts[tmpPart] = aName + tmpStart;
        tmpPartLengths[tmpPart] = static_cast<size_t>(tmpDot - tmpParts[tmpPart]);
        tmpStart = static_cast<size_t>(tmpDot - aName) + 1;
        }
    tmpParts[3] = aName + tmpStart;
    tmpPartLengths[3] = tmpStemLength - tmpStart;
    if (memchr(tmpParts[3], '.', tmpPartLengths[3]) != nullptr)
        {
        return false;
        }
    // A sender that starts with ">>" would be taken for the library's wide
    // text when the names are built again, so its files could never be found.
    if (tmpPartLengths[0] >= 2 && tmpParts[0][0] == '>' && tmpParts[0][1] == '>')
        {
        return false;
        }
    if (tmpPartLengths[1] != strlen(aAppName) || strncasecmp(tmpParts[1], aAppName, tmpPartLengths[1]) != 0)
        {
        return false;
        }
    if (!ReadPlainDecimal(tmpParts[2], tmpPartLengths[2], &aMarker->iProcessId)
        || !ReadPlainDecimal(tmpParts[3], tmpPartLengths[3], &aMarker->iMessageId))
        {
        return false;
        }
    // 0xFFFFFFFF as a pid would be taken for "this process".
    if (aMarker->iProcessId == UINT32_MAX)
        {
        return false;
        }
    memcpy(aMarker->iSender, tmpParts[0], tmpPartLengths[0]);
    aMarker->iSender[tmpPartLengths[0]] = '\0';
    memcpy(aMarker->iReceiver, tmpParts[1], tmpPartLengths[1]);
    aMarker->iReceiver[tmpPartLengths[1]] = '\0';
    return true;
    }

namespace
{
// Only a marker for this program is worth a look: most names in the folder
// belong to others and are passed over without a stat.
bool IsMarkerForApp(const char* aName, void* aAppName)
    {
    TMarkerName tmpMarker;
    return ParseMarkerName(aName, static_cast<const char*>(aAppName), &tmpMarker);
    }
}

namespace
{
// A scanner of the message folder, kept from one look to the next in
// aScanner, so that its listing buffer is not made again for each look. The
// folder's path is fixed; the scanner resolves it at every listing.
CFileScanner* KeptFolderScanner(CFileScanner*& aScanner)
    {
    if (aScanner != nullptr)
        {
        return aScanner;
        }
    // Not kept open between listings: a folder held open and then removed
    // would report nothing to the watch until it was closed.
    aScanner = new (std::nothrow)
        CFileScanner(TString(KSdkMessageFolder, static_cast<int>(sizeof(KSdkMessageFolder)) - 1), KFilesOnly);
    return aScanner;
    }
}

namespace
{
// The marker a listed entry names, when it is a regular file of the form
// PollCommands takes for aAppName.
bool EntryMarker(const TFileScanEntry& aEntry, const char* aAppName, TMarkerName* aMarker)
    {
    if (aEntry.iIsRegularFile == 0)
        {
        return false; // a FIFO, socket or device under a marker's name
        }
    char tmpName[256];
    const int tmpNameLength = aEntry.iNameLength < 255 ? aEntry.iNameLength : 255;
    TString tmpView = aEntry.iPath->Right(tmpNameLength);
    memcpy(tmpName, tmpView.Ptr(), static_cast<size_t>(tmpView.Length()));
    tmpName[tmpView.Length()] = '\0';
    return ParseMarkerName(tmpName, aAppName, aMarker);
    }
}

// Hands the command kept from a reply's place to aHandler, as if it had just
// been read from its files.
void CNavigationLink::HandlePendingCommand(MCommandHandlerInterface* aHandler)
    {
    uint32_t tmpId = 0;
    CTomTomFileLayer* tmpLayer = iPendingCommand.Take(&tmpId);
    CTomTomFileLayer::CSession tmpHandled(static_cast<int32_t>(tmpId));
    if (tmpLayer != nullptr)
        {
        iLinkDown = false;
        aHandler->HandleCommand(tmpLayer, &tmpHandled);
        }
    delete tmpLayer;
    }

// Remembers aLayer's request aId as one that no longer waits for its reply.
void CNavigationLink::NoteAbandoned(MTomTomCommunicationLayerInterface* aLayer, uint32_t aId)
    {
    const CTomTomFileLayer* tmpFileLayer = aLayer->AsFileLayer();
    if (tmpFileLayer != nullptr)
        {
        iAbandonedRequests.Note(tmpFileLayer->ProcessId(), aId);
        }
    }

// After a request's Receive: when what came in the reply's place is a
// command, keeps it for the dispatcher and returns true (the wait goes on).
bool CNavigationLink::KeepCommandFromReplysPlace(MTomTomCommunicationLayerInterface* aLayer, uint32_t aId)
    {
    const CTomTomFileLayer* tmpFileLayer = aLayer->AsFileLayer();
    if (tmpFileLayer == nullptr || aLayer->LastReceive() != EReceiveRead || aLayer->ArgumentCount() < 1
        || !IsHandledCommand(aLayer->Argument(0)))
        {
        return false;
        }
    WriteLog("%9d Command %s in the place of the reply to request %u %s\n", ClockStamp(), aLayer->Argument(0),
                static_cast<unsigned int>(aId), iPendingCommand.IsEmpty() ? "kept for the next poll" : "dropped");
    iPendingCommand.Keep(*tmpFileLayer, aLayer, aId);
    return true;
    }

void CNavigationLink::PollCommands(const char* aAppName, MCommandHandlerInterface* aHandler)
    {
    if (aAppName == nullptr || aHandler == nullptr)
        {
        return;
        }
    if (!iPendingCommand.IsEmpty())
        {
        HandlePendingCommand(aHandler);
        }
    CFileScanner* tmpScanner = KeptFolderScanner(iFolderScanner);
    if (tmpScanner == nullptr)
        {
        return;
        }
    tmpScanner->SetNameFilter(&IsMarkerForApp, const_cast<char*>(aAppName));
    for (const TFileScanEntry* tmpEntry = tmpScanner->First(); tmpEntry != nullptr; tmpEntry = tmpScanner->Next())
        {
        TMarkerName tmpMarker;
        if (EntryMarker(*tmpEntry, aAppName, &tmpMarker))
            {
            HandleMarker(tmpMarker, aHandler);
            }
        }
    }

bool CNavigationLink::IsCommandWaiting(const char* aAppName)
    {
    if (aAppName == nullptr)
        {
        return false;
        }
    if (!iPendingCommand.IsEmpty())
        {
        return true; // a command that came in a reply's place
        }
    if (KeptFolderScanner(iWaitingScanner) == nullptr)
        {
        return false;
        }
    iWaitingScanner->SetNameFilter(&IsMarkerForApp, const_cast<char*>(aAppName));
    for (const TFileScanEntry* tmpEntry = iWaitingScanner->First(); tmpEntry != nullptr;
         tmpEntry = iWaitingScanner->Next())
        {
        TMarkerName tmpMarker;
        if (EntryMarker(*tmpEntry, aAppName, &tmpMarker) && !TakeLateReply(tmpMarker))
            {
            // Read to its end, so the next First starts a fresh listing.
            while (iWaitingScanner->Next() != nullptr)
                {
                }
            return true;
            }
        }
    return false;
    }

const char* DescribeSendOutcome(ESendOutcome aOutcome)
    {
    switch (aOutcome)
        {
        case ESendReplied:
            return "replied";
        case ESendNoStatus:
            return "reply without a status";
        case ESendReplyLost:
            return "reply gone before it was read";
        case ESendNoReply:
            return "no reply in time";
        case ESendLinkDown:
            return "not sent, link down";
        case ESendNotWritten:
            return "not sent, request not written";
        case ESendGaveWay:
            return "wait given up for a command";
        }
    return "unknown outcome";
    }

char* DescribeSendResult(const TSendResult& aResult, char* aText, int aSize)
    {
    if (aText == nullptr || aSize <= 0)
        {
        return aText;
        }
    if (aResult.iOutcome == ESendReplied)
        {
        snprintf(aText, static_cast<size_t>(aSize), "status %d", static_cast<int>(aResult.iStatus));
        }
    else
        {
        snprintf(aText, static_cast<size_t>(aSize), "%s", DescribeSendOutcome(aResult.iOutcome));
        }
    return aText;
    }

TSendResult CNavigationLink::SendCommand(const char* aCommandLine, MTomTomCommunicationLayerInterface* aLayer, MReplyWaitBreak* aBreak)
    {
    if (aCommandLine == nullptr)
        {
        aCommandLine = "";
        }
    if (iLinkDown)
        {
        WriteLog("%9d Link down, not sent: %s\n", ClockStamp(), aCommandLine);
        ClearReplyFields();
        return Outcome(ESendLinkDown);
        }
    TSdkLine().Literal("Send Command ").Text(aCommandLine).Write(iLogWriter);
    if (aLayer == nullptr)
        {
        ClearReplyFields();
        return Outcome(ESendNotWritten);
        }
    aLayer->BeginRequest();
    MTomTomSession* tmpSession = nullptr;
    if (aLayer->AddArgument(aCommandLine) >= 0)
        {
        tmpSession = aLayer->Send();
        }
    const bool tmpSent = tmpSession != nullptr;
    const uint32_t tmpId = tmpSent ? static_cast<uint32_t>(static_cast<CTomTomFileLayer::CSession*>(tmpSession)->iId) : 0;
    const TMonotonicTime tmpDeadline = MonotonicClock() + iReplyTimeout;
    for (;;)
        {
        aLayer->BeginRequest();
        const EReplyWait tmpWait = !tmpSent ? EReplyCame
                                   : tmpSession == nullptr ? EReplyTimedOut
                                                           : WaitForReply(aLayer, tmpSession, tmpDeadline, aBreak);
        if (tmpWait != EReplyCame)
            {
            const bool tmpTakenBack = aLayer->Withdraw(tmpSession);
            NoteAbandoned(aLayer, tmpId);
            ClearReplyFields();
            if (tmpWait == EReplyGivenWay)
                {
                WriteLog("%9d Reply wait given up for a command, %s\n", ClockStamp(),
                            tmpTakenBack ? "request taken back" : "request was taken");
                return Outcome(ESendGaveWay);
                }
            iLinkDown = true;
            WriteLog("%9d No reply within %u ms, %s; link down until the next command\n", ClockStamp(),
                        iReplyTimeout, tmpTakenBack ? "request taken back" : "request was taken");
            return Outcome(ESendNoReply);
            }
        aLayer->Receive(tmpSession);
        if (!tmpSent || !KeepCommandFromReplysPlace(aLayer, tmpId))
            {
            break;
            }
        tmpSession = new (std::nothrow) CTomTomFileLayer::CSession(static_cast<int32_t>(tmpId));
        }
    if (aLayer->LastReceive() == EReceiveTooLarge && aLayer->AsFileLayer() != nullptr)
        {
        LogRefused("Reply", aLayer->AsFileLayer(), tmpId);
        }
    const int tmpCount = aLayer->ArgumentCount();
    TSdkLine().Literal("Number of Fields =").Number(tmpCount).Write(iLogWriter);
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        if (tmpIndex >= tmpCount)
            {
            iReplyFields[tmpIndex][0] = '\0';
            continue;
            }
        const char* tmpField = aLayer->Argument(tmpIndex);
        TSdkLine().Number(tmpIndex).Literal("\t:").Text(tmpField).Write(iLogWriter);
        CopyReplyField(iReplyFields[tmpIndex], tmpField);
        }
    if (!tmpSent)
        {
        return Outcome(ESendNotWritten);
        }
    // A marker whose message vanished before it was read is no answer: the
    // request may or may not have been carried out.
    if (!aLayer->ReplyFileRead())
        {
        return Outcome(ESendReplyLost);
        }
    TSendResult tmpResult = Outcome(ESendReplied);
    if (tmpCount < 1 || !ReadStatus(aLayer->Argument(0), &tmpResult.iStatus))
        {
        WriteLog("%9d Reply without a status, taken as failed\n", ClockStamp());
        return Outcome(ESendNoStatus);
        }
    return tmpResult;
    }
