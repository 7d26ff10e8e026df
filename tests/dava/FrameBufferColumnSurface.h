#ifndef FIELDMARK_TESTS_FRAMEBUFFERCOLUMNSURFACE_H
#define FIELDMARK_TESTS_FRAMEBUFFERCOLUMNSURFACE_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "dava/MFrameBuffer.h"

// An in-memory surface with the device's column layout (run x holds column
// x from y = height - 1 down to 0), 16 bits a pixel, with guard bytes on both
// sides of the pixels. aShift moves the pixels that many bytes off the
// 4-byte alignment of the allocation.
class TColumnFrameBuffer : public MFrameBuffer
    {
public:
    static const unsigned int KGuard = 16;
    static const unsigned char KGuardByte = 0xA5;

    TColumnFrameBuffer(unsigned int aWidth, unsigned int aHeight, unsigned int aShift = 0)
        : iWidth(aWidth), iHeight(aHeight), iShift(aShift),
          iMemory(static_cast<size_t>(aWidth) * aHeight * 2 + 2 * KGuard + 8, static_cast<char>(KGuardByte))
        {
        // Start the pixels on a 4-byte boundary, then apply the shift.
        uintptr_t tmpBase = reinterpret_cast<uintptr_t>(iMemory.data()) + KGuard;
        iOffset = KGuard + static_cast<unsigned int>((4 - tmpBase % 4) % 4) + iShift;
        memset(GetScreenBuffer(), 0, Size());
        }
    char* GetScreenBuffer() override { return iMemory.data() + iOffset; }
    unsigned int GetWidth() override { return iWidth; }
    unsigned int GetHeight() override { return iHeight; }
    unsigned int GetBitsPerPixel() override { return 16; }
    unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) override
        {
        return (aX * iHeight + (iHeight - 1 - aY)) * 2;
        }
    size_t Size() const { return static_cast<size_t>(iWidth) * iHeight * 2; }
    // The 16-bit value at pixel index aIndex of the memory.
    unsigned int Cell(size_t aIndex)
        {
        const unsigned char* tmpCell = reinterpret_cast<const unsigned char*>(GetScreenBuffer()) + aIndex * 2;
        return static_cast<unsigned int>(tmpCell[0]) | (static_cast<unsigned int>(tmpCell[1]) << 8);
        }
    void SetCell(size_t aIndex, unsigned int aValue)
        {
        unsigned char* tmpCell = reinterpret_cast<unsigned char*>(GetScreenBuffer()) + aIndex * 2;
        tmpCell[0] = static_cast<unsigned char>(aValue & 0xFF);
        tmpCell[1] = static_cast<unsigned char>((aValue >> 8) & 0xFF);
        }
    // True while nothing was written outside the pixels.
    bool GuardsIntact() const
        {
        for (size_t tmpAt = 0; tmpAt < iMemory.size(); ++tmpAt)
            {
            if ((tmpAt < iOffset || tmpAt >= iOffset + Size()) && static_cast<unsigned char>(iMemory[tmpAt]) != KGuardByte)
                {
                return false;
                }
            }
        return true;
        }
private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iShift;
    unsigned int iOffset;
    std::vector<char> iMemory;
    };

#endif
