// Capture journal lines: any bytes must parse or be refused with a reason,
// without reading or writing past a buffer; a line that parses formats
// back to a line that parses to the same line. The same bytes in a
// reader's buffer, at any of a word's four places, read the same, and
// the read of the id and state alone agrees with the whole read.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "app/CaptureRecord.h"

namespace
{
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }

// What a line's shape alone decides: told the same by every read.
bool IsShapeOutcome(ECaptureLineResult aResult)
    {
    return aResult == ECaptureLineHeader || aResult == ECaptureLineEmpty || aResult == ECaptureLineTooManyColumns
           || aResult == ECaptureLineTooFewColumns || aResult == ECaptureLineTextAfterQuote
           || aResult == ECaptureLineNulByte || aResult == ECaptureLineOpenQuote;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const char* tmpLine = reinterpret_cast<const char*>(aData);
    TCaptureRecord tmpRecord;
    const ECaptureLineResult tmpResult = ParseCaptureLine(tmpLine, aSize, tmpRecord);
    const void* const tmpFeed = memchr(aData, '\n', aSize);
    const size_t tmpLength = tmpFeed != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(tmpFeed) - aData) : aSize;
    if (aSize < static_cast<size_t>(KCaptureLineSize))
        {
        for (size_t tmpShift = 0; tmpShift < 4; ++tmpShift)
            {
            alignas(4) char tmpBlock[KCaptureLineSize + 8];
            memcpy(tmpBlock + tmpShift, aData, aSize);
            tmpBlock[tmpShift + aSize] = '\n';
            TCaptureRecord tmpInBlock;
            const char* tmpLineFeed = nullptr;
            Require(ParseCaptureLineInBlock(tmpBlock + tmpShift, tmpLineFeed, tmpInBlock, true) == tmpResult);
            Require(tmpLineFeed == tmpBlock + tmpShift + tmpLength);
            // The id and state alone: the same outcome when the line's
            // shape decides it, and read whenever the whole line reads, to
            // the same id and state.
            TCaptureRecord tmpState;
            const ECaptureLineResult tmpStateResult = ParseCaptureStateInBlock(tmpBlock + tmpShift, tmpLineFeed, tmpState);
            Require(tmpLineFeed == tmpBlock + tmpShift + tmpLength);
            Require((IsShapeOutcome(tmpResult) || IsShapeOutcome(tmpStateResult)) == (tmpStateResult == tmpResult && IsShapeOutcome(tmpResult)));
            Require(tmpResult != ECaptureLineRead
                    || (tmpStateResult == ECaptureLineRead && tmpState.iId == tmpInBlock.iId
                        && tmpState.iState == tmpInBlock.iState && strcmp(tmpState.iReason, tmpInBlock.iReason) == 0));
            }
        }
    if (tmpResult != ECaptureLineRead)
        {
        Require(DescribeCaptureLine(tmpResult)[0] != '\0');
        return 0;
        }
    char tmpFirst[KCaptureLineSize];
    const int tmpFormatted = FormatCaptureLine(tmpRecord, tmpFirst, sizeof(tmpFirst));
    Require(tmpFormatted > 0 && tmpFirst[tmpFormatted - 1] == '\n');
    TCaptureRecord tmpAgain;
    Require(ParseCaptureLine(tmpFirst, static_cast<size_t>(tmpFormatted), tmpAgain) == ECaptureLineRead);
    char tmpSecond[KCaptureLineSize];
    Require(FormatCaptureLine(tmpAgain, tmpSecond, sizeof(tmpSecond)) == tmpFormatted);
    Require(memcmp(tmpFirst, tmpSecond, static_cast<size_t>(tmpFormatted)) == 0);
    Require(IsCapturePending(tmpRecord) == IsCapturePending(tmpAgain));
    return 0;
    }
