// Cost of one PollCommands over a message folder holding 0, 20 and 200
// unrelated files, and of one SendCommand round trip against a peer that
// answers at once. Prints figures relative to each other, measured in one run.
//
//   bench_sdk_poll [POLLS]            (default 2000 polls per folder size)
//   bench_sdk_poll POLLS --size N     only POLLS polls over N unrelated files,
//                                     for strace -c or callgrind per size

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "bench/BenchSupport.h"
#include "bench/PollBench.h"
#include "sdk/CMessageFolderWatch.h"
#include "sdk/CTomTomFileLayer.h"

namespace
{
using namespace PollBench;

// The id of a request marker "Fieldmark.nav.7.ID.finished" in aRun, or
// an empty text while there is none. Ids start from the clock, so the peer
// learns them from the folder.
std::string WaitingRequestId(const std::string& aRun)
    {
    const std::string KPrefix = "Fieldmark.nav.7.";
    const std::string KEnding = ".finished";
    std::string tmpId;
    DIR* tmpFolder = opendir(aRun.c_str());
    if (tmpFolder == nullptr)
        {
        return tmpId;
        }
    while (const dirent* tmpEntry = readdir(tmpFolder))
        {
        const std::string tmpName = tmpEntry->d_name;
        if (tmpName.size() > KPrefix.size() + KEnding.size() && tmpName.compare(0, KPrefix.size(), KPrefix) == 0 &&
            tmpName.compare(tmpName.size() - KEnding.size(), KEnding.size(), KEnding) == 0)
            {
            tmpId = tmpName.substr(KPrefix.size(), tmpName.size() - KPrefix.size() - KEnding.size());
            break;
            }
        }
    closedir(tmpFolder);
    return tmpId;
    }

// A peer in its own process that answers each request as soon as it sees it.
pid_t StartEagerPeer(const std::string& aRun)
    {
    const pid_t tmpPid = fork();
    if (tmpPid != 0)
        {
        return tmpPid;
        }
    for (;;)
        {
        const std::string tmpId = WaitingRequestId(aRun);
        if (tmpId.empty())
            {
            usleep(200);
            continue;
            }
        const std::string tmpRequest = aRun + "Fieldmark.nav.7." + tmpId;
        const std::string tmpReply = aRun + "nav.Fieldmark.7." + tmpId;
        unlink((tmpRequest + ".finished").c_str());
        unlink((tmpRequest + ".message").c_str());
        BenchSupport::WriteFile(tmpReply + ".message", "0|1|2|", 7);
        BenchSupport::WriteFile(tmpReply + ".finished", KMarkerText, sizeof(KMarkerText));
        }
    }

void SilentLog(const char*, int)
    {
    }
}

int main(int aArgc, char** aArgv)
    {
    const int tmpPolls = aArgc > 1 ? atoi(aArgv[1]) : 2000;
    if (tmpPolls <= 0)
        {
        fprintf(stderr, "usage: bench_sdk_poll [POLLS]\n");
        return 2;
        }
    const int tmpOnlySize = aArgc > 3 && strcmp(aArgv[2], "--size") == 0 ? atoi(aArgv[3]) : -1;
    TBenchRoot tmpRoot;
    const std::string tmpRun = tmpRoot.Run();

    TCountingHandler tmpHandler;
    CNavigationLink tmpLink;
    if (tmpOnlySize >= 0)
        {
        FillFolder(tmpRun, 0, tmpOnlySize);
        const double tmpOnly = TimePolls(tmpPolls, tmpLink, tmpHandler);
        printf("PollCommands over %d unrelated files: %.2f us per poll\n", tmpOnlySize, tmpOnly * 1e6);
        return 0;
        }
    const int KSizes[] = {0, 20, 200};
    double tmpPerPoll[3] = {0, 0, 0};
    int tmpFilled = 0;
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        FillFolder(tmpRun, tmpFilled, KSizes[tmpStep]);
        tmpFilled = KSizes[tmpStep];
        TimePolls(tmpPolls / 10 + 1, tmpLink, tmpHandler); // warm the caches
        tmpPerPoll[tmpStep] = TimePolls(tmpPolls, tmpLink, tmpHandler);
        }
    printf("PollCommands, %d polls per folder size (handler calls: %d)\n", tmpPolls, tmpHandler.iCalls);
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        printf("  %3d unrelated files: %8.2f us per poll, %6.2f x the empty folder\n", KSizes[tmpStep],
               tmpPerPoll[tmpStep] * 1e6, tmpPerPoll[tmpStep] / tmpPerPoll[0]);
        }
    printf("  growth: %.3f us per additional file (20 -> 200)\n",
           (tmpPerPoll[2] - tmpPerPoll[1]) * 1e6 / (KSizes[2] - KSizes[1]));

    // Round trips against an eager peer, in an otherwise empty folder.
    tmpRoot.EmptyRun();
    tmpLink.SetLogWriter(&SilentLog);
    const pid_t tmpPeer = StartEagerPeer(tmpRun);
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 7);
    const int KTrips = 10;
    int tmpFailures = 0;
    const double tmpStart = Now();
    for (int tmpTrip = 0; tmpTrip < KTrips; ++tmpTrip)
        {
        tmpFailures += tmpLink.SendCommand("GetSDKVersionInfoV01", tmpLayer).IsSuccess() ? 0 : 1;
        }
    const double tmpPerTrip = (Now() - tmpStart) / KTrips;
    delete tmpLayer;
    kill(tmpPeer, SIGKILL);
    waitpid(tmpPeer, nullptr, 0);
    const double tmpInterval = KFallbackMilliseconds / 1e3;
    printf("SendCommand round trip, %d trips (failures: %d)\n", KTrips, tmpFailures);
    printf("  %.2f ms per trip = %.3f x the 100 ms reply poll interval, %.0f x one poll of the empty folder\n",
           tmpPerTrip * 1e3, tmpPerTrip / tmpInterval, tmpPerTrip / tmpPerPoll[0]);
    return 0;
    }
