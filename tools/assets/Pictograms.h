#ifndef FIELDMARK_TOOLS_ASSETS_PICTOGRAMS_H
#define FIELDMARK_TOOLS_ASSETS_PICTOGRAMS_H

#include "tools/assets/CAssetCanvas.h"

// Icon size: the icon sits between the button's top (+6) and its label (+60).
const int KIconWidth = 78;
const int KIconHeight = 52;
const int KCategoryIconSize = 22;

// The menu button's light colour: icon edges blend towards it.
const TRgb KButtonLight = {232, 244, 248};
// White: the program draws icons with white as the transparent colour.
const TRgb KKeyWhite = {255, 255, 255};

struct TPictogram
    {
    const char* iName; // file name without ".bmp"
    void (*iDraw)(CAssetCanvas& aCanvas, CAssetFont& aFont);
    };

// Every icon of the menu, plus "cross" (drawn over the timer icon).
const TPictogram* Pictograms(int& aCount);

// The page background of a aWidth x aHeight layout ("bglandscape{W}").
void DrawBackground(CAssetCanvas& aCanvas, CAssetFont& aFont);

// The POI category's own 22 x 22 icon ("Roadwatchcameras"), fully opaque.
void DrawCategoryIcon(CAssetCanvas& aCanvas, CAssetFont& aFont);

#endif
