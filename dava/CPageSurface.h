#ifndef FIELDMARK_DAVA_CPAGESURFACE_H
#define FIELDMARK_DAVA_CPAGESURFACE_H

#include "dava/MFrameBuffer.h"

// An off-screen drawing surface of any size with the screen's column layout
// (run x holds column x from y = height - 1 down to 0), so the drawing
// primitives and images work on it as on the virtual screen. The menu pages
// are drawn on one of the layout's size when the page is shown turned.
class CPageSurface : public MFrameBuffer
    {
public:
    CPageSurface(unsigned int aWidth, unsigned int aHeight);
    virtual ~CPageSurface();

    virtual char* GetScreenBuffer();
    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual unsigned int GetBitsPerPixel();
    virtual unsigned int GetPixelOffset(unsigned int aX, unsigned int aY);
    virtual bool GetSteps(TSurfaceSteps& aSteps);

    // True when the pixel memory could be allocated.
    bool IsReady() const { return iPixels != nullptr; }

private:
    CPageSurface(const CPageSurface&);
    CPageSurface& operator=(const CPageSurface&);

    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int* iPixels; // 32-bit cells keep the memory 4-byte aligned
    };

#endif
