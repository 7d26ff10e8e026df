#ifndef FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H
#define FIELDMARK_DAVA_CCACHEDFREETYPEFONT_H

#include "dava/CBitmappedFont.h"

class CFreeTypeFont;

// The application's font: each glyph is made once through a FreeType face
// and then drawn from the glyph table. The face is opened when a glyph must
// be made (or a metric is asked for) and closed again after a long run of
// cache hits, so redrawing known text needs no FreeType at all.
class CCachedFreeTypeFont : public CBitmappedFont
    {
public:
    // Hits in a row without a new glyph after which the face is closed.
    static const unsigned int KMaxHitsWithFace = 200;

    // aFontFile is a device path. No FreeType work is done here.
    CCachedFreeTypeFont(const char* aFontFile, int aFontSize);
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

protected:
    // Opens and sizes the face unless it is open; false when it cannot.
    bool InitFont();
    bool ReleaseBaseFont();

    CFreeTypeFont* iBaseFont;
    char* iFileName;
    int iFontSize;
    unsigned int iCacheHits;
    };

#endif
