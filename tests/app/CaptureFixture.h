#ifndef FIELDMARK_TESTS_APP_CAPTUREFIXTURE_H
#define FIELDMARK_TESTS_APP_CAPTUREFIXTURE_H

#include <stdint.h>
#include <string.h>

#include "app/CaptureRecord.h"

// The capture tests' example: Gatso, 30 mph, This side at the example fix
// (48.11730 N 11.51667 E, 42 km/h, course 84.4, 2094-03-23 12:35:19) in
// Roadwatchcameras on the link to "nav". A test adds what it is about (the
// POI name, the peer's pid, the tries) to it.
inline TCaptureRecord ExampleCapture(uint32_t aId, ECaptureState aState = ECaptureKept)
    {
    TCaptureRecord tmpRecord;
    memset(&tmpRecord, 0, sizeof(tmpRecord));
    tmpRecord.iId = aId;
    strcpy(tmpRecord.iLatitude, "4811730");
    strcpy(tmpRecord.iLongitude, "1151667");
    strcpy(tmpRecord.iSpeed, "42");
    strcpy(tmpRecord.iHeading, "084.4");
    strcpy(tmpRecord.iTimestamp, "20940323 123519");
    tmpRecord.iTypeValue = 1;
    strcpy(tmpRecord.iTypeLabel, "Gatso");
    tmpRecord.iSpeedValue = 2;
    strcpy(tmpRecord.iSpeedLabel, "30 mph");
    tmpRecord.iDirectionValue = 0;
    strcpy(tmpRecord.iDirectionLabel, "This side");
    strcpy(tmpRecord.iCategory, "Roadwatchcameras");
    tmpRecord.iState = aState;
    strcpy(tmpRecord.iPeer, "nav");
    return tmpRecord;
    }

#endif
