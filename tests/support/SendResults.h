#ifndef FIELDMARK_TESTS_SENDRESULTS_H
#define FIELDMARK_TESTS_SENDRESULTS_H

#include <ostream>

#include "sdk/SdkCommands.h"

// Request results compared and printed in test expectations.

inline bool operator==(const TSendResult& aLeft, const TSendResult& aRight)
    {
    return aLeft.iOutcome == aRight.iOutcome && aLeft.iStatus == aRight.iStatus;
    }

inline void PrintTo(const TSendResult& aResult, std::ostream* aOut)
    {
    char tmpText[64];
    *aOut << DescribeSendResult(aResult, tmpText, sizeof(tmpText));
    }

// The peer answered with aStatus.
inline TSendResult Replied(int32_t aStatus)
    {
    return TSendResult{ESendReplied, aStatus};
    }

// No status, for the reason aOutcome.
inline TSendResult Unanswered(ESendOutcome aOutcome)
    {
    return TSendResult{aOutcome, 0};
    }

#endif
