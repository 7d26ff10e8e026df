// bench_device_ov2_scan N: writes the benchmark category file
// (bench/Ov2BenchFile.h) and runs the duplicate check over it N times.
// Counted under qemu-arm (scripts/bench-device-scan.sh), the difference
// between two values of N gives the ARM instructions of one check.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "app/Ov2PoiScan.h"
#include "bench/Ov2BenchFile.h"
#include "lib/DeviceRoot.h"

int main(int aArgc, char** aArgv)
    {
    const long tmpChecks = aArgc > 1 ? strtol(aArgv[1], nullptr, 10) : 1;
    char tmpRoot[] = "/tmp/bench_device_ov2_scan.XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        return 2;
        }
    char tmpFile[sizeof(tmpRoot) + 32];
    snprintf(tmpFile, sizeof(tmpFile), "%s/Roadwatchcameras.ov2", tmpRoot);
    const bool tmpWritten = Ov2BenchFile::Write(tmpFile);
    int tmpFound = 0;
    if (tmpWritten)
        {
        const TDeviceRootScope tmpScope(tmpRoot);
        for (long tmpCheck = 0; tmpCheck < tmpChecks; ++tmpCheck)
            {
            tmpFound += Ov2FileHoldsPoi("/Roadwatchcameras.ov2", Ov2BenchFile::KProbeLongitude,
                                        Ov2BenchFile::KProbeLatitude, Ov2BenchFile::KProbeName);
            }
        }
    unlink(tmpFile);
    rmdir(tmpRoot);
    return tmpWritten && tmpFound == 0 ? 0 : 1;
    }
