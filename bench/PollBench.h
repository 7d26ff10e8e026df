#ifndef FIELDMARK_BENCH_POLLBENCH_H
#define FIELDMARK_BENCH_POLLBENCH_H

// Shared by the polling benchmarks: a message folder in a temporary device
// root, filled with files that are not addressed to the program, and polls
// timed over it.

#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "bench/BenchSupport.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/SdkCommands.h"
#include "tests/support/MessageExchange.h"

namespace PollBench
{
using BenchSupport::Now;
using BenchSupport::WriteFile;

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

// Files aFrom to aTo - 1: other programs' messages and markers, markers
// this program leaves alone, and other files.
inline void FillFolder(const std::string& aRun, int aFrom, int aTo)
    {
    static const char* const KForms[] = {"nav.Other.%d.1.finished", "nav.Other.%d.1.message", "daemon%d.pid",
                                         "Fieldmark.nav.%d.finished"};
    for (int tmpIndex = aFrom; tmpIndex < aTo; ++tmpIndex)
        {
        char tmpName[64];
        snprintf(tmpName, sizeof(tmpName), KForms[tmpIndex % 4], tmpIndex);
        WriteFile(aRun + tmpName, "x", 1);
        }
    }

__attribute__((noinline)) inline void PollOnce(CNavigationLink& aLink, TCountingHandler& aHandler)
    {
    aLink.PollCommands("Fieldmark", &aHandler);
    }

// Seconds per bare listing of aFolder (opendir, readdir to the end,
// closedir): what no poll can do without.
inline double TimeListings(int aRounds, const std::string& aFolder)
    {
    const double tmpStart = Now();
    size_t tmpNames = 0;
    for (int tmpRound = 0; tmpRound < aRounds; ++tmpRound)
        {
        DIR* tmpDir = opendir(aFolder.c_str());
        while (tmpDir != nullptr && readdir(tmpDir) != nullptr)
            {
            ++tmpNames;
            }
        if (tmpDir != nullptr)
            {
            closedir(tmpDir);
            }
        }
    __asm__ __volatile__("" : : "r"(tmpNames) : "memory");
    return (Now() - tmpStart) / aRounds;
    }

// Seconds per poll over aPolls polls.
inline double TimePolls(int aPolls, CNavigationLink& aLink, TCountingHandler& aHandler)
    {
    const double tmpStart = Now();
    for (int tmpPoll = 0; tmpPoll < aPolls; ++tmpPoll)
        {
        PollOnce(aLink, aHandler);
        }
    return (Now() - tmpStart) / aPolls;
    }

// A temporary device root with "/var/run/", set as the process's root.
class TBenchRoot
    {
public:
    TBenchRoot()
        {
        iRoot = MakeRunRoot("fieldmark-bench");
        if (iRoot.empty())
            {
            perror("mkdtemp");
            exit(1);
            }
        }
    ~TBenchRoot()
        {
        SetDeviceRoot("");
        nftw(iRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    // The message folder as a host path, ending in '/'.
    std::string Run() const { return TDevicePath(KSdkMessageFolder).Ptr(); }
    // Removes every file of the message folder.
    void EmptyRun() const
        {
        nftw(Run().c_str(), RemoveFile, 16, FTW_DEPTH | FTW_PHYS);
        }
private:
    static int RemoveEntry(const char* aPath, const struct stat*, int, struct FTW*) { return remove(aPath); }
    static int RemoveFile(const char* aPath, const struct stat*, int aType, struct FTW*)
        {
        return aType == FTW_F ? remove(aPath) : 0;
        }
    std::string iRoot;
    };
}

#endif
