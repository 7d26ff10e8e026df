#ifndef FIELDMARK_DAVA_CBITMAPPEDFONT_H
#define FIELDMARK_DAVA_CBITMAPPEDFONT_H

#include <stdint.h>

#include "dava/MFont.h"

class MGlyphMaker;

// A font that draws ready one-bit glyph bitmaps from a fixed, direct-mapped
// table. The glyph maker it is given (dava/MGlyphMaker.h) makes the glyphs on
// a miss; a character without a glyph is remembered as unprintable and drawn
// as blank space of the maker's blank width.
class CBitmappedFont : public MFont
    {
public:
    // Entries of the glyph table; codes 0-199 never share an entry.
    // (Spelled as in the original interface, on purpose: keep it.)
    static const int KMaxChasheSize = 200;

    // One glyph: a one-bit bitmap (dava/MonoBitmap.h) with rows
    // iBitmapBytesPerLine bytes apart.
    class CBitmapData
        {
    public:
        CBitmapData();
        ~CBitmapData();
        CBitmapData(const CBitmapData&) = delete;
        CBitmapData& operator=(const CBitmapData&) = delete;

        // Takes a copy of aData. (Spelled as in the original interface, on purpose.)
        void Inititalise(unsigned int aChar, unsigned int aBitmapWidth, unsigned int aBitmapHeight,
                         unsigned int aBytesPerLine, unsigned int aCharWidth, unsigned int aCharHeight,
                         int aXOffset, int aYOffset, const unsigned char* aData);
        // Draws the glyph with the pen at (aX, aY) on the baseline; aSteps,
        // unless null, are the surface's own (MFrameBuffer::GetSteps).
        bool Draw(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aColour);
        bool Draw(MFrameBuffer& aFrameBuffer, const TSurfaceSteps* aSteps, unsigned int aX, unsigned int aY,
                  unsigned int aColour);
        // Frees the bitmap and marks the entry empty.
        void Empty();

        // Whether a glyph's numbers fit the entry's 16-bit fields (every
        // glyph of a font at screen sizes does).
        static bool Fits(unsigned int aBitmapWidth, unsigned int aBitmapHeight, unsigned int aBytesPerLine,
                         unsigned int aCharWidth, unsigned int aCharHeight, int aXOffset, int aYOffset);

        // The fields are 16 bits wide: three fonts keep a table of these.
        unsigned int iChar;                 // code held; 0 = empty entry
        uint16_t iBitmapWidth;
        uint16_t iBitmapHeight;
        uint16_t iBitmapBytesPerLine;
        uint16_t iCharWidth;                // pen advance; never 0
        uint16_t iCharHeight;               // height above the baseline
        int16_t iXOffset;                   // pen x to the bitmap's left column
        int16_t iYOffset;                   // baseline up to the bitmap's top row
        // The set pixels as runs down the columns, three bytes each
        // (column, first row, rows), kept behind the bitmap in iData's
        // block; KNoRuns for a bitmap too large to describe so.
        uint16_t iRunCount;
        unsigned char* iData;               // owned, or null

        static const uint16_t KNoRuns = 0xFFFF;

    private:
        // Draws the runs when the whole bitmap is on the surface and the
        // surface's pixels are 16-bit cells at fixed steps; false when the
        // bitmap has to go through DrawMonoBitmap.
        bool DrawRuns(MFrameBuffer& aFrameBuffer, const TSurfaceSteps* aSteps, unsigned int aX, unsigned int aY,
                      unsigned int aColour);
        };

    // aMaker outlives the font and is not asked anything here; blank space
    // is aDefaultWidth wide until aMaker first makes a glyph.
    CBitmappedFont(MGlyphMaker& aMaker, unsigned int aDefaultWidth);

    unsigned int GetCharHeight(unsigned int aChar) override;
    unsigned int GetStringHeight(const char* aString) override;
    unsigned int GetStringHeight(unsigned int* aString) override;
    unsigned int GetCharWidth(unsigned int aChar) override;
    unsigned int GetStringWidth(const char* aString) override;
    unsigned int GetStringWidth(unsigned int* aString) override;
    bool RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                    unsigned int aColour) override;
    bool Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                unsigned int aColour) override;
    bool Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                unsigned int aColour) override;
    int GetFontParameter(MFont::EFontParameters aParameter) override = 0;
    ~CBitmappedFont() override;

    // Fills the table entry of aChar; false when aChar is not cacheable.
    virtual bool SetCharacter(unsigned int aChar, unsigned int aBitmapWidth, unsigned int aBitmapHeight,
                              unsigned int aBytesPerLine, unsigned int aCharWidth, unsigned int aCharHeight,
                              int aXOffset, int aYOffset, const unsigned char* aData);
    // Table index of aChar; negative: not cacheable.
    virtual int GetCacheIndex(unsigned int aChar);
    virtual bool DeleteChar(unsigned int aIndex);
    // The glyph to use for aChar, made on a miss.
    virtual CBitmapData& GetCharacter(unsigned int aChar);

    bool IsPrintable(unsigned int aChar);
    // Whether aGlyph, looked up for aChar, still stands for it: a later
    // look-up may have given its table entry to another code.
    bool StillHolds(const CBitmapData& aGlyph, unsigned int aChar) const
        {
        return aGlyph.iChar == aChar || &aGlyph == &iUnprintableChar;
        }

    // The box (corners inclusive, surface coordinates) around the glyph
    // bitmaps drawn on any surface since StartInkBox; TakeInkBox gives it
    // (false when none was drawn) and ends the watch. Callers that show
    // only what changed learn from it where a text can have set pixels.
    static void StartInkBox();
    static bool TakeInkBox(unsigned int& aXFrom, unsigned int& aYFrom, unsigned int& aXTo, unsigned int& aYTo);

protected:
    void MarkAsUnprintable(unsigned int aChar);
    // Blank space for characters without a glyph becomes aWidth wide.
    void SetBlankWidth(unsigned int aWidth);
    // Glyphs made from here on come from aMaker (which outlives the font).
    void UseGlyphMaker(MGlyphMaker& aMaker) { iMaker = &aMaker; }

    CBitmapData iCache[KMaxChasheSize];
    CBitmapData iUnprintableChar;
    unsigned int iUnprintableCount;
    unsigned int* iUnprintableList;

private:
    MGlyphMaker* iMaker;
    // The codes below KLowCodes in iUnprintableList, one bit each: every
    // glyph look-up asks, and a text's blanks are in the list.
    static const unsigned int KLowCodes = 256;
    bool IsLowUnprintable(unsigned int aChar) const { return ((iUnprintableLow[aChar / 32] >> (aChar % 32)) & 1u) != 0; }
    unsigned int iUnprintableLow[KLowCodes / 32];
    };

#endif
