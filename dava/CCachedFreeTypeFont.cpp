// The application's font: the glyph table wired to the glyph maker of the
// font's atlas and FreeType face.
#include "dava/CCachedFreeTypeFont.h"

#include "dava/CGlyphAtlas.h"
#include "lib/ContractCheck.h"

// The table is only given the maker here (iGlyphMaker is built after it);
// it asks the maker on its first look-up.
CCachedFreeTypeFont::CCachedFreeTypeFont(const char* aFontFile, int aFontSize)
    : CBitmappedFont(iGlyphMaker, CFreeTypeGlyphMaker::KFirstBlankWidth), iGlyphMaker(aFontFile, aFontSize, nullptr)
    {
    FM_CHECK(__null != aFontFile);
    }

CCachedFreeTypeFont::CCachedFreeTypeFont(const char* aFontFile, int aFontSize, CAtlasGlyphs* aGlyphs)
    : CBitmappedFont(iGlyphMaker, CFreeTypeGlyphMaker::KFirstBlankWidth), iGlyphMaker(aFontFile, aFontSize, aGlyphs)
    {
    FM_CHECK(__null != aGlyphs);
    SetBlankWidth(iGlyphMaker.BlankWidth());
    }

bool CCachedFreeTypeFont::PrepareString(const char* aString)
    {
    FM_CHECK(__null != aString);
    if (!iGlyphMaker.AtlasHolds(aString) && !iGlyphMaker.OpenFace())
        {
        return false;
        }
    // Opening the face sets the blank width.
    SetBlankWidth(iGlyphMaker.BlankWidth());
    for (const char* tmpChar = aString; '\0' != *tmpChar; ++tmpChar)
        {
        GetCharacter(static_cast<unsigned char>(*tmpChar));
        }
    return true;
    }

int CCachedFreeTypeFont::GetFontParameter(MFont::EFontParameters aParameter)
    {
    const int tmpValue = iGlyphMaker.FontParameter(aParameter);
    // Asking can open the face, which sets the blank width.
    SetBlankWidth(iGlyphMaker.BlankWidth());
    return tmpValue;
    }
