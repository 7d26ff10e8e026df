/*
 * Turns one made-up camera fix into the forms a capture takes on disk, so that a test can compare
 * or read them back. A TCameraShot goes through CameraPoi and Ov2File to become category file
 * bytes, or through CameraRecord and JournalFile to become journal text; either result can then be
 * handed to ReadBytes. Both routes take the POI name from CameraPoiName, which keeps a stored
 * record and its POI identical in name.
 */
#ifndef FIELDMARK_TESTS_CAPTUREFILES_H
#define FIELDMARK_TESTS_CAPTUREFILES_H

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/CaptureName.h"
#include "app/CaptureRecord.h"
#include "app/PoiSubmission.h"
#include "tools/captures/CaptureReaders.h"
#include "tools/captures/Ov2Record.h"

// Capture files as the device writes them, built with the product's own
// formatters: camera POI names, category files and capture journals.

// A camera capture's fix and choices.
struct TCameraShot
    {
    int32_t iLatitude;  // degrees x 100000
    int32_t iLongitude;
    const char* iHeading;
    const char* iTimestamp; // "YYYYMMDD hhmmss"
    int iType;
    int iSpeedCode;
    int iDirection;
    const char* iDeviceId;
    };

inline std::string CameraPoiName(const TCameraShot& aShot)
    {
    char tmpMetadata[KCaptureTextSize];
    // The speed text "42" is fixed here and again in CameraRecord; change both together, or a
    // record's speed no longer agrees with the metadata in its name.
    FormatCaptureMetadata(tmpMetadata, sizeof(tmpMetadata), "42", aShot.iHeading, aShot.iDeviceId, aShot.iTimestamp,
                          aShot.iType, aShot.iSpeedCode, aShot.iDirection);
    char tmpName[KCaptureTextSize];
    FormatCaptureName(tmpName, sizeof(tmpName), CameraTypeName(aShot.iType), SpeedLimitName(aShot.iSpeedCode),
                      tmpMetadata);
    return tmpName;
    }

struct TPoiBytes
    {
    // Longitude comes first, the reverse of TCameraShot, so positional initialisers must follow
    // this order.
    int32_t iLongitude;
    int32_t iLatitude;
    std::string iName;
    };

inline std::string Ov2File(const std::vector<TPoiBytes>& aPois)
    {
    // The explicit size keeps any zero bytes, which a plain C-string constructor would stop at.
    std::string tmpFile(reinterpret_cast<const char*>(KEmptyCategoryFile), KEmptyCategoryFileSize);
    for (const TPoiBytes& tmpPoi : aPois)
        {
        AppendOv2PoiRecord(tmpFile, tmpPoi.iLongitude, tmpPoi.iLatitude, tmpPoi.iName.data(), tmpPoi.iName.size());
        }
    return tmpFile;
    }

inline TPoiBytes CameraPoi(const TCameraShot& aShot)
    {
    return {aShot.iLongitude, aShot.iLatitude, CameraPoiName(aShot)};
    }

// A journal record of a standard capture; stored with its name when aStored.
inline TCaptureRecord CameraRecord(uint32_t aId, const TCameraShot& aShot, bool aStored)
    {
    TCaptureRecord tmpRecord;
    // Zeroing first leaves fields not set below as empty text or 0, including iPoiName when
    // aStored is false.
    memset(&tmpRecord, 0, sizeof(tmpRecord));
    tmpRecord.iId = aId;
    // Coordinates are kept as whole-number text without a decimal point: 52.37 degrees is 5237000
    // in the shot and "5237000" here.
    snprintf(tmpRecord.iLatitude, sizeof(tmpRecord.iLatitude), "%d", static_cast<int>(aShot.iLatitude));
    snprintf(tmpRecord.iLongitude, sizeof(tmpRecord.iLongitude), "%d", static_cast<int>(aShot.iLongitude));
    snprintf(tmpRecord.iSpeed, sizeof(tmpRecord.iSpeed), "42");
    snprintf(tmpRecord.iHeading, sizeof(tmpRecord.iHeading), "%s", aShot.iHeading);
    snprintf(tmpRecord.iTimestamp, sizeof(tmpRecord.iTimestamp), "%s", aShot.iTimestamp);
    tmpRecord.iTypeValue = aShot.iType;
    snprintf(tmpRecord.iTypeLabel, sizeof(tmpRecord.iTypeLabel), "%s", CameraTypeName(aShot.iType));
    tmpRecord.iSpeedValue = aShot.iSpeedCode;
    snprintf(tmpRecord.iSpeedLabel, sizeof(tmpRecord.iSpeedLabel), "%s", SpeedLimitName(aShot.iSpeedCode));
    tmpRecord.iDirectionValue = aShot.iDirection;
    snprintf(tmpRecord.iDirectionLabel, sizeof(tmpRecord.iDirectionLabel), "%s", DirectionName(aShot.iDirection));
    tmpRecord.iKind = ECaptureStandard;
    snprintf(tmpRecord.iCategory, sizeof(tmpRecord.iCategory), "%s", KCategoryName);
    tmpRecord.iState = aStored ? ECaptureStored : ECaptureKept;
    if (aStored)
        {
        snprintf(tmpRecord.iPoiName, sizeof(tmpRecord.iPoiName), "%s", CameraPoiName(aShot).c_str());
        }
    return tmpRecord;
    }

inline std::string JournalLine(const TCaptureRecord& aRecord)
    {
    char tmpLine[KCaptureLineSize];
    // A negative result from the formatter gives an empty string, so JournalFile adds nothing for
    // that record and carries on.
    return FormatCaptureLine(aRecord, tmpLine, sizeof(tmpLine)) < 0 ? std::string() : std::string(tmpLine);
    }

inline std::string JournalFile(const std::vector<TCaptureRecord>& aRecords)
    {
    // Just the header gets its newline here; records are joined exactly as JournalLine returns
    // them. An empty list gives the header line alone.
    std::string tmpFile = std::string(KCaptureHeader) + "\n";
    for (const TCaptureRecord& tmpRecord : aRecords)
        {
        tmpFile += JournalLine(tmpRecord);
        }
    return tmpFile;
    }

inline TCaptureInput ReadBytes(const std::string& aFile, const std::string& aBytes)
    {
    return ReadCaptureData(aFile, reinterpret_cast<const unsigned char*>(aBytes.data()), aBytes.size());
    }

#endif
