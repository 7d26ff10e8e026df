#ifndef FIELDMARK_DAVA_CFREETYPEFONT_H
#define FIELDMARK_DAVA_CFREETYPEFONT_H

#include "dava/MFont.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;

// One opened and sized FreeType face. Every measurement and every drawn
// glyph goes to FreeType again; the application uses CCachedFreeTypeFont.
// Fonts of one file share its face (CFreeTypeManager); each has a size of
// its own, made the face's active size before every glyph is loaded.
class CFreeTypeFont : public MFont
    {
public:
    // aFontFile is a device path; aSize the em size in pixels (5 or more).
    // A file that does not open, or a face that cannot take the size, leaves
    // the font not initialised.
    CFreeTypeFont(const char* aFontFile, int aSize, bool aUseKerning);
    ~CFreeTypeFont() override;

    bool IsInitialised() const { return m_Initialised; }
    // The face with this font's size active, null when the file did not
    // open or could not be sized.
    FT_FaceRec_* GetFace();

    unsigned int GetCharHeight(unsigned int aChar) override;
    unsigned int GetStringHeight(const char* aString) override;
    unsigned int GetStringHeight(unsigned int* aString) override;
    unsigned int GetCharWidth(unsigned int aChar) override;
    unsigned int GetStringWidth(const char* aString) override;
    unsigned int GetStringWidth(unsigned int* aString) override;
    bool RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                    unsigned int aColour) override;
    bool Render(MFrameBuffer& aFrameBuffer, const char* aString, unsigned int aX, unsigned int aY,
                unsigned int aColour) override;
    bool Render(MFrameBuffer& aFrameBuffer, unsigned int* aString, unsigned int aX, unsigned int aY,
                unsigned int aColour) override;
    int GetFontParameter(MFont::EFontParameters aParameter) override;

    // Pen advance in pixels from glyph aPrevious to glyph aGlyph (glyph
    // indices, 0 for none), kerning included when it is used.
    int GetAdvance(unsigned int aPrevious, unsigned int aGlyph);
    unsigned int GetGlyphIndex(unsigned int aChar);
    // Of the glyph last loaded into aFace's slot (with this class's load
    // flags): its advance in pixels without kerning, as GetCharWidth gives
    // it, and its height, as GetCharHeight gives it. A caller that has just
    // loaded the glyph measures it without loading it again.
    static unsigned int LoadedWidth(FT_FaceRec_* aFace);
    static unsigned int LoadedHeight(FT_FaceRec_* aFace);
    // Whether the glyph last rendered into aFace's slot has a pixel set.
    static bool LoadedHasPixels(FT_FaceRec_* aFace);

    // The load flags of every glyph: hinted for monochrome, rendered one bit
    // a pixel, from its outline. Embedded bitmaps are never used: the
    // device's FreeType is built without them, so the host draws the same
    // glyphs from the same file.
    static int LoadFlags();

private:
    CFreeTypeFont(const CFreeTypeFont&) = delete;
    CFreeTypeFont& operator=(const CFreeTypeFont&) = delete;

    template <typename TChar> unsigned int FaceStringHeight(const TChar* aString);
    template <typename TChar> unsigned int FaceStringWidth(const TChar* aString);
    template <typename TChar> bool FaceRenderString(MFrameBuffer& aFrameBuffer, const TChar* aString, unsigned int aX,
                                                    unsigned int aY, unsigned int aColour);

    // Makes this font's size the face's active one.
    void ActivateSize();

    FT_LibraryRec_* const& m_Library;
    FT_FaceRec_* m_Face;
    FT_SizeRec_* m_Size;
    bool m_UseKerning;
    bool m_Initialised;
    };

#endif
