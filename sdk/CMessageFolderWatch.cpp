#include "sdk/CMessageFolderWatch.h"

#include <time.h>

#include "lib/TString.h"

TMonotonicTime MonotonicClock()
    {
    struct timespec tmpNow;
    if (clock_gettime(CLOCK_MONOTONIC, &tmpNow) != 0)
        {
        return 0;
        }
    return static_cast<TMonotonicTime>(tmpNow.tv_sec) * 1000u + static_cast<TMonotonicTime>(tmpNow.tv_nsec) / 1000000u;
    }

void WaitForMessageFolder(TMonotonicTime aDeadline)
    {
    const TMonotonicTime tmpNow = MonotonicClock();
    if (aDeadline <= tmpNow)
        {
        return;
        }
    TMonotonicTime tmpWait = aDeadline - tmpNow;
    if (tmpWait > KFallbackMilliseconds)
        {
        tmpWait = KFallbackMilliseconds;
        }
    SleepMicroseconds(static_cast<unsigned int>(tmpWait) * 1000u);
    }
