// The turn of a point between a page and the screen, for each rotation mode.
#include "dava/RotationMode.h"

namespace
{
// Turns point (aX, aY) of an aWidth x aHeight picture, in place, to where
// it lands when the picture is turned by aRotationMode (a quarter turn makes
// it aHeight x aWidth); the mode counts in quarter turns. The one statement of what each rotation mode does to
// a point.
void TurnPoint(uint32_t aRotationMode, int aWidth, int aHeight, int& aX, int& aY)
    {
    const int tmpX = aX;
    switch (aRotationMode & 3u)
        {
        case ERotationQuarterTurn:
            aX = aY;
            aY = aWidth - 1 - tmpX;
            break;
        case ERotationHalfTurn:
            aX = aWidth - 1 - tmpX;
            aY = aHeight - 1 - aY;
            break;
        case ERotationThreeQuarterTurn:
            aX = aHeight - 1 - aY;
            aY = tmpX;
            break;
        default:
            break;
        }
    }
}

void TurnToScreen(uint32_t aRotationMode, int aLayoutWidth, int aLayoutHeight, int& aX, int& aY)
    {
    TurnPoint(aRotationMode, aLayoutWidth, aLayoutHeight, aX, aY);
    }

void TurnToLayout(uint32_t aRotationMode, int aScreenWidth, int aScreenHeight, int& aX, int& aY)
    {
    // The turn the other way round, on the screen: a half turn undoes
    // itself, each quarter turn is undone by the other.
    TurnPoint((ERotationNone - aRotationMode) & 3u, aScreenWidth, aScreenHeight, aX, aY);
    }
