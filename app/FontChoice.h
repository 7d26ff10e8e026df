#ifndef FIELDMARK_APP_FONTCHOICE_H
#define FIELDMARK_APP_FONTCHOICE_H

#include <stdint.h>

#include "dava/FontFileCheck.h"

// Which font file the menus are drawn with. At start-up the font file
// (KFontFile) is checked at the program's font sizes: its format, and that
// every character of the menus' texts draws ink. The verdict is kept in
// KFontVerdictFile keyed by the font file's size and hash and by the sizes
// and characters checked, so the check renders only when the file is new
// or has changed. A font file that is missing or cannot serve gives way to
// the shipped font (KShippedFontFile), with a log line that says why: the
// menus never go without text.

// Where the choice came from.
enum EFontSource
    {
    EFontFromFontFile,   // the font file serves
    EFontFromShipped,    // the font file is missing or refused: the shipped font
    };

struct TFontChoice
    {
    const char* iFontFile; // a device path
    EFontSource iSource;
    TFontCheck iCheck;     // the font file's verdict (EFontUnreadable when missing)
    bool iChecked;         // the verdict was made now, not read back
    };

// KFontVerdictFile: one record in the machine's byte order (the card
// stays with its device). The fields before iVerdict are the key.
const char KKeptFontVerdictMagic[4] = {'F', 'M', 'F', 'V'};
const int KKeptFontSizes = 4;
struct TKeptFontVerdict
    {
    char iMagic[4];            // "FMFV"; a new layout takes a new magic
    uint32_t iFontFileSize;
    uint32_t iFontFileHash;    // CGlyphAtlas::HashFile
    uint32_t iCharactersHash;  // of MenuCheckCharacters
    uint32_t iSizes[KKeptFontSizes]; // the sizes checked, 0 past the last
    uint32_t iVerdict;         // EFontVerdict
    uint32_t iChar;
    uint32_t iSize;
    };

// Chooses for the aSizeCount sizes of aSizes and logs what it found.
TFontChoice ChooseFontFile(const unsigned int* aSizes, int aSizeCount);

// The characters the check asks of a font: the menu's labels and titles,
// the loading line, "Cancel", the version, the timer's lines and digits.
void MenuCheckCharacters(char* aOut, int aSize);

#endif
