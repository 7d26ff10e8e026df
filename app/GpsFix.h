#ifndef FIELDMARK_APP_GPSFIX_H
#define FIELDMARK_APP_GPSFIX_H

#include "app/AppState.h"

// What one NMEA line says as an RMC sentence, already in the texts that the
// fix holds (see TGpsFix in AppState.h).
enum ERmcResult
    {
    ERmcNotRmc,     // the line does not start with "$GPRMC"
    ERmcNoFix,      // an RMC sentence whose status is 'V'
    ERmcMalformed,  // an RMC sentence whose time, position or date cannot be read
    ERmcFix         // a usable fix
    };

struct TRmcFix
    {
    ERmcResult iResult;
    char iLatitude[KFixTextSize];   // degrees x 100000, north positive
    char iLongitude[KFixTextSize];  // degrees x 100000, east positive
    bool iHasSpeed;                 // false: the speed field was empty
    char iSpeed[KFixTextSize];      // knots x 1.855, rounded
    bool iHasHeading;               // false: the course field was empty
    char iHeading[KFixTextSize];    // the course field as received
    char iTimestamp[KTimestampSize]; // "20yymmdd hhmmss"
    };

// Reads one line (NUL-terminated, line end optional) as an RMC sentence,
// field by field: the time may carry any fraction or none, latitude and
// longitude minutes any number of decimals. The checksum is not checked.
// Only when iResult is ERmcFix are the texts filled; otherwise they are "".
TRmcFix ParseRmcSentence(const char* aLine);

// Copies a parsed fix into gGpsFix: position and timestamp always, speed and
// heading only when the sentence carried them. Sets the fix flag.
void ApplyRmcFix(const TRmcFix& aFix);

// Reads the GPS stream ("/dev/gpspipe", else "/dev/gpsdata") up to the first
// RMC sentence and fills gGpsFix from it. Returns the fix flag. A stream that
// ends before an RMC sentence gives false.
bool ReadGpsFix();

#endif
