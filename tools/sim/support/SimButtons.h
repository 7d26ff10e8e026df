#ifndef FIELDMARK_TOOLS_SIMBUTTONS_H
#define FIELDMARK_TOOLS_SIMBUTTONS_H

// Where the buttons of the menu pages are on the screen of the current
// device root, as the application itself lays them out: the screen size of
// the frame buffer's geometry files, then the root's settings file (custom
// buttons, rotation). Used by `tap --button` and the demo.

// The button that aText names: a number 1..7 (7 Cancel), "Cancel", or the
// label of a button the menu shows (any case). 0 when none.
int SimButtonNamed(const char* aText);

// The screen point (as the input reader reports it) at the centre of
// button aButton (1..6, or 7 for Cancel). False when the root does not tell
// its screen size or no screen point shows that centre.
bool SimButtonPoint(int aButton, int& aX, int& aY);

#endif
