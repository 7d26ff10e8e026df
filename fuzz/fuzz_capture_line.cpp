// Capture journal lines: any bytes must parse or be refused with a reason,
// without reading or writing past a buffer; a line that parses formats
// back to a line that parses to the same line.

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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const char* tmpLine = reinterpret_cast<const char*>(aData);
    TCaptureRecord tmpRecord;
    const ECaptureLineResult tmpResult = ParseCaptureLine(tmpLine, aSize, tmpRecord);
    if (tmpResult != ECaptureLineRead)
        {
        Require(DescribeCaptureLine(tmpResult)[0] != '\0');
        return 0;
        }
    char tmpFirst[KCaptureLineSize];
    const int tmpLength = FormatCaptureLine(tmpRecord, tmpFirst, sizeof(tmpFirst));
    Require(tmpLength > 0 && tmpFirst[tmpLength - 1] == '\n');
    TCaptureRecord tmpAgain;
    Require(ParseCaptureLine(tmpFirst, static_cast<size_t>(tmpLength), tmpAgain) == ECaptureLineRead);
    char tmpSecond[KCaptureLineSize];
    Require(FormatCaptureLine(tmpAgain, tmpSecond, sizeof(tmpSecond)) == tmpLength);
    Require(memcmp(tmpFirst, tmpSecond, static_cast<size_t>(tmpLength)) == 0);
    Require(IsCapturePending(tmpRecord) == IsCapturePending(tmpAgain));
    return 0;
    }
