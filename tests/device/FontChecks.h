#ifndef FIELDMARK_TESTS_DEVICE_FONTCHECKS_H
#define FIELDMARK_TESTS_DEVICE_FONTCHECKS_H

// Checks the font verdicts of the shared fixtures on this build; returns
// the number of fonts whose verdict differs.
int CheckFontVerdicts();

#endif
