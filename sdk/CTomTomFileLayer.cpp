// The file-based link's files: a message and its marker written and synced
// in order, and a received message read back into its arguments.
#include "sdk/CTomTomFileLayer.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "lib/DecimalText.h"
#include "lib/DeviceFiles.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/TString.h"
#include "sdk/CCsvArguments.h"
#include "sdk/MessageIds.h"
#include "sdk/ReplyTimeout.h"

namespace
{
// A message's file is "SENDER.RECEIVER.PID.ID.message", its marker the same
// name ending in ".finished".
const char KMessageEnding[] = ".message";
const char KMarkerEnding[] = ".finished";
const int KMessageEndingLength = static_cast<int>(sizeof(KMessageEnding)) - 1;
const int KMarkerEndingLength = static_cast<int>(sizeof(KMarkerEnding)) - 1;
const bool KMarker = true;
const bool KMessage = false;

void CopyName(char* aTarget, const char* aSource)
    {
    if (aSource == nullptr)
        {
        aSource = "";
        }
    snprintf(aTarget, CTomTomFileLayer::KNameSize, "%s", aSource);
    }

// Appends aText (aLength bytes) to aName at aAt; false when it does not fit
// in KPathSize bytes with the NUL.
bool PutName(char* aName, int& aAt, const char* aText, int aLength)
    {
    if (aLength > CTomTomFileLayer::KPathSize - 1 - aAt)
        {
        return false;
        }
    memcpy(aName + aAt, aText, static_cast<size_t>(aLength));
    aAt += aLength;
    return true;
    }

bool PutText(char* aName, int& aAt, const char* aText)
    {
    return PutName(aName, aAt, aText, static_cast<int>(strnlen(aText, CTomTomFileLayer::KPathSize)));
    }

// "." and aValue in decimal.
bool PutNumber(char* aName, int& aAt, uint32_t aValue)
    {
    char tmpText[KDecimalTextSize + 1];
    tmpText[0] = '.';
    return PutName(aName, aAt, tmpText, 1 + UnsignedDecimalText(aValue, tmpText + 1));
    }

int32_t SessionId(MTomTomSession* aSession)
    {
    return static_cast<CTomTomFileLayer::CSession*>(aSession)->iId;
    }

// Opens aPath for reading only when it is a regular file, without ever
// blocking: opening a FIFO for reading would wait for a writer, for ever if
// none comes. The descriptor, with aInfo filled, or -1.
int OpenRegularFile(TString& aPath, struct stat* aInfo)
    {
    char tmpResolved[KMaxDevicePathSize];
    ResolvePath(aPath, tmpResolved, sizeof(tmpResolved));
    const int tmpFile = open(tmpResolved, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (tmpFile < 0)
        {
        return -1;
        }
    if (fstat(tmpFile, aInfo) != 0 || !S_ISREG(aInfo->st_mode))
        {
        close(tmpFile);
        return -1;
        }
    return tmpFile;
    }

// Reads up to aSize - 1 bytes of aFile into aBuffer and ends the text after
// its first line feed, or at its end. A read that fails leaves what came.
void ReadFirstLine(int aFile, char* aBuffer, int aSize)
    {
    int tmpCount = 0;
    while (tmpCount < aSize - 1)
        {
        const ssize_t tmpRead = read(aFile, aBuffer + tmpCount, static_cast<size_t>(aSize - 1 - tmpCount));
        if (tmpRead <= 0)
            {
            break;
            }
        const void* tmpLineEnd = memchr(aBuffer + tmpCount, '\n', static_cast<size_t>(tmpRead));
        if (tmpLineEnd != nullptr)
            {
            tmpCount = static_cast<int>(static_cast<const char*>(tmpLineEnd) - aBuffer) + 1;
            break;
            }
        tmpCount += static_cast<int>(tmpRead);
        }
    aBuffer[tmpCount] = '\0';
    }

// Reads the message at aPath into aArguments and parses it. Texts under
// 1024 bytes use the list's inline buffer; longer ones, up to the largest a
// message may be, get a heap buffer of their size. A larger file is not read
// at all (EReceiveTooLarge). EReceiveNoMessage when the message is missing,
// not a regular file or cannot be opened; the list is then left as it was.
// aSize gets the file's size.
EReceiveResult ReadMessage(TString& aPath, MArguments* aArguments, int32_t* aSize)
    {
    struct stat tmpInfo;
    *aSize = 0;
    const int tmpFile = OpenRegularFile(aPath, &tmpInfo);
    if (tmpFile < 0)
        {
        return EReceiveNoMessage;
        }
    *aSize = tmpInfo.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tmpInfo.st_size);
    if (*aSize > CTomTomFileLayer::KMaxMessageSize)
        {
        close(tmpFile);
        aArguments->Reset();
        return EReceiveTooLarge;
        }
    const int tmpNeeded = static_cast<int>(*aSize) + 1;
    int tmpReadSize = CTomTomFileLayer::KReadSize;
    bool tmpHaveBuffer = true;
    if (tmpNeeded >= CTomTomFileLayer::KReadSize)
        {
        // Allocate resets the list; without memory the list stays empty and
        // nothing is read.
        tmpHaveBuffer = aArguments->Allocate(tmpNeeded) != 0;
        tmpReadSize = tmpNeeded;
        }
    else
        {
        aArguments->Reset();
        }
    if (tmpHaveBuffer)
        {
        // A file that grew since fstat is still read no further than that.
        ReadFirstLine(tmpFile, aArguments->Buffer(), tmpReadSize);
        aArguments->Parse();
        }
    close(tmpFile);
    return EReceiveRead;
    }
}

CTomTomFileLayer* CTomTomFileLayer::Create(const char* aOwnName, const char* aPeerName, int aProcessId)
    {
    CCsvArguments* tmpArguments = new (std::nothrow) CCsvArguments('|');
    if (tmpArguments == nullptr)
        {
        return nullptr;
        }
    const uint32_t tmpPid = aProcessId == -1 ? static_cast<uint32_t>(getpid()) : static_cast<uint32_t>(aProcessId);
    CTomTomFileLayer* tmpLayer = new (std::nothrow) CTomTomFileLayer(tmpArguments, aOwnName, aPeerName, tmpPid);
    if (tmpLayer == nullptr)
        {
        delete tmpArguments;
        }
    return tmpLayer;
    }

CTomTomFileLayer::CTomTomFileLayer(MArguments* aArguments, const char* aOwnName, const char* aPeerName,
                                   uint32_t aProcessId)
    : MTomTomCommunicationLayerInterface(aArguments), iLastId(0), iProcessId(aProcessId), iReplyMode(0), iReplyId(0),
      iMarkerSeen(false), iMarkerSeenId(0)
    {
    CopyName(iOwnName, aOwnName);
    CopyName(iPeerName, aPeerName);
    BuildStem(iOutgoing, iOwnName, iPeerName, iProcessId);
    BuildStem(iIncoming, iPeerName, iOwnName, iProcessId);
    }

// Builds "/var/run/SENDER.RECEIVER.PID." into aPath; its stem is -1 when the
// name could not be kept as it is (a cut name would name another file than
// the one the peer writes or reads).
void CTomTomFileLayer::BuildStem(TExchangePath& aPath, const char* aSender, const char* aReceiver, uint32_t aPid)
    {
    aPath.iPath.SetLength(0);
    aPath.iStem = -1;
    aPath.iIdEnd = -1;
    aPath.iId = 0;
    if (aSender[0] == '>' && aSender[1] == '>')
        {
        // The library's strings take text that starts with ">>" for their
        // wide form: such a name would become another one on the way.
        return;
        }
    char tmpName[KPathSize];
    int tmpLength = 0;
    if (!PutName(tmpName, tmpLength, KSdkMessageFolder, static_cast<int>(sizeof(KSdkMessageFolder)) - 1) || !PutText(tmpName, tmpLength, aSender)
        || !PutName(tmpName, tmpLength, ".", 1) || !PutText(tmpName, tmpLength, aReceiver)
        || !PutNumber(tmpName, tmpLength, aPid) || !PutName(tmpName, tmpLength, ".", 1))
        {
        return;
        }
    aPath.iPath.Copy(tmpName, tmpLength);
    aPath.iStem = tmpLength;
    }

TString* CTomTomFileLayer::PathOf(TExchangePath& aPath, uint32_t aId, const char* aEnding, int aEndingLength)
    {
    if (aPath.iStem < 0)
        {
        return nullptr;
        }
    // Written in place: the stem never starts with ">>", so the text is
    // narrow and each byte is one character.
    char* const tmpText = aPath.iPath.Ptr();
    if (aPath.iIdEnd < 0 || aPath.iId != aId)
        {
        // Another id: its digits after the stem, once for all its files.
        char tmpDigits[KDecimalTextSize];
        const int tmpCount = UnsignedDecimalText(aId, tmpDigits);
        if (aPath.iStem + tmpCount > KPathSize - 1)
            {
            return nullptr;
            }
        memcpy(tmpText + aPath.iStem, tmpDigits, static_cast<size_t>(tmpCount));
        aPath.iIdEnd = aPath.iStem + tmpCount;
        aPath.iId = aId;
        }
    const int tmpLength = aPath.iIdEnd + aEndingLength;
    if (tmpLength > KPathSize - 1)
        {
        return nullptr;
        }
    memcpy(tmpText + aPath.iIdEnd, aEnding, static_cast<size_t>(aEndingLength));
    tmpText[tmpLength] = '\0';
    aPath.iPath.SetLength(tmpLength);
    return &aPath.iPath;
    }

TString* CTomTomFileLayer::OutgoingPath(uint32_t aId, bool aMarker)
    {
    return aMarker ? PathOf(iOutgoing, aId, KMarkerEnding, KMarkerEndingLength)
                   : PathOf(iOutgoing, aId, KMessageEnding, KMessageEndingLength);
    }

TString* CTomTomFileLayer::IncomingPath(uint32_t aId, bool aMarker)
    {
    return aMarker ? PathOf(iIncoming, aId, KMarkerEnding, KMarkerEndingLength)
                   : PathOf(iIncoming, aId, KMessageEnding, KMessageEndingLength);
    }

CTomTomFileLayer::~CTomTomFileLayer()
    {
    }

void CTomTomFileLayer::BeginRequest()
    {
    iMarkerSeen = false;
    iReplyMode = 0;
    iArguments->Reset();
    }

void CTomTomFileLayer::BeginReply(MTomTomSession* aSession)
    {
    iMarkerSeen = false;
    iReplyMode = 1;
    iArguments->Reset();
    if (aSession != nullptr)
        {
        iReplyId = SessionId(aSession);
        }
    }

int CTomTomFileLayer::AddArgument(const char* aText)
    {
    return iArguments->Append(aText);
    }

MTomTomSession* CTomTomFileLayer::Send()
    {
    iMarkerSeen = false;
    const uint32_t tmpId = iReplyMode != 0 ? static_cast<uint32_t>(iReplyId) : NextMessageId();
    iLastId = static_cast<int32_t>(tmpId);
    TString* tmpPath = OutgoingPath(tmpId, KMessage);
    const char* tmpText = iArguments->Buffer();
    // Written whole and synced, or not at all: a short message must never get
    // a marker, the peer would act on a cut command.
    if (tmpPath == nullptr || WriteNewFile(*tmpPath, tmpText, static_cast<int>(strlen(tmpText)) + 1) != EFileOk)
        {
        return nullptr;
        }
    tmpPath = OutgoingPath(tmpId, KMarker);
    if (tmpPath == nullptr || WriteNewFile(*tmpPath, KMarkerText, sizeof(KMarkerText)) != EFileOk)
        {
        return nullptr;
        }
    if (iReplyMode != 0)
        {
        return nullptr;
        }
    return new (std::nothrow) CSession(iLastId);
    }

int CTomTomFileLayer::HasMessage(MTomTomSession* aSession)
    {
    iMarkerSeen = false;
    if (aSession == nullptr)
        {
        return 0;
        }
    const uint32_t tmpId = static_cast<uint32_t>(SessionId(aSession));
    TString* tmpPath = IncomingPath(tmpId, KMarker);
    if (tmpPath == nullptr)
        {
        return 0;
        }
    struct stat tmpInfo;
    const int tmpFile = OpenRegularFile(*tmpPath, &tmpInfo);
    if (tmpFile < 0)
        {
        return 0;
        }
    close(tmpFile);
    iMarkerSeen = true;
    iMarkerSeenId = tmpId;
    return 1;
    }

void CTomTomFileLayer::Receive(MTomTomSession* aSession)
    {
    iLastReceive = EReceiveNoSession;
    iLastMessageSize = 0;
    if (aSession == nullptr)
        {
        iArguments->Reset();
        return;
        }
    const uint32_t tmpId = static_cast<uint32_t>(SessionId(aSession));
    // Just found by HasMessage (the reply wait asks it last): not looked
    // for again.
    const bool tmpSeen = iMarkerSeen && iMarkerSeenId == tmpId;
    iMarkerSeen = false;
    if (IncomingPath(tmpId, KMarker) == nullptr
        || (!tmpSeen && !WaitForMarker(aSession, MonotonicClock() + KReplyTimeoutMilliseconds)))
        {
        // No file of that name can exist, or it did not come in time.
        iLastReceive = EReceiveNoMarker;
        iArguments->Reset();
        delete aSession;
        return;
        }
    TString* tmpPath = IncomingPath(tmpId, KMessage);
    iLastReceive = tmpPath != nullptr ? ReadMessage(*tmpPath, iArguments, &iLastMessageSize) : EReceiveNoMessage;
    tmpPath = IncomingPath(tmpId, KMarker);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    tmpPath = IncomingPath(tmpId, KMessage);
    if (tmpPath != nullptr && iLastReceive != EReceiveNoMessage)
        {
        // Something else under the message's name (a FIFO, say) is not ours
        // to remove.
        DeleteFile(*tmpPath);
        }
    delete aSession;
    }

bool CTomTomFileLayer::WaitForMarker(MTomTomSession* aSession, TMonotonicTime aDeadline)
    {
    while (HasMessage(aSession) == 0)
        {
        if (MonotonicClock() >= aDeadline)
            {
            return false;
            }
        WaitForMessageFolder(aDeadline);
        }
    return true;
    }

bool CTomTomFileLayer::Withdraw(MTomTomSession* aSession)
    {
    if (aSession == nullptr)
        {
        return false;
        }
    iMarkerSeen = false;
    const uint32_t tmpId = static_cast<uint32_t>(SessionId(aSession));
    delete aSession;
    TString* tmpPath = OutgoingPath(tmpId, KMarker);
    // The peer takes the marker first: once it is gone, the message is the
    // peer's to read and remove.
    if (tmpPath == nullptr || DeleteFile(*tmpPath) != EFileOk)
        {
        return false;
        }
    tmpPath = OutgoingPath(tmpId, KMessage);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    return true;
    }

void CTomTomFileLayer::Discard(const char* aSender, const char* aReceiver, uint32_t aPid, uint32_t aId)
    {
    TExchangePath tmpPath;
    BuildStem(tmpPath, aSender, aReceiver, aPid);
    // The marker first: a peer never acts on a message without it.
    TString* tmpFile = PathOf(tmpPath, aId, KMarkerEnding, KMarkerEndingLength);
    if (tmpFile != nullptr)
        {
        DeleteFile(*tmpFile);
        }
    tmpFile = PathOf(tmpPath, aId, KMessageEnding, KMessageEndingLength);
    if (tmpFile != nullptr)
        {
        DeleteFile(*tmpFile);
        }
    }
