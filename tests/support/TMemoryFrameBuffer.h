#ifndef FIELDMARK_TESTS_TMEMORYFRAMEBUFFER_H
#define FIELDMARK_TESTS_TMEMORYFRAMEBUFFER_H

#include <string.h>

#include <vector>

#include "dava/MFrameBuffer.h"

// A tiny in-memory drawing surface for tests: row after row, 16 bits a
// pixel, so drawing code can be checked pixel by pixel.
class TMemoryFrameBuffer : public MFrameBuffer
    {
public:
    TMemoryFrameBuffer(unsigned int aWidth, unsigned int aHeight)
        : iWidth(aWidth), iHeight(aHeight), iPixels(aWidth * aHeight * 2 + 4, 0)
        {
        }
    char* GetScreenBuffer() override { return iPixels.data(); }
    unsigned int GetWidth() override { return iWidth; }
    unsigned int GetHeight() override { return iHeight; }
    unsigned int GetBitsPerPixel() override { return 16; }
    unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) override
        {
        return (aY * iWidth + aX) * 2;
        }
    void Fill(unsigned int aColour)
        {
        for (unsigned int tmpY = 0; tmpY < iHeight; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
                SetPixel(tmpX, tmpY, aColour);
        }
    // Number of pixels holding aColour.
    unsigned int Count(unsigned int aColour)
        {
        unsigned int tmpCount = 0;
        for (unsigned int tmpY = 0; tmpY < iHeight; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
                tmpCount += GetPixel(tmpX, tmpY) == aColour ? 1u : 0u;
        return tmpCount;
        }
    // Bytes past the last pixel: stay zero unless something wrote past the frame.
    bool GuardIntact() const
        {
        const size_t tmpEnd = static_cast<size_t>(iWidth) * iHeight * 2;
        return iPixels[tmpEnd] == 0 && iPixels[tmpEnd + 1] == 0 && iPixels[tmpEnd + 2] == 0 && iPixels[tmpEnd + 3] == 0;
        }
private:
    unsigned int iWidth;
    unsigned int iHeight;
    std::vector<char> iPixels;
    };

#endif
