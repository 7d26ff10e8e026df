#ifndef FIELDMARK_TOOLS_SIMDEVICES_H
#define FIELDMARK_TOOLS_SIMDEVICES_H

#include <time.h>

#include <string>

// Driving the simulated devices of the current device root from the host
// tools: the GPS stream and the touch screen.

// An RMC sentence with a fix (the Munich example) and one without.
extern const char KSimRmcWithFix[];
extern const char KSimRmcWithoutFix[];

// A fix as `init --fix` takes it.
struct TSimFix
    {
    double iLatitude;  // degrees, -90..90, negative south
    double iLongitude; // degrees, -180..180, negative west
    bool iHasMotion;   // speed and heading given
    double iSpeedKnots;
    double iHeading;   // degrees, 0 to below 360
    };

// Reads "LAT,LON[,SPEED,HEADING]"; false (with what is wrong in aProblem)
// for anything else.
bool ParseSimFix(const char* aText, TSimFix& aFix, const char*& aProblem);

// The RMC sentence of aFix at the UTC time aTime, with its checksum and
// line end.
std::string FormatRmcSentence(const TSimFix& aFix, time_t aTime);

// Rewrites "/dev/gpspipe" as a regular file holding one sentence with or
// without a fix (a FIFO there is replaced). 0, or -1 with errno set.
int WriteGpsSentence(bool aFix);

// Writes touch records (pressure, x, y; 8 bytes each, little-endian) to
// "/dev/ts" without waiting: a FIFO without a reader fails at once.
// Returns 0, or -1 with errno set.
struct TSimTouch
    {
    int iPressure;
    int iX;
    int iY;
    };
int WriteTouchRecords(const TSimTouch* aTouches, int aCount);

#endif
