// many_kept_journal: the capture journal of scripts/bench-many-kept.sh,
// written and read with the product's own line writer and reader.
//   many_kept_journal write FILE N   N captures, each kept (not yet named)
//   many_kept_journal count FILE     "stored S waiting W given-up G" by
//                                    every capture's latest line
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "app/CaptureRecord.h"
#include "bench/JournalBenchFile.h"

namespace
{
// Returns the process's exit status: 0 when the whole journal is on disk, 1 otherwise. Unlike
// JournalBenchFile::Write it doesn't stop at KRewriteSize, so aCount alone sets the file's size.
int Write(const char* aPath, long aCount)
    {
    FILE* tmpFile = fopen(aPath, "wb");
    if (tmpFile == nullptr)
        {
        perror(aPath);
        return 1;
        }
    bool tmpWritten = fprintf(tmpFile, "%s\n", KCaptureHeader) > 0;
    char tmpLine[KCaptureLineSize];
    TCaptureRecord tmpRecord;
    // Ids run from 1 without repeats, one line each, so a count of the fresh file finds aCount
    // separate captures.
    for (long tmpId = 1; tmpId <= aCount && tmpWritten; ++tmpId)
        {
        JournalBenchFile::MakeRecord(static_cast<uint32_t>(tmpId), tmpRecord);
        const int tmpLength = FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
        // The length is tested before the cast: a negative one would turn into a huge size_t and
        // make fwrite read far past tmpLine.
        tmpWritten = tmpLength > 0 && fwrite(tmpLine, 1, static_cast<size_t>(tmpLength), tmpFile) ==
                                          static_cast<size_t>(tmpLength);
        }
    // fclose stands first so that the file is closed even after a failed write; it also flushes
    // the buffer, so a full disk may show only here.
    tmpWritten = fclose(tmpFile) == 0 && tmpWritten;
    if (!tmpWritten)
        {
        fprintf(stderr, "many_kept_journal: %s not written whole\n", aPath);
        }
    return tmpWritten ? 0 : 1;
    }

int Count(const char* aPath)
    {
    FILE* tmpFile = fopen(aPath, "rb");
    if (tmpFile == nullptr)
        {
        perror(aPath);
        return 1;
        }
    // Each capture's latest line is what it is now.
    std::map<uint32_t, TCaptureRecord> tmpLatest;
    char tmpLine[KCaptureLineSize];
    TCaptureRecord tmpRecord;
    while (fgets(tmpLine, sizeof(tmpLine), tmpFile) != nullptr)
        {
        if (ParseCaptureLine(tmpLine, strlen(tmpLine), tmpRecord) == ECaptureLineRead)
            {
            // A later line replaces the earlier one of the same id: kept, kept, stored for id 7
            // counts once, as stored.
            tmpLatest[tmpRecord.iId] = tmpRecord;
            }
        }
    fclose(tmpFile);
    int tmpStored = 0;
    int tmpWaiting = 0;
    int tmpGivenUp = 0;
    for (const auto& tmpEntry : tmpLatest)
        {
        const TCaptureRecord& tmpCapture = tmpEntry.second;
        tmpStored += tmpCapture.iState == ECaptureStored ? 1 : 0;
        tmpWaiting += IsCapturePending(tmpCapture) ? 1 : 0;
        // A failed capture that is still pending is already in the waiting sum, so only those no
        // longer pending are given up.
        tmpGivenUp += tmpCapture.iState == ECaptureFailed && !IsCapturePending(tmpCapture) ? 1 : 0;
        }
    printf("stored %d waiting %d given-up %d\n", tmpStored, tmpWaiting, tmpGivenUp);
    return 0;
    }
}

int main(int aArgc, char** aArgv)
    {
    if (aArgc == 4 && strcmp(aArgv[1], "write") == 0)
        {
        const long tmpCount = strtol(aArgv[3], nullptr, 10);
        // Zero, a negative number or text without leading digits ends here with status 2, before
        // Write could truncate an existing file.
        return tmpCount > 0 ? Write(aArgv[2], tmpCount) : 2;
        }
    if (aArgc == 3 && strcmp(aArgv[1], "count") == 0)
        {
        return Count(aArgv[2]);
        }
    fprintf(stderr, "usage: many_kept_journal write FILE N | count FILE\n");
    return 2;
    }
