#include "tools/sim/support/SimButtons.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/Settings.h"
#include "dava/CGOFrameBufferImpl.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/support/SimArguments.h"

namespace
{
// Bytes of the settings file read at most (it holds a few short lines).
const size_t KMaxSettingsBytes = 4096;

// The native screen size from the root's geometry files; false without them.
bool ScreenSize(unsigned int& aWidth, unsigned int& aHeight)
    {
    unsigned int tmpXRes = 0;
    unsigned int tmpYRes = 0;
    unsigned int tmpBits = 0;
    if (!ReadFrameBufferGeometryFiles(tmpXRes, tmpYRes, tmpBits))
        {
        return false;
        }
    aWidth = tmpXRes > tmpYRes ? tmpXRes : tmpYRes;
    aHeight = tmpXRes > tmpYRes ? tmpYRes : tmpXRes;
    return true;
    }

// The menu, the layout and its turn as the application makes them at
// start-up: the screen size, then the settings file. Returns the settings.
TSettings TakeLayout(CMenuPages& aPages, unsigned int aWidth, unsigned int aHeight)
    {
    TSettings tmpSettings = {};
    BuildMenuTable(aPages.Menu());
    ComputeScreenLayout(aPages.Layout(), static_cast<int>(aWidth), static_cast<int>(aHeight));
    FILE* tmpFile = fopen(TDevicePath(KSettingsFile).Ptr(), "rb");
    if (tmpFile != nullptr)
        {
        unsigned char tmpBytes[KMaxSettingsBytes];
        const size_t tmpSize = fread(tmpBytes, 1, sizeof(tmpBytes), tmpFile);
        fclose(tmpFile);
        ApplySettings(ParseSettings(tmpBytes, static_cast<int>(tmpSize)), tmpSettings, aPages.Layout(), aPages.Menu());
        }
    ComputeButtonGeometry(aPages.Layout());
    return tmpSettings;
    }
}

int SimButtonNamed(const char* aText)
    {
    long tmpNumber = 0;
    if (ReadWholeNumber(aText, 1, KCancelButton, tmpNumber))
        {
        return static_cast<int>(tmpNumber);
        }
    if (strcasecmp(aText, KCancelText) == 0)
        {
        return KCancelButton;
        }
    unsigned int tmpWidth = 320;
    unsigned int tmpHeight = 240;
    ScreenSize(tmpWidth, tmpHeight);
    CMenuPages tmpPages;
    TakeLayout(tmpPages, tmpWidth, tmpHeight);
    for (int tmpIndex = 1; tmpIndex < KMenuEntryCount; ++tmpIndex)
        {
        const TMenuEntry& tmpEntry = tmpPages.Menu().iEntries[tmpIndex];
        if (tmpEntry.iNextPage != 0 && tmpEntry.iLabel[0] != '\0' && strcasecmp(tmpEntry.iLabel, aText) == 0)
            {
            // Entry p x 6 + n is button n (1..6) of page p.
            return tmpIndex - (tmpIndex - 1) / 6 * 6;
            }
        }
    return 0;
    }

bool SimButtonPoint(int aButton, int& aX, int& aY)
    {
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    if (!ScreenSize(tmpWidth, tmpHeight))
        {
        return false;
        }
    CMenuPages tmpPages;
    const TSettings tmpSettings = TakeLayout(tmpPages, tmpWidth, tmpHeight);
    int tmpLayoutX = 0;
    int tmpLayoutY = 0;
    ButtonCentre(tmpPages.Layout(), aButton, tmpLayoutX, tmpLayoutY);
    // The one screen point that the rotation turns onto that centre.
    for (int tmpY = 0; tmpY < static_cast<int>(tmpHeight); ++tmpY)
        {
        for (int tmpX = 0; tmpX < static_cast<int>(tmpWidth); ++tmpX)
            {
            int tmpAtX = 0;
            int tmpAtY = 0;
            ScreenToLayout(tmpPages.Layout(), tmpSettings.iRotationMode, tmpX, tmpY, tmpAtX, tmpAtY);
            if (tmpAtX == tmpLayoutX && tmpAtY == tmpLayoutY)
                {
                aX = tmpX;
                aY = tmpY;
                return true;
                }
            }
        }
    return false;
    }
