#ifndef FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H
#define FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H

#include "dava/CBitmappedFont.h"

class CAtlasGlyphs;
class CFreeTypeFont;

// The application's font: each glyph is made once through a FreeType face
// and then drawn from the glyph table. The face is opened when a glyph must
// be made (or a metric is asked for) and closed again after a long run of
// cache hits, so redrawing known text needs no FreeType at all.
//
// Given the font's size from a glyph atlas (dava/CGlyphAtlas.h), glyphs and
// metrics come from there: the face is opened only for a character the
// atlas does not hold (codes from 256 on), and never when there is no file.
class CCachedFreeTypeFont : public CBitmappedFont
    {
public:
    // Hits in a row without a new glyph after which the face is closed.
    static const unsigned int KMaxHitsWithFace = 200;

    // aFontFile is a device path. No FreeType work is done here.
    CCachedFreeTypeFont(const char* aFontFile, int aFontSize);
    // Drawing from aGlyphs (owned from here on); aFontFile, for characters
    // the atlas lacks, may be null for a font of aGlyphs alone.
    CCachedFreeTypeFont(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs);
    ~CCachedFreeTypeFont() override;

    int GetFontParameter(MFont::EFontParameters aParameter) override;
    // Renders the glyphs of aString into the glyph table, as drawing it would.
    // When the face does not open now nothing is made or marked: a character
    // is never taken for one without a glyph only because the file was away.
    bool PrepareString(const char* aString) override;
    bool CreateCharacter(unsigned int aChar, CBitmapData& aData) override;
    void NotifyCacheHit(unsigned int aChar, CBitmapData& aData) override;

    // Width of blank space for characters without a glyph, from the advance
    // of 'M': half of it, and 2 less when that half is above 4. 0 means the
    // font is too narrow to use.
    static unsigned int DefaultWidth(unsigned int aMAdvance);

    // Glyphs loaded through FreeType by fonts of this class since the
    // process started (table misses that reached the face): a draw that finds
    // all its glyphs ready leaves it unchanged.
    static unsigned long GlyphLoads();

    // Opens and sizes the face now (as a glyph's making would); false when
    // it cannot. Used to render an atlas.
    bool OpenFace() { return InitFont(); }
    // Width of blank space for characters without a glyph, as it is now.
    unsigned int BlankWidth() const { return iUnprintableChar.iCharWidth; }
    // Whether glyphs come from an atlas.
    bool HasAtlasGlyphs() const { return iGlyphs != nullptr; }

protected:
    // Opens and sizes the face unless it is open; false when it cannot.
    bool InitFont();
    bool ReleaseBaseFont();

    void KeepFileName(const char* aFontFile);
    // Whether every character of aString is held by the atlas.
    bool AtlasHolds(const char* aString) const;

    CFreeTypeFont* iBaseFont;
    CAtlasGlyphs* iGlyphs;  // owned, or null
    char* iFileName;        // null for a font of atlas glyphs alone
    int iFontSize;
    unsigned int iCacheHits;
    };

#endif
