// The off-screen copy of the screen, kept in the device's own layout (the
// column layout, or the row layout of the models whose panel scans in
// landscape), and UpdateScreen, a plain copy to the device. The conversion
// from the column layout to the row layout, tiled, serves the tools that
// show a device's memory.
#include "dava/CVirtualScreen.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/DAVAUtil.h"
#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
// Pixel memory is plain bytes shared by several views; these types may alias it.
typedef uint16_t __attribute__((may_alias)) TPixel16;
typedef uint32_t __attribute__((may_alias)) TPixelPair;

int gModelId = -1;

// Side of the square tiles of the layout conversion: a tile's rows stay in
// the cache while its columns are read.
const unsigned int KTile = 16;
}

namespace
{
// Converts the tile of columns [aX0, aXEnd) and rows [aY0, aYEnd) pixel by pixel.
void ConvertTile(const TPixel16* aColumns, TPixel16* aRows, unsigned int aWidth, unsigned int aHeight,
                 unsigned int aX0, unsigned int aXEnd, unsigned int aY0, unsigned int aYEnd)
    {
    for (unsigned int tmpX = aX0; tmpX < aXEnd; ++tmpX)
        {
        // Column x runs from y = height - 1 down to y = 0.
        const TPixel16* tmpColumn = aColumns + static_cast<size_t>(tmpX) * aHeight + (aHeight - 1);
        TPixel16* tmpOut = aRows + static_cast<size_t>(aY0) * aWidth + tmpX;
        for (unsigned int tmpY = aY0; tmpY < aYEnd; ++tmpY)
            {
            *tmpOut = tmpColumn[-static_cast<ptrdiff_t>(tmpY)];
            tmpOut += aWidth;
            }
        }
    }

#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && (defined(__SSE2__) || defined(__ARM_NEON)) && !defined(FIELDMARK_NO_VECTOR)
#define FIELDMARK_VECTOR_TRANSPOSE 1
#endif
#endif

#if defined(FIELDMARK_VECTOR_TRANSPOSE)
// Eight 16-bit pixels in one vector register.
typedef uint16_t TPixels8 __attribute__((vector_size(16)));

inline TPixels8 Load8(const TPixel16* aFrom)
    {
    TPixels8 tmpPixels;
    memcpy(&tmpPixels, aFrom, sizeof(tmpPixels));
    return tmpPixels;
    }

inline void Store8(TPixel16* aTo, TPixels8 aPixels)
    {
    memcpy(aTo, &aPixels, sizeof(aPixels));
    }

// Converts the 8 x 8 tile whose top-left pixel is (aX0, aY0): each column
// run is loaded as one vector (from y = aY0 + 7 down to aY0), the 8 x 8 block
// is transposed in registers and each row is stored as one vector.
inline void ConvertTile8(const TPixel16* aColumns, TPixel16* aRows, unsigned int aWidth, unsigned int aHeight,
                         unsigned int aX0, unsigned int aY0)
    {
    const TPixel16* tmpFrom = aColumns + static_cast<size_t>(aX0) * aHeight + (aHeight - 8 - aY0);
    const TPixels8 tmpR0 = Load8(tmpFrom);
    const TPixels8 tmpR1 = Load8(tmpFrom + aHeight);
    const TPixels8 tmpR2 = Load8(tmpFrom + 2 * static_cast<size_t>(aHeight));
    const TPixels8 tmpR3 = Load8(tmpFrom + 3 * static_cast<size_t>(aHeight));
    const TPixels8 tmpR4 = Load8(tmpFrom + 4 * static_cast<size_t>(aHeight));
    const TPixels8 tmpR5 = Load8(tmpFrom + 5 * static_cast<size_t>(aHeight));
    const TPixels8 tmpR6 = Load8(tmpFrom + 6 * static_cast<size_t>(aHeight));
    const TPixels8 tmpR7 = Load8(tmpFrom + 7 * static_cast<size_t>(aHeight));
    // Interleave 16-bit, then 32-bit, then 64-bit units.
    const TPixels8 tmpA0 = __builtin_shufflevector(tmpR0, tmpR1, 0, 8, 1, 9, 2, 10, 3, 11);
    const TPixels8 tmpA1 = __builtin_shufflevector(tmpR0, tmpR1, 4, 12, 5, 13, 6, 14, 7, 15);
    const TPixels8 tmpA2 = __builtin_shufflevector(tmpR2, tmpR3, 0, 8, 1, 9, 2, 10, 3, 11);
    const TPixels8 tmpA3 = __builtin_shufflevector(tmpR2, tmpR3, 4, 12, 5, 13, 6, 14, 7, 15);
    const TPixels8 tmpA4 = __builtin_shufflevector(tmpR4, tmpR5, 0, 8, 1, 9, 2, 10, 3, 11);
    const TPixels8 tmpA5 = __builtin_shufflevector(tmpR4, tmpR5, 4, 12, 5, 13, 6, 14, 7, 15);
    const TPixels8 tmpA6 = __builtin_shufflevector(tmpR6, tmpR7, 0, 8, 1, 9, 2, 10, 3, 11);
    const TPixels8 tmpA7 = __builtin_shufflevector(tmpR6, tmpR7, 4, 12, 5, 13, 6, 14, 7, 15);
    const TPixels8 tmpB0 = __builtin_shufflevector(tmpA0, tmpA2, 0, 1, 8, 9, 2, 3, 10, 11);
    const TPixels8 tmpB1 = __builtin_shufflevector(tmpA0, tmpA2, 4, 5, 12, 13, 6, 7, 14, 15);
    const TPixels8 tmpB2 = __builtin_shufflevector(tmpA1, tmpA3, 0, 1, 8, 9, 2, 3, 10, 11);
    const TPixels8 tmpB3 = __builtin_shufflevector(tmpA1, tmpA3, 4, 5, 12, 13, 6, 7, 14, 15);
    const TPixels8 tmpB4 = __builtin_shufflevector(tmpA4, tmpA6, 0, 1, 8, 9, 2, 3, 10, 11);
    const TPixels8 tmpB5 = __builtin_shufflevector(tmpA4, tmpA6, 4, 5, 12, 13, 6, 7, 14, 15);
    const TPixels8 tmpB6 = __builtin_shufflevector(tmpA5, tmpA7, 0, 1, 8, 9, 2, 3, 10, 11);
    const TPixels8 tmpB7 = __builtin_shufflevector(tmpA5, tmpA7, 4, 5, 12, 13, 6, 7, 14, 15);
    // Vector k now holds element k of every column: row aY0 + 7 - k.
    TPixel16* tmpTo = aRows + static_cast<size_t>(aY0 + 7) * aWidth + aX0;
    Store8(tmpTo, __builtin_shufflevector(tmpB0, tmpB4, 0, 1, 2, 3, 8, 9, 10, 11));
    Store8(tmpTo - aWidth, __builtin_shufflevector(tmpB0, tmpB4, 4, 5, 6, 7, 12, 13, 14, 15));
    Store8(tmpTo - 2 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB1, tmpB5, 0, 1, 2, 3, 8, 9, 10, 11));
    Store8(tmpTo - 3 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB1, tmpB5, 4, 5, 6, 7, 12, 13, 14, 15));
    Store8(tmpTo - 4 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB2, tmpB6, 0, 1, 2, 3, 8, 9, 10, 11));
    Store8(tmpTo - 5 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB2, tmpB6, 4, 5, 6, 7, 12, 13, 14, 15));
    Store8(tmpTo - 6 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB3, tmpB7, 0, 1, 2, 3, 8, 9, 10, 11));
    Store8(tmpTo - 7 * static_cast<size_t>(aWidth), __builtin_shufflevector(tmpB3, tmpB7, 4, 5, 6, 7, 12, 13, 14, 15));
    }
#endif

#if !defined(FIELDMARK_VECTOR_TRANSPOSE)
// Converts the whole frame two pixels a load and a store, row pair by row
// pair, so the writes run along the rows. On a little-endian core with
// 4-byte aligned buffers and an even width and height, the 32-bit word at
// pixel (x, y + 1) (y even) holds (x, y + 1) in its low half and (x, y) in
// its high half; the words of columns x and x + 1 give the words of rows y
// and y + 1. The column words read for one row pair share their cache lines
// with the next pairs, a few kilobytes for the whole width.
void ConvertPairs(const TPixel16* aColumns, TPixel16* aRows, unsigned int aWidth, unsigned int aHeight)
    {
    const size_t tmpRowWords = aWidth / 2;
    const size_t tmpColumnWords = aHeight / 2;
    TPixelPair* tmpOut = reinterpret_cast<TPixelPair*>(aRows);
    for (unsigned int tmpY = 0; tmpY < aHeight; tmpY += 2)
        {
        const TPixelPair* tmpIn = reinterpret_cast<const TPixelPair*>(aColumns + (aHeight - 2 - tmpY));
        TPixelPair* const tmpEnd = tmpOut + tmpRowWords;
        for (; tmpOut < tmpEnd; ++tmpOut)
            {
            const uint32_t tmpA = tmpIn[0];
            const uint32_t tmpB = tmpIn[tmpColumnWords];
            tmpOut[0] = (tmpA >> 16) | (tmpB & 0xFFFF0000u);
            tmpOut[tmpRowWords] = (tmpA & 0xFFFFu) | (tmpB << 16);
            tmpIn += 2 * tmpColumnWords;
            }
        tmpOut += tmpRowWords;
        }
    }

// True when ConvertPairs can take the frame.
bool PairsFit(const char* aColumns, const char* aRows, unsigned int aWidth, unsigned int aHeight)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return aWidth % 2 == 0 && aHeight % 2 == 0 && reinterpret_cast<uintptr_t>(aColumns) % 4 == 0 &&
           reinterpret_cast<uintptr_t>(aRows) % 4 == 0;
#else
    return false;
#endif
    }
#endif
}

void ColumnsToRows(const char* aColumns, char* aRows, unsigned int aWidth, unsigned int aHeight)
    {
    const TPixel16* tmpColumns = reinterpret_cast<const TPixel16*>(aColumns);
    TPixel16* tmpRows = reinterpret_cast<TPixel16*>(aRows);
    unsigned int tmpFullHeight = 0;
#if defined(FIELDMARK_VECTOR_TRANSPOSE)
    // Whole 8 x 8 tiles in registers; the rest of the rows and columns below.
    tmpFullHeight = aHeight - aHeight % 8;
    const unsigned int tmpFullWidth = aWidth - aWidth % 8;
    for (unsigned int tmpY0 = 0; tmpY0 < tmpFullHeight; tmpY0 += 8)
        {
        for (unsigned int tmpX0 = 0; tmpX0 < tmpFullWidth; tmpX0 += 8)
            {
            ConvertTile8(tmpColumns, tmpRows, aWidth, aHeight, tmpX0, tmpY0);
            }
        ConvertTile(tmpColumns, tmpRows, aWidth, aHeight, tmpFullWidth, aWidth, tmpY0, tmpY0 + 8);
        }
#else
    if (PairsFit(aColumns, aRows, aWidth, aHeight))
        {
        ConvertPairs(tmpColumns, tmpRows, aWidth, aHeight);
        return;
        }
#endif
    for (unsigned int tmpY0 = tmpFullHeight; tmpY0 < aHeight; tmpY0 += KTile)
        {
        const unsigned int tmpYEnd = tmpY0 + KTile < aHeight ? tmpY0 + KTile : aHeight;
        for (unsigned int tmpX0 = 0; tmpX0 < aWidth; tmpX0 += KTile)
            {
            const unsigned int tmpXEnd = tmpX0 + KTile < aWidth ? tmpX0 + KTile : aWidth;
            ConvertTile(tmpColumns, tmpRows, aWidth, aHeight, tmpX0, tmpXEnd, tmpY0, tmpYEnd);
            }
        }
    }

namespace
{
// Bytes from the start of aFrameBuffer's column 0 to column 1's.
unsigned int DeviceColumnStep(MFrameBuffer& aFrameBuffer, unsigned int aWidth, unsigned int aHeight)
    {
    if (aWidth < 2 || aHeight < 1)
        {
        return 0;
        }
    return aFrameBuffer.GetPixelOffset(1, aHeight - 1) - aFrameBuffer.GetPixelOffset(0, aHeight - 1);
    }

// True when aFrameBuffer's corners and first steps sit where the column
// layout puts them, its columns aColumnStep bytes apart (more than a
// column's pixels when the device pads its scan lines).
bool HasColumnLayout(MFrameBuffer& aFrameBuffer, unsigned int aWidth, unsigned int aHeight, unsigned int aBytes,
                     unsigned int aColumnStep)
    {
    if (aWidth < 2 || aHeight < 2 || aBytes == 0 || aColumnStep < aHeight * aBytes)
        {
        return false;
        }
    const unsigned int KPoints[4][2] = {{0, 0}, {1, 0}, {0, 1}, {aWidth - 1, aHeight - 1}};
    for (const auto& tmpPoint : KPoints)
        {
        if (aFrameBuffer.GetPixelOffset(tmpPoint[0], tmpPoint[1]) !=
            tmpPoint[0] * aColumnStep + (aHeight - 1 - tmpPoint[1]) * aBytes)
            {
            return false;
            }
        }
    return true;
    }
}

CVirtualScreen::CVirtualScreen(MFrameBuffer& aFrameBuffer)
    : m_pVirtualScreen(nullptr), m_FrameBuffer(aFrameBuffer), iWidth(aFrameBuffer.GetWidth()),
      iHeight(aFrameBuffer.GetHeight()), iBitsPerPixel(aFrameBuffer.GetBitsPerPixel()),
      iDeviceColumnStep(DeviceColumnStep(aFrameBuffer, iWidth, iHeight)),
      iRowLayout(iBitsPerPixel == 16 && IsRowLayoutModel(GetModelId())),
      iColumnLayout(!iRowLayout &&
                    HasColumnLayout(aFrameBuffer, iWidth, iHeight, iBitsPerPixel / 8, iDeviceColumnStep)),
      iPaddedColumns(iColumnLayout && iDeviceColumnStep != iHeight * (iBitsPerPixel / 8))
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
    return iWidth * iHeight * iBitsPerPixel / 8;
    }

char* CVirtualScreen::GetScreenBuffer()
    {
    return m_pVirtualScreen;
    }

unsigned int CVirtualScreen::GetWidth()
    {
    return iWidth;
    }

unsigned int CVirtualScreen::GetHeight()
    {
    return iHeight;
    }

unsigned int CVirtualScreen::GetBitsPerPixel()
    {
    return iBitsPerPixel;
    }

unsigned int CVirtualScreen::GetPixelOffset(unsigned int aX, unsigned int aY)
    {
    if (iColumnLayout)
        {
        return ColumnLayoutOffset(aX, aY, iHeight, iBitsPerPixel / 8);
        }
    if (iRowLayout)
        {
        return (aY * iWidth + aX) * 2;
        }
    return m_FrameBuffer.GetPixelOffset(aX, aY);
    }

bool CVirtualScreen::GetSteps(TSurfaceSteps& aSteps)
    {
    if (iRowLayout)
        {
        return RowLayoutSteps(m_pVirtualScreen, iWidth, iHeight, aSteps);
        }
    return iColumnLayout && iBitsPerPixel == 16 && ColumnLayoutSteps(m_pVirtualScreen, iWidth, iHeight, aSteps);
    }

bool ColumnLayoutSteps(char* aPixels, unsigned int aWidth, unsigned int aHeight, TSurfaceSteps& aSteps)
    {
    if (aPixels == nullptr)
        {
        return false;
        }
    aSteps.iPixels = aPixels;
    aSteps.iWidth = aWidth;
    aSteps.iHeight = aHeight;
    aSteps.iOrigin = static_cast<ptrdiff_t>(aHeight - 1) * 2;
    aSteps.iColumnStep = static_cast<ptrdiff_t>(aHeight) * 2;
    aSteps.iRowStep = -2;
    return true;
    }

bool RowLayoutSteps(char* aPixels, unsigned int aWidth, unsigned int aHeight, TSurfaceSteps& aSteps)
    {
    if (aPixels == nullptr)
        {
        return false;
        }
    aSteps.iPixels = aPixels;
    aSteps.iWidth = aWidth;
    aSteps.iHeight = aHeight;
    aSteps.iOrigin = 0;
    aSteps.iColumnStep = 2;
    aSteps.iRowStep = static_cast<ptrdiff_t>(aWidth) * 2;
    return true;
    }

void CVirtualScreen::UpdateScreen(bool aCheckOwner)
    {
    if (!IsUIOwner(aCheckOwner))
        {
        return;
        }
    CopyWithDevice(true);
    }

void CVirtualScreen::UpdateScreenArea(bool aCheckOwner, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                                      unsigned int aYTo)
    {
    const unsigned int tmpWidth = GetWidth();
    const unsigned int tmpHeight = GetHeight();
    aXTo = aXTo < tmpWidth ? aXTo : tmpWidth - 1;
    aYTo = aYTo < tmpHeight ? aYTo : tmpHeight - 1;
    if (iRowLayout)
        {
        UpdateRows(aCheckOwner, aXFrom, aYFrom, aXTo, aYTo);
        return;
        }
    if (!iColumnLayout || GetBitsPerPixel() != 16)
        {
        UpdateScreen(aCheckOwner);
        return;
        }
    if (tmpWidth == 0 || tmpHeight == 0 || aXFrom > aXTo || aYFrom > aYTo || !IsUIOwner(aCheckOwner))
        {
        return;
        }
    char* tmpDevice = GetDeviceBuffer();
    // A column's rows from aYTo up to aYFrom lie one after the other, on
    // the device at the start of its scan line when they are padded; whole
    // columns without padding follow one another, and go in one copy.
    const size_t tmpBytes = static_cast<size_t>(aYTo - aYFrom + 1) * 2;
    const size_t tmpInColumn = static_cast<size_t>(tmpHeight - 1 - aYTo) * 2;
    if (!iPaddedColumns && aYFrom == 0 && aYTo == tmpHeight - 1)
        {
        const size_t tmpOffset = ColumnLayoutOffset(aXFrom, aYTo, tmpHeight, 2);
        memcpy(tmpDevice + tmpOffset, m_pVirtualScreen + tmpOffset, tmpBytes * (aXTo - aXFrom + 1));
        return;
        }
    for (unsigned int tmpX = aXFrom; tmpX <= aXTo; ++tmpX)
        {
        const size_t tmpOffset = ColumnLayoutOffset(tmpX, aYTo, tmpHeight, 2);
        const size_t tmpOnDevice =
            iPaddedColumns ? static_cast<size_t>(tmpX) * iDeviceColumnStep + tmpInColumn : tmpOffset;
        memcpy(tmpDevice + tmpOnDevice, m_pVirtualScreen + tmpOffset, tmpBytes);
        }
    }

// A row's pixels from aXFrom to aXTo lie one after the other, on the
// screen and on the device alike.
void CVirtualScreen::UpdateRows(bool aCheckOwner, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                                unsigned int aYTo)
    {
    if (iWidth == 0 || iHeight == 0 || aXFrom > aXTo || aYFrom > aYTo || !IsUIOwner(aCheckOwner))
        {
        return;
        }
    char* const tmpDevice = GetDeviceBuffer();
    const size_t tmpBytes = static_cast<size_t>(aXTo - aXFrom + 1) * 2;
    if (aXFrom == 0 && aXTo == iWidth - 1)
        {
        // Whole rows follow one another: one copy.
        const size_t tmpOffset = GetPixelOffset(0, aYFrom);
        memcpy(tmpDevice + tmpOffset, m_pVirtualScreen + tmpOffset, tmpBytes * (aYTo - aYFrom + 1));
        return;
        }
    for (unsigned int tmpY = aYFrom; tmpY <= aYTo; ++tmpY)
        {
        const size_t tmpOffset = GetPixelOffset(aXFrom, tmpY);
        memcpy(tmpDevice + tmpOffset, m_pVirtualScreen + tmpOffset, tmpBytes);
        }
    }

void CVirtualScreen::CopyFromScreen(bool aCheckOwner)
    {
    if (!IsUIOwner(aCheckOwner))
        {
        return;
        }
    CopyWithDevice(false);
    }

// In one piece (the row layout's rows, like the column layout's columns,
// follow one another without padding), or column by column to or from a
// device that pads its scan lines (the virtual screen keeps its columns back
// to back).
void CVirtualScreen::CopyWithDevice(bool aToDevice)
    {
    char* const tmpDevice = GetDeviceBuffer();
    const unsigned int tmpCount = iPaddedColumns ? iWidth : 1;
    const size_t tmpBytes = iPaddedColumns ? iHeight * (iBitsPerPixel / 8) : ScreenSize();
    for (unsigned int tmpX = 0; tmpX < tmpCount; ++tmpX)
        {
        char* const tmpOnDevice = tmpDevice + static_cast<size_t>(tmpX) * iDeviceColumnStep;
        char* const tmpOnScreen = m_pVirtualScreen + tmpX * tmpBytes;
        memcpy(aToDevice ? tmpOnDevice : tmpOnScreen, aToDevice ? tmpOnScreen : tmpOnDevice, tmpBytes);
        }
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

namespace
{
// Reads one decimal integer from the information file aDevicePath.
bool ReadDeviceInfoInt(const char* aDevicePath, int* aValue)
    {
    const int tmpCount = ReadNumbersFile(aDevicePath, ',', aValue, 1);
    if (tmpCount < 0)
        {
        printf("%s: Unable to open %s: %s\n", "GetProcInt", aDevicePath, strerror(errno));
        return false;
        }
    if (tmpCount != 1)
        {
        printf("%s: Unable to read value from %s\n", "GetProcInt", aDevicePath);
        return false;
        }
    return true;
    }
}

bool GetProcInt(const char* aName, int* aValue)
    {
    char tmpPath[128];
    snprintf(tmpPath, sizeof(tmpPath), "%s%s", KDeviceInfoFolder, aName);
    return ReadDeviceInfoInt(tmpPath, aValue);
    }

bool IsRowLayoutModel(int aModel)
    {
    return aModel == EModelRows320x240 || aModel == EModelRows || aModel == EModelRowsWide;
    }

int GetModelId()
    {
    if (gModelId == -1)
        {
        if (!ReadDeviceInfoInt(KModelIdFile, &gModelId))
            {
            gModelId = EModelColumns;
            }
        }
    return gModelId;
    }

void ForgetModelId()
    {
    gModelId = -1;
    }
