// The menu table: every page's labels, icons, values and next pages, built
// once at start-up, and the characters its texts use.
#include "app/MenuTable.h"

#include <string.h>

namespace
{
struct TMenuRow
    {
    // Page * 6 + button, buttons counting from 1: the second button of page 5 is 5 * 6 + 2 = 32.
    // This, not the row's position in the list, decides where the entry is stored.
    int iIndex;
    const char* iIcon;
    const char* iLabel;
    // Not unique: 0 stands on real choices such as "Unknown type" and on paging buttons alike.
    int iValue;
    int iNextPage;
    };

const TMenuRow KMenuRows[] = {
    // Page 1: camera type (1/2)
    {7, "gatso", "Gatso", 1, 3},
    {8, "mobile", "Mobile", 2, 3},
    {9, "temporary", "Temporary", 3, 3},
    {10, "specs", "Specs", 4, 3},
    {11, "redlight", "Redlight", 5, 3},
    {12, "nextpage", "", 0, 2},
    // Page 2: camera type (2/2)
    {13, "truvelo", "Truvelo", 6, 3},
    {14, "redlight", "Monitron", 8, 3},
    {15, "remove", "Remove", 7, 5},
    {16, "unknown-cam", "Unknown type", 0, 3},
    {17, "custom", "Custom POI", 0, 0},
    {18, "nextpage", "", 0, 1},
    // Page 3: speed (1/2)
    {19, "30", "30 mph", 2, 5},
    {20, "40", "40 mph", 3, 5},
    {21, "50", "50 mph", 4, 5},
    {22, "60", "60 mph", 5, 5},
    {23, "unknown", "Unknown speed", 0, 5},
    {24, "nextpage", "", 0, 4},
    // Page 4: speed (2/2)
    {25, "20", "20 mph", 1, 5},
    {26, "70", "70 mph", 6, 5},
    {27, "variable", "Variable", 7, 5},
    {28, "", "", 0, 0},
    {29, "", "", 0, 0},
    {30, "nextpage", "", 0, 3},
    // Page 5: direction
    {31, "this-side", "This side", 0, 10},
    {32, "other-side", "Other side", 1, 10},
    {33, "reversible", "Reversible", 2, 10},
    {34, "", "", 0, 0},
    {35, "preferences", "Preferences", 0, 6},
    {36, "prevpage", "Start over", 0, 1},
    // Page 6: preferences
    {37, "UseTimer", "Turn timer on", 97, 6},
    {38, "removeall", "Clear cameras", 98, 6},
    {39, "exit", "Exit program", 99, 6},
    {40, "", "Version info", 0, 0},
    {41, "", "", 0, 0},
    {42, "prevpage", "Start over", 0, 1},
    // Page 7: custom categories, shown once the settings file names them
    {43, "custom", "Custom POI", 100, 0},
    {44, "custom", "Custom POI", 101, 0},
    {45, "custom", "Custom POI", 102, 0},
    {46, "custom", "Custom POI", 103, 0},
    {47, "custom", "Custom POI", 104, 0},
    {48, "nextpage", "", 0, 1},
};

// Indexed by page number. A page without a string here would hold null, which SetMenuText can't
// copy.
const char* const KPageTitleTexts[KPageCount] = {
    "",
    "Select POI type (1/2):",
    "Select POI type (2/2):",
    "Select speed (1/2):",
    "Select speed (2/2):",
    "Select camera direction:",
    "Set preferences",
    "Select custom POI type:",
};
}

void AddCharacters(char* aOut, int aSize, const char* aText)
    {
    size_t tmpLength = strlen(aOut);
    for (const char* tmpChar = aText; *tmpChar != '\0'; ++tmpChar)
        {
        if (strchr(aOut, *tmpChar) == nullptr && tmpLength + 1 < static_cast<size_t>(aSize))
            {
            aOut[tmpLength++] = *tmpChar;
            aOut[tmpLength] = '\0';
            }
        }
    }

const char* ChoiceLabel(ECaptureChoice aChoice, int aValue)
    {
    // The pages of each choice; a button of them is a choice when it leads on
    // to a later choice page or ends the choice (not to another page of the
    // same choice, the preferences or back).
    const int KChoiceFirstPage[] = {1, 3, 5};
    const int KChoiceLastPage[] = {2, 4, 5};
    const int KLastChoicePage = 5;
    for (const TMenuRow& tmpRow : KMenuRows)
        {
        const int tmpPage = tmpRow.iIndex / 6;
        const bool tmpLeadsOn = tmpRow.iNextPage > KChoiceLastPage[aChoice]
            && (tmpRow.iNextPage <= KLastChoicePage || tmpRow.iNextPage == KChoiceComplete);
        if (tmpPage >= KChoiceFirstPage[aChoice] && tmpPage <= KChoiceLastPage[aChoice] && tmpLeadsOn
            && tmpRow.iLabel[0] != '\0' && tmpRow.iValue == aValue)
            {
            return tmpRow.iLabel;
            }
        }
    return nullptr;
    }

void SetMenuText(char* aTarget, const char* aText)
    {
    // strncpy writes no terminator when the text fills the count, so the last byte is set
    // separately.
    strncpy(aTarget, aText, KMenuTextSize - 1);
    aTarget[KMenuTextSize - 1] = '\0';
    }

void BuildMenuTable(TMenuTable& aTable)
    {
    memset(&aTable, 0, sizeof(aTable));
    for (const TMenuRow& tmpRow : KMenuRows)
        {
        TMenuEntry& tmpEntry = aTable.iEntries[tmpRow.iIndex];
        tmpEntry.iValue = tmpRow.iValue;
        SetMenuText(tmpEntry.iIcon, tmpRow.iIcon);
        SetMenuText(tmpEntry.iLabel, tmpRow.iLabel);
        tmpEntry.iNextPage = tmpRow.iNextPage;
        }
    for (int tmpPage = 0; tmpPage < KPageCount; ++tmpPage)
        {
        SetMenuText(aTable.iPageTitles[tmpPage], KPageTitleTexts[tmpPage]);
        }
    }

namespace
{
// Out-of-range pairs fall on an entry that is never filled (index 0).
int EntryIndex(int aPage, int aButton)
    {
    const int tmpIndex = aPage * 6 + aButton;
    return tmpIndex < 0 || tmpIndex >= KMenuEntryCount ? 0 : tmpIndex;
    }
}

TMenuEntry& MenuEntry(TMenuTable& aTable, int aPage, int aButton)
    {
    return aTable.iEntries[EntryIndex(aPage, aButton)];
    }

const TMenuEntry& MenuEntry(const TMenuTable& aTable, int aPage, int aButton)
    {
    return aTable.iEntries[EntryIndex(aPage, aButton)];
    }

void AddMenuCharacters(char* aOut, int aSize)
    {
    for (const TMenuRow& tmpRow : KMenuRows)
        {
        AddCharacters(aOut, aSize, tmpRow.iLabel);
        }
    for (const char* tmpTitle : KPageTitleTexts)
        {
        AddCharacters(aOut, aSize, tmpTitle);
        }
    }
