// The menu table: what each page's buttons show and lead to, and the
// indexes and values that carry a meaning of their own.
#ifndef FIELDMARK_APP_MENUTABLE_H
#define FIELDMARK_APP_MENUTABLE_H

#include "app/AppState.h"

// Table indexes with a meaning of their own.
const int KCustomPoiIndex = 17;      // page 2, button 5: "Custom POI"
const int KTimerIndex = 37;          // page 6, button 1: the timer toggle
const int KFirstCustomIndex = 43;    // page 7, buttons 1 to 5
const int KLastCustomIndex = 47;

// Button values with an action of their own.
const int KValueToggleTimer = 97;
const int KValueClearCategory = 98;
const int KValueExitProgram = 99;
const int KValueFirstCustom = 100;

// iNextPage values above this end the choice.
const int KLastPage = 9;
const int KChoiceComplete = 10;

// The choices a camera capture is made of, by the pages that offer them.
enum ECaptureChoice
    {
    EChoiceCameraType, // pages 1 and 2
    EChoiceSpeedLimit, // pages 3 and 4
    EChoiceDirection   // page 5
    };

// The label of the button of aChoice whose value is aValue, as the menu
// starts out; null when no button of those pages has it.
const char* ChoiceLabel(ECaptureChoice aChoice, int aValue);

// Fills aTable's entries and page titles as the menu starts out, before the
// settings file adds its custom categories and timer label.
void BuildMenuTable(TMenuTable& aTable);

// The entry of button aButton (1..6, or 0 for none) of page aPage (1..7).
TMenuEntry& MenuEntry(TMenuTable& aTable, int aPage, int aButton);
const TMenuEntry& MenuEntry(const TMenuTable& aTable, int aPage, int aButton);

// Appends to the zero-terminated aOut (aSize bytes) each character of aText
// that it does not hold yet, as far as it has room.
void AddCharacters(char* aOut, int aSize, const char* aText);
// The same for every character of the menu's own labels and page titles:
// the characters a font must draw for the menus.
void AddMenuCharacters(char* aOut, int aSize);

// Copies aText into a 32-byte menu text, cut at 31 characters.
void SetMenuText(char* aTarget, const char* aText);

#endif
