#ifndef FIELDMARK_LIB_MONOTONICCLOCK_H
#define FIELDMARK_LIB_MONOTONICCLOCK_H

#include <stdint.h>

// Time on a clock that never jumps (not the wall clock, which the GPS or the
// user may set), in milliseconds since some fixed moment. The one clock of
// the program and its host tools for deadlines and intervals.
typedef uint64_t TMonotonicTime;
const TMonotonicTime KNoDeadline = UINT64_MAX;
TMonotonicTime MonotonicClock();

#endif
