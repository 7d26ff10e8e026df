// The capture decoder on arbitrary category-file bytes: records, names and
// payloads of any shape must be walked and reported without a fault.
#include <stddef.h>
#include <stdint.h>

#include "tools/sim/CaptureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const TOv2Contents tmpContents = DecodeOv2(aData, aSize);
    FormatCapturesCsv(tmpContents);
    FormatCapturesGpx(tmpContents);
    return 0;
    }
