#ifndef FIELDMARK_APP_MENUGEOMETRY_H
#define FIELDMARK_APP_MENUGEOMETRY_H

#include <stdint.h>

#include "app/AppState.h"

// Where the menu pages' buttons are: button positions in the layout, the
// layout's points on the turned screen, and the button a touch falls on.

const int KCancelButton = 7;

// Top left corner of button aButton (1..6) of the current layout; the button
// covers button width x button height pixels from there.
void ButtonPosition(int aButton, int& aX, int& aY);

// A point well inside button aButton (1..6, or KCancelButton) of the
// current layout, in layout coordinates: what a finger taps.
void ButtonCentre(int aButton, int& aX, int& aY);

// Width a label may take on a button of the current layout.
int LabelRoom();

// Layout coordinates of the screen point (aX, aY) in the rotation mode.
void ScreenToLayout(uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY);
// The same for the layout aLayout.
void ScreenToLayout(const TLayout& aLayout, uint32_t aRotationMode, int aX, int aY, int& aLayoutX, int& aLayoutY);

// 0 no button, 1..6 a button of the page, 7 Cancel; (aX, aY) in screen
// coordinates as the input reader gives them, the page turned by
// aRotationMode.
int HitTest(int aX, int aY, uint32_t aRotationMode);

#endif
