#ifndef FIELDMARK_BENCH_CALLGRINDCOUNT_H
#define FIELDMARK_BENCH_CALLGRINDCOUNT_H

#include <stdio.h>

#include <valgrind/callgrind.h>

// Instruction counts, the stable figures of a benchmark. Run under
// bench/callgrind.sh (valgrind --tool=callgrind --collect-atstart=no), each
// CountInstructions call collects aCalls runs of aStep into one dump named
// "aName/aCalls", which the script prints as instructions per call. Outside
// callgrind it does nothing.
// True under valgrind: the timed ratios would only measure the emulator, so
// benchmarks skip them then.
inline bool CountingOnly()
    {
    return RUNNING_ON_VALGRIND != 0;
    }

template <typename TStep> void CountInstructions(const char* aName, TStep aStep, int aCalls)
    {
    if (!RUNNING_ON_VALGRIND)
        {
        return;
        }
    aStep(); // caches and lazy set-up out of the count
    char tmpName[128];
    snprintf(tmpName, sizeof(tmpName), "%s/%d", aName, aCalls);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int tmpCall = 0; tmpCall < aCalls; ++tmpCall)
        {
        aStep();
        }
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(tmpName);
    }

#endif
