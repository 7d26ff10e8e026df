#ifndef FIELDMARK_DAVA_PIXELRECT_H
#define FIELDMARK_DAVA_PIXELRECT_H

#include "dava/MFrameBuffer.h"

// A rectangle of pixels, corners inclusive, and its part on a surface.
struct TPixelRect
    {
    int iXFrom;
    int iYFrom;
    int iXTo;
    int iYTo;
    bool IsEmpty() const { return iXFrom > iXTo || iYFrom > iYTo; }
    };

// The part of the rectangle on the surface (empty when none is).
inline TPixelRect ClipToSurface(MFrameBuffer& aScreen, int aXFrom, int aYFrom, int aXTo, int aYTo)
    {
    const int tmpRight = static_cast<int>(aScreen.GetWidth()) - 1;
    const int tmpBottom = static_cast<int>(aScreen.GetHeight()) - 1;
    TPixelRect tmpRect = {aXFrom < 0 ? 0 : aXFrom, aYFrom < 0 ? 0 : aYFrom, aXTo > tmpRight ? tmpRight : aXTo,
                          aYTo > tmpBottom ? tmpBottom : aYTo};
    return tmpRect;
    }

#endif
