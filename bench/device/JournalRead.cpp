// bench_device_journal_read N: writes the benchmark capture journal
// (bench/JournalBenchFile.h) and reads it at start-up's Load N times, each
// into a fresh set of kept captures. Prints the journal's line count.
// Counted under qemu-arm (scripts/bench-device-journal.sh), the difference
// between two values of N gives the ARM instructions of one start-up read.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "app/CKeptCaptures.h"
#include "app/MapFolder.h"
#include "app/RunLog.h"
#include "bench/JournalBenchFile.h"
#include "lib/DeviceRoot.h"

int main(int aArgc, char** aArgv)
    {
    const long tmpReads = aArgc > 1 ? strtol(aArgv[1], nullptr, 10) : 1;
    char tmpRoot[] = "/tmp/bench_device_journal_read.XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        return 2;
        }
    char tmpFolder[sizeof(tmpRoot) + 64];
    snprintf(tmpFolder, sizeof(tmpFolder), "%s/mnt", tmpRoot);
    mkdir(tmpFolder, 0755);
    snprintf(tmpFolder, sizeof(tmpFolder), "%s/mnt/sdcard", tmpRoot);
    mkdir(tmpFolder, 0755);
    snprintf(tmpFolder, sizeof(tmpFolder), "%s/mnt/sdcard/Fieldmark", tmpRoot);
    mkdir(tmpFolder, 0755);
    char tmpFile[sizeof(tmpFolder) + 32];
    snprintf(tmpFile, sizeof(tmpFile), "%s%s", tmpRoot, KCaptureJournalFile);
    const int tmpLines = JournalBenchFile::Write(tmpFile);
    int tmpPending = -1;
    if (tmpLines > 0)
        {
        const TDeviceRootScope tmpScope(tmpRoot);
        CMapFolder tmpMapFolder;
        CNavigationLink tmpLink;
        for (long tmpRead = 0; tmpRead < tmpReads; ++tmpRead)
            {
            CKeptCaptures* tmpKept = new (std::nothrow) CKeptCaptures(tmpMapFolder, tmpLink);
            if (tmpKept == nullptr)
                {
                break;
                }
            tmpKept->Load();
            tmpPending = tmpKept->PendingCount();
            delete tmpKept;
            }
        }
    char tmpLog[sizeof(tmpFolder) + 32];
    snprintf(tmpLog, sizeof(tmpLog), "%s%s", tmpRoot, RunLogPath());
    unlink(tmpLog);
    unlink(tmpFile);
    rmdir(tmpFolder);
    snprintf(tmpFolder, sizeof(tmpFolder), "%s/mnt/sdcard", tmpRoot);
    rmdir(tmpFolder);
    snprintf(tmpFolder, sizeof(tmpFolder), "%s/mnt", tmpRoot);
    rmdir(tmpFolder);
    rmdir(tmpRoot);
    printf("%d\n", tmpLines);
    return tmpLines > 0 && (tmpReads == 0 || tmpPending >= 0) ? 0 : 1;
    }
