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
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/SimCommands.h"

namespace
{
const char KNavHelp[] =
    "usage: fieldmark-sim nav --root DIR [options]\n"
    "The simulated navigation application, speaking the message files in DIR/var/run/.\n"
    "  --app-pid PID        write PID into /var/run/uipidshm first (hands the screen over)\n"
    "  --dropmark           send one \"Dropmark\" to the application\n"
    "  --serve              answer requests until --stop, SIGTERM/SIGINT or --timeout\n"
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
    const char* iRoot = nullptr;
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

bool ReadNumber(const char* aText, long aMin, long aMax, long* aValue)
    {
    char* tmpEnd = nullptr;
    errno = 0;
    const long tmpValue = strtol(aText, &tmpEnd, 10);
    if (errno != 0 || tmpEnd == aText || *tmpEnd != '\0' || tmpValue < aMin || tmpValue > aMax)
        {
        return false;
        }
    *aValue = tmpValue;
    return true;
    }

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

// Parses the options; returns -1 when they are fine, else the exit code.
int ParseArguments(int aArgc, char** aArgv, TNavArguments& aOut)
    {
    for (int tmpAt = 0; tmpAt < aArgc; ++tmpAt)
        {
        const std::string tmpOption = aArgv[tmpAt];
        const bool tmpHasValue = tmpAt + 1 < aArgc;
        if (tmpOption == "--help" || tmpOption == "-h")
            {
            fputs(KNavHelp, stdout);
            return KSimExitOk;
            }
        if (tmpOption == "--dropmark" || tmpOption == "--serve" || tmpOption == "--stop")
            {
            (tmpOption == "--dropmark" ? aOut.iDropmark : tmpOption == "--serve" ? aOut.iServe : aOut.iStop) = true;
            continue;
            }
        if (!tmpHasValue)
            {
            return SimUsageError(("nav: unknown option or missing value: " + tmpOption.substr(0, 60)).c_str());
            }
        const char* tmpValue = aArgv[++tmpAt];
        std::string tmpCommand;
        std::string tmpText;
        long tmpNumber = 0;
        if (tmpOption == "--root")
            {
            aOut.iRoot = tmpValue;
            }
        else if (tmpOption == "--app-pid" && ReadNumber(tmpValue, 0, INT32_MAX, &tmpNumber))
            {
            aOut.iAppPid = tmpNumber;
            }
        else if (tmpOption == "--pid" && ReadNumber(tmpValue, 0, INT32_MAX, &tmpNumber))
            {
            aOut.iDropmarkPid = tmpNumber;
            }
        else if (tmpOption == "--poll-ms" && ReadNumber(tmpValue, 1, 10000, &tmpNumber))
            {
            aOut.iPollMs = tmpNumber;
            }
        else if (tmpOption == "--timeout" && ReadNumber(tmpValue, 1, 86400, &tmpNumber))
            {
            aOut.iTimeout = static_cast<double>(tmpNumber);
            }
        else if (tmpOption == "--name" && tmpValue[0] != '\0' && strpbrk(tmpValue, "./|") == nullptr)
            {
            aOut.iConfig.iName = tmpValue;
            }
        else if (tmpOption == "--app" && tmpValue[0] != '\0' && strpbrk(tmpValue, "./|") == nullptr)
            {
            aOut.iAppName = tmpValue;
            }
        else if (tmpOption == "--reply" && SplitAssignment(tmpValue, tmpCommand, tmpText))
            {
            aOut.iConfig.iReplies[tmpCommand] = SplitReplyText(tmpText);
            }
        else if (tmpOption == "--silent" && tmpValue[0] != '\0' && tmpValue[0] != '=')
            {
            if (!SplitAssignment(tmpValue, tmpCommand, tmpText))
                {
                aOut.iConfig.iSilent[tmpValue] = -1;
                }
            else if (ReadNumber(tmpText.c_str(), 1, INT32_MAX, &tmpNumber))
                {
                aOut.iConfig.iSilent[tmpCommand] = tmpNumber;
                }
            else
                {
                return SimUsageError(("nav: bad option --silent " + std::string(tmpValue).substr(0, 60)).c_str());
                }
            }
        else if (tmpOption == "--slow" && SplitAssignment(tmpValue, tmpCommand, tmpText)
                 && ReadNumber(tmpText.c_str(), 0, 3600000, &tmpNumber))
            {
            aOut.iConfig.iSlowMs[tmpCommand] = tmpNumber;
            }
        else if (tmpOption == "--fail" && SplitAssignment(tmpValue, tmpCommand, tmpText)
                 && ReadNumber(tmpText.c_str(), INT32_MIN, INT32_MAX, &tmpNumber))
            {
            aOut.iConfig.iFailures[tmpCommand] = tmpText;
            }
        else
            {
            return SimUsageError(("nav: bad option " + tmpOption.substr(0, 40) + " " + std::string(tmpValue).substr(0, 60)).c_str());
            }
        }
    if (aOut.iRoot == nullptr)
        {
        return SimUsageError("nav: --root DIR is required");
        }
    if (!aOut.iDropmark && !aOut.iServe && !aOut.iStop && aOut.iAppPid < 0)
        {
        return SimUsageError("nav: nothing to do (give --dropmark, --serve, --stop or --app-pid)");
        }
    if (aOut.iStop && (aOut.iDropmark || aOut.iServe))
        {
        return SimUsageError("nav: --stop goes alone");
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
    while (gStopSignal == 0 && !Exists(KNavStopFile) && MonotonicClock() < tmpDeadline)
        {
        PollCommands(aArguments.iConfig.iName.c_str(), &tmpHandler);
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
    const int tmpParsed = ParseArguments(aArgc, aArgv, tmpArguments);
    if (tmpParsed >= 0)
        {
        return tmpParsed;
        }
    struct stat tmpStat;
    const bool tmpIsFolder = stat(tmpArguments.iRoot, &tmpStat) == 0 && S_ISDIR(tmpStat.st_mode);
    const TDeviceRootScope tmpScope(tmpIsFolder ? tmpArguments.iRoot : "");
    if (!tmpIsFolder || !tmpScope.IsSet())
        {
        fprintf(stderr, "fieldmark-sim nav: %s is not a usable device root\n", tmpArguments.iRoot);
        return KSimExitFailure;
        }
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
