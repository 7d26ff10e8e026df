#ifndef FIELDMARK_DAVA_CDESKTOP_H
#define FIELDMARK_DAVA_CDESKTOP_H

#include "dava/MFrameBuffer.h"

// Drawing routines for the surfaces of the device's layouts: the column
// layout, where a vertical run of pixels is contiguous in memory, and the
// row layout, where a horizontal one is; any other surface pixel by pixel.
class CDesktop
    {
public:
    // Sets (aX, y) for aYFrom <= y <= aYTo to the low 16 bits of aColour,
    // two pixels per aligned 32-bit store. No coordinate checks; nothing is
    // drawn when aYFrom > aYTo.
    static void VLine(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aYFrom, unsigned int aYTo,
                      unsigned int aColour);

    // Fills the rectangle between the two corners (inclusive) with aColour. aRounding 0: square corners; 1 to 4: rounded corners
    // of growing size; above 4 acts like 1. Columns too short for their
    // corner indent stay untouched. Column by column or row by row, as the
    // surface keeps its pixels.
    static void FillRect(MFrameBuffer& aFrameBuffer, unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo,
                         unsigned int aYTo, unsigned int aColour, unsigned int aRounding);

private:
    CDesktop();
    };

// The named colours (RGB565).
extern const unsigned int KBlack;
extern const unsigned int KWhite;
extern const unsigned int KLightGrey;
extern const unsigned int KGrey;
extern const unsigned int KYellow;
extern const unsigned int KPaleBlue;
extern const unsigned int KMidBlue;
extern const unsigned int KAqua;
extern const unsigned int KRed;
extern const unsigned int KGreen;
extern const unsigned int KOlive;
extern const unsigned int KLightGreen;
extern const unsigned int KBlue;
extern const unsigned int KMagenta;
extern const unsigned int KPurple;
extern const unsigned int KSalmon;

#endif
