// The application's font: glyphs made once through the shared FreeType face
// and kept with their runs of set pixels; the face is closed after a long
// run of table hits and opened again for the next new character.
#include "dava/CCachedFreeTypeFont.h"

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
unsigned long gGlyphLoads = 0;
}

CCachedFreeTypeFont::CCachedFreeTypeFont(const char* aFontFile, int aFontSize)
    : CBitmappedFont(8), iBaseFont(nullptr), iGlyphs(nullptr), iFileName(nullptr), iFontSize(aFontSize),
      iCacheHits(0)
    {
    FM_CHECK(__null != aFontFile);
    KeepFileName(aFontFile);
    FM_CHECK(iFontSize);
    }

CCachedFreeTypeFont::CCachedFreeTypeFont(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs)
    : CBitmappedFont(8), iBaseFont(nullptr), iGlyphs(aGlyphs), iFileName(nullptr), iFontSize(aFontSize),
      iCacheHits(0)
    {
    FM_CHECK(__null != aGlyphs);
    if (aFontFile != nullptr)
        {
        KeepFileName(aFontFile);
        }
    FM_CHECK(iFontSize);
    iUnprintableChar.Inititalise(0, 0, 0, 0, iGlyphs->BlankWidth(), 0, 0, 0, nullptr);
    }

void CCachedFreeTypeFont::KeepFileName(const char* aFontFile)
    {
    const size_t tmpLength = strlen(aFontFile);
    iFileName = new (std::nothrow) char[tmpLength + 1];
    FM_CHECK(__null != iFileName);
    memcpy(iFileName, aFontFile, tmpLength + 1);
    }

CCachedFreeTypeFont::~CCachedFreeTypeFont()
    {
    ReleaseBaseFont();
    delete iGlyphs;
    iGlyphs = nullptr;
    delete[] iFileName;
    iFileName = nullptr;
    }

unsigned int CCachedFreeTypeFont::DefaultWidth(unsigned int aMAdvance)
    {
    const unsigned int tmpHalf = aMAdvance / 2;
    return tmpHalf > 4 ? tmpHalf - 2 : tmpHalf;
    }

bool CCachedFreeTypeFont::InitFont()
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
        ReleaseBaseFont();
        return false;
        }
    // A face whose 'M' is too narrow for any blank space is not usable: the
    // blank width would be 0.
    const unsigned int tmpDefaultWidth = DefaultWidth(iBaseFont->GetCharWidth('M'));
    if (0 == tmpDefaultWidth)
        {
        ReleaseBaseFont();
        return false;
        }
    iUnprintableChar.Inititalise(0, 0, 0, 0, tmpDefaultWidth, 0, 0, 0, nullptr);
    return true;
    }

bool CCachedFreeTypeFont::ReleaseBaseFont()
    {
    delete iBaseFont;
    iBaseFont = nullptr;
    return true;
    }

bool CCachedFreeTypeFont::CreateCharacter(unsigned int aChar, CBitmapData& aData)
    {
    aData.Empty();
    if (iGlyphs != nullptr)
        {
        CAtlasGlyphs::TGlyph tmpGlyph;
        switch (iGlyphs->Glyph(aChar, tmpGlyph))
            {
            case CAtlasGlyphs::EGlyphReady:
                aData.Inititalise(aChar, tmpGlyph.iBitmapWidth, tmpGlyph.iBitmapHeight, tmpGlyph.iBytesPerLine,
                                  tmpGlyph.iCharWidth, tmpGlyph.iCharHeight, tmpGlyph.iXOffset, tmpGlyph.iYOffset,
                                  tmpGlyph.iData);
                return true;
            case CAtlasGlyphs::EGlyphBlank:
                return false;
            case CAtlasGlyphs::EGlyphNotHeld:
                break;
            }
        }
    if (!InitFont())
        {
        return false;
        }
    FM_CHECK(__null != iBaseFont);
    FT_Face tmpFace = iBaseFont->GetFace();
    ++gGlyphLoads;
    if (FT_Load_Char(tmpFace, aChar, CFreeTypeFont::LoadFlags()) || !CFreeTypeFont::LoadedHasPixels(tmpFace))
        {
        return false;
        }
    // Measured from the glyph just loaded and rendered, not loaded again.
    // A glyph without an advance (a combining mark) is treated as having no
    // glyph: it is drawn as blank space.
    const unsigned int tmpWidth = CFreeTypeFont::LoadedWidth(tmpFace);
    const unsigned int tmpHeight = CFreeTypeFont::LoadedHeight(tmpFace);
    const FT_GlyphSlot tmpSlot = tmpFace->glyph;
    const FT_Bitmap& tmpBitmap = tmpSlot->bitmap;
    if (0 == tmpWidth)
        {
        return false;
        }
    aData.Inititalise(aChar, tmpBitmap.width, tmpBitmap.rows, static_cast<unsigned int>(tmpBitmap.pitch), tmpWidth,
                      tmpHeight, tmpSlot->bitmap_left, tmpSlot->bitmap_top, tmpBitmap.buffer);
    iCacheHits = 0;
    return true;
    }

void CCachedFreeTypeFont::NotifyCacheHit(unsigned int /*aChar*/, CBitmapData& /*aData*/)
    {
    if (nullptr == iBaseFont)
        {
        return;
        }
    if (iCacheHits++ > KMaxHitsWithFace)
        {
        ReleaseBaseFont();
        }
    }

bool CCachedFreeTypeFont::PrepareString(const char* aString)
    {
    FM_CHECK(__null != aString);
    if (!AtlasHolds(aString) && !InitFont())
        {
        return false;
        }
    for (const char* tmpChar = aString; '\0' != *tmpChar; ++tmpChar)
        {
        GetCharacter(static_cast<unsigned char>(*tmpChar));
        }
    return true;
    }

unsigned long CCachedFreeTypeFont::GlyphLoads()
    {
    return gGlyphLoads;
    }

bool CCachedFreeTypeFont::AtlasHolds(const char* aString) const
    {
    if (iGlyphs == nullptr)
        {
        return false;
        }
    CAtlasGlyphs::TGlyph tmpGlyph;
    for (const char* tmpChar = aString; '\0' != *tmpChar; ++tmpChar)
        {
        if (iGlyphs->Glyph(static_cast<unsigned char>(*tmpChar), tmpGlyph) == CAtlasGlyphs::EGlyphNotHeld)
            {
            return false;
            }
        }
    return true;
    }

int CCachedFreeTypeFont::GetFontParameter(MFont::EFontParameters aParameter)
    {
    if (iGlyphs != nullptr)
        {
        FM_CHECK_TEXT(static_cast<unsigned int>(aParameter) <= EFontDescender, "false");
        return iGlyphs->Parameter(aParameter);
        }
    if (!InitFont())
        {
        return 0;
        }
    return iBaseFont->GetFontParameter(aParameter);
    }
