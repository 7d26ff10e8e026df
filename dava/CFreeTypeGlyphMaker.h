#ifndef FIELDMARK_DAVA_CFREETYPEGLYPHMAKER_H
#define FIELDMARK_DAVA_CFREETYPEGLYPHMAKER_H

#include "dava/MFont.h"
#include "dava/MGlyphMaker.h"

class CAtlasGlyphs;
class CFreeTypeFont;

// Makes the application font's glyphs: from a glyph atlas (dava/CGlyphAtlas.h)
// when it is given one and holds the character, else through a FreeType face.
// The face is opened when a glyph must be made (or a metric is asked for)
// and closed again after a long run of table hits, so redrawing known text
// needs no FreeType at all.
class CFreeTypeGlyphMaker : public MGlyphMaker
    {
public:
    // Hits in a row without a new glyph after which the face is closed.
    static const unsigned int KMaxHitsWithFace = 200;
    // Blank width until a face or an atlas gives one.
    static const unsigned int KFirstBlankWidth = 8;

    // aFontFile is a device path, or null for glyphs of aGlyphs alone;
    // aGlyphs (owned from here on) may be null. No FreeType work is done here.
    CFreeTypeGlyphMaker(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs);
    ~CFreeTypeGlyphMaker();
    CFreeTypeGlyphMaker(const CFreeTypeGlyphMaker&) = delete;
    CFreeTypeGlyphMaker& operator=(const CFreeTypeGlyphMaker&) = delete;

    bool MakeGlyph(unsigned int aChar, TGlyphImage& aGlyph) override;
    void NoteHit() override;
    unsigned int BlankWidth() const override { return iBlankWidth; }

    // Opens and sizes the face unless it is open; false when it cannot.
    bool OpenFace();
    void CloseFace();
    bool HasFace() const { return iBaseFont != nullptr; }
    bool HasAtlasGlyphs() const { return iGlyphs != nullptr; }
    // Whether every character of aString is held by the atlas.
    bool AtlasHolds(const char* aString) const;
    // A metric of the font: from the atlas, else the face (0 when it does
    // not open).
    int FontParameter(MFont::EFontParameters aParameter);

    // Width of blank space for characters without a glyph, from the advance
    // of 'M': half of it, and 2 less when that half is above 4. 0 means the
    // font is too narrow to use.
    static unsigned int DefaultWidth(unsigned int aMAdvance);
    // Glyphs loaded through FreeType since the process started (table
    // misses that reached a face): a draw that finds all its glyphs ready
    // leaves it unchanged.
    static unsigned long GlyphLoads();

private:
    CFreeTypeFont* iBaseFont;
    CAtlasGlyphs* iGlyphs;   // owned, or null
    char* iFileName;         // null for a font of atlas glyphs alone
    int iFontSize;
    unsigned int iCacheHits;
    unsigned int iBlankWidth;
    };

#endif
