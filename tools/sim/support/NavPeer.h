#ifndef FIELDMARK_TOOLS_NAVPEER_H
#define FIELDMARK_TOOLS_NAVPEER_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "sdk/MCommandHandlerInterface.h"

// The simulated navigation application: speaks the message-file protocol
// from the navigation application's side inside a device root.
//
// Files it keeps under the root (device paths):
//   /sim/flash.log     every "FlashMessageV01" text, one a line, in order
//   /sim/requests.log  every request received, its fields joined by '|'
//   /sim/nav.pid       the serving process's id while it serves
//   /sim/nav.stop      created by "nav --stop"; a serving peer ends on it
//   /sim/nav.dropmark  created by "nav --dropmark --from-server"; the serving
//                      peer sends "Dropmark" itself and removes it
//   /sim/nav.faults    written by "nav --set ...": the serving peer's faults
//                      from then on, one option a line; removed once taken
// POIs go to "{map folder}{category}.ov2", the map folder read from
// "/mnt/sdcard/CurrentMap.dat" as the application reads it.

extern const char KNavFolder[];
extern const char KNavFlashLog[];
extern const char KNavRequestLog[];
extern const char KNavPidFile[];
extern const char KNavStopFile[];
extern const char KNavDropmarkFile[];
extern const char KNavFaultsFile[];

// Reply statuses of the simulated application besides 0.
const int32_t KNavBadArguments = 1;
const int32_t KNavStoreFailed = 2;
const int32_t KNavUnknownCommand = -1;

struct TNavConfig
    {
    std::string iName = "nav";              // own name in the message files
    std::map<std::string, std::vector<std::string>> iReplies; // command -> reply fields
    std::map<std::string, std::string> iFailures;             // command -> status
    std::map<std::string, long> iSilent;                      // command -> times left (-1: always)
    std::map<std::string, long> iSlowMs;                      // command -> delay before the reply
    };

// Answers every request handed to it: the configured failure (no effect),
// or the effect of the command and the configured or default reply. A
// silent command is carried out but never answered, as if its reply were
// lost; a slow one is answered after its delay.
class CNavHandler : public MCommandHandlerInterface
    {
public:
    explicit CNavHandler(const TNavConfig& aConfig) : iConfig(aConfig), iSilentLeft(aConfig.iSilent) {}
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession) override;

    // The reply fields for one request (fields[0] is the command); performs
    // the command's effect on the store and the logs. Exposed for tests.
    std::vector<std::string> Answer(const std::vector<std::string>& aRequest);

private:
    bool TakeSilent(const std::string& aCommand);

    const TNavConfig& iConfig;
    std::map<std::string, long> iSilentLeft;
    };

// Splits "F0|F1|..." into fields; one trailing separator is optional.
std::vector<std::string> SplitReplyText(const std::string& aText);

// Writes aPid into "/var/run/uipidshm" (created when missing). 0 or -1.
int WriteUIOwnerWord(int32_t aPid);

// Sends "Dropmark" to aAppName as {aName}.{aAppName}.{aPid}.1. 0 or -1.
int SendDropmark(const char* aName, const char* aAppName, uint32_t aPid);

// Reads the map folder as the application does ("" and false when unknown).
bool ReadNavMapFolder(std::string& aFolder);

#endif
