// Making the application's fonts (MFont::CreateTrueTypeFont) and the
// text preparation every font shares.
#include "dava/MFont.h"

#include <new>

#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeFont.h"
#include "dava/CGlyphAtlas.h"
#include "lib/ContractCheck.h"

bool MFont::PrepareString(const char* aString)
    {
    FM_CHECK(__null != aString);
    return true;
    }

MFont* MFont::CreateTrueTypeFont(const char* aFontFile, unsigned int aSize)
    {
    // The probe only shows that the file opens and takes the size; it is
    // dropped again, so no face stays open after this returns.
    CFreeTypeFont* tmpTestFont = new (std::nothrow) CFreeTypeFont(aFontFile, static_cast<int>(aSize), true);
    FM_CHECK(__null != tmpTestFont);
    MFont* tmpResult = nullptr;
    // A face too narrow for the blank width (an 'M' under 2 pixels) is
    // refused here rather than failing later on every character.
    if (tmpTestFont->IsInitialised() && 0 != CCachedFreeTypeFont::DefaultWidth(tmpTestFont->GetCharWidth('M')))
        {
        CCachedFreeTypeFont* tmpFont = new (std::nothrow) CCachedFreeTypeFont(aFontFile, static_cast<int>(aSize));
        FM_CHECK(__null != tmpFont);
        tmpResult = tmpFont;
        }
    delete tmpTestFont;
    return tmpResult;
    }

MFont* MFont::CreateTrueTypeFont(const char* aFontFile, unsigned int aSize, const CGlyphAtlas* aAtlas)
    {
    FM_CHECK(__null != aFontFile);
    CAtlasGlyphs* tmpGlyphs = aAtlas != nullptr ? aAtlas->TakeSize(aSize) : nullptr;
    if (tmpGlyphs == nullptr)
        {
        return CreateTrueTypeFont(aFontFile, aSize);
        }
    FM_CHECK(aSize > 4);
    CCachedFreeTypeFont* tmpFont = new (std::nothrow) CCachedFreeTypeFont(aFontFile, static_cast<int>(aSize), tmpGlyphs);
    FM_CHECK(__null != tmpFont);
    return tmpFont;
    }

MFont* MFont::CreateAtlasFont(const CGlyphAtlas& aAtlas, unsigned int aSize)
    {
    CAtlasGlyphs* tmpGlyphs = aAtlas.TakeSize(aSize);
    if (tmpGlyphs == nullptr)
        {
        return nullptr;
        }
    CCachedFreeTypeFont* tmpFont = new (std::nothrow) CCachedFreeTypeFont(nullptr, static_cast<int>(aSize), tmpGlyphs);
    FM_CHECK(__null != tmpFont);
    return tmpFont;
    }
