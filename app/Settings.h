#ifndef FIELDMARK_APP_SETTINGS_H
#define FIELDMARK_APP_SETTINGS_H

#include <stdint.h>

#include "app/AppState.h"

// "Fieldmark.ini" in the application folder, as people type it: line 1
// holds the rotation digit, line 2 the timer digit, every further line one
// custom category name. A UTF-8 or UTF-16 (either order) byte-order mark is
// skipped; CR LF, LF and CR end lines alike; a last line without an end is
// read. The program's own files ("0\r\n0\r\n..." from the timer toggle)
// are the same file read this way.

const int KMaxCustomCategories = 5;
const int KCustomNameSize = 256; // a left-out name is kept this far for its log line
const int KSettingsMaxRead = 65536; // bytes read from the file at most
const int KMaxCustomNameLength = 31; // bytes of a name a menu label carries whole

// How the file's text is stored.
enum ESettingsEncoding
    {
    ESettingsBytes,     // no byte-order mark: names are the bytes as typed
    ESettingsUtf8Bom,   // UTF-8 after its mark
    ESettingsUtf16Le,   // UTF-16 little-endian (Notepad's "Unicode"): names made UTF-8
    ESettingsUtf16Be    // UTF-16 big-endian: names made UTF-8
    };
const char* DescribeSettingsEncoding(ESettingsEncoding aEncoding);

// Why a name line gives no custom category.
enum ELeftOutReason
    {
    ELeftOutTooLong,      // longer than KMaxCustomNameLength bytes after its blanks are dropped
    ELeftOutNotAFileName, // CategoryFileNameProblem says why (not ECategoryNameFits)
    ELeftOutRepeated,     // equal to an earlier name: the two are one category
    ELeftOutNoRoom        // the five custom buttons are taken
    };

// What the file's bytes say, before anything is applied.
struct TSettingsFile
    {
    ESettingsEncoding iEncoding;
    bool iHasRotation;      // line 1 starts with a digit
    uint32_t iRotationMode; // that digit AND 3
    int iRotationOffset;    // file offset of the digit, -1 without one
    bool iRotationUnread;   // line 1 holds something that is not a digit
    bool iHasTimer;         // line 2 starts with a digit
    int32_t iTimerSetting;  // that digit AND 1
    int iTimerOffset;       // file offset of the digit, -1 without one
    bool iTimerUnread;      // line 2 holds something that is not a digit
    int iTextEnd;           // bytes read as text: the size, or the offset of a NUL byte that ends it
    int iNamesOffset;       // file offset where line 3 starts, -1 without one
    bool iHasCustom;        // at least one name loaded: page 2 offers "Custom POI"
    int iCustomCount;       // names loaded, at most 5
    char iCustomNames[KMaxCustomCategories][KCustomNameSize];
    int iLeftOutCount;      // name lines that gave no category
    char iLeftOutNames[KMaxCustomCategories][KCustomNameSize]; // the first five of them, cut at 255 bytes
    int iLeftOutLengths[KMaxCustomCategories]; // their whole lengths in bytes
    ELeftOutReason iLeftOutReasons[KMaxCustomCategories];
    };

// Reads aSize bytes of a settings file. In name lines the bytes up to 13
// (tab, stray CR) are dropped and blanks at either end are dropped; a blank
// line gives no name. A name longer than KMaxCustomNameLength bytes, one that
// cannot be a file name, a repeat of an earlier name, and names past the
// fifth are left out whole (never cut into another name) and take no slot.
// A NUL byte ends the text (a file that is not text is read that far).
TSettingsFile ParseSettings(const unsigned char* aBytes, int aSize);

// A line that says why aSettings' left-out name aIndex gave no category.
void DescribeLeftOut(const TSettingsFile& aSettings, int aIndex, char* aOut, int aSize);

// Applies parsed settings to aValues, the pages' layout aLayout (a
// quarter-turn swaps width and height) and their menu table aTable (timer
// label, custom buttons, the "Custom POI" entry).
void ApplySettings(const TSettingsFile& aSettings, TSettings& aValues, TLayout& aLayout, TMenuTable& aTable);

// Start-up: reads the file, logs what it finds and applies it. A missing
// file leaves every default in aValues, aLayout and aTable.
void ReadSettingsFile(TSettings& aValues, TLayout& aLayout, TMenuTable& aTable);

// The timer button: turns the timer setting over and rewrites the file.
// Returns what RewriteSettingsFile returns.
bool ToggleTimerSetting(TSettings& aSettings);

// Any touch: the automatic save stays off for the rest of the run.
void StopAutomaticSave(TSettings& aSettings);

// After a timer toggle: writes aSettings' rotation and timer digits over the digits
// of lines 1 and 2, in the file's own encoding, keeping every other byte
// (for "d\r\nd..." that is the first four bytes, as the toggle always wrote
// them). A file without those digits and without names gets the four bytes
// rotation, CR, LF, timer over its start; a missing one is created with
// them. A file with names but without the two digit lines is left as it is:
// writing into it would break a name. Returns false (and logs it) when the
// file is not written.
bool RewriteSettingsFile(const TSettings& aSettings);

// True when aName, appended to the map folder, names a file inside that
// folder: it holds no '/' and no "..". The page drawing leaves out the
// custom icon of any other name.
bool IsSafeCategoryFileName(const char* aName);

// Whether aName can be a category: the navigation application stores the
// category in "{map folder}{name}.ov2" on a FAT card, so a name holding
// \ / : * ? " < > |, a control character, or one that is "." or "..", cannot
// be stored.
enum ECategoryNameProblem
    {
    ECategoryNameFits,     // the name can be a file name
    ECategoryNameMissing,  // no name (null)
    ECategoryNameDots,     // "." or ".."
    ECategoryNameControl,  // it holds a control character
    ECategoryNameReserved  // it holds one of \ / : * ? " < > |
    };
ECategoryNameProblem CategoryFileNameProblem(const char* aName);
// The problem in words, for the line that says why a name was left out.
const char* DescribeCategoryNameProblem(ECategoryNameProblem aProblem);

#endif
