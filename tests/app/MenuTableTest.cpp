/*
 * Checks the menu table that BuildMenuTable fills: where taps lead, which buttons a page shows,
 * which entries stay zero, and how menu text is cut to its buffer. The fixture builds the table
 * before a test body runs, and tests and helpers then read it through TestPages().Menu(). Walk
 * turns a list of taps into one text, while ActiveButtons and Buttons turn sets of buttons into
 * bit masks, so one comparison per case covers a whole path or page.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <string>

#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/MenuTable.h"

namespace
{
class MenuTableTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        BuildMenuTable(TestPages().Menu());
        }
    };

// The buttons a page shows are those whose iNextPage is not 0.
int ActiveButtons(int aPage)
    {
    // Button n sets bit n, so bit 0 stays clear: buttons 1, 2, 3 and 6 give 2 + 4 + 8 + 64 = 78.
    // Buttons() must number the bits the same way.
    int tmpMask = 0;
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        if (MenuEntry(TestPages().Menu(), aPage, tmpButton).iNextPage != 0)
            {
            tmpMask |= 1 << tmpButton;
            }
        }
    return tmpMask;
    }

int Buttons(std::initializer_list<int> aButtons)
    {
    int tmpMask = 0;
    for (int tmpButton : aButtons)
        {
        tmpMask |= 1 << tmpButton;
        }
    return tmpMask;
    }

// Taps aButtons one after the other from aFirstPage, as the session follows
// the table: each tap shows "[page title] icon 'label' value -> next page",
// and the walk goes on at the page the button leads to.
std::string Walk(int aFirstPage, std::initializer_list<int> aButtons)
    {
    std::string tmpTrace;
    int tmpPage = aFirstPage;
    for (int tmpButton : aButtons)
        {
        const TMenuEntry& tmpEntry = MenuEntry(TestPages().Menu(), tmpPage, tmpButton);
        tmpTrace += std::string("[") + TestPages().Menu().iPageTitles[tmpPage] + "] " + tmpEntry.iIcon + " '" + tmpEntry.iLabel + "' "
                    + std::to_string(tmpEntry.iValue) + " -> " + std::to_string(tmpEntry.iNextPage) + "\n";
        // Nothing ends the walk early, so a button that leads to 0 or to KChoiceComplete (10 in
        // the traces) has to be the last in its list; a further tap would look up a page that is
        // no menu page.
        tmpPage = tmpEntry.iNextPage;
        }
    return tmpTrace;
    }
}

// What the driver's taps show and where they lead: the three choices to the
// end (KChoiceComplete), the pages turned over and back, the preferences,
// the custom categories' page.
TEST_F(MenuTableTest, TapsLeadThroughTheChoices)
    {
    const struct
        {
        const char* iName;
        int iFirstPage;
        // The list only refers to its numbers. They live as long as KCases because the braces
        // below initialise the member in place.
        std::initializer_list<int> iButtons;
        const char* iTrace;
        } KCases[] = {
        {"first of each choice", 1, {1, 1, 1},
         "[Select POI type (1/2):] gatso 'Gatso' 1 -> 3\n"
         "[Select speed (1/2):] 30 '30 mph' 2 -> 5\n"
         "[Select camera direction:] this-side 'This side' 0 -> 10\n"},
        {"second pages", 1, {6, 2, 6, 1, 3},
         "[Select POI type (1/2):] nextpage '' 0 -> 2\n"
         "[Select POI type (2/2):] redlight 'Monitron' 8 -> 3\n"
         "[Select speed (1/2):] nextpage '' 0 -> 4\n"
         "[Select speed (2/2):] 20 '20 mph' 1 -> 5\n"
         "[Select camera direction:] reversible 'Reversible' 2 -> 10\n"},
        {"unknowns, and a place without a button", 2, {4, 5, 4},
         "[Select POI type (2/2):] unknown-cam 'Unknown type' 0 -> 3\n"
         "[Select speed (1/2):] unknown 'Unknown speed' 0 -> 5\n"
         "[Select camera direction:]  '' 0 -> 0\n"},
        {"the variable limit", 4, {3},
         "[Select speed (2/2):] variable 'Variable' 7 -> 5\n"},
        {"a removal skips the speed", 2, {3, 6},
         "[Select POI type (2/2):] remove 'Remove' 7 -> 5\n"
         "[Select camera direction:] prevpage 'Start over' 0 -> 1\n"},
        {"pages turned back", 2, {6, 6, 6},
         "[Select POI type (2/2):] nextpage '' 0 -> 1\n"
         "[Select POI type (1/2):] nextpage '' 0 -> 2\n"
         "[Select POI type (2/2):] nextpage '' 0 -> 1\n"},
        {"speed pages both ways", 3, {6, 6, 4},
         "[Select speed (1/2):] nextpage '' 0 -> 4\n"
         "[Select speed (2/2):] nextpage '' 0 -> 3\n"
         "[Select speed (1/2):] 60 '60 mph' 5 -> 5\n"},
        {"preferences and their actions", 5, {5, 1, 2, 3, 4},
         "[Select camera direction:] preferences 'Preferences' 0 -> 6\n"
         "[Set preferences] UseTimer 'Turn timer on' 97 -> 6\n"
         "[Set preferences] removeall 'Clear cameras' 98 -> 6\n"
         "[Set preferences] exit 'Exit program' 99 -> 6\n"
         "[Set preferences]  'Version info' 0 -> 0\n"},
        {"preferences back to the start", 6, {6},
         "[Set preferences] prevpage 'Start over' 0 -> 1\n"},
        {"custom POI opens no page by itself", 2, {5},
         "[Select POI type (2/2):] custom 'Custom POI' 0 -> 0\n"},
        {"first custom category", 7, {1},
         "[Select custom POI type:] custom 'Custom POI' 100 -> 0\n"},
        {"last custom category", 7, {5},
         "[Select custom POI type:] custom 'Custom POI' 104 -> 0\n"},
        {"custom page back to the start", 7, {6},
         "[Select custom POI type:] nextpage '' 0 -> 1\n"},
        };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iTrace, Walk(tmpCase.iFirstPage, tmpCase.iButtons)) << tmpCase.iName;
        }
    }


// A label alone does not make a button show. The walks above find 'Custom POI' on page 2, button
// 5, and on page 7, buttons 1 and 5, and 'Version info' on page 6, button 4, but these lead to 0,
// so their bits are missing from the masks.
TEST_F(MenuTableTest, PagesShowTheirButtons)
    {
    const struct
        {
        int iPage;
        int iMask;
        } KCases[] = {
        {1, Buttons({1, 2, 3, 4, 5, 6})},
        {2, Buttons({1, 2, 3, 4, 6})},
        {3, Buttons({1, 2, 3, 4, 5, 6})},
        {4, Buttons({1, 2, 3, 6})},
        {5, Buttons({1, 2, 3, 5, 6})},
        {6, Buttons({1, 2, 3, 6})},
        {7, Buttons({6})},
        };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iMask, ActiveButtons(tmpCase.iPage)) << "page " << tmpCase.iPage;
        }
    }

TEST_F(MenuTableTest, UnusedIndexesStayEmpty)
    {
    TMenuEntry tmpZero;
    // The memcmp below looks at every byte of an entry, including any padding, so the pattern is
    // cleared with memset as well.
    memset(&tmpZero, 0, sizeof(tmpZero));
    // Seven pages of six buttons need 42 entries, which is just what lies between the empty
    // indexes 6 and 49.
    for (int tmpIndex : {0, 1, 2, 3, 4, 5, 6, 49})
        {
        EXPECT_EQ(0, memcmp(&tmpZero, &TestPages().Menu().iEntries[tmpIndex], sizeof(tmpZero))) << tmpIndex;
        }
    EXPECT_STREQ("", TestPages().Menu().iPageTitles[0]); // no page 0 is ever shown
    // The timer save reads page 1, selection 0: an unfilled standard entry.
    EXPECT_EQ(&TestPages().Menu().iEntries[6], &MenuEntry(TestPages().Menu(), 1, 0));
    }

TEST_F(MenuTableTest, MenuTextIsCutAtItsBuffer)
    {
    char tmpText[KMenuTextSize + 4];
    // The 'x' filling and the spare bytes make an overrun visible: a right cut puts the NUL at
    // KMenuTextSize - 1 and leaves the byte behind it as 'x'.
    memset(tmpText, 'x', sizeof(tmpText));
    SetMenuText(tmpText, "a name that is far longer than thirty-one characters");
    EXPECT_EQ(KMenuTextSize - 1, static_cast<int>(strlen(tmpText)));
    EXPECT_EQ('x', tmpText[KMenuTextSize]);
    }
