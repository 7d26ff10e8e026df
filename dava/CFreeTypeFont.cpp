// A FreeType face at one size: every measurement and glyph asked of
// FreeType, drawn as a one-bit mask.
#include "dava/CFreeTypeFont.h"

#include <stddef.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "dava/CFreeTypeManager.h"
#include "dava/MonoBitmap.h"
#include "dava/TextCodes.h"
#include "lib/ContractCheck.h"
#include "lib/DeviceRoot.h"

namespace
{
// Every glyph is hinted for monochrome output and rendered as one bit a
// pixel, from its outline (see LoadFlags).
const FT_Int32 KLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;

// 26.6 fixed point to whole pixels, rounding toward minus infinity.
inline int Pixels(FT_Pos aValue)
    {
    // A value of 100 (1.56 pixels) gives 1, while -10 gives -1, so even a slight negative amount
    // takes off a whole pixel.
    return static_cast<int>(aValue >> 6);
    }
}

// Takes the library handle first, then the face, then a size on it. Both early returns leave
// m_Face and m_Size null and m_Initialised false, and the methods that would touch the face test
// that flag first. The library handle is kept even then, for the destructor to give back.
CFreeTypeFont::CFreeTypeFont(const char* aFontFile, int aSize, bool aUseKerning)
    : m_Library(CFreeTypeManager::Instance().GetLibraryHandle()), m_Face(nullptr), m_Size(nullptr),
      m_UseKerning(aUseKerning), m_Initialised(false)
    {
    FM_CHECK(__null != m_Library);
    FM_CHECK(__null != aFontFile);
    // The size is passed on as 26.6 points with resolution 0, which FreeType reads as 72 dpi, so
    // one point is one pixel: aSize 12 goes in as 768.
    FM_CHECK(aSize > 4);

    // The TDevicePath temporary lives until the end of this statement, so its pointer is good for
    // this call but must not be kept.
    m_Face = CFreeTypeManager::Instance().AcquireFace(TDevicePath(aFontFile).Ptr());
    if (nullptr == m_Face)
        {
        return;
        }
    // A face that cannot take the size (a bitmap font without that strike)
    // is reported like a file that does not open.
    if (FT_New_Size(m_Face, &m_Size) || FT_Activate_Size(m_Size) ||
        FT_Set_Char_Size(m_Face, 0, static_cast<FT_F26Dot6>(aSize) * 64, 0, 0))
        {
        // The chain above stops at its first error: m_Size is still null if no size could be made,
        // and set if activating or scaling it failed. The size belongs to the face, so it goes
        // before the face is released.
        if (nullptr != m_Size)
            {
            FT_Done_Size(m_Size);
            m_Size = nullptr;
            }
        CFreeTypeManager::Instance().ReleaseFace(m_Face);
        m_Face = nullptr;
        return;
        }
    if (m_UseKerning)
        {
        // Kerning stays on only if the face has kerning data that FT_Get_Kerning can read;
        // otherwise GetAdvance skips the lookup for every pair.
        m_UseKerning = FT_HAS_KERNING(m_Face);
        }
    m_Initialised = true;
    }

// Releases in the reverse of the order of acquiring. The size needs its own FT_Done_Size because
// the face may live on for another font of the same file, and it must come before ReleaseFace,
// since closing a face frees the sizes still on it.
CFreeTypeFont::~CFreeTypeFont()
    {
    if (nullptr != m_Size)
        {
        FT_Done_Size(m_Size);
        m_Size = nullptr;
        }
    CFreeTypeManager::Instance().ReleaseFace(m_Face);
    m_Face = nullptr;
    CFreeTypeManager::Instance().ReleaseLibraryHandle();
    }

// Compares with the face's own active size, not with a flag kept here, because another font
// sharing the face may have switched it since the last call. m_Face must not be null, so callers
// test m_Initialised first.
void CFreeTypeFont::ActivateSize()
    {
    if (m_Face->size != m_Size)
        {
        FT_Activate_Size(m_Size);
        }
    }

// The size stays active only until another font on the same face activates its own, so use the
// face at once and ask again later.
FT_FaceRec_* CFreeTypeFont::GetFace()
    {
    if (!m_Initialised)
        {
        return nullptr;
        }
    ActivateSize();
    return m_Face;
    }

// Needs no active size, as the character map is the same at every size. A character the face lacks
// gives 0, which GetAdvance also takes as "no glyph", so it is never kerned.
unsigned int CFreeTypeFont::GetGlyphIndex(unsigned int aChar)
    {
    if (!m_Initialised)
        {
        return 0;
        }
    return FT_Get_Char_Index(m_Face, aChar);
    }

int CFreeTypeFont::GetAdvance(unsigned int aPrevious, unsigned int aGlyph)
    {
    if (!m_Initialised)
        {
        return 0;
        }
    ActivateSize();
    int tmpKern = 0;
    if (m_UseKerning && 0 != aPrevious && 0 != aGlyph)
        {
        FT_Vector tmpDelta;
        if (!FT_Get_Kerning(m_Face, aPrevious, aGlyph, FT_KERNING_DEFAULT, &tmpDelta))
            {
            // FT_KERNING_DEFAULT gives a scaled and grid-fitted distance in 26.6 pixels; -64 moves
            // the pen back by one pixel.
            tmpKern = Pixels(tmpDelta.x);
            }
        }
    // FreeType returns 0 for success, hence the negation. The flags are those used for drawing, so
    // the hinted advance measured here is the one the drawn glyph has.
    if (!FT_Load_Glyph(m_Face, aGlyph, KLoadFlags))
        {
        return tmpKern + Pixels(m_Face->glyph->advance.x);
        }
    // A glyph that does not load advances by the size's largest advance,
    // which FreeType keeps already scaled to 26.6 pixels.
    return tmpKern + Pixels(m_Size->metrics.max_advance);
    }

unsigned int CFreeTypeFont::GetCharWidth(unsigned int aChar)
    {
    return static_cast<unsigned int>(GetAdvance(0, GetGlyphIndex(aChar)));
    }

unsigned int CFreeTypeFont::GetCharHeight(unsigned int aChar)
    {
    if (!m_Initialised)
        {
        return 0;
        }
    ActivateSize();
    if (FT_Load_Glyph(m_Face, FT_Get_Char_Index(m_Face, aChar), KLoadFlags))
        {
        return m_Face->glyph->bitmap.rows;
        }
    return LoadedHeight(m_Face);
    }

unsigned int CFreeTypeFont::LoadedWidth(FT_FaceRec_* aFace)
    {
    return static_cast<unsigned int>(Pixels(aFace->glyph->advance.x));
    }

unsigned int CFreeTypeFont::LoadedHeight(FT_FaceRec_* aFace)
    {
    // The part above the baseline for a glyph that reaches below it, else
    // the whole bitmap (a glyph on or above the baseline).
    const FT_GlyphSlot tmpSlot = aFace->glyph;
    const int tmpTop = tmpSlot->bitmap_top;
    const unsigned int tmpRows = tmpSlot->bitmap.rows;
    // With top 7 and 10 rows (a 'g') the height is 7; with top 9 and 3 rows (a quote mark) it is
    // 3. A glyph starting below the baseline has a negative top and counts all its rows.
    if (tmpTop >= 0 && static_cast<unsigned int>(tmpTop) < tmpRows)
        {
        return static_cast<unsigned int>(tmpTop);
        }
    return tmpRows;
    }

bool CFreeTypeFont::LoadedHasPixels(FT_FaceRec_* aFace)
    {
    // Some FreeType releases render an empty outline (a space) as a blank
    // 1 x 1 bitmap rather than as no bitmap at all; both mean no pixels.
    const FT_Bitmap& tmpBitmap = aFace->glyph->bitmap;
    if (nullptr == tmpBitmap.buffer || tmpBitmap.pitch <= 0)
        {
        return false;
        }
    // The leftmost pixel is the highest bit. A width of 10 gives one whole byte, 2 bits left over
    // and the mask 0xC0, so padding bits to the right of the glyph do not count as pixels.
    const unsigned int tmpBytes = tmpBitmap.width / 8;
    const unsigned int tmpRest = tmpBitmap.width % 8;
    const unsigned char tmpRestMask = static_cast<unsigned char>(0xFF00u >> tmpRest);
    for (unsigned int tmpRow = 0; tmpRow < tmpBitmap.rows; ++tmpRow)
        {
        const unsigned char* tmpLine = tmpBitmap.buffer + static_cast<ptrdiff_t>(tmpRow) * tmpBitmap.pitch;
        for (unsigned int tmpByte = 0; tmpByte < tmpBytes; ++tmpByte)
            {
            if (0 != tmpLine[tmpByte])
                {
                return true;
                }
            }
        // With a width that is a multiple of 8 there is no partial byte, and tmpLine[tmpBytes]
        // could lie past the end of the row, so tmpRest is tested first.
        if (0 != tmpRest && 0 != (tmpLine[tmpBytes] & tmpRestMask))
            {
            return true;
            }
        }
    return false;
    }

int CFreeTypeFont::LoadFlags()
    {
    return KLoadFlags;
    }

// The greatest GetCharHeight in the string, 0 for an empty one. FaceRenderString places its
// baseline by this value.
template <typename TChar>
unsigned int CFreeTypeFont::FaceStringHeight(const TChar* aString)
    {
    unsigned int tmpHeight = 0;
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex); ++tmpIndex)
        {
        const unsigned int tmpCharHeight = GetCharHeight(CharCode(aString, tmpIndex));
        if (tmpCharHeight > tmpHeight)
            {
            tmpHeight = tmpCharHeight;
            }
        }
    return tmpHeight;
    }

template <typename TChar>
unsigned int CFreeTypeFont::FaceStringWidth(const TChar* aString)
    {
    unsigned int tmpWidth = 0;
    unsigned int tmpPrevious = 0;
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex); ++tmpIndex)
        {
        const unsigned int tmpGlyph = GetGlyphIndex(CharCode(aString, tmpIndex));
        // A negative advance turns into a huge unsigned number, but the sum wraps round to the
        // right result: 10 plus -1 still gives 9.
        tmpWidth += static_cast<unsigned int>(GetAdvance(tmpPrevious, tmpGlyph));
        tmpPrevious = tmpGlyph;
        }
    return tmpWidth;
    }

// aY is the top of the text here, while RenderChar takes the baseline: at aY 20, characters 9 and
// 7 pixels high share the baseline 29. The pen moves by the same steps as in FaceStringWidth;
// change both together, or measured and drawn widths part. Characters starting at or beyond the
// right edge are skipped and do not count as failures.
template <typename TChar>
bool CFreeTypeFont::FaceRenderString(MFrameBuffer& aFrameBuffer, const TChar* aString, unsigned int aX,
                                 unsigned int aY, unsigned int aColour)
    {
    const unsigned int tmpBaseline = aY + FaceStringHeight(aString);
    const unsigned int tmpScreenWidth = aFrameBuffer.GetWidth();
    unsigned int tmpPen = aX;
    unsigned int tmpPrevious = 0;
    bool tmpResult = true;
    for (unsigned int tmpIndex = 0; 0 != CharCode(aString, tmpIndex) && tmpPen < tmpScreenWidth; ++tmpIndex)
        {
        const unsigned int tmpChar = CharCode(aString, tmpIndex);
        // RenderChar stands before the &&, so a character that fails makes the result false but
        // does not stop the rest from being drawn.
        tmpResult = RenderChar(aFrameBuffer, tmpChar, tmpPen, tmpBaseline, aColour) && tmpResult;
        const unsigned int tmpGlyph = GetGlyphIndex(tmpChar);
        tmpPen += static_cast<unsigned int>(GetAdvance(tmpPrevious, tmpGlyph));
        tmpPrevious = tmpGlyph;
        }
    return tmpResult;
    }

unsigned int CFreeTypeFont::GetStringHeight(const char* aString)
    {
    FM_CHECK(__null != aString);
    return FaceStringHeight(aString);
    }

unsigned int CFreeTypeFont::GetStringHeight(unsigned int* aString)
    {
    FM_CHECK(__null != aString);
    return FaceStringHeight(aString);
    }

unsigned int CFreeTypeFont::GetStringWidth(const char* aString)
    {
    FM_CHECK(__null != aString);
    return FaceStringWidth(aString);
    }

unsigned int CFreeTypeFont::GetStringWidth(unsigned int* aString)
    {
    FM_CHECK(__null != aString);
    return FaceStringWidth(aString);
    }

// Returns false only when the font is not initialised or the glyph does not load; a glyph without
// pixels, such as a space, is a success. The bitmap belongs to the face's slot and is overwritten
// by the next load, so it is drawn straight away.
bool CFreeTypeFont::RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                               unsigned int aColour)
    {
    if (!m_Initialised)
        {
        return false;
        }
    ActivateSize();
    if (FT_Load_Char(m_Face, aChar, KLoadFlags))
        {
        return false;
        }
    const FT_GlyphSlot tmpSlot = m_Face->glyph;
    const FT_Bitmap& tmpBitmap = tmpSlot->bitmap;
    // Monochrome rendering gives rows top to bottom (a positive pitch);
    // anything else has no pixels to draw here.
    if (nullptr == tmpBitmap.buffer || tmpBitmap.pitch <= 0)
        {
        return true;
        }
    DrawMonoBitmap(aFrameBuffer, tmpBitmap.buffer, tmpBitmap.width, tmpBitmap.rows,
                   static_cast<unsigned int>(tmpBitmap.pitch), tmpSlot->bitmap_left, tmpSlot->bitmap_top, aX, aY,
                   aColour);
    return true;
    }

bool CFreeTypeFont::Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                           unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return FaceRenderString(aFrameBuffer, aString, aX, aY, aColour);
    }

bool CFreeTypeFont::Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                           unsigned int aColour)
    {
    FM_CHECK(__null != aString);
    return FaceRenderString(aFrameBuffer, aString, aX, aY, aColour);
    }

// Unlike the measuring methods, which return 0, this one requires an initialised font. It reads
// the scales from m_Size itself, so the size need not be active.
int CFreeTypeFont::GetFontParameter(MFont::EFontParameters aParameter)
    {
    FM_CHECK(IsInitialised());
    const FT_Size_Metrics& tmpMetrics = m_Size->metrics;
    switch (aParameter)
        {
        case EFontHeight:
            // Font units times the 16.16 scale give 26.6 pixels. At 12 pixels and 2048 units per
            // em the scale is 24576, so a height of 2400 becomes 900, or 14 pixels.
            return Pixels(FT_MulFix(m_Face->height, tmpMetrics.y_scale));
        case EFontMaxCharWidth:
            return Pixels(FT_MulFix(m_Face->max_advance_width, tmpMetrics.x_scale));
        case EFontAscender:
            return Pixels(FT_MulFix(m_Face->ascender, tmpMetrics.y_scale));
        case EFontDescender:
            // The descender is normally negative and rounds away from the baseline: at that same
            // scale -400 becomes -150, or -3 pixels.
            return Pixels(FT_MulFix(m_Face->descender, tmpMetrics.y_scale));
        }
    FM_CHECK(false);
    return 0;
    }
