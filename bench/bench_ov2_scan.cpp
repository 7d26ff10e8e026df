// bench_ov2_scan: the duplicate check before a kept capture is sent again,
// over a category file of 50,000 POIs (about 2.9 MB, names of a real
// user's length, bench/Ov2BenchFile.h) that does not hold the capture, so
// the whole file is read.
// Under bench/callgrind.sh it prints the instructions a POI; outside it,
// the time of one check.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/Ov2PoiScan.h"
#include "bench/Ov2BenchFile.h"
#include "bench/BenchSupport.h"
#include "bench/CallgrindCount.h"
#include "lib/DeviceRoot.h"

int main()
    {
    char tmpRoot[] = "/tmp/bench_ov2_scan.XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        perror("mkdtemp");
        return 1;
        }
    const std::string tmpFile = std::string(tmpRoot) + "/Roadwatchcameras.ov2";
    if (!Ov2BenchFile::Write(tmpFile.c_str()))
        {
        fprintf(stderr, "bench_ov2_scan: cannot write %s\n", tmpFile.c_str());
        return 1;
        }
    bool tmpFound = false;
    {
    const TDeviceRootScope tmpScope(tmpRoot);
    const auto tmpCheck = [&tmpFound]() {
        tmpFound = Ov2FileHoldsPoi("/Roadwatchcameras.ov2", Ov2BenchFile::KProbeLongitude,
                                   Ov2BenchFile::KProbeLatitude, Ov2BenchFile::KProbeName);
    };
    if (CountingOnly())
        {
        tmpCheck(); // the file in the page cache, lazy set-up out of the count
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        tmpCheck();
        CALLGRIND_TOGGLE_COLLECT;
        char tmpName[96];
        snprintf(tmpName, sizeof(tmpName), "duplicate check of %d POIs, a POI/%d", Ov2BenchFile::KPois,
                 Ov2BenchFile::KPois);
        CALLGRIND_DUMP_STATS_AT(tmpName);
        }
    else
        {
        const double tmpStart = BenchSupport::Now();
        tmpCheck();
        printf("duplicate check of %d POIs: %.2f ms\n", Ov2BenchFile::KPois,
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
