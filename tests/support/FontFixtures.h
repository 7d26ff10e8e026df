#ifndef FIELDMARK_TESTS_SUPPORT_FONTFIXTURES_H
#define FIELDMARK_TESTS_SUPPORT_FONTFIXTURES_H

// Font files from Debian's packages (scripts/deps.sh installs them) and the
// verdict the font check gives each, the same on the host (GoogleTest) and
// on the device build under qemu-arm (tests/device/FontChecks.cpp).

#include "dava/FontFileCheck.h"

struct TFontFixture
    {
    const char* iName;
    const char* iPath;
    EFontVerdict iVerdict;
    unsigned int iChar; // the character the verdict names, 0 for none
    unsigned int iSize; // the size it names, 0 for none
    };

// The sizes of a 320 x 240 screen, and menu characters to check.
const unsigned int KFixtureSizes[] = {11, 14, 16};
const int KFixtureSizeCount = 3;
const char KFixtureCharacters[] = "Select POI type (1/2): Gatso 30 mph";

// The first fixture with its units per em 2048 made this: glyphs eight
// times their size, whose ink leaves the text line at the first character
// at the first size.
const unsigned int KFixtureLargeUnitsPerEm = 256;
const unsigned int KFixtureLargeChar = 'S';

const TFontFixture KFontFixtures[] = {
    {"TrueType (the shipped font)", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", EFontServes, 0, 0},
    {"TrueType, another", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", EFontServes, 0, 0},
    {"bitmap-only OpenType (fonts-terminus-otb)", "/usr/share/fonts/opentype/terminus/terminus-normal.otb",
     EFontBitmapOnly, 0, 0},
    {"CFF OpenType (fonts-font-awesome)", "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf", EFontCffOutlines,
     0, 0},
    {"symbol font without Latin letters (fonts-font-awesome)",
     "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf", EFontNoGlyph, 'S', 11},
    {"WOFF (fonts-font-awesome)", "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff", EFontWoff, 0, 0},
    {"a file that is not there", "/usr/share/fonts/truetype/dejavu/NoSuchFont.ttf", EFontUnreadable, 0, 0},
};

#endif
