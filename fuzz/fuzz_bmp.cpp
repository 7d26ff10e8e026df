// libFuzzer target: any bytes as a BMP file through CreateBMPImage (every
// refusal must say why), and the image (if any) drawn whole and in part on a
// column-ordered and on a row-ordered surface. Sanitizers report any read
// or write out of bounds.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tests/support/DeviceTree.h"
#include "tests/support/TMemoryFrameBuffer.h"

namespace
{
// Images take their depth from the device frame buffer: a 320 x 240
// stand-in in a temporary root.
void MakeDeviceFrameBuffer()
    {
    char tmpTemplate[] = "/tmp/fieldmark-fuzz-XXXXXX";
    if (mkdtemp(tmpTemplate) == nullptr)
        {
        abort();
        }
    if (!WriteFrameBufferStandIn(tmpTemplate, 320, 240))
        {
        abort();
        }
    const TDeviceRootScope tmpScope(tmpTemplate);
    if (GetFrameBuffer().GetBitsPerPixel() != 16)
        {
        abort();
        }
    }

void Draw(MImage& aImage, MFrameBuffer& aSurface)
    {
    aImage.Render(aSurface, 0, 0);
    aImage.Render(aSurface, 1, 2);
    if (aImage.GetWidth() != 0 && aImage.GetHeight() != 0)
        {
        aImage.RenderPartial(aSurface, 0, 0, 1, 1, aImage.GetWidth(), 2);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
    {
    MakeDeviceFrameBuffer();
    return 0;
    }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const int tmpFile = memfd_create("fuzz_bmp", 0);
    if (tmpFile < 0)
        {
        return 0;
        }
    size_t tmpDone = 0;
    while (tmpDone < aSize)
        {
        const ssize_t tmpWritten = write(tmpFile, aData + tmpDone, aSize - tmpDone);
        if (tmpWritten <= 0)
            {
            close(tmpFile);
            return 0;
            }
        tmpDone += static_cast<size_t>(tmpWritten);
        }
    // Keyed and unkeyed, some inputs with a small size limit (so that the
    // refusal of pictures too large is reached) and some cut to a band.
    TImageRequest tmpRequest;
    tmpRequest.iRed = aSize % 2 == 0 ? 255 : -1;
    tmpRequest.iGreen = 255;
    tmpRequest.iBlue = 255;
    if (aSize % 3 == 0)
        {
        tmpRequest.iMaxWidth = 64;
        tmpRequest.iMaxHeight = 64;
        }
    if (aSize % 5 == 0)
        {
        tmpRequest.iFirstLine = 1;
        tmpRequest.iLines = 2;
        }
    TBmpRefusal tmpRefusal;
    MImage* tmpImage = MImage::CreateBMPImage(tmpFile, tmpRequest, &tmpRefusal);
    char tmpReason[128];
    DescribeBmpRefusal(tmpRefusal, tmpReason, sizeof(tmpReason));
    if (tmpImage == nullptr && (tmpRefusal.iRefusal == EBmpAccepted || tmpReason[0] == '\0' ||
                                strlen(tmpReason) + 1 >= sizeof(tmpReason)))
        {
        // Every refusal says why.
        abort();
        }
    // The decoder closes the file in every case; a second close must fail.
    if (close(tmpFile) == 0)
        {
        abort();
        }
    if (tmpImage != nullptr)
        {
        TColumnFrameBuffer tmpColumns(96, 64);
        TMemoryFrameBuffer tmpRows(96, 64);
        Draw(*tmpImage, tmpColumns);
        Draw(*tmpImage, tmpRows);
        if (!tmpRows.GuardIntact())
            {
            abort();
            }
        delete tmpImage;
        }
    return 0;
    }
