#include "tools/sim/support/NavPeer.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"
#include "tools/sim/support/Ov2Store.h"

const char KNavFolder[] = "/sim";
const char KNavFlashLog[] = "/sim/flash.log";
const char KNavRequestLog[] = "/sim/requests.log";
const char KNavPidFile[] = "/sim/nav.pid";
const char KNavStopFile[] = "/sim/nav.stop";
const char KNavDropmarkFile[] = "/sim/nav.dropmark";
const char KNavFaultsFile[] = "/sim/nav.faults";

namespace
{

// Opens and closes the log for each line, so a line has left this process's buffer once the call
// returns. A failure is only reported on stderr; the command being logged still goes on.
void AppendLine(const char* aDevicePath, const std::string& aLine)
    {
    // The result is ignored because the folder usually exists already; if it truly cannot be made,
    // the fopen below fails and reports it.
    mkdir(TDevicePath(KNavFolder).Ptr(), 0755);
    FILE* tmpFile = fopen(TDevicePath(aDevicePath).Ptr(), "ab");
    if (tmpFile == nullptr)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot write %s\n", aDevicePath);
        return;
        }
    fprintf(tmpFile, "%s\n", aLine.c_str());
    fclose(tmpFile);
    }

// Fields are not escaped, so a '|' inside one looks like a separator in the log. An empty request
// gives an empty line.
std::string Join(const std::vector<std::string>& aFields)
    {
    std::string tmpText;
    for (size_t tmpIndex = 0; tmpIndex < aFields.size(); ++tmpIndex)
        {
        tmpText += (tmpIndex > 0 ? "|" : "") + aFields[tmpIndex];
        }
    return tmpText;
    }

// Reached only after Perform returned 0, so the first field is always the status "0". Commands
// without a case here, such as "AddPoiV01", get that status alone.
std::vector<std::string> DefaultReply(const std::string& aCommand, const std::vector<std::string>& aRequest)
    {
    if (aCommand == "GetSDKVersionInfoV01")
        {
        return {"0", "7", "1", "7.1 (simulated)"};
        }
    if (aCommand == "GetApplicationVersionV01")
        {
        return {"0", "9", "510", "Navigator 9.510 (simulated)"};
        }
    if (aCommand == "GetLocationInfoExV01")
        {
        // The requested position is echoed back, with "0" for a missing coordinate; the address
        // fields are fixed.
        const std::string tmpLongitude = aRequest.size() > 1 ? aRequest[1] : "0";
        const std::string tmpLatitude = aRequest.size() > 2 ? aRequest[2] : "0";
        return {"0", tmpLongitude, tmpLatitude, "GB", "High Street", "12", "SW1A 1AA", "London (Greater London)"};
        }
    if (aCommand == "GetUniqueDeviceIdV01")
        {
        return {"0", "FMSIM00001"};
        }
    return {"0"};
    }

int32_t AddPoi(const std::vector<std::string>& aRequest)
    {
    // AddPoiV01|category|longitude|latitude|name|default category
    int32_t tmpLongitude = 0;
    int32_t tmpLatitude = 0;
    // Five fields are required, the command included; the sixth, the default category, is not
    // read. The size test comes first because the parses index the vector.
    if (aRequest.size() < 5 || !Ov2ParseCoordinate(aRequest[2].c_str(), &tmpLongitude)
        || !Ov2ParseCoordinate(aRequest[3].c_str(), &tmpLatitude))
        {
        return KNavBadArguments;
        }
    std::string tmpFolder;
    char tmpPath[KMaxDevicePathSize];
    // The map folder is read anew for each request, so a changed "CurrentMap.dat" takes effect on
    // the next one. An unknown folder or a category that yields no path is reported as bad
    // arguments, not as a store failure.
    if (!ReadNavMapFolder(tmpFolder)
        || !Ov2CategoryPath(tmpFolder.c_str(), aRequest[1].c_str(), tmpPath, sizeof(tmpPath)))
        {
        return KNavBadArguments;
        }
    return Ov2AppendPoi(tmpPath, tmpLongitude, tmpLatitude, aRequest[4].c_str()) == 0 ? 0 : KNavStoreFailed;
    }

// Needs only the command and the category. As in AddPoi, status 1 means that no path could be
// formed and 2 that the store operation failed.
int32_t DeleteAllPoi(const std::vector<std::string>& aRequest)
    {
    std::string tmpFolder;
    char tmpPath[KMaxDevicePathSize];
    if (aRequest.size() < 2 || !ReadNavMapFolder(tmpFolder)
        || !Ov2CategoryPath(tmpFolder.c_str(), aRequest[1].c_str(), tmpPath, sizeof(tmpPath)))
        {
        return KNavBadArguments;
        }
    return Ov2Clear(tmpPath) == 0 ? 0 : KNavStoreFailed;
    }

// Performs the command's effect; its status (0 done).
int32_t Perform(const std::string& aCommand, const std::vector<std::string>& aRequest)
    {
    if (aCommand == "AddPoiV01")
        {
        return AddPoi(aRequest);
        }
    if (aCommand == "DeleteAllPoiV01")
        {
        return DeleteAllPoi(aRequest);
        }
    if (aCommand == "FlashMessageV01")
        {
        // A request without a text still logs an empty line, so the log keeps one entry per
        // message.
        AppendLine(KNavFlashLog, aRequest.size() > 1 ? aRequest[1] : "");
        return 0;
        }
    // Commands with no effect here that are still known. A command added to DefaultReply must be
    // listed here or handled above, or Answer returns -1 before reaching its default reply.
    static const char* const KPlainCommands[] = {"GetSDKVersionInfoV01", "GetApplicationVersionV01",
                                                 "GetLocationInfoExV01", "GetUniqueDeviceIdV01",
                                                 "MakeUserPoiVisibleV01", "SwitchMapV01"};
    for (const char* tmpKnown : KPlainCommands)
        {
        if (aCommand == tmpKnown)
            {
            return 0;
            }
        }
    return KNavUnknownCommand;
    }
}

std::vector<std::string> SplitReplyText(const std::string& aText)
    {
    std::vector<std::string> tmpFields;
    size_t tmpStart = 0;
    // Stopping at the end of the text is what makes a trailing separator optional: "0|7" and
    // "0|7|" both give two fields. Inner empty fields are kept, "0||7" giving three, and an empty
    // text gives none.
    while (tmpStart < aText.size())
        {
        const size_t tmpBar = aText.find('|', tmpStart);
        if (tmpBar == std::string::npos)
            {
            tmpFields.push_back(aText.substr(tmpStart));
            break;
            }
        tmpFields.push_back(aText.substr(tmpStart, tmpBar - tmpStart));
        tmpStart = tmpBar + 1;
        }
    return tmpFields;
    }

bool ReadNavMapFolder(std::string& aFolder)
    {
    // Cleared first so that each failure return leaves "".
    aFolder.clear();
    FILE* tmpFile = fopen(TDevicePath(KCurrentMapFile).Ptr(), "rb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    char tmpBuffer[4 + 256];
    const size_t tmpRead = fread(tmpBuffer, 1, sizeof(tmpBuffer), tmpFile);
    fclose(tmpFile);
    if (tmpRead < 4)
        {
        return false;
        }
    // The name follows a four-byte prefix, which is skipped unread. The buffer is not
    // NUL-terminated, so strnlen limits the search to the bytes actually read.
    aFolder.assign(tmpBuffer + 4, strnlen(tmpBuffer + 4, tmpRead - 4));
    return true;
    }

// Precedence is configured failure, configured reply, the status of the effect, default reply. The
// request is logged before any of these, so failed and unknown commands appear in the log too.
std::vector<std::string> CNavHandler::Answer(const std::vector<std::string>& aRequest)
    {
    AppendLine(KNavRequestLog, Join(aRequest));
    const std::string tmpCommand = aRequest.empty() ? "" : aRequest[0];
    const auto tmpFailure = iConfig.iFailures.find(tmpCommand);
    // Returns before Perform, so a configured failure leaves the store and the flash log
    // untouched.
    if (tmpFailure != iConfig.iFailures.end())
        {
        return {tmpFailure->second};
        }
    const int32_t tmpStatus = Perform(tmpCommand, aRequest);
    const auto tmpReply = iConfig.iReplies.find(tmpCommand);
    // Looked up after Perform, so the effect still happens; the configured reply then hides even a
    // non-zero status.
    if (tmpReply != iConfig.iReplies.end())
        {
        return tmpReply->second;
        }
    if (tmpStatus != 0)
        {
        return {std::to_string(tmpStatus)};
        }
    return DefaultReply(tmpCommand, aRequest);
    }

// Says whether this reply is to be dropped and uses up one of the remaining times. With a count of
// 2 the first two calls return true and the third false; a negative count is never decremented and
// so lasts forever.
bool CNavHandler::TakeSilent(const std::string& aCommand)
    {
    const auto tmpFound = iSilentLeft.find(aCommand);
    if (tmpFound == iSilentLeft.end() || tmpFound->second == 0)
        {
        return false;
        }
    if (tmpFound->second > 0)
        {
        --tmpFound->second;
        }
    return true;
    }

int32_t CNavHandler::HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession)
    {
    std::vector<std::string> tmpRequest;
    for (int tmpIndex = 0; tmpIndex < aLayer->ArgumentCount(); ++tmpIndex)
        {
        tmpRequest.push_back(aLayer->Argument(tmpIndex));
        }
    const std::vector<std::string> tmpReply = Answer(tmpRequest);
    const std::string tmpCommand = tmpRequest.empty() ? "" : tmpRequest[0];
    // Asked only after Answer, so the effect and the log entry exist although no reply is sent. A
    // dropped reply also skips the delay below.
    if (TakeSilent(tmpCommand))
        {
        return 0;
        }
    const auto tmpSlow = iConfig.iSlowMs.find(tmpCommand);
    if (tmpSlow != iConfig.iSlowMs.end())
        {
        // Milliseconds to microseconds, 250 becoming 250000. The sleep blocks the calling thread.
        usleep(static_cast<useconds_t>(tmpSlow->second) * 1000);
        }
    aLayer->BeginReply(aSession);
    for (const std::string& tmpField : tmpReply)
        {
        aLayer->AddArgument(tmpField.c_str());
        }
    aLayer->Send();
    return 0;
    }

int WriteUIOwnerWord(int32_t aPid)
    {
    // Opened without O_TRUNC: shrinking the file would pull the page from under processes that
    // have it mapped. Only the first four bytes are overwritten.
    const int tmpFile = open(TDevicePath(KUIRegistrationFile).Ptr(), O_RDWR | O_CREAT, 0644);
    if (tmpFile < 0)
        {
        return -1;
        }
    // Native byte order, as the processes that map the word read it.
    const bool tmpOk = pwrite(tmpFile, &aPid, sizeof(aPid), 0) == static_cast<ssize_t>(sizeof(aPid));
    close(tmpFile);
    return tmpOk ? 0 : -1;
    }

int SendDropmark(const char* aName, const char* aAppName, uint32_t aPid)
    {
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create(aName, aAppName, static_cast<int>(aPid));
    if (tmpLayer == nullptr)
        {
        return -1;
        }
    tmpLayer->BeginRequest();
    tmpLayer->AddArgument("Dropmark");
    // A null session means that the request was not sent. Otherwise the session belongs to this
    // function, which deletes it without waiting on it.
    MTomTomSession* tmpSession = tmpLayer->Send();
    delete tmpLayer;
    // No reply ever comes to "Dropmark".
    const int tmpResult = tmpSession != nullptr ? 0 : -1;
    delete tmpSession;
    return tmpResult;
    }
