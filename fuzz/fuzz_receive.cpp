// A reply file of any content read through the layer's Receive: the argument
// list must take any bytes (no line feed, many separators, NUL bytes, huge
// fields) without a fault, and hand out fields that stay inside the text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"
#include "tests/support/MessageExchange.h"

namespace
{
std::string gRoot;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (gRoot.empty())
        {
        gRoot = MakeRunRoot("fieldmark-fuzz-receive");
        if (gRoot.empty())
            {
            abort();
            }
        }
    if (!WriteMessagePair("nav.Fieldmark.7.1", aData, aSize))
        {
        abort();
        }

    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 7);
    if (tmpLayer == nullptr)
        {
        return 0;
        }
    tmpLayer->BeginRequest();
    tmpLayer->Receive(new CTomTomFileLayer::CSession(1));
    size_t tmpTotal = 0;
    for (int tmpIndex = 0; tmpIndex < tmpLayer->ArgumentCount(); ++tmpIndex)
        {
        const char* tmpField = tmpLayer->Argument(tmpIndex);
        if (tmpField != nullptr)
            {
            tmpTotal += strlen(tmpField);
            }
        }
    if (tmpTotal > aSize)
        {
        abort(); // fields longer than the text they came from
        }
    delete tmpLayer;
    return 0;
    }
