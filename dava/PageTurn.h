#ifndef FIELDMARK_DAVA_PAGETURN_H
#define FIELDMARK_DAVA_PAGETURN_H

#include <stdint.h>

#include "dava/MFrameBuffer.h"

// Copies aPage into aScreen so that screen pixel (x, y) shows the page pixel
// that TurnToLayout gives for (x, y), the page being the layout of the
// screen's size turned by aRotationMode; pixels that fall outside either
// surface are left alone.
void TurnPage(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen);

// The same for the screen columns [aXFrom, aXEnd) and rows [aYFrom, aYEnd)
// only.
void TurnPageArea(uint32_t aRotationMode, MFrameBuffer& aPage, MFrameBuffer& aScreen, int aXFrom, int aXEnd,
                  int aYFrom, int aYEnd);

#endif
