#ifndef FIELDMARK_DAVA_MGLYPHMAKER_H
#define FIELDMARK_DAVA_MGLYPHMAKER_H

// What a glyph table (dava/CBitmappedFont.h) is given to make its glyphs:
// the one-bit glyph of a character on a table miss, word of each hit, and
// the width of blank space for characters without a glyph.

// One glyph as made: a one-bit bitmap (dava/MonoBitmap.h) with rows
// iBytesPerLine bytes apart, and where it stands from the pen.
struct TGlyphImage
    {
    unsigned int iBitmapWidth;
    unsigned int iBitmapHeight;
    unsigned int iBytesPerLine;
    unsigned int iCharWidth;            // pen advance
    unsigned int iCharHeight;           // height above the baseline
    int iXOffset;                       // pen x to the bitmap's left column
    int iYOffset;                       // baseline up to the bitmap's top row
    const unsigned char* iData;         // the maker's, valid until its next call; or null
    };

class MGlyphMaker
    {
public:
    // Makes the glyph of aChar into aGlyph; false when aChar has none.
    virtual bool MakeGlyph(unsigned int aChar, TGlyphImage& aGlyph) = 0;
    // Called on every table hit.
    virtual void NoteHit() = 0;
    // Width of blank space for characters without a glyph, as it is now.
    virtual unsigned int BlankWidth() const = 0;

protected:
    ~MGlyphMaker() = default;
    };

#endif
