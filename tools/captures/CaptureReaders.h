#ifndef FIELDMARK_TOOLS_CAPTUREREADERS_H
#define FIELDMARK_TOOLS_CAPTUREREADERS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Captures read back from the card: the POIs of OV2 category files and the
// captures of capture journals ("captures.csv"), each file recognised by
// its content. Every capture becomes one TCapture; what cannot be read is
// left out with a note that names the file and says what was skipped.

enum ECaptureFileKind
    {
    ECaptureFileOv2,
    ECaptureFileJournal,
    ECaptureFileUnknown
    };

struct TCapture
    {
    std::string iFile;      // the input it was read from
    int32_t iLongitude;     // degrees x 100000, always on the earth
    int32_t iLatitude;
    std::string iName;      // the POI name as stored (bytes as read); a journal
                            // capture not yet stored: the name the device
                            // gives it, or a custom one's category
    std::string iCategory;  // a journal capture's category; "" from an OV2 file
    bool iCustom;           // a custom category's capture (its name is the place)
    bool iCamera;           // type, speed limit and direction are known
    int iType;              // the menu's codes (app/CaptureName.h names them)
    int iSpeedCode;
    int iDirection;
    std::string iSpeed;     // car speed text of the fix (about km/h); "" unknown
    std::string iHeading;   // heading text of the fix; "" unknown
    std::string iDeviceId;  // "" unknown
    std::string iTimestamp; // GPS time "YYYYMMDD hhmmss"; "" unknown
    std::string iProblem;   // why a POI carries no capture metadata; "" none
    int iSightings;         // captures of this camera merged into this one
    bool iRemoved;          // a later "Remove" capture named this camera
    std::string iRemovedAt; // the GPS time of that removal ("" unknown)
    };

struct TCaptureInput
    {
    ECaptureFileKind iKind;
    std::vector<TCapture> iCaptures;
    std::vector<std::string> iNotes; // one line each: what was refused or skipped, and why
    bool iRefused;                   // nothing could be read
    bool iSkipped;                   // something was skipped because it was broken
    };

// What aData looks like: an OV2 file (its first record is one), a capture
// journal (its first line is the header or a capture), or neither.
ECaptureFileKind RecogniseCaptureFile(const unsigned char* aData, size_t aSize);

// Reads one file's bytes; aFile names it in the captures and the notes.
TCaptureInput ReadCaptureData(const std::string& aFile, const unsigned char* aData, size_t aSize);

// Reads the file aPath (a host path); a file that cannot be read is refused.
TCaptureInput ReadCaptureFile(const std::string& aPath);

// True when aCapture reports a removed camera (type "Remove").
bool IsRemovalCapture(const TCapture& aCapture);

// The heading and the car speed as numbers; false when unknown or not one.
bool CaptureHeading(const TCapture& aCapture, double& aDegrees);
bool CaptureSpeed(const TCapture& aCapture, double& aKmh);

// The speed limit in mph; false for "variable", "unknown" and invalid codes.
bool CaptureSpeedLimitMph(const TCapture& aCapture, int& aMph);

// The GPS time as "YYYY-MM-DDThh:mm:ssZ"; false when unknown or not a time.
bool CaptureIsoTime(const std::string& aTimestamp, std::string& aIso);

#endif
