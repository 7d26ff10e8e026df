#ifndef FIELDMARK_DAVA_MFONT_H
#define FIELDMARK_DAVA_MFONT_H

#include "dava/MFrameBuffer.h"

class CGlyphAtlas;

// A font that measures and draws text into a frame buffer in one solid
// 16-bit colour, without anti-aliasing or blending.
//
// Every string operation comes in two forms: a narrow string (each byte one
// character code 0-255) and a zero-terminated string of 32-bit codes. A null
// string is a contract failure.
class MFont
    {
public:
    enum EFontParameters
        {
        EFontHeight = 0,        // distance between baselines
        EFontMaxCharWidth = 1,  // largest advance of any character
        EFontAscender = 2,      // above the baseline
        EFontDescender = 3      // negative when below the baseline
        };

    // Height of the character above the baseline.
    virtual unsigned int GetCharHeight(unsigned int aChar) = 0;
    virtual unsigned int GetStringHeight(const char* aString) = 0;
    virtual unsigned int GetStringHeight(unsigned int* aString) = 0;
    // Advance of the pen after the character.
    virtual unsigned int GetCharWidth(unsigned int aChar) = 0;
    virtual unsigned int GetStringWidth(const char* aString) = 0;
    virtual unsigned int GetStringWidth(unsigned int* aString) = 0;
    // Draws one character with its origin at (aX, aY), aY being the baseline.
    virtual bool RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                            unsigned int aColour) = 0;
    // Draws a string whose text line has its top at aY.
    virtual bool Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                        unsigned int aColour) = 0;
    virtual bool Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                        unsigned int aColour) = 0;
    virtual int GetFontParameter(MFont::EFontParameters aParameter) = 0;
    // Makes ready beforehand what drawing aString will need (a caching font
    // renders its glyphs), drawing nothing. False, with the font left as it
    // was, when that cannot be done now; a font that keeps nothing ready has
    // nothing to do.
    virtual bool PrepareString(const char* aString);
    virtual ~MFont() {}

    // A glyph-caching TrueType font of aSize pixels from aFontFile (a device
    // path), or null when the file cannot be opened and sized as a usable font.
    static MFont* CreateTrueTypeFont(const char* aFontFile, unsigned int aSize);
    // The same, drawing from aAtlas's glyphs of aSize when it holds them
    // (no FreeType then, unless a character is not in the atlas); otherwise
    // as above. aAtlas may be null and need not outlive the font.
    static MFont* CreateTrueTypeFont(const char* aFontFile, unsigned int aSize, const CGlyphAtlas* aAtlas);
    // A font of aAtlas's glyphs of aSize alone, without a font file (the
    // shipped font's glyphs when its file is unusable); characters the atlas
    // does not hold are blank. Null when aAtlas does not hold the size.
    static MFont* CreateAtlasFont(const CGlyphAtlas& aAtlas, unsigned int aSize);
    };

#endif
