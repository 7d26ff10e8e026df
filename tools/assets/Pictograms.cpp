/*
 * Draws the menu's pictograms, the page background and the category icon from simple shapes. A
 * caller takes the table from Pictograms() and runs each row's iDraw on a canvas of KIconWidth x
 * KIconHeight; the coordinates are fixed for that 78 x 52 size, with (39, 26) as the middle and y
 * growing downwards. Later shapes cover earlier ones, so the order of calls inside a function is
 * part of the picture: a black outline is a slightly larger shape put down before the coloured
 * one. No state is kept between calls.
 */
#include "tools/assets/Pictograms.h"

#include <math.h>
#include <stdio.h>

namespace
{
const TRgb KBlack = {20, 20, 24};
const TRgb KPaper = {246, 246, 240}; // white inside a pictogram, not keyed out
const TRgb KSignRed = {210, 24, 28};
const TRgb KCameraYellow = {250, 196, 0};
const TRgb KCameraGrey = {150, 156, 164};
const TRgb KDarkGrey = {70, 74, 82};
const TRgb KLensGrey = {96, 104, 116};
const TRgb KBlue = {28, 86, 164};
const TRgb KGreen = {24, 150, 60};
const TRgb KOrange = {236, 120, 0};
const TRgb KAmber = {120, 90, 0};
const TRgb KDimGreen = {20, 70, 30};
const TRgb KRoad = {92, 96, 104};

const double KPi = 3.14159265358979323846;

// A side-view speed camera: body with a lens at its left end, on a pole.
void Camera(CAssetCanvas& aCanvas, double aX, double aY, double aWidth, double aHeight, TRgb aBody, bool aPole)
    {
    // The pole is 5 wide and runs down to 51.5, just above the icon's lower edge. Pass false where
    // nothing should reach below the body.
    if (aPole)
        {
        aCanvas.Rect(aX + aWidth * 0.55 - 2.5, aY + aHeight, aX + aWidth * 0.55 + 2.5, 51.5, KDarkGrey);
        }
    aCanvas.RoundRect(aX - 1.5, aY - 1.5, aX + aWidth + 1.5, aY + aHeight + 1.5, 4, KBlack);
    aCanvas.RoundRect(aX, aY, aX + aWidth, aY + aHeight, 3, aBody);
    const double tmpLensY = aY + aHeight / 2;
    // The lens scales with the body's height, while its black rim stays 1 unit inside the left
    // edge: a height of 22 gives a radius of 7.92, a rim of 9.42 and a centre at aX + 10.42.
    const double tmpLensR = aHeight * 0.36;
    aCanvas.Circle(aX + tmpLensR + 2.5, tmpLensY, tmpLensR + 1.5, KBlack);
    aCanvas.Circle(aX + tmpLensR + 2.5, tmpLensY, tmpLensR * 0.6, KLensGrey);
    aCanvas.Circle(aX + tmpLensR + 1.5, tmpLensY - tmpLensR * 0.3, tmpLensR * 0.2, KPaper);
    }

void SpeedSign(CAssetCanvas& aCanvas, CAssetFont& aFont, const char* aText)
    {
    aCanvas.Circle(39, 26, 25, KSignRed);
    aCanvas.Circle(39, 26, 18.5, KPaper);
    // A lone question mark is drawn at 23, the two figures at 19. aText must hold at least its
    // terminating zero, since its first character is read.
    aCanvas.Text(aFont, aText, 39, 26, aText[0] == '?' ? 23 : 19, KBlack);
    }

void Arrow(CAssetCanvas& aCanvas, double aDirection, TRgb aColour)
    {
    // A broad arrow pointing right (aDirection 1) or left (-1), outlined.
    const double tmpC = 39;
    // Builds the outline round the origin pointing right, then mirrors x by aDirection and moves
    // it to the middle. With aGrow 0 the tip lands on x 69 and the tail on 13; with direction -1
    // they land on 9 and 65.
    auto tmpPoints = [&](double aGrow)
        {
        const double tmpTip = 30 + aGrow, tmpHeadBack = 4, tmpShaft = 26 + aGrow;
        std::vector<double> tmpXy = {-tmpShaft, -8 - aGrow, tmpHeadBack, -8 - aGrow, tmpHeadBack, -22 - aGrow,
            tmpTip, 0, tmpHeadBack, 22 + aGrow, tmpHeadBack, 8 + aGrow, -tmpShaft, 8 + aGrow};
        for (size_t tmpIndex = 0; tmpIndex < tmpXy.size(); tmpIndex += 2)
            {
            tmpXy[tmpIndex] = tmpC + aDirection * tmpXy[tmpIndex];
            tmpXy[tmpIndex + 1] += 26;
            }
        return tmpXy;
        };
    aCanvas.Polygon(tmpPoints(1.6), KBlack);
    aCanvas.Polygon(tmpPoints(0), aColour);
    }

// iDraw takes no text argument, so each speed has its own function with the signature the table
// needs.
void DrawSpeed20(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "20"); }
void DrawSpeed30(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "30"); }
void DrawSpeed40(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "40"); }
void DrawSpeed50(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "50"); }
void DrawSpeed60(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "60"); }
void DrawSpeed70(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "70"); }
void DrawUnknownSpeed(CAssetCanvas& aCanvas, CAssetFont& aFont) { SpeedSign(aCanvas, aFont, "?"); }

void DrawVariable(CAssetCanvas& aCanvas, CAssetFont& aFont)
    {
    // A gantry sign: black panel, red ring, lit figures.
    aCanvas.RoundRect(12, 0.5, 66, 51.5, 6, KBlack);
    aCanvas.Ring(39, 26, 22, 18.5, KSignRed);
    aCanvas.Text(aFont, "VAR", 39, 26, 11, KPaper);
    }

void DrawGatso(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Camera(aCanvas, 18, 8, 44, 22, KCameraYellow, true);
    // Flash unit on top of the body.
    aCanvas.Rect(46, 3, 58, 7, KBlack);
    aCanvas.Rect(47.5, 4, 56.5, 6.5, KPaper);
    }

void DrawTruvelo(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // Front view: a grey box with a large lens and the flash above it.
    aCanvas.Rect(36, 36, 42, 51.5, KDarkGrey);
    aCanvas.RoundRect(20, 2, 58, 38, 4, KBlack);
    aCanvas.RoundRect(22, 4, 56, 36, 3, KCameraGrey);
    aCanvas.Rect(27, 7, 51, 12, KBlack);
    aCanvas.Rect(28.5, 8, 49.5, 11, KPaper);
    aCanvas.Circle(39, 24, 9, KBlack);
    aCanvas.Circle(39, 24, 5.5, KLensGrey);
    aCanvas.Circle(37, 22, 1.8, KPaper);
    }

void DrawMobile(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A camera van: box body, cab at the right, a lens in the rear window.
    aCanvas.Polygon({3, 40, 3, 8, 52, 8, 62, 18, 75, 24, 75, 40}, KBlack);
    aCanvas.Polygon({5, 38.5, 5, 10, 51, 10, 60.5, 19.5, 73, 25.5, 73, 38.5}, KCameraYellow);
    aCanvas.Rect(5, 27, 73, 31, KBlue);
    aCanvas.Polygon({53, 12, 59, 19, 59, 24, 53, 24}, KLensGrey);
    aCanvas.RoundRect(9, 12.5, 25, 24.5, 2, KBlack);
    aCanvas.Circle(17, 18.5, 4.5, KLensGrey);
    aCanvas.Circle(17, 18.5, 1.5, KPaper);
    for (double tmpX : {18.0, 60.0})
        {
        aCanvas.Circle(tmpX, 41, 7.5, KBlack);
        aCanvas.Circle(tmpX, 41, 3, KCameraGrey);
        }
    }

void DrawTemporary(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A camera on a tripod beside a traffic cone.
    aCanvas.Line(32, 22, 16, 51, 3, KDarkGrey);
    aCanvas.Line(32, 22, 32, 51, 3, KDarkGrey);
    aCanvas.Line(32, 22, 48, 51, 3, KDarkGrey);
    // The bottom middle of this body is (32, 22), where the three legs meet. Drawn after them, it
    // covers their upper ends.
    Camera(aCanvas, 14, 6, 36, 16, KCameraGrey, false);
    aCanvas.Polygon({56, 51, 77, 51, 77, 48, 70, 16, 63, 16, 56, 48}, KBlack);
    aCanvas.Polygon({58, 49.5, 75.5, 49.5, 69, 17.5, 64.5, 17.5}, KOrange);
    aCanvas.Polygon({61.2, 34, 72.2, 34, 71.2, 29, 62.2, 29}, KPaper);
    }

void DrawSpecs(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // Two cameras on poles timing the stretch between them.
    for (double tmpX : {4.0, 54.0})
        {
        aCanvas.Rect(tmpX + 9, 18, tmpX + 13, 51.5, KDarkGrey);
        aCanvas.RoundRect(tmpX - 1.5, 2.5, tmpX + 21.5, 19.5, 3, KBlack);
        aCanvas.RoundRect(tmpX, 4, tmpX + 20, 18, 2, KCameraYellow);
        aCanvas.Circle(tmpX + 6, 11, 4, KBlack);
        aCanvas.Circle(tmpX + 6, 11, 2, KLensGrey);
        }
    for (double tmpX = 21; tmpX < 48; tmpX += 8)
        {
        aCanvas.Rect(tmpX, 32, tmpX + 4.5, 36, KBlue);
        }
    aCanvas.Polygon({48, 26, 57, 34, 48, 42}, KBlue);
    }

void DrawRedlight(CAssetCanvas& aCanvas, CAssetFont&)
    {
    aCanvas.Rect(16, 44, 21, 51.5, KDarkGrey);
    aCanvas.RoundRect(6, 0.5, 31, 45, 5, KBlack);
    aCanvas.Circle(18.5, 9.5, 6.5, KSignRed);
    aCanvas.Circle(18.5, 23, 6.5, KAmber);
    aCanvas.Circle(18.5, 36.5, 6.5, KDimGreen);
    Camera(aCanvas, 40, 10, 34, 18, KCameraGrey, true);
    }

void DrawRemove(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Camera(aCanvas, 22, 15, 34, 18, KCameraGrey, false);
    // Ring and bar go over the camera. The bar's ends lie about 21.2 from the middle, between the
    // ring's radii of 20.5 and 25.5, so they merge with it.
    aCanvas.Ring(39, 26, 25.5, 20.5, KSignRed);
    aCanvas.Line(24, 11, 54, 41, 5, KSignRed);
    }

void DrawUnknownCamera(CAssetCanvas& aCanvas, CAssetFont& aFont)
    {
    Camera(aCanvas, 4, 10, 38, 20, KCameraGrey, true);
    aCanvas.Text(aFont, "?", 60, 26, 36, KBlue);
    }

void DrawCustom(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A map pin.
    aCanvas.Polygon({25, 24, 39, 51.5, 53, 24}, KBlack);
    // Both black parts precede both blue ones. Finishing the point first and then the head would
    // let the black circle cut across the blue point.
    aCanvas.Circle(39, 19, 17, KBlack);
    aCanvas.Polygon({27, 24, 39, 48.5, 51, 24}, KBlue);
    aCanvas.Circle(39, 19, 15, KBlue);
    aCanvas.Circle(39, 19, 6.5, KPaper);
    }

void DrawNextPage(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Arrow(aCanvas, 1, KBlue);
    }

void DrawPrevPage(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // Back to the first page: an arrow to a bar.
    Arrow(aCanvas, -1, KBlue);
    aCanvas.Rect(4.5, 2.5, 11.5, 49.5, KBlack);
    aCanvas.Rect(6, 4, 10, 48, KBlue);
    }

void Road(CAssetCanvas& aCanvas)
    {
    aCanvas.Rect(16, 0, 62, 52, KRoad);
    aCanvas.Rect(17.5, 0, 19.5, 52, KPaper);
    aCanvas.Rect(58.5, 0, 60.5, 52, KPaper);
    for (double tmpY = 1; tmpY < 52; tmpY += 12)
        {
        aCanvas.Rect(38, tmpY, 40, tmpY + 6, KCameraYellow);
        }
    }

// aX is the arrow's middle line in a lane of Road(): 29 for the left lane, 49 for the right.
void LaneArrow(CAssetCanvas& aCanvas, double aX, bool aUp, TRgb aColour)
    {
    const double tmpTip = aUp ? 5 : 47;
    const double tmpBase = aUp ? 20 : 32;
    const double tmpEnd = aUp ? 47 : 5;
    aCanvas.Polygon({aX - 9.5, tmpBase, aX, tmpTip, aX + 9.5, tmpBase}, aColour);
    // The smaller y goes first, so the two ends swap with the direction: 19 to 47 pointing up, 5
    // to 33 pointing down. The extra 1 pushes the shaft into the head so that no seam shows
    // between them.
    aCanvas.Rect(aX - 4, aUp ? tmpBase - 1 : tmpEnd, aX + 4, aUp ? tmpEnd : tmpBase + 1, aColour);
    }

void DrawThisSide(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Road(aCanvas);
    LaneArrow(aCanvas, 29, true, KGreen);
    }

void DrawOtherSide(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Road(aCanvas);
    LaneArrow(aCanvas, 49, false, KOrange);
    }

void DrawReversible(CAssetCanvas& aCanvas, CAssetFont&)
    {
    Road(aCanvas);
    LaneArrow(aCanvas, 29, true, KGreen);
    LaneArrow(aCanvas, 49, false, KOrange);
    }

void DrawPreferences(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A cog wheel.
    const double tmpCx = 39, tmpCy = 26;
    aCanvas.Fill(
        [=](double aX, double aY)
            {
            const double tmpDx = aX - tmpCx, tmpDy = aY - tmpCy;
            const double tmpR = sqrt(tmpDx * tmpDx + tmpDy * tmpDy);
            const double tmpAngle = atan2(tmpDy, tmpDx);
            // The cosine peaks eight times per turn, which gives eight teeth. It stays above 0.2
            // for about 9.8 degrees on each side of a peak, so a tooth takes about 20 of every 45
            // degrees. The hole inside radius 7 stays unpainted.
            const double tmpTooth = cos(8 * tmpAngle) > 0.2 ? 24 : 18;
            return tmpR <= tmpTooth && tmpR >= 7;
            },
        KDarkGrey);
    aCanvas.Ring(tmpCx, tmpCy, 12, 9.5, KCameraGrey);
    }

void DrawUseTimer(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A stopwatch.
    aCanvas.Rect(34, 0.5, 44, 5, KBlack);
    aCanvas.Rect(37, 4, 41, 9, KBlack);
    aCanvas.Line(56, 10, 60, 6, 4, KBlack);
    aCanvas.Circle(39, 29, 22.5, KBlack);
    aCanvas.Circle(39, 29, 19, KPaper);
    for (int tmpMark = 0; tmpMark < 12; ++tmpMark)
        {
        // One mark every 30 degrees, with 0 at the top; the cosine is subtracted because y grows
        // downwards. Mark 3 runs from (54.5, 29) to (57, 29), inside the face of radius 19.
        const double tmpAngle = tmpMark * KPi / 6;
        aCanvas.Line(39 + 15.5 * sin(tmpAngle), 29 - 15.5 * cos(tmpAngle), 39 + 18 * sin(tmpAngle),
                     29 - 18 * cos(tmpAngle), 1.6, KBlack);
        }
    aCanvas.Line(39, 29, 39, 14, 3, KBlack);
    aCanvas.Line(39, 29, 49, 35, 3, KSignRed);
    aCanvas.Circle(39, 29, 2.5, KBlack);
    }

void DrawCross(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // Both black strokes come first; otherwise the second one's outline would cut through the
    // first red stroke at the crossing. Widths 8 and 5 leave a 1.5 edge.
    aCanvas.Line(21, 6, 57, 46, 8, KBlack);
    aCanvas.Line(57, 6, 21, 46, 8, KBlack);
    aCanvas.Line(21, 6, 57, 46, 5, KSignRed);
    aCanvas.Line(57, 6, 21, 46, 5, KSignRed);
    }

void DrawRemoveAll(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // A waste bin.
    aCanvas.Ring(39, 6, 6.5, 3.5, KBlack);
    // Cuts the ring to its upper half, leaving the handle. It acts on the whole canvas, so it must
    // stay ahead of the lid and the bin, which lie below y 6 and would be wiped as well.
    aCanvas.Erase([](double, double aY) { return aY > 6; });
    aCanvas.RoundRect(19, 6, 59, 13, 2, KBlack);
    aCanvas.Rect(20.5, 7.5, 57.5, 11.5, KDarkGrey);
    aCanvas.Polygon({22, 14, 56, 14, 52, 51.5, 26, 51.5}, KBlack);
    aCanvas.Polygon({24, 15.5, 54, 15.5, 50.5, 50, 27.5, 50}, KCameraGrey);
    for (double tmpX : {31.0, 39.0, 47.0})
        {
        aCanvas.Line(tmpX, 20, tmpX + (tmpX - 39) * 0.1, 45, 3, KDarkGrey);
        }
    }

void DrawExit(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // The power symbol.
    aCanvas.Fill(
        [](double aX, double aY)
            {
            const double tmpDx = aX - 39, tmpDy = aY - 28;
            const double tmpR = sqrt(tmpDx * tmpDx + tmpDy * tmpDy);
            // The opening at the top is a wedge of about 37 degrees each way: 16 above the centre
            // it leaves out points less than 12 to either side. The bar stands in it.
            const bool tmpGap = tmpDy < 0 && fabs(tmpDx) < -tmpDy * 0.75;
            return tmpR <= 22 && tmpR >= 15.5 && !tmpGap;
            },
        KSignRed);
    aCanvas.RoundRect(35.5, 1, 42.5, 28, 3, KSignRed);
    }

// One row per icon file. The name becomes the file name, so names must differ; the order has no
// effect on the pictures, as main gives each icon its own canvas.
const TPictogram KPictograms[] = {
    {"gatso", DrawGatso},
    {"mobile", DrawMobile},
    {"temporary", DrawTemporary},
    {"specs", DrawSpecs},
    {"redlight", DrawRedlight},
    {"nextpage", DrawNextPage},
    {"truvelo", DrawTruvelo},
    {"remove", DrawRemove},
    {"unknown-cam", DrawUnknownCamera},
    {"custom", DrawCustom},
    {"20", DrawSpeed20},
    {"30", DrawSpeed30},
    {"40", DrawSpeed40},
    {"50", DrawSpeed50},
    {"60", DrawSpeed60},
    {"70", DrawSpeed70},
    {"unknown", DrawUnknownSpeed},
    {"variable", DrawVariable},
    {"this-side", DrawThisSide},
    {"other-side", DrawOtherSide},
    {"reversible", DrawReversible},
    {"preferences", DrawPreferences},
    {"prevpage", DrawPrevPage},
    {"UseTimer", DrawUseTimer},
    {"removeall", DrawRemoveAll},
    {"exit", DrawExit},
    {"cross", DrawCross},
};
}

// Takes aCount from the array's own size, so a new row needs no other change. The result points at
// the static table; the caller must not free it.
const TPictogram* Pictograms(int& aCount)
    {
    aCount = static_cast<int>(sizeof(KPictograms) / sizeof(KPictograms[0]));
    return KPictograms;
    }

void DrawBackground(CAssetCanvas& aCanvas, CAssetFont&)
    {
    const double tmpWidth = aCanvas.Width();
    const double tmpHeight = aCanvas.Height();
    const double tmpTitle = 19;
    // The footer band is 40 high; the 40.0 that scales its shading below has to match.
    const double tmpFooter = tmpHeight - 40;
    aCanvas.Shade(
        [](double, double) { return true; },
        [=](double aX, double aY)
            {
            if (aY < tmpTitle || aY >= tmpFooter)
                {
                // Dark bands behind the white title and status texts.
                const double tmpT = aY < tmpTitle ? aY / tmpTitle : (aY - tmpFooter) / 40.0;
                return TRgb{static_cast<uint8_t>(40 + 14 * tmpT), static_cast<uint8_t>(82 + 16 * tmpT),
                            static_cast<uint8_t>(122 + 14 * tmpT)};
                }
            // A light sky over a road running into the distance.
            const double tmpT = (aY - tmpTitle) / (tmpFooter - tmpTitle);
            // The half width is negative until tmpT reaches 0.35, so no point above that horizon
            // counts as road; at the footer it is 0.36 of the page width. At 320 x 240 the middle
            // part runs from y 19 to 200, the horizon is at about 82 and the road ends about 115
            // to each side of x 160.
            const double tmpHalf = (tmpT - 0.35) / 0.65 * tmpWidth * 0.36;
            const bool tmpOnRoad = fabs(aX - tmpWidth / 2) < tmpHalf;
            if (tmpOnRoad)
                {
                const bool tmpMark = fabs(aX - tmpWidth / 2) < 1 + tmpT * 2 && fmod(aY, 16) < 8;
                return tmpMark ? TRgb{236, 238, 230} : TRgb{190, 200, 210};
                }
            return TRgb{static_cast<uint8_t>(214 + 18 * tmpT), static_cast<uint8_t>(232 + 12 * tmpT),
                        static_cast<uint8_t>(244 + 4 * tmpT)};
            });
    // A thin accent line under the title band.
    aCanvas.Rect(0, tmpTitle - 1.5, tmpWidth, tmpTitle - 0.5, TRgb{250, 196, 0});
    }

void DrawCategoryIcon(CAssetCanvas& aCanvas, CAssetFont&)
    {
    // The black square fills the whole canvas first, so the corners outside the rounded yellow
    // plate are black and nothing is left unpainted.
    aCanvas.Rect(0, 0, 22, 22, KBlack);
    aCanvas.RoundRect(1, 1, 21, 21, 2.5, KCameraYellow);
    aCanvas.Rect(11, 13, 13.5, 20.5, KBlack);
    aCanvas.RoundRect(3.5, 5, 19, 13.5, 1.5, KBlack);
    aCanvas.Circle(7.5, 9.25, 2.4, KCameraYellow);
    aCanvas.Circle(7.5, 9.25, 1.1, KBlack);
    }
