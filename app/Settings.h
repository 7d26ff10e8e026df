#ifndef FIELDMARK_APP_SETTINGS_H
#define FIELDMARK_APP_SETTINGS_H

#include <stdint.h>

#include "app/AppState.h"

// "Fieldmark.ini" in the application folder. Positional: byte 0 the rotation
// digit, bytes 1-2 a line end, byte 3 the timer digit, bytes 4-5 ignored,
// from byte 6 on custom category names, each ended by a line feed.

const int KMaxCustomCategories = 5;
const int KCustomNameSize = 256; // a name is gathered in this many bytes
const int KSettingsMaxRead = 65536; // bytes read from the file at most

// What the file's bytes say, before anything is applied.
struct TSettingsFile
    {
    bool iHasRotation;      // the file holds at least 1 byte
    uint32_t iRotationMode; // byte 0 AND 3
    bool iHasTimer;         // at least 4 bytes
    int32_t iTimerSetting;  // byte 3 AND 1
    bool iHasCustom;        // longer than 6 bytes: page 2 offers "Custom POI"
    int iCustomCount;       // names ended by a line feed, at most 5
    char iCustomNames[KMaxCustomCategories][KCustomNameSize];
    int iLeftOutCount;      // names left out because they cannot be file names
    char iLeftOutNames[KMaxCustomCategories][KCustomNameSize]; // the first five of them
    };

// Reads aSize bytes of a settings file. Bytes up to 13 other than the line
// feed are dropped from names; a name without a closing line feed is not
// used; names longer than KCustomNameSize - 1 bytes are cut. A name that
// cannot be a file name (CategoryFileNameProblem) is left out and takes no
// slot.
TSettingsFile ParseSettings(const unsigned char* aBytes, int aSize);

// Applies parsed settings to gSettings, the layout (a quarter-turn swaps
// width and height) and the menu table (timer label, custom buttons, the
// "Custom POI" entry). Labels are cut at 31 characters.
void ApplySettings(const TSettingsFile& aSettings);

// Start-up: reads the file, logs what it finds and applies it. A missing
// file leaves every default.
void ReadSettingsFile();

// The timer button: turns the timer setting over and rewrites the file.
// Returns what RewriteSettingsFile returns.
bool ToggleTimerSetting();

// Any touch: the automatic save stays off for the rest of the run.
void StopAutomaticSave();

// After a timer toggle: writes the rotation and timer digits with their line
// end over the first four bytes, keeping the rest of the file, or creates a
// four-byte file. Returns false (and logs it) when the file cannot be written.
bool RewriteSettingsFile();

// True when aName, appended to the map folder, names a file inside that
// folder: it holds no '/' and no "..". The page drawing leaves out the
// custom icon of any other name.
bool IsSafeCategoryFileName(const char* aName);

// Why aName cannot be a category: the navigation application stores the
// category in "{map folder}{name}.ov2" on a FAT card, so a name holding
// \ / : * ? " < > |, a control character, or one that is "." or "..", cannot
// be stored. Null when the name can be a file name.
const char* CategoryFileNameProblem(const char* aName);

#endif
