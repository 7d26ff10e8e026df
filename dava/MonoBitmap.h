#ifndef FIELDMARK_DAVA_MONOBITMAP_H
#define FIELDMARK_DAVA_MONOBITMAP_H

#include <stdint.h>

#include "dava/MFrameBuffer.h"

// One-bit bitmaps hold one bit a pixel, rows top to bottom aBytesPerLine
// bytes apart, most significant bit leftmost. The fonts draw their glyphs
// through here, whether ready (CBitmappedFont) or just rendered by FreeType
// (CFreeTypeFont).

// A 16-bit pixel written in one store; it may alias the surface's bytes.
typedef uint16_t __attribute__((may_alias)) TPixelCell;

// The columns a bitmap of aBitmapWidth pixels draws: the width, at most the
// aBytesPerLine bytes of its rows.
inline unsigned int MonoBitmapColumns(unsigned int aBitmapWidth, unsigned int aBytesPerLine)
    {
    return aBitmapWidth / 8 >= aBytesPerLine ? aBytesPerLine * 8 : aBitmapWidth;
    }

// Sets the pixels of a one-bit bitmap whose top-left pixel lies at
// (aX + aXOffset, aY - aYOffset) to aColour. Pixels outside the frame buffer
// are left out; so are bits past the row's aBytesPerLine bytes.
void DrawMonoBitmap(MFrameBuffer& aFrameBuffer, const unsigned char* aData, unsigned int aBitmapWidth,
                    unsigned int aBitmapHeight, unsigned int aBytesPerLine, int aXOffset, int aYOffset,
                    unsigned int aX, unsigned int aY, unsigned int aColour);

// The box (corners inclusive, surface coordinates) around the bitmaps drawn
// on any surface since StartGlyphInk; TakeGlyphInk gives it (false when none
// was drawn) and ends the watch. AddGlyphInk widens it for pixels a font
// sets by other means (a glyph's runs).
void StartGlyphInk();
void AddGlyphInk(unsigned int aXFrom, unsigned int aYFrom, unsigned int aXTo, unsigned int aYTo);
bool TakeGlyphInk(unsigned int& aXFrom, unsigned int& aYFrom, unsigned int& aXTo, unsigned int& aYTo);

#endif
