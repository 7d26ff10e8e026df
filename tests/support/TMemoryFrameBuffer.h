#ifndef FIELDMARK_TESTS_TMEMORYFRAMEBUFFER_H
#define FIELDMARK_TESTS_TMEMORYFRAMEBUFFER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "dava/MFrameBuffer.h"

// The one drawing surface in ordinary memory for tests, fuzz targets and
// benchmarks: 16 bits a pixel in the layout asked for, so drawing code can
// be checked pixel by pixel on every memory order it meets. The pixels start
// on a 64-byte boundary (aShift bytes past it when asked) and sit between
// guard bytes that keep KGuardByte unless something writes outside them.
class TMemoryFrameBuffer : public MFrameBuffer
    {
public:
    enum ELayout
        {
        ERows,    // row after row, top row first
        EColumns, // the device's: column x from y = height - 1 down to 0
        ESplit    // the right half before the left half with a gap between,
                  // each half row after row: no fixed step leads from one
                  // column to the next
        };
    static const unsigned int KGuard = 16;
    static const unsigned char KGuardByte = 0xA5;

    TMemoryFrameBuffer(unsigned int aWidth, unsigned int aHeight, ELayout aLayout = ERows, unsigned int aShift = 0)
        : iWidth(aWidth), iHeight(aHeight), iLayout(aLayout),
          iMemory(Size() + 2 * KGuard + KAlignment + aShift, static_cast<char>(KGuardByte))
        {
        const uintptr_t tmpBase = reinterpret_cast<uintptr_t>(iMemory.data()) + KGuard;
        iOffset = KGuard + static_cast<size_t>((KAlignment - tmpBase % KAlignment) % KAlignment) + aShift;
        memset(GetScreenBuffer(), 0, Size());
        }
    char* GetScreenBuffer() override { return iMemory.data() + iOffset; }
    unsigned int GetWidth() override { return iWidth; }
    unsigned int GetHeight() override { return iHeight; }
    unsigned int GetBitsPerPixel() override { return 16; }
    unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) override
        {
        switch (iLayout)
            {
            case EColumns:
                return ColumnLayoutOffset(aX, aY, iHeight, 2);
            case ESplit:
                {
                const unsigned int tmpHalf = iWidth / 2;
                const unsigned int tmpHalfBytes = tmpHalf * iHeight * 2;
                return aX < tmpHalf ? tmpHalfBytes + KSplitGap + (aY * tmpHalf + aX) * 2
                                    : (aY * tmpHalf + aX - tmpHalf) * 2;
                }
            default:
                return (aY * iWidth + aX) * 2;
            }
        }

    // Bytes the pixels take (the split layout's gap included).
    size_t Size() const
        {
        return static_cast<size_t>(iWidth) * iHeight * 2 + (iLayout == ESplit ? KSplitGap : 0);
        }
    void Fill(unsigned int aColour)
        {
        for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
            for (unsigned int tmpY = 0; tmpY < iHeight; ++tmpY)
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
    // The 16-bit value at pixel index aIndex of the memory, whatever the layout.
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
    bool GuardIntact() const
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
    // The pixels with the guard bytes on both sides, to compare two states.
    std::vector<char> Snapshot() const
        {
        return std::vector<char>(iMemory.begin() + static_cast<ptrdiff_t>(iOffset - KGuard),
                                 iMemory.begin() + static_cast<ptrdiff_t>(iOffset + Size() + KGuard));
        }

private:
    static const unsigned int KAlignment = 64;
    static const unsigned int KSplitGap = 64;
    unsigned int iWidth;
    unsigned int iHeight;
    ELayout iLayout;
    size_t iOffset;
    std::vector<char> iMemory;
    };

// The surface in the device's column layout.
class TColumnFrameBuffer : public TMemoryFrameBuffer
    {
public:
    TColumnFrameBuffer(unsigned int aWidth, unsigned int aHeight, unsigned int aShift = 0)
        : TMemoryFrameBuffer(aWidth, aHeight, EColumns, aShift)
        {
        }
    };

#endif
