// bench_ov2_scan: the duplicate check before a kept capture is sent again,
// over a category file of 50,000 POIs (about 2.9 MB, names of a real
// user's length) that does not hold the capture, so the whole file is read.
// Under bench/callgrind.sh it prints the instructions a POI; outside it,
// the time of one check.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/Ov2PoiScan.h"
#include "bench/BenchSupport.h"
#include "bench/CallgrindCount.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KPois = 50000;

void Append32(std::string& aBytes, uint32_t aValue)
    {
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        aBytes.push_back(static_cast<char>(aValue >> (8 * tmpAt)));
        }
    }

// Simple POIs spread over a country, each with a distinct name.
std::string CategoryFile()
    {
    std::string tmpBytes;
    char tmpName[64];
    for (int tmpPoi = 0; tmpPoi < KPois; ++tmpPoi)
        {
        const int tmpLength = snprintf(tmpName, sizeof(tmpName), "Gatso 30 mph !01x! 2026-11-%02d 12:%02d:00 %05d",
                                       tmpPoi % 28 + 1, tmpPoi % 60, tmpPoi);
        tmpBytes.push_back('\x02');
        Append32(tmpBytes, static_cast<uint32_t>(13 + tmpLength + 1));
        Append32(tmpBytes, static_cast<uint32_t>(-500000 + static_cast<int32_t>((static_cast<uint32_t>(tmpPoi) * 7919u) % 700000u)));
        Append32(tmpBytes, 5000000u + (static_cast<uint32_t>(tmpPoi) * 104729u) % 900000u);
        tmpBytes.append(tmpName, static_cast<size_t>(tmpLength));
        tmpBytes.push_back('\0');
        }
    return tmpBytes;
    }
}

int main()
    {
    char tmpRoot[] = "/tmp/bench_ov2_scan.XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        perror("mkdtemp");
        return 1;
        }
    const std::string tmpFile = std::string(tmpRoot) + "/Roadwatchcameras.ov2";
    const std::string tmpBytes = CategoryFile();
    if (!BenchSupport::WriteFile(tmpFile, tmpBytes.data(), tmpBytes.size()))
        {
        return 1;
        }
    bool tmpFound = false;
    {
    const TDeviceRootScope tmpScope(tmpRoot);
    const auto tmpCheck = [&tmpFound]() {
        tmpFound = Ov2FileHoldsPoi("/Roadwatchcameras.ov2", 1151667, 4811730, "Gatso 30 mph !01x! not there");
    };
    if (CountingOnly())
        {
        tmpCheck(); // the file in the page cache, lazy set-up out of the count
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        tmpCheck();
        CALLGRIND_TOGGLE_COLLECT;
        char tmpName[96];
        snprintf(tmpName, sizeof(tmpName), "duplicate check of %d POIs, a POI/%d", KPois, KPois);
        CALLGRIND_DUMP_STATS_AT(tmpName);
        }
    else
        {
        const double tmpStart = BenchSupport::Now();
        tmpCheck();
        printf("duplicate check of %d POIs (%zu bytes): %.2f ms\n", KPois, tmpBytes.size(),
               (BenchSupport::Now() - tmpStart) * 1000.0);
        }
    }
    unlink(tmpFile.c_str());
    rmdir(tmpRoot);
    if (tmpFound)
        {
        fprintf(stderr, "bench_ov2_scan: the probe was found\n");
        return 1;
        }
    return 0;
    }
