// Settings-file reader: any bytes must parse and apply without reading or
// writing past a buffer, and leave every menu text terminated.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "app/AppState.h"
#include "app/MenuTable.h"
#include "app/Settings.h"

namespace
{
// Ends the process on a broken check, so the fuzzer keeps the input as a crash; unlike assert it
// still works when NDEBUG is defined.
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    // One table serves the whole run, so BuildMenuTable is called on it again before each input is
    // applied.
    static TMenuTable sMenu;
    BuildMenuTable(sMenu);
    TLayout tmpLayout = {};
    tmpLayout.iScreenHorizontal = tmpLayout.iLayoutWidth = 320;
    tmpLayout.iScreenVertical = tmpLayout.iLayoutHeight = 240;
    // The comparison is made in size_t before the cast, so a size beyond the range of int never
    // reaches it.
    const int tmpSize = aSize > static_cast<size_t>(KSettingsMaxRead) ? KSettingsMaxRead : static_cast<int>(aSize);
    const TSettingsFile tmpSettings = ParseSettings(aData, tmpSize);
    Require(tmpSettings.iRotationMode <= 3);
    Require(tmpSettings.iCustomCount >= 0 && tmpSettings.iCustomCount <= KMaxCustomCategories);
    for (int tmpSlot = 0; tmpSlot < tmpSettings.iCustomCount; ++tmpSlot)
        {
        // This comes before the calls below that read the name as a string: strlen is bounded only
        // once a zero byte is known to lie inside the slot.
        Require(memchr(tmpSettings.iCustomNames[tmpSlot], '\0', KCustomNameSize) != nullptr);
        Require(CategoryFileNameProblem(tmpSettings.iCustomNames[tmpSlot]) == ECategoryNameFits);
        Require(strlen(tmpSettings.iCustomNames[tmpSlot]) <= static_cast<size_t>(KMaxCustomNameLength));
        }
    // Unlike iCustomCount, this count is not required to stay within KMaxCustomCategories, so the
    // loop is held to that many names.
    const int tmpLeftOut = tmpSettings.iLeftOutCount < KMaxCustomCategories ? tmpSettings.iLeftOutCount
                                                                             : KMaxCustomCategories;
    for (int tmpIndex = 0; tmpIndex < tmpLeftOut; ++tmpIndex)
        {
        Require(memchr(tmpSettings.iLeftOutNames[tmpIndex], '\0', KCustomNameSize) != nullptr);
        char tmpWhy[160];
        DescribeLeftOut(tmpSettings, tmpIndex, tmpWhy, sizeof(tmpWhy));
        Require(memchr(tmpWhy, '\0', sizeof(tmpWhy)) != nullptr);
        }
    TSettings tmpValues = {};
    ApplySettings(tmpSettings, tmpValues, tmpLayout, sMenu);
    for (const TMenuEntry& tmpEntry : sMenu.iEntries)
        {
        Require(memchr(tmpEntry.iLabel, '\0', KMenuTextSize) != nullptr);
        Require(memchr(tmpEntry.iIcon, '\0', KMenuTextSize) != nullptr);
        }
    // Only the product is checked, 76800: a layout turned to 240 by 320 passes, one with any other
    // area does not.
    Require(tmpLayout.iLayoutWidth * tmpLayout.iLayoutHeight == 320 * 240);
    return 0;
    }
