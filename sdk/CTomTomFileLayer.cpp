#include "sdk/CTomTomFileLayer.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "lib/CFile.h"
#include "lib/SystemPath.h"
#include "lib/TString.h"
#include "sdk/CCsvArguments.h"

namespace
{
const char KMessageFormat[] = "%s.%s.%u.%u.message";
const char KMarkerFormat[] = "%s.%s.%u.%u.finished";
const char KMarkerText[] = "finish\n"; // written with its NUL: 8 bytes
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
    CFile tmpFile;
    if (tmpPath == nullptr || tmpFile.OpenRead(*tmpPath) != KErrNone)
        {
        return 0;
        }
    tmpFile.Close();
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
    if (BuildPath(KMarkerFormat, iPeerName, iOwnName, iProcessId, tmpId) == nullptr)
        {
        // No file of that name can exist: waiting for it would never end.
        iArguments->Reset();
        delete aSession;
        return;
        }
    while (HasMessage(aSession) == 0)
        {
        SleepMicroseconds(KPollMicroseconds);
        }
    TString* tmpPath = BuildPath(KMessageFormat, iPeerName, iOwnName, iProcessId, tmpId);
    CFile tmpFile;
    iReplyFileRead = tmpPath != nullptr && tmpFile.OpenRead(*tmpPath) == KErrNone;
    if (iReplyFileRead)
        {
        const int tmpNeeded = tmpFile.Size() + 1;
        int tmpReadSize = KReadSize;
        bool tmpHaveBuffer = true;
        if (tmpNeeded >= KReadSize)
            {
            // Allocate resets the list; without memory the list stays empty
            // and nothing is read.
            tmpHaveBuffer = iArguments->Allocate(tmpNeeded) != 0;
            tmpReadSize = tmpNeeded;
            }
        else
            {
            iArguments->Reset();
            }
        if (tmpHaveBuffer)
            {
            char* tmpBuffer = iArguments->Buffer();
            tmpFile.ReadLine(tmpBuffer, tmpReadSize);
            tmpBuffer[tmpReadSize - 1] = '\0';
            }
        tmpFile.Close();
        if (tmpHaveBuffer)
            {
            iArguments->Parse();
            }
        }
    tmpPath = BuildPath(KMarkerFormat, iPeerName, iOwnName, iProcessId, tmpId);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    tmpPath = BuildPath(KMessageFormat, iPeerName, iOwnName, iProcessId, tmpId);
    if (tmpPath != nullptr)
        {
        DeleteFile(*tmpPath);
        }
    delete aSession;
    }
