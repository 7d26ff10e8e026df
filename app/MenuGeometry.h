#ifndef FIELDMARK_APP_MENUGEOMETRY_H
#define FIELDMARK_APP_MENUGEOMETRY_H

#include <stdint.h>

#include "app/AppState.h"

// Where the menu pages' buttons are: button positions in the layout, the
// layout's points on the turned screen, and the button a touch falls on.

const int KCancelButton = 7;

// Top left corner of button aButton (1..6) of aLayout; the button covers
// button width x button height pixels from there.
void ButtonPosition(const TLayout& aLayout, int aButton, int& aX, int& aY);

// A point well inside button aButton (1..6, or KCancelButton) of aLayout,
// in layout coordinates: what a finger taps.
void ButtonCentre(const TLayout& aLayout, int aButton, int& aX, int& aY);

// Width a label may take on a button of aLayout.
int LabelRoom(const TLayout& aLayout);

// Coordinates in aLayout of the screen point (aX, aY) in the rotation mode.
void ScreenToLayout(const TLayout& aLayout, uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY);

// 0 no button, 1..6 a button of the page, 7 Cancel; (aX, aY) in screen
// coordinates as the input reader gives them, the page of aLayout turned by
// aRotationMode.
int HitTest(const TLayout& aLayout, int aX, int aY, uint32_t aRotationMode);

#endif
