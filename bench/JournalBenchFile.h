#ifndef FIELDMARK_BENCH_JOURNALBENCHFILE_H
#define FIELDMARK_BENCH_JOURNALBENCHFILE_H

// The capture journal the start-up benchmarks read (host and ARM): a
// driver's captures as the program journals them, each kept, then named,
// then stored, up to just under the size at which the journal is rewritten
// (so that the figure is the reading alone), the last capture still kept.

#include <stdio.h>
#include <string.h>

#include "app/CCaptureJournal.h"
#include "app/CaptureRecord.h"

namespace JournalBenchFile
{
// One capture's record as a standard capture in "Roadwatchcameras" has it.
inline void MakeRecord(uint32_t aId, TCaptureRecord& aRecord)
    {
    memset(&aRecord, 0, sizeof(aRecord));
    aRecord.iId = aId;
    snprintf(aRecord.iLatitude, sizeof(aRecord.iLatitude), "%d", 5100000 + static_cast<int>(aId * 37 % 90000));
    snprintf(aRecord.iLongitude, sizeof(aRecord.iLongitude), "%d", -12745 + static_cast<int>(aId * 53 % 40000));
    snprintf(aRecord.iSpeed, sizeof(aRecord.iSpeed), "%u", 40 + aId % 60);
    snprintf(aRecord.iHeading, sizeof(aRecord.iHeading), "%u.%u", aId * 7 % 360, aId % 10);
    snprintf(aRecord.iTimestamp, sizeof(aRecord.iTimestamp), "202606%02u 12%02u%02u", 1 + aId % 28, aId % 60,
             aId * 7 % 60);
    aRecord.iTypeValue = 1;
    snprintf(aRecord.iTypeLabel, sizeof(aRecord.iTypeLabel), "Gatso");
    aRecord.iSpeedValue = 2;
    snprintf(aRecord.iSpeedLabel, sizeof(aRecord.iSpeedLabel), "30 mph");
    aRecord.iDirectionValue = 0;
    snprintf(aRecord.iDirectionLabel, sizeof(aRecord.iDirectionLabel), "This side");
    aRecord.iKind = ECaptureStandard;
    snprintf(aRecord.iCategory, sizeof(aRecord.iCategory), "Roadwatchcameras");
    aRecord.iState = ECaptureKept;
    snprintf(aRecord.iPeer, sizeof(aRecord.iPeer), "nav");
    aRecord.iPid = 282129;
    snprintf(aRecord.iMapFolder, sizeof(aRecord.iMapFolder), "/mnt/sdcard/Map/");
    }

// Writes the journal at aPath (a host path); the number of lines written
// (the header included), or -1 when it cannot be written whole.
inline int Write(const char* aPath)
    {
    FILE* tmpFile = fopen(aPath, "wb");
    if (tmpFile == nullptr)
        {
        return -1;
        }
    bool tmpWritten = fprintf(tmpFile, "%s\n", KCaptureHeader) > 0;
    long tmpSize = static_cast<long>(strlen(KCaptureHeader)) + 1;
    int tmpLines = 1;
    char tmpLine[KCaptureLineSize];
    TCaptureRecord tmpRecord;
    for (uint32_t tmpId = 1; tmpWritten; ++tmpId)
        {
        MakeRecord(tmpId, tmpRecord);
        for (int tmpStep = 0; tmpStep < 3 && tmpWritten; ++tmpStep)
            {
            if (tmpStep == 1)
                {
                snprintf(tmpRecord.iPoiName, sizeof(tmpRecord.iPoiName),
                         "Gatso 30 mph !01NTc7MDI3MS4zO0ZNU0lNMDAwMDE7RzsyMDI2MDYyMiAxMjM1MTk7MTsyOzA7!");
                snprintf(tmpRecord.iConfirmation, sizeof(tmpRecord.iConfirmation), "'Gatso 30 mph' saved ");
                }
            tmpRecord.iState = tmpStep == 2 ? ECaptureStored : ECaptureKept;
            const int tmpLength = FormatCaptureLine(tmpRecord, tmpLine, sizeof(tmpLine));
            if (tmpLength < 0 || tmpSize + tmpLength > CCaptureJournal::KRewriteSize)
                {
                return fclose(tmpFile) == 0 ? tmpLines : -1;
                }
            tmpWritten = fwrite(tmpLine, 1, static_cast<size_t>(tmpLength), tmpFile) == static_cast<size_t>(tmpLength);
            tmpSize += tmpLength;
            ++tmpLines;
            }
        }
    fclose(tmpFile);
    return -1;
    }
}

#endif
