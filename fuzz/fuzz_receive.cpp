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

namespace
{
std::string gRoot;

void WriteFile(const char* aDevicePath, const uint8_t* aData, size_t aSize)
    {
    FILE* tmpFile = fopen(TDevicePath(aDevicePath).Ptr(), "wb");
    if (tmpFile == nullptr)
        {
        abort();
        }
    fwrite(aData, 1, aSize, tmpFile);
    fclose(tmpFile);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (gRoot.empty())
        {
        char tmpTemplate[] = "/tmp/fieldmark-fuzz-receive-XXXXXX";
        if (mkdtemp(tmpTemplate) == nullptr)
            {
            abort();
            }
        gRoot = tmpTemplate;
        SetDeviceRoot(gRoot.c_str());
        mkdir(TDevicePath("/var").Ptr(), 0755);
        mkdir(TDevicePath(KSdkMessageFolder).Ptr(), 0755);
        }
    static const uint8_t KMarker[8] = {'f', 'i', 'n', 'i', 's', 'h', '\n', 0};
    const std::string tmpExchange = std::string(KSdkMessageFolder) + "nav.Fieldmark.7.1";
    WriteFile((tmpExchange + ".message").c_str(), aData, aSize);
    WriteFile((tmpExchange + ".finished").c_str(), KMarker, sizeof(KMarker));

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
