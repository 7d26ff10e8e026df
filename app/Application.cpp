#include "app/Application.h"

#include "app/AppState.h"

namespace
{
int gLarge = 0;
}

int LargeFonts()
    {
    return gLarge;
    }

void AppFontSizes(unsigned int& aTitle, unsigned int& aButton, unsigned int& aStatus)
    {
    const unsigned int tmpLarge = static_cast<unsigned int>(gLarge);
    aTitle = 16 + tmpLarge;
    aButton = 14 + 6 * tmpLarge;
    aStatus = 11 + 2 * tmpLarge;
    }

void ComputeScreenLayout(int aScreenHorizontal, int aScreenVertical)
    {
    gLayout.iScreenHorizontal = aScreenHorizontal;
    gLayout.iScreenVertical = aScreenVertical;
    gLayout.iLayoutWidth = aScreenHorizontal;
    gLayout.iLayoutHeight = aScreenVertical;
    gLayout.iTitleBandHeight = 19;
    gLayout.iBottomBandHeight = 38;
    gLayout.iCancelWidth = 106;
    gLayout.iLandscape = true;
    gLarge = 0;
    if (gLayout.iLayoutWidth > 320)
        {
        gLayout.iCancelWidth = 160;
        gLarge = 1;
        }
    if (gLayout.iLayoutHeight == 272)
        {
        gLayout.iBottomBandHeight = 40;
        }
    }

void ComputeButtonGeometry()
    {
    TLayout& tmpLayout = gLayout;
    if (tmpLayout.iLayoutWidth < tmpLayout.iLayoutHeight)
        {
        tmpLayout.iLandscape = false;
        }
    const int tmpBands = tmpLayout.iTitleBandHeight + tmpLayout.iBottomBandHeight;
    if (tmpLayout.iLandscape)
        {
        tmpLayout.iButtonWidth = tmpLayout.iLayoutWidth / 3;
        tmpLayout.iButtonHeight = (tmpLayout.iLayoutHeight - tmpBands) / 2;
        }
    else
        {
        tmpLayout.iButtonWidth = tmpLayout.iLayoutWidth / 2;
        tmpLayout.iButtonHeight = (tmpLayout.iLayoutHeight - tmpBands + 2) / 3;
        }
    }
