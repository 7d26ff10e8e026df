#ifndef FIELDMARK_DAVA_MFRAMEBUFFER_H
#define FIELDMARK_DAVA_MFRAMEBUFFER_H

#include <stddef.h>

// The drawing surface: the device frame buffer, the virtual screen and any
// test surface implement it. Colours are RGB565 in the low 16 bits of an
// unsigned int, stored low byte first.

constexpr unsigned int MakeRGB565(unsigned int aRed, unsigned int aGreen, unsigned int aBlue)
    {
    return ((aRed & 0xF8u) << 8) | ((aGreen & 0xFCu) << 3) | ((aBlue & 0xF8u) >> 3);
    }

// Where a surface keeps its pixels when every one lies at fixed steps:
// pixel (x, y) at iPixels + iOrigin + x * iColumnStep + y * iRowStep, for x
// below iWidth and y below iHeight, 16 bits a pixel.
struct TSurfaceSteps
    {
    char* iPixels;
    unsigned int iWidth;
    unsigned int iHeight;
    ptrdiff_t iOrigin;
    ptrdiff_t iColumnStep;
    ptrdiff_t iRowStep;
    };

// Offset of pixel (aX, aY) in the column layout of the device's screen:
// column x after column x - 1, each from y = height - 1 down to y = 0,
// aBytesPerPixel bytes a pixel, columns aColumnStep bytes apart (more than
// aHeight pixels where the device pads its scan lines). The one home of that
// layout's arithmetic.
inline unsigned int ColumnLayoutOffset(unsigned int aX, unsigned int aY, unsigned int aHeight,
                                       unsigned int aBytesPerPixel, unsigned int aColumnStep)
    {
    return aX * aColumnStep + (aHeight - 1 - aY) * aBytesPerPixel;
    }

// The same without padding: columns of exactly aHeight pixels.
inline unsigned int ColumnLayoutOffset(unsigned int aX, unsigned int aY, unsigned int aHeight,
                                       unsigned int aBytesPerPixel)
    {
    return ColumnLayoutOffset(aX, aY, aHeight, aBytesPerPixel, aHeight * aBytesPerPixel);
    }

class MFrameBuffer
    {
public:
    virtual char* GetScreenBuffer() = 0;
    virtual unsigned int GetWidth() = 0;
    virtual unsigned int GetHeight() = 0;
    virtual unsigned int GetBitsPerPixel() = 0;
    virtual unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) = 0;
    virtual ~MFrameBuffer() {}
    // True, with aSteps filled in, when the surface vouches that it keeps
    // its pixels so; false when it cannot say, and a drawing reads the
    // places it needs from GetPixelOffset. Saves a small drawing (a glyph)
    // asking for its corners.
    virtual bool GetSteps(TSurfaceSteps& /*aSteps*/) { return false; }

    // Built only on the operations above; no coordinate checks.
    char* GetPixelAddress(unsigned int aX, unsigned int aY)
        {
        return GetScreenBuffer() + GetPixelOffset(aX, aY);
        }
    void SetPixel(unsigned int aX, unsigned int aY, unsigned int aColour)
        {
        unsigned char* tmpPixel = reinterpret_cast<unsigned char*>(GetPixelAddress(aX, aY));
        tmpPixel[0] = static_cast<unsigned char>(aColour & 0xFFu);
        tmpPixel[1] = static_cast<unsigned char>((aColour >> 8) & 0xFFu);
        }
    unsigned int GetPixel(unsigned int aX, unsigned int aY)
        {
        const unsigned char* tmpPixel = reinterpret_cast<const unsigned char*>(GetPixelAddress(aX, aY));
        return static_cast<unsigned int>(tmpPixel[0]) | (static_cast<unsigned int>(tmpPixel[1]) << 8);
        }
    };

#endif
