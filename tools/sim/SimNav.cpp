#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/SimCommands.h"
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
    "Files under DIR: sim/flash.log (flashed texts, one a line), sim/requests.log\n"
    "(every request), sim/nav.pid (while serving), and {map folder}{category}.ov2.\n";

volatile sig_atomic_t gStopSignal = 0;

void OnStopSignal(int)
    {
    gStopSignal = 1;
    }

struct TNavArguments
    {
    long iAppPid = -1;
    bool iDropmark = false;
    bool iServe = false;
    bool iStop = false;
    double iTimeout = 0;
    std::string iAppName = "Fieldmark";
    long iDropmarkPid = -1;
    long iPollMs = 20;
    TNavConfig iConfig;
    };

// "CMD=VALUE" into its two halves; false without '=' or without a command.
bool SplitAssignment(const char* aText, std::string& aCommand, std::string& aValue)
    {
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
    if (tmpValue[0] == '\0' || tmpValue[0] == '=')
        {
        aArguments.Refuse("--silent needs CMD or CMD=N");
        }
    else if (!SplitAssignment(tmpValue, tmpCommand, tmpCount))
        {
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
                aOut.iConfig.iReplies[tmpCommand] = SplitReplyText(tmpText);
                }
            }
        else if (AssignmentOption(aArguments, "--slow", 0, 3600000, tmpCommand, tmpText, tmpNumber))
            {
            if (!aArguments.Refused())
                {
                aOut.iConfig.iSlowMs[tmpCommand] = tmpNumber;
                }
            }
        else if (AssignmentOption(aArguments, "--fail", INT32_MIN, INT32_MAX, tmpCommand, tmpText, tmpNumber))
            {
            if (!aArguments.Refused())
                {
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
    if (!aOut.iDropmark && !aOut.iServe && !aOut.iStop && aOut.iAppPid < 0)
        {
        return aArguments.Refuse("nothing to do (give --dropmark, --serve, --stop or --app-pid)");
        }
    if (aOut.iStop && (aOut.iDropmark || aOut.iServe))
        {
        return aArguments.Refuse("--stop goes alone");
        }
    return -1;
    }

bool Exists(const char* aDevicePath)
    {
    return access(TDevicePath(aDevicePath).Ptr(), F_OK) == 0;
    }

// Asks a serving peer to end and waits (up to 10 s) until its pid file is gone.
int StopServing()
    {
    mkdir(TDevicePath(KNavFolder).Ptr(), 0755);
    FILE* tmpStop = fopen(TDevicePath(KNavStopFile).Ptr(), "wb");
    if (tmpStop == nullptr)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot create %s in the root\n", KNavStopFile);
        return KSimExitFailure;
        }
    fclose(tmpStop);
    const TMonotonicTime tmpDeadline = MonotonicClock() + 10000;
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
        aOffset += static_cast<long>(tmpLength);
        std::string tmpShown;
        for (size_t tmpAt = 0; tmpAt + 1 < tmpLength; ++tmpAt)
            {
            const unsigned char tmpChar = static_cast<unsigned char>(tmpLine[tmpAt]);
            char tmpEscape[8];
            snprintf(tmpEscape, sizeof(tmpEscape), "\\x%02X", tmpChar);
            tmpShown += tmpChar < 0x20 || tmpChar == 0x7F ? std::string(tmpEscape) : std::string(1, static_cast<char>(tmpChar));
            }
        printf("nav: flash: %s\n", tmpShown.c_str());
        }
    fflush(stdout);
    fclose(tmpLog);
    }

// The flash log's size now: where new messages will start.
long FlashLogEnd()
    {
    struct stat tmpInfo;
    return stat(TDevicePath(KNavFlashLog).Ptr(), &tmpInfo) == 0 ? static_cast<long>(tmpInfo.st_size) : 0;
    }

int Serve(const TNavArguments& aArguments)
    {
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
    tmpAction.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &tmpAction, nullptr);
    sigaction(SIGINT, &tmpAction, nullptr);
    CNavHandler tmpHandler(aArguments.iConfig);
    const TMonotonicTime tmpDeadline =
        aArguments.iTimeout > 0 ? MonotonicClock() + static_cast<TMonotonicTime>(aArguments.iTimeout) * 1000 : KNoDeadline;
    long tmpFlashOffset = FlashLogEnd();
    while (gStopSignal == 0 && !Exists(KNavStopFile) && MonotonicClock() < tmpDeadline)
        {
        PollCommands(aArguments.iConfig.iName.c_str(), &tmpHandler);
        PrintNewFlashes(tmpFlashOffset);
        usleep(static_cast<useconds_t>(aArguments.iPollMs) * 1000);
        }
    unlink(TDevicePath(KNavStopFile).Ptr());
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
    const TDeviceRootScope tmpScope(tmpReader.RootPath());
    if (tmpArguments.iStop)
        {
        return StopServing();
        }
    // The application only draws while the word names it: the word is
    // written (or at least made) before "Dropmark" goes out.
    const bool tmpWriteWord = tmpArguments.iAppPid >= 0 || (tmpArguments.iDropmark && !Exists(KUIRegistrationFile));
    if (tmpWriteWord && WriteUIOwnerWord(static_cast<int32_t>(tmpArguments.iAppPid >= 0 ? tmpArguments.iAppPid : 0)) != 0)
        {
        fprintf(stderr, "fieldmark-sim nav: cannot write %s in the root\n", KUIRegistrationFile);
        return KSimExitFailure;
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
        return Serve(tmpArguments);
        }
    return KSimExitOk;
    }
