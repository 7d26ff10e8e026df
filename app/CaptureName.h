#ifndef FIELDMARK_APP_CAPTURENAME_H
#define FIELDMARK_APP_CAPTURENAME_H

#include <stddef.h>

// Both ends of the POI name of a camera capture:
//
//   "{type label} {speed label} !01{base64 of the metadata}!"
//
// where the metadata text is
//
//   "{speed};0{heading};{device id};G;{YYYYMMDD hhmmss};{type};{speed code};{direction}"
//
// padded with ';' to a multiple of three characters before it is encoded
// (so no '=' appears). The device program writes names; fieldmark-sim decode
// and the tests read them back with the same code and the same words.

// The payload version between " !" and the base64 text.
extern const char KCapturePayloadVersion[]; // "01"

// Writes the metadata text into aOut (aSize bytes, cut there). The device id
// must hold no ';' or '!' (MakeMetadataFieldSafe).
void FormatCaptureMetadata(char* aOut, int aSize, const char* aSpeed, const char* aHeading, const char* aDeviceId,
                           const char* aTimestamp, int aType, int aSpeedCode, int aDirection);

// Writes the whole name into aOut (aSize bytes, cut there).
void FormatCaptureName(char* aOut, int aSize, const char* aTypeLabel, const char* aSpeedLabel, const char* aMetadata);

// The metadata's fields are split at ';' and its payload ends at '!': in a
// text from outside, both become '/' (as '|' does in a field).
void MakeMetadataFieldSafe(char* aText);

// One text of a name read back: its bytes, which may hold a NUL.
struct TCaptureText
    {
    const char* iText;
    size_t iLength;
    };

// What reading a name back came to.
enum ECaptureNameProblem
    {
    ECaptureNameRead,          // the name carried a readable payload
    ECaptureNameNoPayload,     // no "!01...!" payload at its end
    ECaptureNameNotBase64,     // the payload is not base64
    ECaptureNameNoRoom,        // the work buffer is smaller than CaptureNameWorkSize asks
    ECaptureNameFieldsMissing  // the payload does not hold the eight metadata fields
    };

// The problem in a few words for a log line or a report.
const char* DescribeCaptureNameProblem(ECaptureNameProblem aProblem);

// What a name carries, read back. The texts point into the name and into the
// work buffer given to ParseCaptureName.
struct TCaptureName
    {
    ECaptureNameProblem iProblem;
    TCaptureText iReadable; // the text before " !01"
    TCaptureText iSpeed;    // speed text of the fix (knots x 1.855, about km/h)
    TCaptureText iHeading;  // course as received (without the 0 stored before it)
    TCaptureText iDeviceId;
    TCaptureText iTimestamp; // "YYYYMMDD hhmmss", 15 bytes
    int iType;
    int iSpeedCode;
    int iDirection;
    };

// Bytes of work buffer ParseCaptureName needs for a name of aLength bytes.
size_t CaptureNameWorkSize(size_t aLength);

// Reads the name aName (aLength bytes, NULs allowed). False, with iProblem
// saying why, for a name without a readable "01" payload. aWork (aWorkSize bytes,
// at least CaptureNameWorkSize(aLength)) holds the decoded metadata.
bool ParseCaptureName(const char* aName, size_t aLength, char* aWork, size_t aWorkSize, TCaptureName& aOut);

// The words for the codes, from the labels of the menu table's choices:
// camera types as labelled, speed limits and directions with a small first
// letter, "unknown" for the "Unknown ..." choices, "invalid" for a code no
// button of their pages has.
const char* CameraTypeName(int aType);
const char* SpeedLimitName(int aCode);
const char* DirectionName(int aDirection);

#endif
