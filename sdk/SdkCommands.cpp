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
#include "lib/SystemPath.h"
#include "lib/TString.h"
#include "sdk/CTomTomFileLayer.h"

char ReplyFields[KReplyFieldCount][KReplyFieldSize];

namespace
{
const unsigned int KMessageDirectory = KSystemDirSdkMessages; // "/var/run/"
const uint32_t KFilesOnly = CFileScanner::KFilesOnly;
const char KMarkerSuffix[] = ".finished";
const int KLogSize = 256;
// Longest file name of an exchange: "/var/run/" plus the name fit in 255.
const int KMaxExchangeName = 255 - 9;

TSdkLogWriter gLogWriter = nullptr;

void WriteSdkLog(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));

void WriteSdkLog(const char* aFormat, ...)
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
    if (gLogWriter != nullptr)
        {
        gLogWriter(tmpLine);
        return;
        }
    fputs(tmpLine, stdout);
    fflush(stdout);
    }

int ClockStamp()
    {
    return static_cast<int>(clock());
    }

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

int32_t StatusOf(const char* aField)
    {
    const long tmpValue = strtol(aField, nullptr, 0);
    if (tmpValue > INT32_MAX)
        {
        return INT32_MAX;
        }
    if (tmpValue < INT32_MIN)
        {
        return INT32_MIN;
        }
    return static_cast<int32_t>(tmpValue);
    }

void HandleMarker(const TMarkerName& aMarker, MCommandHandlerInterface* aHandler)
    {
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create(aMarker.iReceiver, aMarker.iSender,
                                                          static_cast<int>(aMarker.iProcessId));
    if (tmpLayer == nullptr)
        {
        return;
        }
    const int32_t tmpId = static_cast<int32_t>(aMarker.iMessageId);
    MTomTomSession* tmpIncoming = new (std::nothrow) CTomTomFileLayer::CSession(tmpId);
    MTomTomSession* tmpHandled = new (std::nothrow) CTomTomFileLayer::CSession(tmpId);
    if (tmpIncoming == nullptr || tmpHandled == nullptr)
        {
        // Leave the files for the next poll.
        delete tmpIncoming;
        delete tmpHandled;
        delete tmpLayer;
        return;
        }
    tmpLayer->Receive(tmpIncoming);
    aHandler->HandleCommand(tmpLayer, tmpHandled);
    delete tmpHandled;
    delete tmpLayer;
    }
}

void SetSdkLogWriter(TSdkLogWriter aWriter)
    {
    gLogWriter = aWriter;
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

void PollCommands(const char* aAppName, MCommandHandlerInterface* aHandler)
    {
    if (aAppName == nullptr || aHandler == nullptr)
        {
        return;
        }
    CFileScanner tmpScanner(SystemPath(KMessageDirectory), KFilesOnly);
    for (const TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        char tmpName[256];
        const int tmpNameLength = tmpEntry->iNameLength < 255 ? tmpEntry->iNameLength : 255;
        TString tmpView = tmpEntry->iPath->Right(tmpNameLength);
        memcpy(tmpName, tmpView.Ptr(), static_cast<size_t>(tmpView.Length()));
        tmpName[tmpView.Length()] = '\0';
        TMarkerName tmpMarker;
        if (ParseMarkerName(tmpName, aAppName, &tmpMarker))
            {
            HandleMarker(tmpMarker, aHandler);
            }
        }
    }

int32_t SendCommand(const char* aCommandLine, MTomTomCommunicationLayerInterface* aLayer)
    {
    if (aCommandLine == nullptr)
        {
        aCommandLine = "";
        }
    WriteSdkLog("%9d Send Command %s\n", ClockStamp(), aCommandLine);
    if (aLayer == nullptr)
        {
        for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
            {
            ReplyFields[tmpIndex][0] = '\0';
            }
        return KSendFailed;
        }
    aLayer->BeginRequest();
    MTomTomSession* tmpSession = nullptr;
    if (aLayer->AddArgument(aCommandLine) >= 0)
        {
        tmpSession = aLayer->Send();
        }
    const bool tmpSent = tmpSession != nullptr;
    aLayer->BeginRequest();
    aLayer->Receive(tmpSession);
    const int tmpCount = aLayer->ArgumentCount();
    WriteSdkLog("%9d Number of Fields =%d\n", ClockStamp(), tmpCount);
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        if (tmpIndex >= tmpCount)
            {
            ReplyFields[tmpIndex][0] = '\0';
            continue;
            }
        const char* tmpField = aLayer->Argument(tmpIndex);
        WriteSdkLog("%9d %d\t:%s\n", ClockStamp(), tmpIndex, tmpField);
        snprintf(ReplyFields[tmpIndex], KReplyFieldSize, "%s", tmpField);
        }
    // A marker whose message vanished before it was read is no answer: the
    // request may or may not have been carried out.
    if (!tmpSent || !aLayer->ReplyFileRead())
        {
        return KSendFailed;
        }
    return StatusOf(ReplyFields[0]);
    }
