#ifndef FIELDMARK_DAVA_FONTFILECHECK_H
#define FIELDMARK_DAVA_FONTFILECHECK_H

// Whether a font file can draw the menus, decided before it is used. The
// device's FreeType holds only the TrueType driver, the sfnt module and the
// one-bit rasterizer, without embedded bitmaps or WOFF; the host's FreeType
// reads more. The file's own bytes decide what only that build would read
// (WOFF, CFF outlines, bitmap strikes without outlines, other formats), and
// glyphs are loaded without embedded bitmaps on both, so that one file gets
// one verdict on the device and on the host.

// What the check found; EFontServes when the file can be used.
enum EFontVerdict
    {
    EFontServes = 0,
    EFontUnreadable,   // the file cannot be opened or read
    EFontNotTrueType,  // not a TrueType (sfnt) file: Type 1, PCF, BDF, anything else
    EFontWoff,         // a WOFF or WOFF2 package
    EFontCffOutlines,  // OpenType with CFF (PostScript) outlines
    EFontBitmapOnly,   // bitmap strikes and no outline glyphs
    EFontNoOutlines,   // neither outline glyphs nor strikes
    EFontCutShort,     // the tables reach past the end of the file
    EFontDoesNotOpen,  // FreeType does not open the face
    EFontNoSize,       // the face does not take one of the sizes
    EFontNoGlyph,      // a character of the texts has no glyph
    EFontNoInk,        // a character's glyph draws no pixel
    EFontInkOutside,   // a character's ink reaches far past its text line
    EFontTooNarrow,    // 'M' too narrow to give blank space a width
    EFontVerdictCount
    };

// The verdict, with the character and size it concerns (0 when none).
struct TFontCheck
    {
    EFontVerdict iVerdict;
    unsigned int iChar;
    unsigned int iSize;
    };

// Checks aFontFile (a device path) at the aSizeCount sizes of aSizes (5 or
// more pixels): its format first, then that every character of aCharacters
// (bytes, each one character; blanks need no ink) has a glyph that draws at
// least one pixel at each size, inside its text line (at most 1.5 sizes
// above the baseline, half a size below it, two sizes wide). Stops at the
// first problem.
TFontCheck CheckFontFile(const char* aFontFile, const unsigned int* aSizes, int aSizeCount, const char* aCharacters);

// The file's format alone, read from its bytes without FreeType: EFontServes
// for a TrueType file with outline glyphs.
EFontVerdict CheckFontFormat(const char* aFontFile);

// One line that says why (for example "CFF outlines: this build reads
// TrueType outlines only", "no glyph for 'A' at 11 px"); aSizes are the
// sizes the check was asked for, named where the whole set matters.
void DescribeFontCheck(const TFontCheck& aCheck, const unsigned int* aSizes, int aSizeCount, char* aOut,
                       int aSize);

#endif
