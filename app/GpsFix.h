#ifndef FIELDMARK_APP_GPSFIX_H
#define FIELDMARK_APP_GPSFIX_H

#include "app/AppState.h"

// The GPS fix texts of the capture sessions; the values are kept from one
// session to the next.
struct TGpsFix
    {
    char iLatitude[KFixTextSize];
    char iLongitude[KFixTextSize];
    char iSpeed[KFixTextSize];
    char iHeading[KFixTextSize];
    char iTimestamp[KTimestampSize];
    bool iHaveFix;
    };

// What one NMEA line says as an RMC sentence, already in the texts that the
// fix holds.
enum ERmcResult
    {
    ERmcNotRmc,     // the line does not start with an RMC tag ("$GPRMC", "$GNRMC", ...)
    ERmcNoFix,      // an RMC sentence whose status is 'V'
    ERmcMalformed,  // an RMC sentence whose fields cannot be read or cannot be true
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

// True when aLine starts with the RMC tag of any talker: '$', two upper-case
// letters, "RMC" ("$GPRMC" GPS, "$GNRMC" several systems, "$GLRMC", ...).
bool IsRmcTag(const char* aLine);

// Reads one line (NUL-terminated, line end optional) as an RMC sentence,
// field by field: the time may carry any fraction or none, latitude and
// longitude minutes any number of decimals. The checksum is not checked.
// A sentence that cannot be true is malformed: latitude beyond 90 or
// longitude beyond 180 degrees, minutes of 60 or more, a time or date that
// does not exist, a speed or course that is not an unsigned decimal number.
// Only when iResult is ERmcFix are the texts filled; otherwise they are "".
TRmcFix ParseRmcSentence(const char* aLine);

// A receiver sends its sentences about once a second; a stream silent for
// three seconds has no receiver behind it (a GPS FIFO without a writer).
const int KGpsSilenceMilliseconds = 3000;

// Reads the fix from the GPS stream and keeps it: the sessions' position,
// speed, heading and timestamp. Speed and heading start as "0", the
// timestamp as "20000000 000000".
class CGpsFixReader
    {
public:
    CGpsFixReader();

    // Copies a parsed fix into the fix: position and timestamp always, speed
    // and heading only when the sentence carried them. Sets the fix flag.
    void Apply(const TRmcFix& aFix);

    // Reads the GPS stream ("/dev/gpspipe", else "/dev/gpsdata") up to the
    // first usable RMC sentence and fills the fix from it; reads nothing
    // while the fix flag is set. Returns the fix flag. A sentence with
    // status 'V' gives false; a malformed one is passed over for the next
    // (five at most). A stream that ends, or that sends nothing for
    // KGpsSilenceMilliseconds, before a usable RMC sentence gives false.
    bool Read();

    // Clears the fix flag, so that the next Read reads the stream (every
    // session reads its own fix); the texts stay.
    void ForgetFix() { iFix.iHaveFix = false; }

    const TGpsFix& Fix() const { return iFix; }

    // Tests shorten the silence wait; the program keeps
    // KGpsSilenceMilliseconds.
    void SetSilenceMilliseconds(int aMilliseconds);

private:
    void UseFix(const TRmcFix& aFix);

    TGpsFix iFix;
    int iSilenceMilliseconds;
    };

#endif
