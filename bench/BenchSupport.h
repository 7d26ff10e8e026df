#ifndef FIELDMARK_BENCH_BENCHSUPPORT_H
#define FIELDMARK_BENCH_BENCHSUPPORT_H

// What every benchmark needs around its measurement: the time on a clock,
// and whole files written and read. Benchmarks only; the product has its own
// clock (lib/MonotonicClock.h) and file layer.

#include <stdio.h>
#include <time.h>

#include <string>

namespace BenchSupport
{
// Seconds on aClock: CLOCK_MONOTONIC for elapsed time,
// CLOCK_PROCESS_CPUTIME_ID for the process's CPU time.
inline double Now(clockid_t aClock = CLOCK_MONOTONIC)
    {
    timespec tmpNow;
    clock_gettime(aClock, &tmpNow);
    return static_cast<double>(tmpNow.tv_sec) + static_cast<double>(tmpNow.tv_nsec) * 1e-9;
    }

// Writes the file whole; false, with a line on standard error, when it
// cannot.
inline bool WriteFile(const std::string& aPath, const char* aData, size_t aLength)
    {
    FILE* tmpFile = fopen(aPath.c_str(), "wb");
    bool tmpWritten = tmpFile != nullptr && fwrite(aData, 1, aLength, tmpFile) == aLength;
    if (tmpFile != nullptr && fclose(tmpFile) != 0)
        {
        tmpWritten = false;
        }
    if (!tmpWritten)
        {
        fprintf(stderr, "bench: cannot write %s\n", aPath.c_str());
        }
    return tmpWritten;
    }

inline bool WriteFile(const std::string& aPath, const std::string& aContent)
    {
    return WriteFile(aPath, aContent.data(), aContent.size());
    }

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& aPath)
    {
    std::string tmpContent;
    FILE* tmpFile = fopen(aPath.c_str(), "rb");
    if (tmpFile == nullptr)
        {
        return tmpContent;
        }
    char tmpBuffer[65536];
    size_t tmpRead = 0;
    while ((tmpRead = fread(tmpBuffer, 1, sizeof(tmpBuffer), tmpFile)) > 0)
        {
        tmpContent.append(tmpBuffer, tmpRead);
        }
    fclose(tmpFile);
    return tmpContent;
    }

// Wakes an idle loop told to stop (gRunning cleared) on the device root
// aRoot: its wait ends only on a file event or a deadline, so a marker for
// another program is put in the message folder aMessageFolder.
inline void WakeIdleLoop(const std::string& aRoot, const char* aMessageFolder)
    {
    WriteFile(aRoot + aMessageFolder + "bench.Other.1.1.finished", "");
    }
}

#endif
