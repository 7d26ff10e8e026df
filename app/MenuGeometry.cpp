// The menu pages' geometry: button positions in the layout, the turn
// between screen and layout points, and the hit test of a touch.
#include "app/MenuGeometry.h"

#include "dava/RotationMode.h"

int LabelRoom()
    {
    // A label drawn centred whose advance fits the button keeps its pixels
    // inside it: the shipped font's glyphs do not overhang their advance.
    return gLayout.iButtonWidth;
    }

void ButtonPosition(int aButton, int& aX, int& aY)
    {
    const int tmpTop = gLayout.iTitleBandHeight + 1;
    if (gLayout.iLandscape)
        {
        aX = ((aButton - 1) % 3) * gLayout.iButtonWidth + 1;
        aY = ((aButton - 1) / 3) * gLayout.iButtonHeight + tmpTop;
        }
    else
        {
        aX = ((aButton - 1) % 2) * (gLayout.iButtonWidth - 1) + 1;
        aY = ((aButton - 1) / 2) * (gLayout.iButtonHeight - 1) + tmpTop;
        }
    if (aButton > 3)
        {
        aY = aY - 1;
        }
    }

void ButtonCentre(int aButton, int& aX, int& aY)
    {
    if (aButton == KCancelButton)
        {
        aX = gLayout.iLayoutWidth - gLayout.iCancelWidth / 2 - 3;
        aY = gLayout.iLayoutHeight - gLayout.iBottomBandHeight / 2;
        return;
        }
    ButtonPosition(aButton, aX, aY);
    aX += gLayout.iButtonWidth / 2;
    aY += gLayout.iButtonHeight / 2;
    }

int HitTest(int aX, int aY, uint32_t aRotationMode)
    {
    const int tmpW = gLayout.iLayoutWidth;
    const int tmpH = gLayout.iLayoutHeight;
    const int tmpB = gLayout.iBottomBandHeight;
    const int tmpBW = gLayout.iButtonWidth;
    const int tmpBH = gLayout.iButtonHeight;
    const int tmpTitle = gLayout.iTitleBandHeight;
    int tmpX = 0;
    int tmpY = 0;
    ScreenToLayout(aRotationMode, aX, aY, tmpX, tmpY);
    if (tmpX > tmpW - gLayout.iCancelWidth - 3 && tmpY > tmpH - tmpB + 3)
        {
        return KCancelButton;
        }
    if (tmpY < tmpTitle || tmpY > tmpH - tmpB)
        {
        return 0;
        }
    int tmpButton = 1;
    if (gLayout.iLandscape)
        {
        if (tmpX > tmpBW)
            {
            tmpButton += 1;
            }
        if (tmpX > 2 * tmpBW)
            {
            tmpButton += 1;
            }
        if (tmpY > tmpTitle + tmpBH + 1)
            {
            tmpButton += 3;
            }
        }
    else
        {
        if (tmpX > tmpBW)
            {
            tmpButton += 1;
            }
        if (tmpY > tmpTitle + tmpBH + 1)
            {
            tmpButton += 2;
            }
        if (tmpY > tmpTitle + 2 * tmpBH + 1)
            {
            tmpButton += 2;
            }
        }
    return tmpButton;
    }

void ScreenToLayout(uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY)
    {
    ScreenToLayout(gLayout, aRotationMode, aX, aY, aLayoutX, aLayoutY);
    }

void ScreenToLayout(const TLayout& aLayout, uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY)
    {
    // The screen is the layout turned: a quarter turn swaps its sides.
    const bool tmpQuarter = IsQuarterTurn(aRotationMode);
    aLayoutX = aX;
    aLayoutY = aY;
    TurnToLayout(aRotationMode, tmpQuarter ? aLayout.iLayoutHeight : aLayout.iLayoutWidth,
                 tmpQuarter ? aLayout.iLayoutWidth : aLayout.iLayoutHeight, aLayoutX, aLayoutY);
    }
