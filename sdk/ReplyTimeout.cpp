// The reply bound in force, one for the process.
#include "sdk/ReplyTimeout.h"

namespace
{
unsigned int gReplyTimeout = KReplyTimeoutMilliseconds;
}

unsigned int ReplyTimeoutMilliseconds()
    {
    return gReplyTimeout;
    }

void SetReplyTimeout(unsigned int aMilliseconds)
    {
    gReplyTimeout = aMilliseconds;
    }
