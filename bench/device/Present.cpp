// bench_device_present ROOT MODE N: shows a page N times, as the device
// build does it, on a memory frame buffer of the size in ROOT's
// sys/class/graphics/fb0/virtual_size and the model in ROOT's
// proc/vivadiviz/modelid. MODE "present" is UpdateScreen, the copy every
// present makes; "convert" is the conversion from the column layout to the
// row layout that a row-layout model's present used to pay. Counted under
// qemu-arm (scripts/bench-device.sh), the difference between two values of
// N gives the instructions of one.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/CVirtualScreen.h"
#include "lib/DeviceRoot.h"

namespace
{
const unsigned int KMaxPixels = 480 * 272;
// Aligned as a mapped frame buffer is.
alignas(32) uint16_t gDevice[KMaxPixels];
volatile uint16_t gSink;

// The device's memory in the column layout, as the frame buffer reports it.
class TBenchFrameBuffer : public MFrameBuffer
    {
public:
    TBenchFrameBuffer(unsigned int aWidth, unsigned int aHeight) : iWidth(aWidth), iHeight(aHeight) {}
    char* GetScreenBuffer() override { return reinterpret_cast<char*>(gDevice); }
    unsigned int GetWidth() override { return iWidth; }
    unsigned int GetHeight() override { return iHeight; }
    unsigned int GetBitsPerPixel() override { return 16; }
    unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) override
        {
        return ColumnLayoutOffset(aX, aY, iHeight, 2);
        }

private:
    unsigned int iWidth;
    unsigned int iHeight;
    };
}

int main(int aArgc, char** aArgv)
    {
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    unsigned int tmpBits = 0;
    if (aArgc != 4 || !SetDeviceRoot(aArgv[1]) || !ReadFrameBufferGeometryFiles(tmpWidth, tmpHeight, tmpBits) ||
        tmpBits != 16 || tmpWidth * tmpHeight > KMaxPixels)
        {
        return 2;
        }
    const bool tmpConvert = strcmp(aArgv[2], "convert") == 0;
    const long tmpTimes = strtol(aArgv[3], nullptr, 10);
    TBenchFrameBuffer tmpDevice(tmpWidth, tmpHeight);
    CVirtualScreen tmpScreen(tmpDevice);
    for (unsigned int tmpX = 0; tmpX < tmpWidth; tmpX += 7)
        {
        tmpScreen.SetPixel(tmpX, tmpX % tmpHeight, tmpX);
        }
    for (long tmpTime = 0; tmpTime < tmpTimes; ++tmpTime)
        {
        tmpScreen.SetPixel(0, 0, static_cast<unsigned int>(tmpTime));
        if (tmpConvert)
            {
            ColumnsToRows(tmpScreen.GetScreenBuffer(), tmpDevice.GetScreenBuffer(), tmpWidth, tmpHeight);
            }
        else
            {
            tmpScreen.UpdateScreen(false);
            }
        }
    // The copies are used, so none of them can be left out.
    gSink = gDevice[0];
    return 0;
    }
