// bench_journal_read: the start-up's read of a capture journal just under
// its 256 KB bound (bench/JournalBenchFile.h), into a fresh set of kept
// captures. Under bench/callgrind.sh it prints the instructions of one
// read; outside it, the journal's line count and the time of one read.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/CKeptCaptures.h"
#include "app/MapFolder.h"
#include "app/RunLog.h"
#include "bench/BenchSupport.h"
#include "bench/CallgrindCount.h"
#include "bench/JournalBenchFile.h"
#include "lib/DeviceRoot.h"

int main()
    {
    char tmpRoot[] = "/tmp/bench_journal_read.XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        perror("mkdtemp");
        return 1;
        }
    const std::string tmpFolder = std::string(tmpRoot) + "/mnt/sdcard/Fieldmark";
    const std::string tmpMake = "mkdir -p " + tmpFolder;
    const std::string tmpFile = std::string(tmpRoot) + KCaptureJournalFile;
    const int tmpLines = system(tmpMake.c_str()) == 0 ? JournalBenchFile::Write(tmpFile.c_str()) : -1;
    if (tmpLines < 0)
        {
        fprintf(stderr, "bench_journal_read: cannot write %s\n", tmpFile.c_str());
        return 1;
        }
    int tmpPending = 0;
    {
    const TDeviceRootScope tmpScope(tmpRoot);
    CMapFolder tmpMapFolder;
    CNavigationLink tmpLink;
    const auto tmpRead = [&tmpMapFolder, &tmpLink, &tmpPending]() {
        CKeptCaptures* tmpKept = new CKeptCaptures(tmpMapFolder, tmpLink);
        tmpKept->Load();
        tmpPending = tmpKept->PendingCount();
        delete tmpKept;
    };
    char tmpName[96];
    snprintf(tmpName, sizeof(tmpName), "start-up read of a %d-line journal", tmpLines);
    CountInstructions(tmpName, tmpRead, 1);
    if (!CountingOnly())
        {
        const double tmpStart = BenchSupport::Now();
        tmpRead();
        printf("start-up read of a %d-line journal (%d pending): %.2f ms\n", tmpLines, tmpPending,
               (BenchSupport::Now() - tmpStart) * 1000.0);
        }
    }
    const std::string tmpClean = "rm -rf " + std::string(tmpRoot);
    return system(tmpClean.c_str()) == 0 ? 0 : 1;
    }
