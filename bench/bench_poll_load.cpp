// Cost of one PollCommands over a crowded message folder: 0, 1,000 and
// 10,000 unrelated files, and the poll that finds and handles a Dropmark
// among the 10,000. The main loop polls every 100 ms, so the share of that
// period one poll takes says whether the loop can fall behind. Prints
// figures relative to each other, measured in one run.
//
//   bench_poll_load [POLLS]     (default 50 polls per folder size)

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "lib/DeviceRoot.h"
#include "sdk/SdkCommands.h"

namespace
{
const double KLoopPeriod = 0.1; // seconds between two polls of the main loop

class TCountingHandler : public MCommandHandlerInterface
    {
public:
    int32_t HandleCommand(MTomTomCommunicationLayerInterface*, MTomTomSession*) override
        {
        ++iCalls;
        return 0;
        }
    int iCalls = 0;
    };

double Now()
    {
    timespec tmpNow;
    clock_gettime(CLOCK_MONOTONIC, &tmpNow);
    return static_cast<double>(tmpNow.tv_sec) + static_cast<double>(tmpNow.tv_nsec) / 1e9;
    }

void WriteFile(const std::string& aPath, const void* aData, size_t aLength)
    {
    const int tmpFile = open(aPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (tmpFile >= 0)
        {
        if (write(tmpFile, aData, aLength) != static_cast<ssize_t>(aLength))
            {
            fprintf(stderr, "short write to %s\n", aPath.c_str());
            }
        close(tmpFile);
        }
    }

// Other programs' exchanges, markers this program leaves alone, other files.
void FillFolder(const std::string& aRun, int aFrom, int aTo)
    {
    static const char* const KForms[] = {"nav.Other.%d.1.finished", "nav.Other.%d.1.message",
                                         "Fieldmark.nav.%d.finished", "daemon%d.pid"};
    for (int tmpIndex = aFrom; tmpIndex < aTo; ++tmpIndex)
        {
        char tmpName[64];
        snprintf(tmpName, sizeof(tmpName), KForms[tmpIndex % 4], tmpIndex);
        WriteFile(aRun + tmpName, "x", 1);
        }
    }

double TimePolls(int aPolls, TCountingHandler& aHandler)
    {
    const double tmpStart = Now();
    for (int tmpPoll = 0; tmpPoll < aPolls; ++tmpPoll)
        {
        PollCommands("Fieldmark", &aHandler);
        }
    return (Now() - tmpStart) / aPolls;
    }

int RemoveEntry(const char* aPath, const struct stat*, int, struct FTW*)
    {
    return remove(aPath);
    }
}

int main(int aArgc, char** aArgv)
    {
    const int tmpPolls = aArgc > 1 ? atoi(aArgv[1]) : 50;
    if (tmpPolls <= 0)
        {
        fprintf(stderr, "usage: bench_poll_load [POLLS]\n");
        return 2;
        }
    char tmpTemplate[] = "/tmp/fieldmark-bench-XXXXXX";
    if (mkdtemp(tmpTemplate) == nullptr || !SetDeviceRoot(tmpTemplate))
        {
        perror("mkdtemp");
        return 1;
        }
    const std::string tmpRoot = tmpTemplate;
    mkdir((tmpRoot + "/var").c_str(), 0755);
    mkdir((tmpRoot + "/var/run").c_str(), 0755);
    const std::string tmpRun = tmpRoot + "/var/run/";

    TCountingHandler tmpHandler;
    const int KSizes[] = {0, 1000, 10000};
    double tmpPerPoll[3] = {0, 0, 0};
    int tmpFilled = 0;
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        FillFolder(tmpRun, tmpFilled, KSizes[tmpStep]);
        tmpFilled = KSizes[tmpStep];
        TimePolls(tmpPolls / 10 + 1, tmpHandler); // warm the caches
        tmpPerPoll[tmpStep] = TimePolls(tmpPolls, tmpHandler);
        }
    // Polls that each find a Dropmark among the 10,000 files and hand it on.
    const int KDropmarks = 10;
    double tmpHandling = 0;
    for (int tmpIndex = 1; tmpIndex <= KDropmarks; ++tmpIndex)
        {
        const std::string tmpStem = tmpRun + "nav.Fieldmark.812." + std::to_string(tmpIndex);
        WriteFile(tmpStem + ".message", "Dropmark|", 10);
        WriteFile(tmpStem + ".finished", "finish\n", 8);
        const double tmpStart = Now();
        PollCommands("Fieldmark", &tmpHandler);
        tmpHandling += Now() - tmpStart;
        }
    tmpHandling /= KDropmarks;

    printf("PollCommands, %d polls per folder size (Dropmarks handled: %d of %d)\n", tmpPolls, tmpHandler.iCalls,
           KDropmarks);
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        printf("  %5d unrelated files: %9.1f us per poll, %7.1f x the empty folder, %6.3f of the 100 ms loop period\n",
               KSizes[tmpStep], tmpPerPoll[tmpStep] * 1e6, tmpPerPoll[tmpStep] / tmpPerPoll[0],
               tmpPerPoll[tmpStep] / KLoopPeriod);
        }
    printf("  growth: %.3f us per additional file (1,000 -> 10,000)\n",
           (tmpPerPoll[2] - tmpPerPoll[1]) * 1e6 / (KSizes[2] - KSizes[1]));
    printf("  a poll that finds and hands on a Dropmark among 10,000: %.1f us, %.2f x a poll without one, "
           "%.3f of the loop period\n",
           tmpHandling * 1e6, tmpHandling / tmpPerPoll[2], tmpHandling / KLoopPeriod);

    SetDeviceRoot("");
    return nftw(tmpRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0 ? 0 : 1;
    }
