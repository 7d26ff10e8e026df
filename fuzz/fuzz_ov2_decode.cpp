// The capture decoder on arbitrary category-file bytes: records, names and
// payloads of any shape must be walked and reported without a fault, and
// both listings must be UTF-8 with one CSV line a POI.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "tools/sim/support/CaptureDecoder.h"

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
    const TOv2Contents tmpContents = DecodeOv2(aData, aSize);
    const std::string tmpCsv = FormatCapturesCsv(tmpContents);
    const std::string tmpGpx = FormatCapturesGpx(tmpContents);
    Require(IsValidUtf8(tmpCsv) && IsValidUtf8(tmpGpx));
    size_t tmpLines = 0;
    for (char tmpChar : tmpCsv)
        {
        tmpLines += tmpChar == '\n' ? 1 : 0;
        }
    Require(tmpLines == tmpContents.iPois.size() + 1);
    return 0;
    }
