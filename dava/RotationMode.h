#ifndef FIELDMARK_DAVA_ROTATIONMODE_H
#define FIELDMARK_DAVA_ROTATIONMODE_H

#include <stdint.h>

// How far a page is turned on the screen, and the one mapping of points
// between a page (the layout) and the screen that shows it turned.

// The values are the settings file's rotation digit.
enum ERotationMode
    {
    ERotationNone = 0,
    ERotationQuarterTurn = 1,      // portrait layout
    ERotationHalfTurn = 2,
    ERotationThreeQuarterTurn = 3  // a quarter turn the other way: portrait layout
    };

// True for the quarter turns either way, whose layout is portrait.
inline bool IsQuarterTurn(uint32_t aRotationMode)
    {
    return (aRotationMode & 1u) != 0;
    }

// Moves point (aX, aY) of an aLayoutWidth x aLayoutHeight page, in place,
// to the screen point that shows it when the page is turned by aRotationMode.
void TurnToScreen(uint32_t aRotationMode, int aLayoutWidth, int aLayoutHeight, int& aX, int& aY);

// Moves point (aX, aY) of an aScreenWidth x aScreenHeight screen, in place,
// to the page point it shows: TurnToScreen undone.
void TurnToLayout(uint32_t aRotationMode, int aScreenWidth, int aScreenHeight, int& aX, int& aY);

#endif
