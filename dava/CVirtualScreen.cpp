#include "dava/CVirtualScreen.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/DAVAUtil.h"
#include "lib/DeviceRoot.h"

namespace
{
// Pixel memory is plain bytes shared by several views; these types may alias it.
typedef uint16_t __attribute__((may_alias)) TPixel16;

int gModelId = -1;

// Side of the square tiles of the layout conversion: a tile's rows stay in
// the cache while its columns are read.
const unsigned int KTile = 16;
}

void ColumnsToRows(const char* aColumns, char* aRows, unsigned int aWidth, unsigned int aHeight)
    {
    const TPixel16* tmpColumns = reinterpret_cast<const TPixel16*>(aColumns);
    TPixel16* tmpRows = reinterpret_cast<TPixel16*>(aRows);
    for (unsigned int tmpY0 = 0; tmpY0 < aHeight; tmpY0 += KTile)
        {
        const unsigned int tmpYEnd = tmpY0 + KTile < aHeight ? tmpY0 + KTile : aHeight;
        for (unsigned int tmpX0 = 0; tmpX0 < aWidth; tmpX0 += KTile)
            {
            const unsigned int tmpXEnd = tmpX0 + KTile < aWidth ? tmpX0 + KTile : aWidth;
            for (unsigned int tmpX = tmpX0; tmpX < tmpXEnd; ++tmpX)
                {
                // Column x runs from y = height - 1 down to y = 0.
                const TPixel16* tmpColumn = tmpColumns + static_cast<size_t>(tmpX) * aHeight + (aHeight - 1);
                TPixel16* tmpOut = tmpRows + static_cast<size_t>(tmpY0) * aWidth + tmpX;
                for (unsigned int tmpY = tmpY0; tmpY < tmpYEnd; ++tmpY)
                    {
                    *tmpOut = tmpColumn[-static_cast<ptrdiff_t>(tmpY)];
                    tmpOut += aWidth;
                    }
                }
            }
        }
    }

CVirtualScreen::CVirtualScreen(MFrameBuffer& aFrameBuffer)
    : m_pVirtualScreen(nullptr), m_FrameBuffer(aFrameBuffer)
    {
    const unsigned int tmpSize = ScreenSize();
    m_pVirtualScreen = static_cast<char*>(malloc(tmpSize > 0 ? tmpSize : 1));
    FM_CHECK(__null != m_pVirtualScreen);
    memset(m_pVirtualScreen, 0, tmpSize);
    }

CVirtualScreen::~CVirtualScreen()
    {
    free(m_pVirtualScreen);
    }

unsigned int CVirtualScreen::ScreenSize()
    {
    return m_FrameBuffer.GetWidth() * m_FrameBuffer.GetHeight() * m_FrameBuffer.GetBitsPerPixel() / 8;
    }

char* CVirtualScreen::GetScreenBuffer()
    {
    return m_pVirtualScreen;
    }

unsigned int CVirtualScreen::GetWidth()
    {
    return m_FrameBuffer.GetWidth();
    }

unsigned int CVirtualScreen::GetHeight()
    {
    return m_FrameBuffer.GetHeight();
    }

unsigned int CVirtualScreen::GetBitsPerPixel()
    {
    return m_FrameBuffer.GetBitsPerPixel();
    }

unsigned int CVirtualScreen::GetPixelOffset(unsigned int aX, unsigned int aY)
    {
    return m_FrameBuffer.GetPixelOffset(aX, aY);
    }

void CVirtualScreen::UpdateScreen(bool aCheckOwner)
    {
    if (!IsUIOwner(aCheckOwner))
        {
        return;
        }
    const int tmpModel = GetModelId();
    char* tmpDevice = GetDeviceBuffer();
    const unsigned int tmpWidth = GetWidth();
    const unsigned int tmpHeight = GetHeight();
    // The converting copies move 16-bit pixels; a shallower screen has no
    // room for them and gets the plain copy. Model 121 is a 320 x 240 panel;
    // should it report another geometry, the device's own geometry is used so
    // that neither buffer is overrun.
    const bool tmpRows = tmpModel == KModelRows320x240 || tmpModel == KModelRows || tmpModel == KModelRowsWide;
    if (tmpRows && GetBitsPerPixel() >= 16)
        {
        ColumnsToRows(m_pVirtualScreen, tmpDevice, tmpWidth, tmpHeight);
        return;
        }
    memcpy(tmpDevice, m_pVirtualScreen, ScreenSize());
    }

void CVirtualScreen::CopyFromScreen(bool aCheckOwner)
    {
    if (!IsUIOwner(aCheckOwner))
        {
        return;
        }
    memcpy(m_pVirtualScreen, GetDeviceBuffer(), ScreenSize());
    }

char* CVirtualScreen::GetDeviceBuffer()
    {
    return m_FrameBuffer.GetScreenBuffer();
    }

CVirtualScreen& GetVirtualScreen()
    {
    static CVirtualScreen sVirtualScreen(GetFrameBuffer());
    return sVirtualScreen;
    }

bool GetProcInt(const char* aName, int* aValue)
    {
    char tmpPath[128];
    snprintf(tmpPath, sizeof(tmpPath), "/proc/vivadiviz/%s", aName);
    FILE* tmpFile = fopen(TDevicePath(tmpPath).Ptr(), "r");
    if (tmpFile == nullptr)
        {
        printf("%s: Unable to open %s: %s\n", "GetProcInt", tmpPath, strerror(errno));
        return false;
        }
    const bool tmpRead = fscanf(tmpFile, "%d", aValue) == 1;
    fclose(tmpFile);
    if (!tmpRead)
        {
        printf("%s: Unable to read value from %s\n", "GetProcInt", tmpPath);
        }
    return tmpRead;
    }

int GetModelId()
    {
    if (gModelId == -1)
        {
        if (!GetProcInt("modelid", &gModelId))
            {
            gModelId = KModelUnknown;
            }
        }
    return gModelId;
    }

void ForgetModelId()
    {
    gModelId = -1;
    }
