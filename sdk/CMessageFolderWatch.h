#ifndef FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H
#define FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H

#include <stdint.h>

// Time on a clock that never jumps (not the wall clock, which the GPS or the
// user may set), in milliseconds since some fixed moment.
typedef uint64_t TMonotonicTime;
const TMonotonicTime KNoDeadline = UINT64_MAX;
TMonotonicTime MonotonicClock();

// Waits for something to happen in the message folder "/var/run/": returns
// when a file there may have been completed (closed after writing, or moved
// in), when aDeadline has come, or after at most KSafetyNetMilliseconds,
// whichever is first. A return says "look again", never that a message is
// there: the caller polls as before. Without inotify (or when it fails) it
// sleeps KFallbackMilliseconds, cut to the deadline, as the program did
// before it waited on the folder.
void WaitForMessageFolder(TMonotonicTime aDeadline);

// The longest an idle wait sleeps without looking at the folder: an event
// that was missed (a full event queue, a folder replaced, a file system that
// reports nothing) then costs this much latency, never a command.
const unsigned int KSafetyNetMilliseconds = 3000;
// The poll interval when the folder cannot be watched.
const unsigned int KFallbackMilliseconds = 100;

#endif
