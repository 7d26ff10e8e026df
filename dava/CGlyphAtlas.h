#ifndef FIELDMARK_DAVA_CGLYPHATLAS_H
#define FIELDMARK_DAVA_CGLYPHATLAS_H

#include <stddef.h>
#include <stdint.h>

#include "dava/MFont.h"
#include "dava/MGlyphMaker.h"

// The glyphs of one font file at a few pixel sizes, rendered beforehand as
// the glyph table would make them (one bit a pixel, FreeType's monochrome
// rendering), kept in a file beside the font: fonts that find their size
// there draw character codes 1-255 without opening the face.
//
// The file (little-endian):
//   "FMGA", version, the font file's size and content hash, the stamp of the
//   font file last found to match (modification and change time; zero from
//   the build), the count of sizes and, for each, its pixel size, offset,
//   length and content hash;
//   each size: the pixel size, the four EFontParameters, the blank width,
//   256 glyph records (kind, bitmap width, rows, bytes a row, advance,
//   height, x and y offset, offset of the bits within the size) and the bits.
// Load checks the font file against the size and the stamp, and hashes it
// only when the stamp differs (then renews the stamp when the hash matches);
// TakeSize checks a size's hash and every record's bounds. Anything that
// does not check is not used: the fonts then go to FreeType.

// One size's glyphs, taken from an atlas and owned by the font that uses it:
// the file's pages that hold the size, mapped read-only (clean pages of the
// card's file, not heap).
class CAtlasGlyphs
    {
public:
    enum EGlyphKind
        {
        EGlyphNotHeld = 0,  // ask the font file
        EGlyphBlank = 1,    // the font has no pixels for it: blank space
        EGlyphReady = 2     // the bitmap below
        };
    // A held glyph; iData points into the mapped file.
    typedef TGlyphImage TGlyph;

    // Takes the mapping aMapping (aMappingLength bytes) that holds aSection,
    // already found well-formed.
    CAtlasGlyphs(void* aMapping, size_t aMappingLength, const unsigned char* aSection);
    ~CAtlasGlyphs();
    CAtlasGlyphs(const CAtlasGlyphs&) = delete;
    CAtlasGlyphs& operator=(const CAtlasGlyphs&) = delete;

    unsigned int PixelSize() const;
    int Parameter(MFont::EFontParameters aParameter) const;
    // Width of blank space for characters without a glyph.
    unsigned int BlankWidth() const;
    // The glyph of aChar; aGlyph is filled for EGlyphReady only.
    EGlyphKind Glyph(unsigned int aChar, TGlyph& aGlyph) const;

    // Whether aSection (aLength bytes) is a well-formed size: every record's
    // bits inside it, the blank width not 0.
    static bool IsWellFormed(const unsigned char* aSection, unsigned int aLength);

private:
    void* iMapping;
    size_t iMappingLength;
    const unsigned char* iSection;
    };

class CGlyphAtlas
    {
public:
    enum ELoadResult
        {
        EAtlasReady,        // the font file matches: stamp, or hash with the stamp renewed
        EAtlasMissing,      // no atlas file
        EAtlasUnreadable,   // it could not be read whole
        EAtlasDamaged,      // not an atlas of this version, or cut short
        EAtlasOtherFont,    // made from another font file, or the font file is missing
        };
    // A line for the run log, such as "made from another font file".
    static const char* Describe(ELoadResult aResult);

    enum EWriteResult
        {
        EWriteDone,
        EWriteNoFont,       // the font file gives no font at one of the sizes
        EWriteFailed        // the file could not be written whole (card full, read-only)
        };
    static const char* Describe(EWriteResult aResult);

    CGlyphAtlas();
    ~CGlyphAtlas();
    CGlyphAtlas(const CGlyphAtlas&) = delete;
    CGlyphAtlas& operator=(const CGlyphAtlas&) = delete;

    // Maps aAtlasFile (a device path) when it was made from aFontFile as
    // that file is now. A null aFontFile takes the atlas without asking for
    // the font file (the shipped font's glyphs, wherever its file went).
    ELoadResult Load(const char* aAtlasFile, const char* aFontFile);
    // Whether a well-formed size aPixelSize is held (Load succeeded).
    bool HasSize(unsigned int aPixelSize) const;
    // Size aPixelSize, mapped for a font to own, or null when it is not held
    // or does not check.
    CAtlasGlyphs* TakeSize(unsigned int aPixelSize) const;
    // Drops what Load mapped; the sizes taken stay.
    void Release();

    // Renders character codes 1-255 of aFontFile at each of aSizes (aCount
    // of them, at most KMaxSizes) and writes them as aAtlasFile, whole or not
    // at all (a temporary name, synced, then renamed over the old one).
    static EWriteResult Write(const char* aAtlasFile, const char* aFontFile, const unsigned int* aSizes,
                              unsigned int aCount);

    // The content hash of a file, as the atlas records it; false when it
    // cannot be read. aDevicePath is a device path.
    static bool HashFile(const char* aDevicePath, uint32_t& aHash, uint32_t& aSize);
    // Font files hashed by Load since the process started.
    static unsigned long FontHashes();

    static const unsigned int KMaxSizes = 8;

private:
    const unsigned char* Section(unsigned int aPixelSize, unsigned int& aLength) const;

    const unsigned char* iFile;  // the whole file, mapped; null when none
    unsigned int iFileLength;
    int iDescriptor;             // kept open while iFile is, for TakeSize
    };

#endif
