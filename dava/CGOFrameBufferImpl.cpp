// The Linux frame-buffer device: geometry from the screen-information
// ioctls (or, for a regular file standing in for it, from the sysfs files),
// memory mapped shared, pixels addressed column by column (each column one
// of the device's scan lines when it scans in portrait, padding included).
#include "dava/CGOFrameBufferImpl.h"

#include <fcntl.h>
#include <stdarg.h>
#include <linux/fb.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dava/DAVAUtil.h"
#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const char KPrefix[] = "FB";
// Largest resolution accepted from the geometry files, so that the mapping
// size cannot overflow.
const unsigned int KMaxResolution = 8192;

// Bytes from one column's first byte to the next one's. Columns are the
// device's scan lines when it reports a portrait screen (xres no larger
// than yres, as panels that scan in portrait do), so a driver's padded line
// length (aLineLength, 0 when not known) applies; a landscape report keeps
// the columns back to back, as the layout has always assumed.
unsigned int ColumnStep(unsigned int aXRes, unsigned int aYRes, unsigned int aLineLength, unsigned int aBytesPerPixel)
    {
    const unsigned int tmpRun = (aXRes < aYRes ? aXRes : aYRes) * aBytesPerPixel;
    if (aXRes > aYRes || aLineLength <= tmpRun || aLineLength > KMaxResolution * 4)
        {
        return tmpRun;
        }
    return aLineLength;
    }
}

bool ReadFrameBufferGeometryFiles(unsigned int& aXRes, unsigned int& aYRes, unsigned int& aBitsPerPixel)
    {
    int tmpSize[2] = {0, 0};
    int tmpDepth = 0;
    if (ReadNumbersFile(KFrameBufferVirtualSizeFile, ',', tmpSize, 2) != 2 ||
        ReadNumbersFile(KFrameBufferBitsPerPixelFile, ',', &tmpDepth, 1) != 1 || tmpSize[0] < 0 || tmpSize[1] < 0 ||
        tmpDepth < 0)
        {
        return false;
        }
    const unsigned int tmpX = static_cast<unsigned int>(tmpSize[0]);
    const unsigned int tmpY = static_cast<unsigned int>(tmpSize[1]);
    const unsigned int tmpBits = static_cast<unsigned int>(tmpDepth);
    if (tmpX == 0 || tmpY == 0 || tmpX > KMaxResolution || tmpY > KMaxResolution)
        {
        return false;
        }
    if (tmpBits == 0 || tmpBits > 32 || tmpBits % 8 != 0)
        {
        return false;
        }
    aXRes = tmpX;
    aYRes = tmpY;
    aBitsPerPixel = tmpBits;
    return true;
    }

CGOFrameBufferImpl::CGOFrameBufferImpl(const char* aFBDeviceName)
    : iDevice(-1), iScreenBuffer(nullptr), iWidth(0), iHeight(0), iBitsPerPixel(0), iBytesPerPixel(0),
      iColumnStep(0)
    {
    iProblem[0] = '\0';
    FM_CHECK(__null != aFBDeviceName);
    iDevice = open(TDevicePath(aFBDeviceName).Ptr(), O_RDWR);
    if (iDevice < 0)
        {
        Refuse(aFBDeviceName, "Cannot open framebuffer device", "it cannot be opened");
        return;
        }
    PrintOSMessage(KPrefix, "The framebuffer was opened successfully", aFBDeviceName, 0);
    unsigned int tmpXRes = 0;
    unsigned int tmpYRes = 0;
    unsigned int tmpLineLength = 0;
    if (!ReadScreenInfo(aFBDeviceName, tmpXRes, tmpYRes, tmpLineLength))
        {
        snprintf(iProblem, sizeof(iProblem), "its screen information cannot be read");
        return;
        }
    if (tmpYRes < tmpXRes)
        {
        iWidth = tmpXRes;
        iHeight = tmpYRes;
        }
    else
        {
        iWidth = tmpYRes;
        iHeight = tmpXRes;
        }
    iColumnStep = ColumnStep(tmpXRes, tmpYRes, tmpLineLength, iBytesPerPixel);
    if (CanServe(aFBDeviceName))
        {
        MapDevice(aFBDeviceName);
        }
    }

// aMessage goes to the log, while aFormat and its values make the reason kept for Problem, cut to
// 127 characters if longer.
void CGOFrameBufferImpl::Refuse(const char* aFBDeviceName, const char* aMessage, const char* aFormat, ...)
    {
    PrintOSMessage(KPrefix, aMessage, aFBDeviceName, 0);
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(iProblem, sizeof(iProblem), aFormat, tmpArguments);
    va_end(tmpArguments);
    }

// Everything draws 16-bit pixels, and the drawing writes a column's pixels
// in pairs as aligned 32-bit words, so a column must start on a 4-byte
// boundary: the height must be even. A stand-in file shorter than the
// screen would fault on the first access past its end.
bool CGOFrameBufferImpl::CanServe(const char* aFBDeviceName)
    {
    if (iBitsPerPixel != 16)
        {
        Refuse(aFBDeviceName, "Error: only 16 bits per pixel are supported", "it has %u bits per pixel, not 16",
               iBitsPerPixel);
        return false;
        }
    if (iHeight % 2 != 0)
        {
        Refuse(aFBDeviceName, "Error: the screen height is odd", "its screen height of %u pixels is odd", iHeight);
        return false;
        }
    const size_t tmpLength = MappingLength();
    struct stat tmpStat;
    if (fstat(iDevice, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode) && static_cast<size_t>(tmpStat.st_size) < tmpLength)
        {
        Refuse(aFBDeviceName, "Error: the framebuffer file is shorter than the screen",
               "the file holds %lld bytes, a %ux%u screen needs %zu", static_cast<long long>(tmpStat.st_size), iWidth,
               iHeight, tmpLength);
        return false;
        }
    return true;
    }

// Fills the resolutions, the pixel depth and the length of a scan line in
// bytes from the device, or, for a stand-in that is a regular file (where
// the ioctls cannot work), from the geometry files.
bool CGOFrameBufferImpl::ReadScreenInfo(const char* aFBDeviceName, unsigned int& aXRes, unsigned int& aYRes,
                                        unsigned int& aLineLength)
    {
    struct stat tmpStat;
    if (fstat(iDevice, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode))
        {
        int tmpStride = 0;
        if (ReadNumbersFile(KFrameBufferStrideFile, ',', &tmpStride, 1) == 1 && tmpStride > 0)
            {
            aLineLength = static_cast<unsigned int>(tmpStride);
            }
        return ReadFallbackScreenInfo(aFBDeviceName, aXRes, aYRes);
        }
    struct fb_fix_screeninfo tmpFixed;
    if (ioctl(iDevice, FBIOGET_FSCREENINFO, &tmpFixed) != 0)
        {
        PrintOSMessage(KPrefix, "Error reading fixed information", aFBDeviceName, 0);
        return false;
        }
    struct fb_var_screeninfo tmpVariable;
    if (ioctl(iDevice, FBIOGET_VSCREENINFO, &tmpVariable) != 0)
        {
        PrintOSMessage(KPrefix, "Error reading variable information", aFBDeviceName, 0);
        return false;
        }
    iBitsPerPixel = tmpVariable.bits_per_pixel;
    iBytesPerPixel = iBitsPerPixel >> 3;
    aXRes = tmpVariable.xres;
    aYRes = tmpVariable.yres;
    aLineLength = tmpFixed.line_length;
    return true;
    }

// The depth members are set only on success; after a failure they keep the zeros from the
// constructor.
bool CGOFrameBufferImpl::ReadFallbackScreenInfo(const char* aFBDeviceName, unsigned int& aXRes, unsigned int& aYRes)
    {
    unsigned int tmpBits = 0;
    if (!ReadFrameBufferGeometryFiles(aXRes, aYRes, tmpBits))
        {
        PrintOSMessage(KPrefix, "Error reading variable information", aFBDeviceName, 0);
        return false;
        }
    iBitsPerPixel = tmpBits;
    iBytesPerPixel = iBitsPerPixel >> 3;
    return true;
    }

void CGOFrameBufferImpl::MapDevice(const char* aFBDeviceName)
    {
    const size_t tmpLength = MappingLength();
    void* tmpMapping = MAP_FAILED;
    if (tmpLength > 0)
        {
        tmpMapping = mmap(nullptr, tmpLength, PROT_READ | PROT_WRITE, MAP_SHARED, iDevice, 0);
        }
    if (tmpMapping == MAP_FAILED)
        {
        Refuse(aFBDeviceName, "Error: failed to map framebuffer device to memory", "it cannot be mapped");
        return;
        }
    iScreenBuffer = static_cast<char*>(tmpMapping);
    char tmpMessage[128];
    snprintf(tmpMessage, sizeof(tmpMessage), "Device mapped to address 0x%0X successfully, parameters: %dx%d, %dbpp",
             static_cast<unsigned int>(reinterpret_cast<uintptr_t>(iScreenBuffer)), static_cast<int>(iWidth),
             static_cast<int>(iHeight), static_cast<int>(iBitsPerPixel));
    PrintOSMessage(KPrefix, tmpMessage, aFBDeviceName, 0);
    }

CGOFrameBufferImpl::~CGOFrameBufferImpl()
    {
    if (iScreenBuffer != nullptr)
        {
        munmap(iScreenBuffer, MappingLength());
        iScreenBuffer = nullptr;
        }
    if (iDevice >= 0)
        {
        close(iDevice);
        iDevice = -1;
        }
    }

size_t CGOFrameBufferImpl::MappingLength() const
    {
    return static_cast<size_t>(iWidth) * iColumnStep;
    }

bool CGOFrameBufferImpl::IsInitialised()
    {
    return iScreenBuffer != nullptr;
    }

const char* CGOFrameBufferImpl::Problem() const
    {
    return iProblem;
    }

// Needs a mapped screen: ask IsInitialised first.
char* CGOFrameBufferImpl::GetScreenBuffer()
    {
    FM_CHECK(IsInitialised());
    return iScreenBuffer;
    }

unsigned int CGOFrameBufferImpl::GetWidth()
    {
    return iWidth;
    }

unsigned int CGOFrameBufferImpl::GetHeight()
    {
    return iHeight;
    }

unsigned int CGOFrameBufferImpl::GetBitsPerPixel()
    {
    return iBitsPerPixel;
    }

unsigned int CGOFrameBufferImpl::GetPixelOffset(unsigned int aX, unsigned int aY)
    {
    return ColumnLayoutOffset(aX, aY, iHeight, iBytesPerPixel, iColumnStep);
    }

// A device that failed is not tried again: later calls return the same object with its stored
// reason.
CGOFrameBufferImpl& GetFrameBuffer()
    {
    static CGOFrameBufferImpl sFrameBuffer(KFrameBufferDevice);
    return sFrameBuffer;
    }
