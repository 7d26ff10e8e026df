/*
 * Plays the navigation application's side of the message files under a device root, either for one
 * action or as a serving loop. SimNav parses the options, places the device paths under the root
 * and then picks the action. A separate nav process steers a serving one through small files: it
 * writes a request, and the server shows that it has taken it by removing the file. The server's
 * pid file marks that it is running, so it is made before the loop starts and removed last.
 */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/HostFiles.h"
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/support/SimArguments.h"

namespace
{
const char KNavHelp[] =
    "usage: fieldmark-sim nav --root DIR [options]\n"
    "The simulated navigation application, speaking the message files in DIR/var/run/.\n"
    "  --app-pid PID        write PID into /var/run/uipidshm first (hands the screen over)\n"
    "  --dropmark           send one \"Dropmark\" to the application\n"
    "  --serve              answer requests until --stop, SIGTERM/SIGINT or --timeout,\n"
    "                       printing each flashed message as it comes\n"
    "  --timeout SECONDS    end --serve after this long (default: no limit)\n"
    "  --reply CMD=F0|F1|.. reply to CMD with these fields (field 0 is the status)\n"
    "  --fail CMD=STATUS    reply to CMD with STATUS alone and skip its effect\n"
    "  --silent CMD[=N]     carry CMD out but never reply (the first N times only)\n"
    "  --slow CMD=MS        reply to CMD only after MS milliseconds\n"
    "  --name NAME          own name in the message files (default nav)\n"
    "  --app NAME           the application's name (default Fieldmark)\n"
    "  --pid N              the pid part of the Dropmark's file names (default: own pid)\n"
    "  --poll-ms N          interval between looks at the message folder (default 20)\n"
    "  --stop               tell a serving nav in DIR to end, and wait until it has\n"
    "  --from-server        with --dropmark: the serving nav sends it, from its own pid\n"
    "                       and with its own next message id, as a running one does\n"
    "  --set [faults]       give a serving nav these --reply/--fail/--silent/--slow\n"
    "                       options from now on (none: answer everything again)\n"
    "Files under DIR: sim/flash.log (flashed texts, one a line), sim/requests.log\n"
    "(every request), sim/nav.pid (while serving), and {map folder}{category}.ov2.\n";

// Of a type that a signal handler may write; Serve tests it before each pass and ends its loop
// once it is 1.
volatile sig_atomic_t gStopSignal = 0;

void OnStopSignal(int)
    {
    gStopSignal = 1;
    }

struct TNavArguments
    {
    // -1 means the option was not given. 0 is a value that can be asked for, so tests on it use >=
    // 0.
    long iAppPid = -1;
    bool iDropmark = false;
    bool iServe = false;
    bool iStop = false;
    bool iFromServer = false;
    bool iSet = false;
    // In seconds; 0 stands for no limit, which the option itself cannot give because it starts at
    // 1.
    double iTimeout = 0;
    std::string iAppName = "Fieldmark";
    // -1 makes SimNav use the pid of its own process.
    long iDropmarkPid = -1;
    long iPollMs = 20;
    TNavConfig iConfig;
    };

// "CMD=VALUE" into its two halves; false without '=' or without a command.
bool SplitAssignment(const char* aText, std::string& aCommand, std::string& aValue)
    {
    // The first '=' splits the text, so the value may hold more of them: "CMD=0|a=b" gives "CMD"
    // and "0|a=b". "CMD=" passes with an empty value, while "=5" has no command and fails.
    const char* tmpEqual = strchr(aText, '=');
    if (tmpEqual == nullptr || tmpEqual == aText)
        {
        return false;
        }
    aCommand.assign(aText, static_cast<size_t>(tmpEqual - aText));
    aValue = tmpEqual + 1;
    return true;
    }

// Takes aName with a name for the message files (no '.', '/' or '|').
bool NameOption(CSimArguments& aArguments, const char* aName, std::string& aOut)
    {
    const char* tmpValue = nullptr;
    if (!aArguments.Value(aName, tmpValue))
        {
        return false;
        }
    if (tmpValue[0] == '\0' || strpbrk(tmpValue, "./|") != nullptr)
        {
        // Still returns true after a refusal: the option was recognised and its value used up, so
        // the caller must not offer it to the options further down its chain.
        aArguments.Refuse("%s needs a name without '.', '/' or '|', not '%.60s'", aName, tmpValue);
        return true;
        }
    aOut = tmpValue;
    return true;
    }

// Takes "--silent CMD[=N]"; false when the next argument is another option.
bool SilentOption(CSimArguments& aArguments, TNavArguments& aOut)
    {
    const char* tmpValue = nullptr;
    if (!aArguments.Value("--silent", tmpValue))
        {
        return false;
        }
    std::string tmpCommand;
    std::string tmpCount;
    long tmpNumber = 0;
    // Tested before the split, because SplitAssignment also fails on "=3" and the next branch
    // would then store "=3" as a command.
    if (tmpValue[0] == '\0' || tmpValue[0] == '=')
        {
        aArguments.Refuse("--silent needs CMD or CMD=N");
        }
    else if (!SplitAssignment(tmpValue, tmpCommand, tmpCount))
        {
        // Without a count the command stays silent for good. -1 cannot be mistaken for a count,
        // since those start at 1: "CMD=2" stores 2 and "CMD=0" is refused.
        aOut.iConfig.iSilent[tmpValue] = -1;
        }
    else if (ReadWholeNumber(tmpCount.c_str(), 1, INT32_MAX, tmpNumber))
        {
        aOut.iConfig.iSilent[tmpCommand] = tmpNumber;
        }
    else
        {
        aArguments.Refuse("--silent needs CMD or CMD=N, N from 1, not '%.60s'", tmpValue);
        }
    return true;
    }

// Takes aName with a "CMD=NUMBER" value, NUMBER from aMin to aMax; the
// number is left in aText as written and in aNumber.
bool AssignmentOption(CSimArguments& aArguments, const char* aName, long aMin, long aMax, std::string& aCommand,
                      std::string& aText, long& aNumber)
    {
    const char* tmpValue = nullptr;
    if (!aArguments.Value(aName, tmpValue))
        {
        return false;
        }
    // The split must run first, as it fills aText for the number check. After a refusal aCommand
    // and aText may already be set although the function returns true, so callers look at
    // Refused() before they use them.
    if (!SplitAssignment(tmpValue, aCommand, aText) || !ReadWholeNumber(aText.c_str(), aMin, aMax, aNumber))
        {
        aArguments.Refuse("%s needs CMD=N, N from %ld to %ld, not '%.60s'", aName, aMin, aMax, tmpValue);
        }
    return true;
    }

// Parses the options; returns -1 when they are fine, else the exit code.
int ParseArguments(CSimArguments& aArguments, TNavArguments& aOut)
    {
    while (aArguments.More())
        {
        const char* tmpValue = nullptr;
        std::string tmpCommand;
        std::string tmpText;
        long tmpNumber = 0;
        // The chain stops at the first option that takes the argument. Where a branch is empty,
        // the call in its condition has already stored the value. Help ends the parsing at once,
        // and its exit code makes the caller stop too.
        if (aArguments.Flag("--help") || aArguments.Flag("-h"))
            {
            fputs(KNavHelp, stdout);
            return KSimExitOk;
            }
        if (aArguments.Flag("--dropmark"))
            {
            aOut.iDropmark = true;
            }
        else if (aArguments.Flag("--serve"))
            {
            aOut.iServe = true;
            }
        else if (aArguments.Flag("--stop"))
            {
            aOut.iStop = true;
            }
        else if (aArguments.Flag("--from-server"))
            {
            aOut.iFromServer = true;
            }
        else if (aArguments.Flag("--set"))
            {
            aOut.iSet = true;
            }
        else if (aArguments.Root() || aArguments.Number("--app-pid", 0, INT32_MAX, aOut.iAppPid)
                 || aArguments.Number("--pid", 0, INT32_MAX, aOut.iDropmarkPid)
                 || aArguments.Number("--poll-ms", 1, 10000, aOut.iPollMs) || SilentOption(aArguments, aOut))
            {
            // taken as it stands
            }
        else if (aArguments.Number("--timeout", 1, 86400, tmpNumber))
            {
            aOut.iTimeout = static_cast<double>(tmpNumber);
            }
        else if (NameOption(aArguments, "--name", aOut.iConfig.iName) || NameOption(aArguments, "--app", aOut.iAppName))
            {
            // taken as it stands
            }
        else if (aArguments.Value("--reply", tmpValue))
            {
            if (!SplitAssignment(tmpValue, tmpCommand, tmpText))
                {
                aArguments.Refuse("--reply needs CMD=F0|F1|..., not '%.60s'", tmpValue);
                }
            else
                {
                // Giving the same command again replaces its earlier reply.
                aOut.iConfig.iReplies[tmpCommand] = SplitReplyText(tmpText);
                }
            }
        else if (AssignmentOption(aArguments, "--slow", 0, 3600000, tmpCommand, tmpText, tmpNumber))
            {
            // AssignmentOption also returns true for a bad value, so without this test half an
            // assignment would be stored.
            if (!aArguments.Refused())
                {
                aOut.iConfig.iSlowMs[tmpCommand] = tmpNumber;
                }
            }
        else if (AssignmentOption(aArguments, "--fail", INT32_MIN, INT32_MAX, tmpCommand, tmpText, tmpNumber))
            {
            if (!aArguments.Refused())
                {
                // The number only serves the range check; the status is kept as the text that was
                // typed.
                aOut.iConfig.iFailures[tmpCommand] = tmpText;
                }
            }
        else
            {
            aArguments.RefuseUnknown();
            }
        }
    if (aArguments.RootPath() == nullptr)
        {
        return aArguments.Refuse("missing --root DIR");
        }
    if (aArguments.Refused())
        {
        return aArguments.Exit();
        }
    // --app-pid alone is enough to do, since writing the word is an action of its own. --timeout
    // or --reply alone is not.
    if (!aOut.iDropmark && !aOut.iServe && !aOut.iStop && !aOut.iSet && aOut.iAppPid < 0)
        {
        return aArguments.Refuse("nothing to do (give --dropmark, --serve, --set, --stop or --app-pid)");
        }
    // These rules leave --dropmark together with --serve allowed: the message goes out first and
    // the serving starts after it.
    if (aOut.iSet && (aOut.iServe || aOut.iStop || aOut.iDropmark))
        {
        return aArguments.Refuse("--set goes without --serve, --stop and --dropmark");
        }
    if (aOut.iFromServer && !aOut.iDropmark)
        {
        return aArguments.Refuse("--from-server goes with --dropmark");
        }
    if (aOut.iStop && (aOut.iDropmark || aOut.iServe))
        {
        return aArguments.Refuse("--stop goes alone");
        }
    // Callers take any result from 0 up as an exit code, so "go on" has to be negative.
    return -1;
    }

bool Exists(const char* aDevicePath)
    {
    // Any failure of access() counts as absent, not just a missing file.
    return access(TDevicePath(aDevicePath).Ptr(), F_OK) == 0;
    }

// Waits up to 10 s until a serving peer has taken aDevicePath (removed it).
int WaitUntilTaken(const char* aDevicePath, const char* aWhat)
    {
    // The clock counts milliseconds, so 10000 is the 10 s.
    const TMonotonicTime tmpDeadline = MonotonicClock() + 10000;
    while (Exists(aDevicePath))
        {
        // A vanished pid file means the server has ended and nobody is left to take the request,
        // so the wait stops early. The request is withdrawn in both cases; otherwise a server
        // started later would find it and act on it.
        if (MonotonicClock() > tmpDeadline || !Exists(KNavPidFile))
            {
            unlink(TDevicePath(aDevicePath).Ptr());
            fprintf(stderr, "fieldmark-sim nav: no serving nav took the %s within 10 s\n", aWhat);
            return KSimExitFailure;
            }
        usleep(2000);
        }
    return KSimExitOk;
    }

// Writes aText as aDevicePath whole (a temporary name, then a rename), for a
// serving peer to take.
int HandToServer(const char* aDevicePath, const std::string& aText, const char* aWhat)
    {
    // The pid file shows that a server started and has not cleaned up after itself, not that it is
    // alive. If its process was killed outright the file stays, and the request then runs into the
    // 10 s limit.
    if (!Exists(KNavPidFile))
        {
        fprintf(stderr, "fieldmark-sim nav: no serving nav in the root for the %s\n", aWhat);
        return KSimExitFailure;
        }
    // The server reads the file as soon as it sees the name, so the name must not appear before
    // the text is complete.
    if (!ReplaceHostFile(TDevicePath(aDevicePath).Ptr(), aText, ".new"))
        {
        fprintf(stderr, "fieldmark-sim nav: cannot write %s in the root\n", aDevicePath);
        return KSimExitFailure;
        }
    return WaitUntilTaken(aDevicePath, aWhat);
    }

// The lines of a file (none when it cannot be read).
std::vector<std::string> ReadLines(const char* aDevicePath)
    {
    std::vector<std::string> tmpLines;
    FILE* tmpFile = fopen(TDevicePath(aDevicePath).Ptr(), "rb");
    if (tmpFile == nullptr)
        {
        return tmpLines;
        }
    char tmpLine[1024];
    while (fgets(tmpLine, sizeof(tmpLine), tmpFile) != nullptr)
        {
        // Also right for a last line without a newline: strcspn then returns the line's length and
        // the terminator is written over itself.
        tmpLine[strcspn(tmpLine, "\n")] = '\0';
        tmpLines.push_back(tmpLine);
        }
    fclose(tmpFile);
    return tmpLines;
    }

// The serving peer's faults as "nav --set" wrote them: the options parsed
// as on the command line, into aConfig (its name kept). False, leaving
// aConfig as it was, when they do not parse.
bool TakeFaults(const std::string& aRoot, TNavConfig& aConfig)
    {
    // ParseArguments refuses a command line without a root or without an action, so both are put
    // in front of the stored options. With an empty faults file just these three tokens remain,
    // which yields the default settings and so clears the faults.
    std::vector<std::string> tmpTokens = {"--root", aRoot, "--serve"};
    const std::vector<std::string> tmpLines = ReadLines(KNavFaultsFile);
    tmpTokens.insert(tmpTokens.end(), tmpLines.begin(), tmpLines.end());
    std::vector<char*> tmpArgv;
    for (std::string& tmpToken : tmpTokens)
        {
        // The pointers lead into the strings of tmpTokens, so that vector must neither change nor
        // go away while tmpReader is in use.
        tmpArgv.push_back(&tmpToken[0]);
        }
    TNavArguments tmpParsed;
    CSimArguments tmpReader("nav", static_cast<int>(tmpArgv.size()), tmpArgv.data());
    if (ParseArguments(tmpReader, tmpParsed) >= 0)
        {
        return false;
        }
    // The stored options need not hold --name, and the default would then replace the name the
    // server was started with. Only iConfig is taken over, so a --poll-ms or --timeout handed on
    // with --set parses but changes nothing.
    tmpParsed.iConfig.iName = aConfig.iName;
    aConfig = tmpParsed.iConfig;
    return true;
    }

// Asks a serving peer to end and waits (up to 10 s) until its pid file is gone.
int StopServing()
    {
    // Fails harmlessly when the folder is there already; a real problem shows at the fopen below.
    mkdir(TDevicePath(KNavFolder).Ptr(), 0755);
    FILE* tmpStop = fopen(TDevicePath(KNavStopFile).Ptr(), "wb");
    if (tmpStop == nullptr)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot create %s in the root\n", KNavStopFile);
        return KSimExitFailure;
        }
    fclose(tmpStop);
    const TMonotonicTime tmpDeadline = MonotonicClock() + 10000;
    // Without a server the loop is skipped and the stop counts as done. The stop file then stays
    // behind, and Serve clears it when it next starts.
    while (Exists(KNavPidFile))
        {
        if (MonotonicClock() > tmpDeadline)
            {
            fprintf(stderr, "fieldmark-sim nav: the serving nav did not end within 10 s\n");
            return KSimExitFailure;
            }
        usleep(10000);
        }
    return KSimExitOk;
    }

// Prints the flash log's lines from aOffset on as "nav: flash: TEXT", each
// as it comes (control characters as \xHH), and moves aOffset past them.
void PrintNewFlashes(long& aOffset)
    {
    // Opened afresh for each look, and a log that does not exist yet just means nothing to print.
    FILE* tmpLog = fopen(TDevicePath(KNavFlashLog).Ptr(), "rb");
    if (tmpLog == nullptr || fseek(tmpLog, aOffset, SEEK_SET) != 0)
        {
        if (tmpLog != nullptr)
            {
            fclose(tmpLog);
            }
        return;
        }
    char tmpLine[1024];
    while (fgets(tmpLine, sizeof(tmpLine), tmpLog) != nullptr)
        {
        const size_t tmpLength = strlen(tmpLine);
        if (tmpLength == 0 || tmpLine[tmpLength - 1] != '\n')
            {
            break; // not written whole yet (or longer than a message): the next look takes it
            }
        // Moves on only past whole lines: from offset 0, "Hi\n" leads to 3. A line still without
        // its newline leaves the offset alone and is read again from its start.
        aOffset += static_cast<long>(tmpLength);
        std::string tmpShown;
        // Stops one short of the length to leave out the newline, which printf adds back.
        for (size_t tmpAt = 0; tmpAt + 1 < tmpLength; ++tmpAt)
            {
            // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the test
            // for < 0x20. They are printed unchanged, while a tab comes out as \x09.
            const unsigned char tmpChar = static_cast<unsigned char>(tmpLine[tmpAt]);
            char tmpEscape[8];
            snprintf(tmpEscape, sizeof(tmpEscape), "\\x%02X", tmpChar);
            tmpShown += tmpChar < 0x20 || tmpChar == 0x7F ? std::string(tmpEscape) : std::string(1, static_cast<char>(tmpChar));
            }
        printf("nav: flash: %s\n", tmpShown.c_str());
        }
    // Output to a pipe or file is buffered in blocks, so without the flush a reader would get the
    // messages late.
    fflush(stdout);
    fclose(tmpLog);
    }

// The flash log's size now: where new messages will start.
long FlashLogEnd()
    {
    struct stat tmpInfo;
    // A missing log counts as empty, so that one created later is printed from its first line.
    return stat(TDevicePath(KNavFlashLog).Ptr(), &tmpInfo) == 0 ? static_cast<long>(tmpInfo.st_size) : 0;
    }

// Each pass takes new faults, then a requested "Dropmark", then the waiting commands, then the
// flashes, and sleeps. Faults come before the commands so that a request handled in the same pass
// already meets them.
int Serve(const TNavArguments& aArguments, const std::string& aRoot)
    {
    // A stop file left from earlier would end the loop before its first pass. It is removed before
    // the pid file appears, so a stop asked for once the pid file is there is not lost.
    unlink(TDevicePath(KNavStopFile).Ptr());
    mkdir(TDevicePath(KNavFolder).Ptr(), 0755);
    FILE* tmpPidFile = fopen(TDevicePath(KNavPidFile).Ptr(), "wb");
    if (tmpPidFile == nullptr)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot create %s in the root\n", KNavPidFile);
        return KSimExitFailure;
        }
    fprintf(tmpPidFile, "%d\n", static_cast<int>(getpid()));
    fclose(tmpPidFile);
    struct sigaction tmpAction;
    memset(&tmpAction, 0, sizeof(tmpAction));
    // Both signals merely set the flag, so the loop ends in the ordinary way and the pid file
    // still gets removed. The default action would kill the process and leave it behind.
    tmpAction.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &tmpAction, nullptr);
    sigaction(SIGINT, &tmpAction, nullptr);
    // The faults may change while it serves ("nav --set"); its own
    // "Dropmark"s go out from one layer, so that their ids count up.
    std::unique_ptr<TNavConfig> tmpConfig(new TNavConfig(aArguments.iConfig));
    std::unique_ptr<CNavHandler> tmpHandler(new CNavHandler(*tmpConfig));
    std::unique_ptr<CTomTomFileLayer> tmpOwnLayer(CTomTomFileLayer::Create(
        aArguments.iConfig.iName.c_str(), aArguments.iAppName.c_str(), static_cast<int>(getpid())));
    // --timeout 5 gives a deadline 5000 ms from now.
    const TMonotonicTime tmpDeadline =
        aArguments.iTimeout > 0 ? MonotonicClock() + static_cast<TMonotonicTime>(aArguments.iTimeout) * 1000 : KNoDeadline;
    // Starting at the log's present end keeps the flashes of earlier runs from being printed
    // again.
    long tmpFlashOffset = FlashLogEnd();
    CNavigationLink tmpLink;
    while (gStopSignal == 0 && !Exists(KNavStopFile) && MonotonicClock() < tmpDeadline)
        {
        if (Exists(KNavFaultsFile))
            {
            // The new settings are parsed into a copy, which leaves the ones in force untouched if
            // the file does not parse.
            std::unique_ptr<TNavConfig> tmpNext(new TNavConfig(*tmpConfig));
            if (TakeFaults(aRoot, *tmpNext))
                {
                // The order matters: reset() destroys the old handler while its settings still
                // exist, and only the next line frees them. Swapped, the old handler would for a
                // moment outlive the settings it was built from.
                tmpHandler.reset(new CNavHandler(*tmpNext));
                tmpConfig = std::move(tmpNext);
                }
            // Removed even when the options did not parse, or the same file would be read again on
            // each pass. The removal is also what the waiting "nav --set" looks for, and by then
            // the new handler is in place.
            unlink(TDevicePath(KNavFaultsFile).Ptr());
            }
        // If the layer could not be made, the request file is left alone and the process that
        // wrote it gives up after its own time limit.
        if (Exists(KNavDropmarkFile) && tmpOwnLayer != nullptr)
            {
            tmpOwnLayer->BeginRequest();
            tmpOwnLayer->AddArgument("Dropmark");
            delete tmpOwnLayer->Send(); // no reply ever comes to "Dropmark"
            unlink(TDevicePath(KNavDropmarkFile).Ptr());
            }
        // Uses the name from the start of serving, the same one TakeFaults preserves in the
        // settings.
        tmpLink.PollCommands(aArguments.iConfig.iName.c_str(), tmpHandler.get());
        PrintNewFlashes(tmpFlashOffset);
        // The interval is in milliseconds and usleep takes microseconds: the default of 20 becomes
        // 20000.
        usleep(static_cast<useconds_t>(aArguments.iPollMs) * 1000);
        }
    unlink(TDevicePath(KNavStopFile).Ptr());
    // Last of all, because StopServing takes the missing pid file as the sign that serving is
    // over.
    unlink(TDevicePath(KNavPidFile).Ptr());
    return KSimExitOk;
    }
}

int SimNav(int aArgc, char** aArgv)
    {
    TNavArguments tmpArguments;
    CSimArguments tmpReader("nav", aArgc, aArgv);
    const int tmpParsed = ParseArguments(tmpReader, tmpArguments);
    if (tmpParsed >= 0)
        {
        return tmpParsed;
        }
    if (!tmpReader.CheckRoot())
        {
        return tmpReader.Exit();
        }
    // Must be in place before the first device path is used and lasts until the function returns,
    // so the actions below, serving included, work under the root.
    const TDeviceRootScope tmpScope(tmpReader.RootPath());
    if (tmpArguments.iStop)
        {
        return StopServing();
        }
    // The application only draws while the word names it: the word is
    // written (or at least made) before "Dropmark" goes out.
    const bool tmpWriteWord = tmpArguments.iAppPid >= 0 || (tmpArguments.iDropmark && !Exists(KUIRegistrationFile));
    // A plain --dropmark writes 0, and only if there is no word yet, so it never replaces an
    // existing one. --app-pid writes its value in any case.
    if (tmpWriteWord && WriteUIOwnerWord(static_cast<int32_t>(tmpArguments.iAppPid >= 0 ? tmpArguments.iAppPid : 0)) != 0)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot write %s in the root\n", KUIRegistrationFile);
        return KSimExitFailure;
        }
    if (tmpArguments.iSet)
        {
        // Every option but the root and --set itself, one a line.
        std::string tmpFaults;
        // The arguments are passed on as typed and parsed a second time by the server. "--root DIR
        // --set --fail CMD=3" becomes the two lines "--fail" and "CMD=3".
        for (int tmpAt = 0; tmpAt < aArgc; ++tmpAt)
            {
            if (strcmp(aArgv[tmpAt], "--root") == 0)
                {
                // Skips the folder that follows --root; the server puts in its own root.
                ++tmpAt;
                }
            else if (strcmp(aArgv[tmpAt], "--set") != 0)
                {
                tmpFaults += std::string(aArgv[tmpAt]) + "\n";
                }
            }
        return HandToServer(KNavFaultsFile, tmpFaults, "faults");
        }
    if (tmpArguments.iDropmark && tmpArguments.iFromServer)
        {
        // The text is empty because the server only looks at whether the file exists.
        return HandToServer(KNavDropmarkFile, "", "Dropmark");
        }
    if (tmpArguments.iDropmark)
        {
        const uint32_t tmpPid = tmpArguments.iDropmarkPid >= 0 ? static_cast<uint32_t>(tmpArguments.iDropmarkPid)
                                                               : static_cast<uint32_t>(getpid());
        if (SendDropmark(tmpArguments.iConfig.iName.c_str(), tmpArguments.iAppName.c_str(), tmpPid) != 0)
            {
            fprintf(stderr, "fieldmark-sim nav: cannot write the Dropmark files in %s of the root\n", KSdkMessageFolder);
            return KSimExitFailure;
            }
        }
    if (tmpArguments.iServe)
        {
        // Comes after the sending above, so with both options the "Dropmark" is out before the
        // first request is answered.
        return Serve(tmpArguments, tmpReader.RootPath());
        }
    return KSimExitOk;
    }
