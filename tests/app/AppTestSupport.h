#ifndef FIELDMARK_TESTS_APP_APPTESTSUPPORT_H
#define FIELDMARK_TESTS_APP_APPTESTSUPPORT_H

#include <stdint.h>

#include <string>

#include "TestSupport.h"

// A 24-bit BMP of aWidth x aHeight whose pixel (x, y) has the colour
// aPixel(x, y) (0xRRGGBB).
template <typename TPixel>
std::string MakeBmp(int aWidth, int aHeight, TPixel aPixel)
    {
    const int tmpStride = (aWidth * 3 + 3) / 4 * 4;
    std::string tmpFile(54 + tmpStride * aHeight, '\0');
    auto tmpPut = [&tmpFile](int aOffset, uint32_t aValue, int aSize) {
        for (int tmpByte = 0; tmpByte < aSize; ++tmpByte)
            {
            tmpFile[aOffset + tmpByte] = static_cast<char>((aValue >> (8 * tmpByte)) & 0xFF);
            }
    };
    tmpFile[0] = 'B';
    tmpFile[1] = 'M';
    tmpPut(2, static_cast<uint32_t>(tmpFile.size()), 4);
    tmpPut(10, 54, 4);
    tmpPut(14, 40, 4);
    tmpPut(18, static_cast<uint32_t>(aWidth), 4);
    tmpPut(22, static_cast<uint32_t>(aHeight), 4);
    tmpPut(26, 1, 2);
    tmpPut(28, 24, 2);
    for (int tmpY = 0; tmpY < aHeight; ++tmpY)
        {
        const int tmpRow = 54 + (aHeight - 1 - tmpY) * tmpStride;
        for (int tmpX = 0; tmpX < aWidth; ++tmpX)
            {
            const uint32_t tmpRgb = aPixel(tmpX, tmpY);
            tmpFile[tmpRow + tmpX * 3 + 0] = static_cast<char>(tmpRgb & 0xFF);
            tmpFile[tmpRow + tmpX * 3 + 1] = static_cast<char>((tmpRgb >> 8) & 0xFF);
            tmpFile[tmpRow + tmpX * 3 + 2] = static_cast<char>((tmpRgb >> 16) & 0xFF);
            }
        }
    return tmpFile;
    }

// The frame-buffer stand-in of a aWidth x aHeight 16-bit screen and its
// geometry files, so the display code finds a device under the root.
inline void WriteFrameBuffer(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    aRoot.WriteFile(KFrameBufferDevice, std::string(static_cast<size_t>(aWidth) * aHeight * 2, '\0'));
    aRoot.WriteFile(KFrameBufferVirtualSizeFile,
                    std::to_string(aWidth) + "," + std::to_string(aHeight) + "\n");
    aRoot.WriteFile(KFrameBufferBitsPerPixelFile, "16\n");
    }

#endif
