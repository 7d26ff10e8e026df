#ifndef FIELDMARK_TOOLS_SIMDEVICES_H
#define FIELDMARK_TOOLS_SIMDEVICES_H

// Driving the simulated devices of the current device root from the host
// tools: the GPS stream and the touch screen.

// An RMC sentence with a fix (the Munich example) and one without.
extern const char KSimRmcWithFix[];
extern const char KSimRmcWithoutFix[];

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
