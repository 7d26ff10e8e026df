#ifndef FIELDMARK_BENCH_OV2BENCHFILE_H
#define FIELDMARK_BENCH_OV2BENCHFILE_H

// The category file the duplicate-check benchmarks read (host and ARM):
// 50,000 simple POIs spread over a country, each with a distinct name of 44
// characters (2.9 MB, a real user's file), none of them the probe.

#include <stdint.h>
#include <stdio.h>

namespace Ov2BenchFile
{
const int KPois = 50000;
const int32_t KProbeLongitude = 1151667;
const int32_t KProbeLatitude = 4811730;
const char* const KProbeName = "Gatso 30 mph !01x! not there";

inline void Put32(unsigned char* aAt, uint32_t aValue)
    {
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        aAt[tmpAt] = static_cast<unsigned char>(aValue >> (8 * tmpAt));
        }
    }

// Writes the file at aPath; false when it cannot be written whole.
inline bool Write(const char* aPath)
    {
    FILE* tmpFile = fopen(aPath, "wb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    bool tmpWritten = true;
    unsigned char tmpRecord[13 + 64];
    for (int tmpPoi = 0; tmpPoi < KPois && tmpWritten; ++tmpPoi)
        {
        char* tmpName = reinterpret_cast<char*>(tmpRecord + 13);
        const int tmpLength = snprintf(tmpName, 64, "Gatso 30 mph !01x! 2026-11-%02d 12:%02d:00 %05d", tmpPoi % 28 + 1,
                                       tmpPoi % 60, tmpPoi);
        const uint32_t tmpAt = static_cast<uint32_t>(tmpPoi);
        const size_t tmpSize = 13 + static_cast<size_t>(tmpLength) + 1;
        tmpRecord[0] = 2;
        Put32(tmpRecord + 1, static_cast<uint32_t>(tmpSize));
        Put32(tmpRecord + 5, static_cast<uint32_t>(-500000 + static_cast<int32_t>((tmpAt * 7919u) % 700000u)));
        Put32(tmpRecord + 9, 5000000u + (tmpAt * 104729u) % 900000u);
        tmpWritten = fwrite(tmpRecord, 1, tmpSize, tmpFile) == tmpSize;
        }
    return fclose(tmpFile) == 0 && tmpWritten;
    }
}

#endif
