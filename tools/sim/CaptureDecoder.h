#ifndef FIELDMARK_TOOLS_CAPTUREDECODER_H
#define FIELDMARK_TOOLS_CAPTUREDECODER_H

#include <stdint.h>

#include <string>
#include <vector>

// Reading captures back: the POI records of an OV2 category file, and the
// metadata that a camera POI carries in its name
// ("Gatso 30 mph !01<base64>!").

struct TOv2Poi
    {
    uint32_t iOffset;    // byte offset of the record in the file
    int32_t iLongitude;  // degrees x 100000
    int32_t iLatitude;
    std::string iName;
    };

struct TOv2Problem
    {
    uint32_t iOffset;
    std::string iText;
    };

struct TOv2Contents
    {
    std::vector<TOv2Poi> iPois;
    std::vector<TOv2Problem> iProblems; // malformed records, reported and skipped
    };

// Walks the records (types 0 deleted, 1 skipper, 2 simple POI, 3 extended
// POI). A record whose length runs past the data or below its minimum ends
// the walk with a problem; nothing outside aData is read.
TOv2Contents DecodeOv2(const unsigned char* aData, size_t aSize);

struct TCaptureMetadata
    {
    bool iValid;             // the name carried a readable "01" payload
    std::string iProblem;    // why not, when !iValid
    std::string iReadable;   // the text before " !01"
    std::string iSpeed;      // speed text of the fix (knots x 1.855, about km/h)
    std::string iHeading;    // course as received
    std::string iDeviceId;
    std::string iDate;       // YYYY-MM-DD
    std::string iTime;       // hh:mm:ss UTC
    int iType;
    int iSpeedCode;
    int iDirection;
    };

TCaptureMetadata DecodeCaptureName(const std::string& aName);

// Standard base64 without padding requirements; false on a foreign character.
bool DecodeBase64(const std::string& aText, std::string& aOut);

// Words for the codes.
const char* CameraTypeName(int aType);
const char* SpeedLimitName(int aCode);
const char* DirectionName(int aDirection);

// The whole listing, as CSV (one header line) or GPX 1.1.
std::string FormatCapturesCsv(const TOv2Contents& aContents);
std::string FormatCapturesGpx(const TOv2Contents& aContents);

#endif
