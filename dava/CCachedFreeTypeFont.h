#ifndef FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H
#define FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H

#include "dava/CBitmappedFont.h"
#include "dava/CFreeTypeGlyphMaker.h"

class CAtlasGlyphs;

// The application's font: a glyph table given a glyph maker that makes each
// glyph once, from the font's atlas or its FreeType face
// (dava/CFreeTypeGlyphMaker.h), so redrawing known text needs no FreeType.
class CCachedFreeTypeFont : public CBitmappedFont
    {
public:
    static const unsigned int KMaxHitsWithFace = CFreeTypeGlyphMaker::KMaxHitsWithFace;

    // aFontFile is a device path. No FreeType work is done here.
    CCachedFreeTypeFont(const char* aFontFile, int aFontSize);
    // Drawing from aGlyphs (owned from here on); aFontFile, for characters
    // the atlas lacks, may be null for a font of aGlyphs alone.
    CCachedFreeTypeFont(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs);

    int GetFontParameter(MFont::EFontParameters aParameter) override;
    // Renders the glyphs of aString into the glyph table, as drawing it would.
    // When the face does not open now nothing is made or marked: a character
    // is never taken for one without a glyph only because the file was away.
    bool PrepareString(const char* aString) override;

    static unsigned int DefaultWidth(unsigned int aMAdvance) { return CFreeTypeGlyphMaker::DefaultWidth(aMAdvance); }
    static unsigned long GlyphLoads() { return CFreeTypeGlyphMaker::GlyphLoads(); }

    // Width of blank space for characters without a glyph, as it is now.
    unsigned int BlankWidth() const { return iGlyphMaker.BlankWidth(); }
    // Whether glyphs come from an atlas.
    bool HasAtlasGlyphs() const { return iGlyphMaker.HasAtlasGlyphs(); }

protected:
    CFreeTypeGlyphMaker iGlyphMaker;
    };

#endif
