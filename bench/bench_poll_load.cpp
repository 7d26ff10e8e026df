// Cost of one PollCommands over a crowded message folder: 0, 1,000 and
// 10,000 unrelated files, and the poll that finds and handles a Dropmark
// among the 10,000, each against the empty folder's poll and against a bare
// listing of the same folder (opendir, readdir, closedir), measured in one
// run.
//
//   bench_poll_load [POLLS]     (default 50 polls per folder size)

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bench/PollBench.h"

namespace
{
using namespace PollBench;

}

int main(int aArgc, char** aArgv)
    {
    const int tmpPolls = aArgc > 1 ? atoi(aArgv[1]) : 50;
    if (tmpPolls <= 0)
        {
        fprintf(stderr, "usage: bench_poll_load [POLLS]\n");
        return 2;
        }
    TBenchRoot tmpRoot;
    const std::string tmpRun = tmpRoot.Run();

    TCountingHandler tmpHandler;
    CNavigationLink tmpLink;
    const int KSizes[] = {0, 1000, 10000};
    double tmpPerPoll[3] = {0, 0, 0};
    double tmpPerListing[3] = {0, 0, 0};
    int tmpFilled = 0;
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        FillFolder(tmpRun, tmpFilled, KSizes[tmpStep]);
        tmpFilled = KSizes[tmpStep];
        TimePolls(tmpPolls / 10 + 1, tmpLink, tmpHandler); // warm the caches
        tmpPerPoll[tmpStep] = TimePolls(tmpPolls, tmpLink, tmpHandler);
        tmpPerListing[tmpStep] = TimeListings(tmpPolls, tmpRun);
        }
    // Polls that each find a Dropmark among the 10,000 files and hand it on.
    const int KDropmarks = 10;
    double tmpHandling = 0;
    for (int tmpIndex = 1; tmpIndex <= KDropmarks; ++tmpIndex)
        {
        const std::string tmpStem = tmpRun + "nav.Fieldmark.812." + std::to_string(tmpIndex);
        WriteFile(tmpStem + ".message", "Dropmark|", 10);
        WriteFile(tmpStem + ".finished", KMarkerText, sizeof(KMarkerText));
        const double tmpStart = Now();
        tmpLink.PollCommands("Fieldmark", &tmpHandler);
        tmpHandling += Now() - tmpStart;
        }
    tmpHandling /= KDropmarks;

    printf("PollCommands, %d polls per folder size (Dropmarks handled: %d of %d)\n", tmpPolls, tmpHandler.iCalls,
           KDropmarks);
    for (int tmpStep = 0; tmpStep < 3; ++tmpStep)
        {
        printf("  %5d unrelated files: %9.1f us per poll, %7.1f x the empty folder, %5.2f x a bare listing of the "
               "folder (%.1f us)\n",
               KSizes[tmpStep], tmpPerPoll[tmpStep] * 1e6, tmpPerPoll[tmpStep] / tmpPerPoll[0],
               tmpPerPoll[tmpStep] / tmpPerListing[tmpStep], tmpPerListing[tmpStep] * 1e6);
        }
    printf("  growth: %.3f us per additional file (1,000 -> 10,000)\n",
           (tmpPerPoll[2] - tmpPerPoll[1]) * 1e6 / (KSizes[2] - KSizes[1]));
    printf("  a poll that finds and hands on a Dropmark among 10,000: %.1f us, %.2f x a poll without one\n",
           tmpHandling * 1e6, tmpHandling / tmpPerPoll[2]);
    return 0;
    }
