// Makes the application font's glyphs from its atlas or its FreeType face,
// opening the face only for a glyph the atlas lacks and closing it after a
// long run of table hits.
#include "dava/CFreeTypeGlyphMaker.h"

#include <stddef.h>
#include <string.h>

#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dava/CFreeTypeFont.h"
#include "dava/CGlyphAtlas.h"
#include "lib/ContractCheck.h"

namespace
{
// Shared by all makers. It counts attempts to load from a face in MakeGlyph, failed ones included,
// but not glyphs from the atlas.
unsigned long gGlyphLoads = 0;
}

// Takes ownership of aGlyphs and copies the file name, so the caller's string may go. With a null
// aFontFile only the atlas can supply glyphs. The face is not opened here.
CFreeTypeGlyphMaker::CFreeTypeGlyphMaker(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs)
    : iBaseFont(nullptr), iGlyphs(aGlyphs), iFileName(nullptr), iFontSize(aFontSize), iCacheHits(0),
      iBlankWidth(aGlyphs != nullptr ? aGlyphs->BlankWidth() : KFirstBlankWidth)
    {
    FM_CHECK(iFontSize);
    if (aFontFile != nullptr)
        {
        const size_t tmpLength = strlen(aFontFile);
        iFileName = new (std::nothrow) char[tmpLength + 1];
        FM_CHECK(__null != iFileName);
        memcpy(iFileName, aFontFile, tmpLength + 1);
        }
    }

CFreeTypeGlyphMaker::~CFreeTypeGlyphMaker()
    {
    CloseFace();
    delete iGlyphs;
    iGlyphs = nullptr;
    delete[] iFileName;
    iFileName = nullptr;
    }

// An advance of 12 gives 4 (6 less 2), 8 gives 4, and 0 or 1 gives 0, which OpenFace refuses.
unsigned int CFreeTypeGlyphMaker::DefaultWidth(unsigned int aMAdvance)
    {
    const unsigned int tmpHalf = aMAdvance / 2;
    return tmpHalf > 4 ? tmpHalf - 2 : tmpHalf;
    }

unsigned long CFreeTypeGlyphMaker::GlyphLoads()
    {
    return gGlyphLoads;
    }

// Costs nothing while the face is open. After a failure iBaseFont is null again, so the next call
// tries the file anew.
bool CFreeTypeGlyphMaker::OpenFace()
    {
    if (nullptr != iBaseFont)
        {
        return true;
        }
    if (nullptr == iFileName)
        {
        return false;
        }
    iBaseFont = new (std::nothrow) CFreeTypeFont(iFileName, iFontSize, false);
    FM_CHECK(__null != iBaseFont);
    if (!iBaseFont->IsInitialised())
        {
        CloseFace();
        return false;
        }
    // A face whose 'M' is too narrow for any blank space is not usable: the
    // blank width would be 0.
    const unsigned int tmpDefaultWidth = DefaultWidth(iBaseFont->GetCharWidth('M'));
    if (0 == tmpDefaultWidth)
        {
        CloseFace();
        return false;
        }
    // Replaces the width set in the constructor and stays in force after CloseFace.
    iBlankWidth = tmpDefaultWidth;
    return true;
    }

void CFreeTypeGlyphMaker::CloseFace()
    {
    delete iBaseFont;
    iBaseFont = nullptr;
    }

// Returns false when the character is to be blank space. For a glyph from the face, iData points
// into the face's slot, so the caller must use or copy it before the next load on that face or
// before CloseFace.
bool CFreeTypeGlyphMaker::MakeGlyph(unsigned int aChar, TGlyphImage& aGlyph)
    {
    if (iGlyphs != nullptr)
        {
        switch (iGlyphs->Glyph(aChar, aGlyph))
            {
            case CAtlasGlyphs::EGlyphReady:
                return true;
            case CAtlasGlyphs::EGlyphBlank:
                // The atlas knows this character as blank, so the face is not opened for it.
                return false;
            case CAtlasGlyphs::EGlyphNotHeld:
                break;
            }
        }
    if (!OpenFace())
        {
        return false;
        }
    FT_Face tmpFace = iBaseFont->GetFace();
    ++gGlyphLoads;
    // A character the face lacks loads its glyph 0, so it is made from that glyph if that has
    // pixels.
    if (FT_Load_Char(tmpFace, aChar, CFreeTypeFont::LoadFlags()) || !CFreeTypeFont::LoadedHasPixels(tmpFace))
        {
        return false;
        }
    // Measured from the glyph just loaded and rendered, not loaded again.
    // A glyph without an advance (a combining mark) is treated as having no
    // glyph: it is drawn as blank space.
    const unsigned int tmpWidth = CFreeTypeFont::LoadedWidth(tmpFace);
    if (0 == tmpWidth)
        {
        return false;
        }
    const FT_GlyphSlot tmpSlot = tmpFace->glyph;
    const FT_Bitmap& tmpBitmap = tmpSlot->bitmap;
    aGlyph.iBitmapWidth = tmpBitmap.width;
    aGlyph.iBitmapHeight = tmpBitmap.rows;
    aGlyph.iBytesPerLine = static_cast<unsigned int>(tmpBitmap.pitch);
    aGlyph.iCharWidth = tmpWidth;
    aGlyph.iCharHeight = CFreeTypeFont::LoadedHeight(tmpFace);
    aGlyph.iXOffset = tmpSlot->bitmap_left;
    aGlyph.iYOffset = tmpSlot->bitmap_top;
    aGlyph.iData = tmpBitmap.buffer;
    iCacheHits = 0;
    return true;
    }

void CFreeTypeGlyphMaker::NoteHit()
    {
    if (nullptr == iBaseFont)
        {
        return;
        }
    // The old count is compared, so after a reset to 0 a limit of 3 would close the face on the
    // fifth hit. Hits without an open face are not counted.
    if (iCacheHits++ > KMaxHitsWithFace)
        {
        CloseFace();
        }
    }

// A blank character counts as held, and an empty string is held by any atlas.
bool CFreeTypeGlyphMaker::AtlasHolds(const char* aString) const
    {
    if (iGlyphs == nullptr)
        {
        return false;
        }
    CAtlasGlyphs::TGlyph tmpGlyph;
    for (const char* tmpChar = aString; '\0' != *tmpChar; ++tmpChar)
        {
        // The cast keeps codes from 128 to 255 positive where char is signed.
        if (iGlyphs->Glyph(static_cast<unsigned char>(*tmpChar), tmpGlyph) == CAtlasGlyphs::EGlyphNotHeld)
            {
            return false;
            }
        }
    return true;
    }

// The atlas answers without the face being opened. Otherwise OpenFace must succeed first, because
// GetFontParameter requires an initialised font; if it fails the result is 0.
int CFreeTypeGlyphMaker::FontParameter(MFont::EFontParameters aParameter)
    {
    if (iGlyphs != nullptr)
        {
        // Cast to unsigned, a negative value becomes large and fails this check too.
        FM_CHECK_TEXT(static_cast<unsigned int>(aParameter) <= MFont::EFontDescender, "false");
        return iGlyphs->Parameter(aParameter);
        }
    if (!OpenFace())
        {
        return 0;
        }
    return iBaseFont->GetFontParameter(aParameter);
    }
