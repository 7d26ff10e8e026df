#include "sdk/CTomTomFileLayer.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "lib/CFile.h"
#include "lib/DeviceRoot.h"
#include "lib/SystemPath.h"
#include "lib/TString.h"
#include "sdk/CCsvArguments.h"
#include "sdk/SdkCommands.h"

namespace
{
const char KMessageFormat[] = "%s.%s.%u.%u.message";
const char KMarkerFormat[] = "%s.%s.%u.%u.finished";
const unsigned int KMessageDirectory = KSystemDirSdkMessages; // "/var/run/"

void CopyName(char* aTarget, const char* aSource)
    {
    if (aSource == nullptr)
        {
        aSource = "";
        }
    snprintf(aTarget, CTomTomFileLayer::KNameSize, "%s", aSource);
    }

// Builds "/var/run/" + the formatted file name into the shared system path
// and returns it, or null when the whole path would not fit: a cut name
// would name another file than the one the peer writes or reads.
TString* BuildPath(const char* aFormat, const char* aSender, const char* aReceiver, uint32_t aPid, uint32_t aId)
    {
    const int tmpNameLength = snprintf(nullptr, 0, aFormat, aSender, aReceiver, aPid, aId);
    TString& tmpPath = SystemPath(KMessageDirectory);
    if (tmpNameLength < 0 || tmpPath.Length() + tmpNameLength > CTomTomFileLayer::KPathSize - 1)
        {
        return nullptr;
        }
    TStringBuffer<CTomTomFileLayer::KPathSize> tmpName;
    tmpName.Format(aFormat, aSender, aReceiver, aPid, aId);
    tmpPath.Append(tmpName);
    tmpPath.ZeroTerminate();
    return &tmpPath;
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
    const int tmpFile = open(tmpResolved, O_RDONLY | O_NONBLOCK | O_NOCTTY);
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
// 1024 bytes use the list's inline buffer; longer ones get a heap buffer of
// their size. False when the message is missing, not a regular file or
// cannot be opened; the list is then left as it was.
bool ReadMessage(TString& aPath, MArguments* aArguments)
    {
    struct stat tmpInfo;
    const int tmpFile = OpenRegularFile(aPath, &tmpInfo);
    if (tmpFile < 0)
        {
        return false;
        }
    const int64_t tmpNeeded = static_cast<int64_t>(tmpInfo.st_size) + 1;
    int tmpReadSize = CTomTomFileLayer::KReadSize;
    bool tmpHaveBuffer = true;
    if (tmpNeeded >= CTomTomFileLayer::KReadSize)
        {
        // Allocate resets the list; without memory the list stays empty and
        // nothing is read.
        tmpHaveBuffer = tmpNeeded <= INT32_MAX && aArguments->Allocate(static_cast<int>(tmpNeeded)) != 0;
        tmpReadSize = static_cast<int>(tmpNeeded);
        }
    else
        {
        aArguments->Reset();
        }
    if (tmpHaveBuffer)
        {
        ReadFirstLine(tmpFile, aArguments->Buffer(), tmpReadSize);
        aArguments->Parse();
        }
    close(tmpFile);
    return true;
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
    : MTomTomCommunicationLayerInterface(aArguments), iLastId(0), iProcessId(aProcessId), iReplyMode(0)
    {
    CopyName(iOwnName, aOwnName);
    CopyName(iPeerName, aPeerName);
    }

CTomTomFileLayer::~CTomTomFileLayer()
    {
    }

void CTomTomFileLayer::BeginRequest()
    {
    iReplyMode = 0;
    iArguments->Reset();
    }

void CTomTomFileLayer::BeginReply(MTomTomSession* aSession)
    {
    iReplyMode = 1;
    iArguments->Reset();
    if (aSession != nullptr)
        {
        iLastId = static_cast<int32_t>(static_cast<uint32_t>(SessionId(aSession)) - 1u);
        }
    }

int CTomTomFileLayer::AddArgument(const char* aText)
    {
    return iArguments->Append(aText);
    }

MTomTomSession* CTomTomFileLayer::Send()
    {
    iLastId = static_cast<int32_t>(static_cast<uint32_t>(iLastId) + 1u);
    const uint32_t tmpId = static_cast<uint32_t>(iLastId);
    TString* tmpPath = BuildPath(KMessageFormat, iOwnName, iPeerName, iProcessId, tmpId);
    CFile tmpFile;
    if (tmpPath == nullptr || tmpFile.OpenWrite(*tmpPath) != KErrNone)
        {
        return nullptr;
        }
    const char* tmpText = iArguments->Buffer();
    // Flushed here so that a full or failing medium shows before the marker.
    const bool tmpComplete = tmpFile.Write(tmpText, static_cast<int>(strlen(tmpText)) + 1) == KErrNone
                             && fflush(tmpFile.Stream()) == 0 && ferror(tmpFile.Stream()) == 0;
    tmpFile.Close();
    if (!tmpComplete)
        {
        // A short message must never get a marker: the peer would act on a
        // cut command. Take it away again and report the failure.
        DeleteFile(*tmpPath);
        return nullptr;
        }
    tmpPath = BuildPath(KMarkerFormat, iOwnName, iPeerName, iProcessId, tmpId);
    if (tmpPath == nullptr || tmpFile.OpenWrite(*tmpPath) != KErrNone)
        {
        return nullptr;
        }
    tmpFile.Write(KMarkerText, sizeof(KMarkerText));
    tmpFile.Close();
    if (iReplyMode != 0)
        {
        return nullptr;
        }
    return new (std::nothrow) CSession(iLastId);
    }

int CTomTomFileLayer::HasMessage(MTomTomSession* aSession)
    {
    if (aSession == nullptr)
        {
        return 0;
        }
    TString* tmpPath = BuildPath(KMarkerFormat, iPeerName, iOwnName, iProcessId,
                                 static_cast<uint32_t>(SessionId(aSession)));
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
    return 1;
    }

void CTomTomFileLayer::Receive(MTomTomSession* aSession)
    {
    iReplyFileRead = true;
    if (aSession == nullptr)
        {
        iArguments->Reset();
        return;
        }
    const uint32_t tmpId = static_cast<uint32_t>(SessionId(aSession));
    if (BuildPath(KMarkerFormat, iPeerName, iOwnName, iProcessId, tmpId) == nullptr
        || !WaitForMarker(aSession, MonotonicClock() + ReplyTimeoutMilliseconds()))
        {
        // No file of that name can exist, or it did not come in time.
        iReplyFileRead = false;
        iArguments->Reset();
        delete aSession;
        return;
        }
    TString* tmpPath = BuildPath(KMessageFormat, iPeerName, iOwnName, iProcessId, tmpId);
    iReplyFileRead = tmpPath != nullptr && ReadMessage(*tmpPath, iArguments);
    tmpPath = BuildPath(KMarkerFormat, iPeerName, iOwnName, iProcessId, tmpId);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    tmpPath = BuildPath(KMessageFormat, iPeerName, iOwnName, iProcessId, tmpId);
    if (tmpPath != nullptr && iReplyFileRead)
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
    const uint32_t tmpId = static_cast<uint32_t>(SessionId(aSession));
    delete aSession;
    TString* tmpPath = BuildPath(KMarkerFormat, iOwnName, iPeerName, iProcessId, tmpId);
    // The peer takes the marker first: once it is gone, the message is the
    // peer's to read and remove.
    if (tmpPath == nullptr || DeleteFile(*tmpPath) != KErrNone)
        {
        return false;
        }
    tmpPath = BuildPath(KMessageFormat, iOwnName, iPeerName, iProcessId, tmpId);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    return true;
    }
