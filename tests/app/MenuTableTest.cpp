/*
 * Checks the menu table that BuildMenuTable fills: which buttons each page shows, where chosen
 * entries lead, which slots stay empty, the page titles and the cutting of long text. The fixture
 * resets the application state and rebuilds the table before each test, because both are global.
 * Button visibility is compared as bit masks, one built from the table and one from a written
 * list. The other table tests read gMenuTable directly; their expected rows fit index = page * 6 +
 * button, so index 17 is page 2, button 5.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "app/AppState.h"
#include "app/MenuTable.h"

namespace
{
class MenuTableTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        ResetAppState();
        BuildMenuTable();
        }
    };

// The buttons a page shows are those whose iNextPage is not 0.
int ActiveButtons(int aPage)
    {
    // Bit n stands for button n, so bit 0 stays clear. Buttons 1, 2, 3 and 6 give 2 + 4 + 8 + 64 =
    // 78.
    int tmpMask = 0;
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        if (MenuEntry(aPage, tmpButton).iNextPage != 0)
            {
            tmpMask |= 1 << tmpButton;
            }
        }
    return tmpMask;
    }

// Builds the expected mask with the same bit numbering as ActiveButtons; the order of the list
// does not matter.
int Buttons(std::initializer_list<int> aButtons)
    {
    int tmpMask = 0;
    for (int tmpButton : aButtons)
        {
        tmpMask |= 1 << tmpButton;
        }
    return tmpMask;
    }
}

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

TEST_F(MenuTableTest, EntriesLeadWhereTheMenuGoes)
    {
    const struct
        {
        int iIndex;
        const char* iIcon;
        const char* iLabel;
        int iValue;
        // 0 hides the button, as at index 40 (page 6, button 4), which the mask of page 6 leaves
        // out. The value may also lie beyond the titled pages 1 to 7: the direction entries carry
        // 10.
        int iNextPage;
        } KCases[] = {
        {7, "gatso", "Gatso", 1, 3},
        {12, "nextpage", "", 0, 2},
        {14, "redlight", "Monitron", 8, 3},
        {15, "remove", "Remove", 7, 5},
        {16, "unknown-cam", "Unknown type", 0, 3},
        {17, "custom", "Custom POI", 0, 0},
        {19, "30", "30 mph", 2, 5},
        {25, "20", "20 mph", 1, 5},
        {27, "variable", "Variable", 7, 5},
        {31, "this-side", "This side", 0, 10},
        {33, "reversible", "Reversible", 2, 10},
        {35, "preferences", "Preferences", 0, 6},
        {36, "prevpage", "Start over", 0, 1},
        {37, "UseTimer", "Turn timer on", 97, 6},
        {38, "removeall", "Clear cameras", 98, 6},
        {39, "exit", "Exit program", 99, 6},
        {40, "", "Version info", 0, 0},
        {43, "custom", "Custom POI", 100, 0},
        {47, "custom", "Custom POI", 104, 0},
        {48, "nextpage", "", 0, 1},
        };
    for (const auto& tmpCase : KCases)
        {
        const TMenuEntry& tmpEntry = gMenuTable[tmpCase.iIndex];
        EXPECT_STREQ(tmpCase.iIcon, tmpEntry.iIcon) << tmpCase.iIndex;
        EXPECT_STREQ(tmpCase.iLabel, tmpEntry.iLabel) << tmpCase.iIndex;
        EXPECT_EQ(tmpCase.iValue, tmpEntry.iValue) << tmpCase.iIndex;
        EXPECT_EQ(tmpCase.iNextPage, tmpEntry.iNextPage) << tmpCase.iIndex;
        }
    }

TEST_F(MenuTableTest, UnusedIndexesStayEmpty)
    {
    TMenuEntry tmpZero;
    // memcmp below compares raw bytes, so any padding has to be zeroed too.
    memset(&tmpZero, 0, sizeof(tmpZero));
    for (int tmpIndex : {0, 1, 2, 3, 4, 5, 6, 49})
        {
        EXPECT_EQ(0, memcmp(&tmpZero, &gMenuTable[tmpIndex], sizeof(tmpZero))) << tmpIndex;
        }
    // The timer save reads page 1, selection 0: an unfilled standard entry.
    EXPECT_EQ(&gMenuTable[6], &MenuEntry(1, 0));
    }

TEST_F(MenuTableTest, PageTitles)
    {
    // Pages count from 1, which leaves title 0 empty.
    EXPECT_STREQ("", gPageTitles[0]);
    EXPECT_STREQ("Select POI type (1/2):", gPageTitles[1]);
    EXPECT_STREQ("Select POI type (2/2):", gPageTitles[2]);
    EXPECT_STREQ("Select speed (1/2):", gPageTitles[3]);
    EXPECT_STREQ("Select speed (2/2):", gPageTitles[4]);
    EXPECT_STREQ("Select camera direction:", gPageTitles[5]);
    EXPECT_STREQ("Set preferences", gPageTitles[6]);
    EXPECT_STREQ("Select custom POI type:", gPageTitles[7]);
    }

TEST_F(MenuTableTest, MenuTextIsCutAtItsBuffer)
    {
    // The four spare bytes, filled with 'x', make a write past KMenuTextSize visible.
    char tmpText[KMenuTextSize + 4];
    memset(tmpText, 'x', sizeof(tmpText));
    SetMenuText(tmpText, "a name that is far longer than thirty-one characters");
    EXPECT_EQ(KMenuTextSize - 1, static_cast<int>(strlen(tmpText)));
    // This is the first byte behind the buffer; a terminator put here would overwrite the 'x'.
    EXPECT_EQ('x', tmpText[KMenuTextSize]);
    }
