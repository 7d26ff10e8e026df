#ifndef FIELDMARK_TOOLS_CAPTUREDECODER_H
#define FIELDMARK_TOOLS_CAPTUREDECODER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "app/CaptureName.h"

// Reading captures back: the POI records of an OV2 category file, and the
// metadata that a camera POI carries in its name
// ("Gatso 30 mph !01<base64>!"). The readers (CaptureReaders.h) build on it.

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
    bool iFatal; // the walk ended here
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

// True when aData starts with a whole record that DecodeOv2 reads.
bool Ov2StartsWithRecord(const unsigned char* aData, size_t aSize);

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
    std::string iStamp;      // the GPS time stamp as stored, "YYYYMMDD hhmmss"
    int iType;
    int iSpeedCode;
    int iDirection;
    };

// aName read by ParseCaptureName (app/CaptureName.h), its texts as strings
// and the GPS time stamp as date and time.
TCaptureMetadata DecodeCaptureName(const std::string& aName);


// True when aText is well-formed UTF-8 (no over-long forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(const std::string& aText);

// aText as UTF-8: unchanged when it is valid UTF-8, else read as
// Windows-1252 (what GPSBabel and Windows tools write into OV2 names), the
// five bytes that code page leaves undefined becoming U+FFFD.
std::string TextAsUtf8(const std::string& aText);

// "" for a position on the earth, else what is wrong with it (latitude
// outside -90..90, longitude outside -180..180).
std::string CoordinateProblem(const TOv2Poi& aPoi);

#endif
