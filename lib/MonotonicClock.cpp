#include "lib/MonotonicClock.h"

#include <time.h>

TMonotonicTime MonotonicClock()
    {
    struct timespec tmpNow;
    if (clock_gettime(CLOCK_MONOTONIC, &tmpNow) != 0)
        {
        return 0;
        }
    return static_cast<TMonotonicTime>(tmpNow.tv_sec) * 1000u + static_cast<TMonotonicTime>(tmpNow.tv_nsec) / 1000000u;
    }
