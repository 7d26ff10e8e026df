// The menu pages' geometry: button positions in the layout, the turn
// between screen and layout points, and the hit test of a touch.
#include "app/MenuGeometry.h"

#include "dava/RotationMode.h"

int LabelRoom(const TLayout& aLayout)
    {
    // A label drawn centred whose advance fits the button keeps its pixels
    // inside it: the shipped font's glyphs do not overhang their advance.
    return aLayout.iButtonWidth;
    }

void ButtonPosition(const TLayout& aLayout, int aButton, int& aX, int& aY)
    {
    const int tmpTop = aLayout.iTitleBandHeight + 1;
    if (aLayout.iLandscape)
        {
        aX = ((aButton - 1) % 3) * aLayout.iButtonWidth + 1;
        aY = ((aButton - 1) / 3) * aLayout.iButtonHeight + tmpTop;
        }
    else
        {
        aX = ((aButton - 1) % 2) * (aLayout.iButtonWidth - 1) + 1;
        aY = ((aButton - 1) / 2) * (aLayout.iButtonHeight - 1) + tmpTop;
        }
    if (aButton > 3)
        {
        aY = aY - 1;
        }
    }

void ButtonCentre(const TLayout& aLayout, int aButton, int& aX, int& aY)
    {
    if (aButton == KCancelButton)
        {
        aX = aLayout.iLayoutWidth - aLayout.iCancelWidth / 2 - 3;
        aY = aLayout.iLayoutHeight - aLayout.iBottomBandHeight / 2;
        return;
        }
    ButtonPosition(aLayout, aButton, aX, aY);
    aX += aLayout.iButtonWidth / 2;
    aY += aLayout.iButtonHeight / 2;
    }

int HitTest(const TLayout& aLayout, int aX, int aY, uint32_t aRotationMode)
    {
    const int tmpW = aLayout.iLayoutWidth;
    const int tmpH = aLayout.iLayoutHeight;
    const int tmpB = aLayout.iBottomBandHeight;
    const int tmpBW = aLayout.iButtonWidth;
    const int tmpBH = aLayout.iButtonHeight;
    const int tmpTitle = aLayout.iTitleBandHeight;
    int tmpX = 0;
    int tmpY = 0;
    ScreenToLayout(aLayout, aRotationMode, aX, aY, tmpX, tmpY);
    if (tmpX > tmpW - aLayout.iCancelWidth - 3 && tmpY > tmpH - tmpB + 3)
        {
        return KCancelButton;
        }
    if (tmpY < tmpTitle || tmpY > tmpH - tmpB)
        {
        return 0;
        }
    int tmpButton = 1;
    if (aLayout.iLandscape)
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

void ScreenToLayout(const TLayout& aLayout, uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY)
    {
    // The screen is the layout turned: a quarter turn swaps its sides.
    const bool tmpQuarter = IsQuarterTurn(aRotationMode);
    aLayoutX = aX;
    aLayoutY = aY;
    TurnToLayout(aRotationMode, tmpQuarter ? aLayout.iLayoutHeight : aLayout.iLayoutWidth,
                 tmpQuarter ? aLayout.iLayoutWidth : aLayout.iLayoutHeight, aLayoutX, aLayoutY);
    }
