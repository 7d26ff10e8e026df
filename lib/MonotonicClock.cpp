// The program's one clock for deadlines and intervals: CLOCK_MONOTONIC in
// milliseconds.
#include "lib/MonotonicClock.h"

#include <time.h>

TMonotonicTime MonotonicClock()
    {
    struct timespec tmpNow;
    if (clock_gettime(CLOCK_MONOTONIC, &tmpNow) != 0)
        {
        return 0;
        }
    // The nanoseconds are below a second: a 32-bit division, which the
    // device's core does in a fraction of the 64-bit one's time.
    const unsigned long tmpMilliseconds = static_cast<unsigned long>(tmpNow.tv_nsec) / 1000000ul;
    return static_cast<TMonotonicTime>(tmpNow.tv_sec) * 1000u + tmpMilliseconds;
    }
