/*
 * Draws small pictures from geometric shapes and text and saves them as BMP files. Shapes become
 * inside tests that Fill and Shade run at the centre of each sample of a grid finer than the
 * pixels; text arrives as single samples from the font. Both end in PaintSample, which stores a
 * colour and a painted flag, so later paint covers earlier paint. WriteBmp then asks Pixel to
 * average each block of samples. A font must be opened before it can draw; until then its text
 * leaves no mark.
 */
#include "tools/assets/CAssetCanvas.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Colours that pack to the RGB565 value of white are keyed out by the
// program; a painted pixel never takes one of them.
bool PacksToWhite(TRgb aColour)
    {
    // RGB565 keeps the top 5, 6 and 5 bits, so 248, 252 and 248 are the lowest values that give
    // 31, 63 and 31. Green 251 gives 62 and is not white.
    return aColour.iRed >= 248 && aColour.iGreen >= 252 && aColour.iBlue >= 248;
    }

// Writes the lowest byte first whatever the byte order of the host: 54 in 4 bytes becomes 54, 0,
// 0, 0.
void PutLittle(unsigned char* aOut, uint32_t aValue, int aBytes)
    {
    for (int tmpIndex = 0; tmpIndex < aBytes; ++tmpIndex)
        {
        aOut[tmpIndex] = static_cast<unsigned char>((aValue >> (8 * tmpIndex)) & 0xFF);
        }
    }
}

// Each pixel owns KScale x KScale, so 16, samples. The painted flags are kept apart from the
// colours because black is also a colour a shape may use.
CAssetCanvas::CAssetCanvas(int aWidth, int aHeight)
    : iWidth(aWidth),
      iHeight(aHeight),
      iSamples(static_cast<size_t>(aWidth) * aHeight * KScale * KScale, TRgb{0, 0, 0}),
      iPainted(static_cast<size_t>(aWidth) * aHeight * KScale * KScale, 0)
    {
    }

void CAssetCanvas::PaintSample(int aSampleX, int aSampleY, TRgb aColour)
    {
    // Clips here, so text may hang over the edge of the canvas without harm.
    if (aSampleX < 0 || aSampleY < 0 || aSampleX >= iWidth * KScale || aSampleY >= iHeight * KScale)
        {
        return;
        }
    // Samples lie row by row: on a canvas 10 pixels wide, sample (3, 2) is at 2 * 40 + 3 = 83.
    const size_t tmpIndex = static_cast<size_t>(aSampleY) * iWidth * KScale + aSampleX;
    iSamples[tmpIndex] = aColour;
    iPainted[tmpIndex] = 1;
    }

// The box is one more condition on the inside test, edges included; it limits what is painted, not
// how many samples are visited.
void CAssetCanvas::Fill(const TInside& aInside, TRgb aColour, double aX0, double aY0, double aX1, double aY1)
    {
    Shade([&](double aX, double aY) { return aInside(aX, aY) && aX >= aX0 && aX <= aX1 && aY >= aY0 && aY <= aY1; },
          [aColour](double, double) { return aColour; });
    }

void CAssetCanvas::Shade(const TInside& aInside, const TShade& aShade)
    {
    const int tmpColumns = iWidth * KScale;
    const int tmpRows = iHeight * KScale;
    for (int tmpY = 0; tmpY < tmpRows; ++tmpY)
        {
        // Half a sample is added to test at the centre: samples 0 to 3 lie at 0.125, 0.375, 0.625
        // and 0.875. A whole-number edge never meets a centre, so rectangles that share such an
        // edge do not overlap.
        const double tmpCentreY = (tmpY + 0.5) / KScale;
        for (int tmpX = 0; tmpX < tmpColumns; ++tmpX)
            {
            const double tmpCentreX = (tmpX + 0.5) / KScale;
            if (aInside(tmpCentreX, tmpCentreY))
                {
                PaintSample(tmpX, tmpY, aShade(tmpCentreX, tmpCentreY));
                }
            }
        }
    }

void CAssetCanvas::Erase(const TInside& aInside)
    {
    const int tmpColumns = iWidth * KScale;
    const int tmpRows = iHeight * KScale;
    for (int tmpY = 0; tmpY < tmpRows; ++tmpY)
        {
        for (int tmpX = 0; tmpX < tmpColumns; ++tmpX)
            {
            if (aInside((tmpX + 0.5) / KScale, (tmpY + 0.5) / KScale))
                {
                // Only the flag is cleared. The old colour stays in iSamples but Pixel ignores it,
                // and painting the sample again brings it back into use.
                iPainted[static_cast<size_t>(tmpY) * tmpColumns + tmpX] = 0;
                }
            }
        }
    }

void CAssetCanvas::Rect(double aX0, double aY0, double aX1, double aY1, TRgb aColour)
    {
    Fill([=](double aX, double aY) { return aX >= aX0 && aX <= aX1 && aY >= aY0 && aY <= aY1; }, aColour);
    }

void CAssetCanvas::RoundRect(double aX0, double aY0, double aX1, double aY1, double aRadius, TRgb aColour)
    {
    Fill(
        [=](double aX, double aY)
            {
            if (aX < aX0 || aX > aX1 || aY < aY0 || aY > aY1)
                {
                return false;
                }
            // Moves the point to the nearest place in the rectangle shrunk by aRadius. Away from
            // the corners at least one distance is 0; in a corner it is the distance to the arc's
            // centre. For a box from 0 to 10 with radius 2, point (0.5, 0.5) is measured from (2,
            // 2): 4.5 is more than 4, so it stays outside.
            const double tmpCx = aX < aX0 + aRadius ? aX0 + aRadius : (aX > aX1 - aRadius ? aX1 - aRadius : aX);
            const double tmpCy = aY < aY0 + aRadius ? aY0 + aRadius : (aY > aY1 - aRadius ? aY1 - aRadius : aY);
            return (aX - tmpCx) * (aX - tmpCx) + (aY - tmpCy) * (aY - tmpCy) <= aRadius * aRadius;
            },
        aColour);
    }

void CAssetCanvas::Circle(double aX, double aY, double aRadius, TRgb aColour)
    {
    Fill([=](double aPx, double aPy) { return (aPx - aX) * (aPx - aX) + (aPy - aY) * (aPy - aY) <= aRadius * aRadius; },
         aColour);
    }

void CAssetCanvas::Ring(double aX, double aY, double aOuter, double aInner, TRgb aColour)
    {
    Fill(
        [=](double aPx, double aPy)
            {
            // Kept squared and compared with squared radii, which saves a root for each sample.
            const double tmpDistance = (aPx - aX) * (aPx - aX) + (aPy - aY) * (aPy - aY);
            return tmpDistance <= aOuter * aOuter && tmpDistance >= aInner * aInner;
            },
        aColour);
    }

void CAssetCanvas::Polygon(const std::vector<double>& aPoints, TRgb aColour)
    {
    // Counts whole points. With none the loop below does not run and nothing is painted.
    const size_t tmpCount = aPoints.size() / 2;
    Fill(
        [&](double aX, double aY)
            {
            bool tmpInside = false;
            // tmpJ trails tmpI by one and starts at the last point, so the outline closes without
            // repeating its first point.
            for (size_t tmpI = 0, tmpJ = tmpCount - 1; tmpI < tmpCount; tmpJ = tmpI++)
                {
                const double tmpXi = aPoints[2 * tmpI], tmpYi = aPoints[2 * tmpI + 1];
                const double tmpXj = aPoints[2 * tmpJ], tmpYj = aPoints[2 * tmpJ + 1];
                // Counts the edges crossed to the right of the point; an odd number means inside.
                // The first half passes only edges with one end above aY and one not, so a level
                // edge never reaches the division. For the edge (0, 0) to (4, 4) and the point (1,
                // 2) the crossing is at x = 2, which flips the flag.
                if ((tmpYi > aY) != (tmpYj > aY)
                    && aX < (tmpXj - tmpXi) * (aY - tmpYi) / (tmpYj - tmpYi) + tmpXi)
                    {
                    tmpInside = !tmpInside;
                    }
                }
            return tmpInside;
            },
        aColour);
    }

void CAssetCanvas::Line(double aX0, double aY0, double aX1, double aY1, double aWidth, TRgb aColour)
    {
    const double tmpDx = aX1 - aX0;
    const double tmpDy = aY1 - aY0;
    const double tmpLength = sqrt(tmpDx * tmpDx + tmpDy * tmpDy);
    // A line without length has no direction to divide by, so it becomes a dot as wide as the
    // line.
    if (tmpLength <= 0.0)
        {
        Circle(aX0, aY0, aWidth / 2, aColour);
        return;
        }
    // The normal, scaled to half the width, gives the four corners. From (0, 0) to (10, 0) with
    // width 2 it is (0, 1), and the strip runs from y = -1 to 1 with square ends at the end
    // points.
    const double tmpNx = -tmpDy / tmpLength * aWidth / 2;
    const double tmpNy = tmpDx / tmpLength * aWidth / 2;
    Polygon({aX0 + tmpNx, aY0 + tmpNy, aX1 + tmpNx, aY1 + tmpNy, aX1 - tmpNx, aY1 - tmpNy, aX0 - tmpNx, aY0 - tmpNy},
            aColour);
    }

void CAssetCanvas::Text(CAssetFont& aFont, const char* aText, double aX, double aY, double aPixelHeight, TRgb aColour)
    {
    // The font works in samples, so positions and height are multiplied by KScale and cut to whole
    // samples.
    aFont.Draw(*this, aText, static_cast<int>(aX * KScale), static_cast<int>(aY * KScale),
               static_cast<int>(aPixelHeight * KScale), aColour);
    }

// aX and aY must lie inside the canvas, as the index is not checked here.
TRgb CAssetCanvas::Pixel(int aX, int aY, TRgb aUnpainted, TRgb aBlend) const
    {
    unsigned int tmpRed = 0, tmpGreen = 0, tmpBlue = 0, tmpPainted = 0;
    const int tmpColumns = iWidth * KScale;
    for (int tmpSy = 0; tmpSy < KScale; ++tmpSy)
        {
        for (int tmpSx = 0; tmpSx < KScale; ++tmpSx)
            {
            const size_t tmpIndex = static_cast<size_t>(aY * KScale + tmpSy) * tmpColumns + aX * KScale + tmpSx;
            // An unpainted sample counts as aBlend, which gives soft edges. With 6 samples at 200
            // and 10 blended at 100 the sum is 2200, and the rounded mean is (2200 + 8) / 16 =
            // 138.
            const TRgb tmpSample = iPainted[tmpIndex] ? iSamples[tmpIndex] : aBlend;
            tmpPainted += iPainted[tmpIndex];
            tmpRed += tmpSample.iRed;
            tmpGreen += tmpSample.iGreen;
            tmpBlue += tmpSample.iBlue;
            }
        }
    if (tmpPainted == 0)
        {
        // Returned before the white check, so aUnpainted may itself be the white key.
        return aUnpainted;
        }
    const unsigned int tmpSamples = KScale * KScale;
    TRgb tmpResult = {static_cast<uint8_t>((tmpRed + tmpSamples / 2) / tmpSamples),
                      static_cast<uint8_t>((tmpGreen + tmpSamples / 2) / tmpSamples),
                      static_cast<uint8_t>((tmpBlue + tmpSamples / 2) / tmpSamples)};
    if (PacksToWhite(tmpResult))
        {
        // Packs to 30, 62 and 30, one step below white in each channel.
        tmpResult = TRgb{240, 248, 240};
        }
    return tmpResult;
    }

bool CAssetCanvas::WriteBmp(const char* aPath, TRgb aUnpainted, TRgb aBlend) const
    {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const int tmpStride = (iWidth * 24 + 31) / 32 * 4;
    const uint32_t tmpDataSize = static_cast<uint32_t>(tmpStride) * iHeight;
    unsigned char tmpHeader[54];
    // The fields not set below, such as the compression type, must be 0.
    memset(tmpHeader, 0, sizeof(tmpHeader));
    tmpHeader[0] = 'B';
    tmpHeader[1] = 'M';
    PutLittle(tmpHeader + 2, 54 + tmpDataSize, 4);
    PutLittle(tmpHeader + 10, 54, 4);
    PutLittle(tmpHeader + 14, 40, 4);
    PutLittle(tmpHeader + 18, static_cast<uint32_t>(iWidth), 4);
    PutLittle(tmpHeader + 22, static_cast<uint32_t>(iHeight), 4);
    PutLittle(tmpHeader + 26, 1, 2);
    PutLittle(tmpHeader + 28, 24, 2);
    PutLittle(tmpHeader + 34, tmpDataSize, 4);
    PutLittle(tmpHeader + 38, 2835, 4); // 72 dpi
    PutLittle(tmpHeader + 42, 2835, 4);
    std::vector<unsigned char> tmpData(tmpDataSize, 0);
    for (int tmpY = 0; tmpY < iHeight; ++tmpY)
        {
        // A positive height in the header means the bottom row comes first, so row 0 goes to the
        // end of the data.
        unsigned char* tmpRow = &tmpData[static_cast<size_t>(iHeight - 1 - tmpY) * tmpStride];
        for (int tmpX = 0; tmpX < iWidth; ++tmpX)
            {
            const TRgb tmpPixel = Pixel(tmpX, tmpY, aUnpainted, aBlend);
            // BMP stores blue, green, red.
            tmpRow[3 * tmpX] = tmpPixel.iBlue;
            tmpRow[3 * tmpX + 1] = tmpPixel.iGreen;
            tmpRow[3 * tmpX + 2] = tmpPixel.iRed;
            }
        }
    FILE* tmpFile = fopen(aPath, "wb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    bool tmpOk = fwrite(tmpHeader, 1, sizeof(tmpHeader), tmpFile) == sizeof(tmpHeader);
    // The write stands before tmpOk, so it runs even when the header failed, as does fclose below.
    // Buffered data may only fail at the close, so its result counts too.
    tmpOk = fwrite(tmpData.data(), 1, tmpData.size(), tmpFile) == tmpData.size() && tmpOk;
    return fclose(tmpFile) == 0 && tmpOk;
    }

CAssetFont::CAssetFont() : iLibrary(nullptr), iFace(nullptr)
    {
    }

CAssetFont::~CAssetFont()
    {
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, and the face
    // pointer would be stale afterwards.
    if (iFace != nullptr)
        {
        FT_Done_Face(static_cast<FT_Face>(iFace));
        }
    if (iLibrary != nullptr)
        {
        FT_Done_FreeType(static_cast<FT_Library>(iLibrary));
        }
    }

bool CAssetFont::Open(const char* aPath)
    {
    FT_Library tmpLibrary = nullptr;
    if (FT_Init_FreeType(&tmpLibrary) != 0)
        {
        return false;
        }
    // Stored before the face is tried, so the destructor frees the library even when the font file
    // cannot be opened.
    iLibrary = tmpLibrary;
    FT_Face tmpFace = nullptr;
    if (FT_New_Face(tmpLibrary, aPath, 0, &tmpFace) != 0)
        {
        return false;
        }
    iFace = tmpFace;
    return true;
    }

void CAssetFont::Draw(CAssetCanvas& aCanvas, const char* aText, int aX, int aY, int aSampleHeight, TRgb aColour)
    {
    FT_Face tmpFace = static_cast<FT_Face>(iFace);
    if (tmpFace == nullptr || aText == nullptr)
        {
        return;
        }
    // Size the face so that its digits are about aSampleHeight tall.
    FT_Set_Pixel_Sizes(tmpFace, 0, static_cast<FT_UInt>(aSampleHeight * 100 / 73));
    // First pass: the ink box of the whole text; second pass: draw it centred.
    int tmpLeft = 1 << 30, tmpTop = 1 << 30, tmpRight = -(1 << 30), tmpBottom = -(1 << 30);
    for (int tmpPass = 0; tmpPass < 2; ++tmpPass)
        {
        // Moves the middle of the ink box to aX. Ink from 2 to 10 with aX = 50 gives 50 - 6 = 44,
        // so it is drawn from 46 to 54.
        const int tmpOffsetX = tmpPass == 0 ? 0 : aX - (tmpLeft + tmpRight) / 2;
        const int tmpOffsetY = tmpPass == 0 ? 0 : aY - (tmpTop + tmpBottom) / 2;
        int tmpPen = 0;
        for (const char* tmpChar = aText; *tmpChar != '\0'; ++tmpChar)
            {
            // The cast keeps bytes above 127 from turning negative. A character that fails to load
            // is skipped and does not move the pen, alike in both passes.
            if (FT_Load_Char(tmpFace, static_cast<unsigned char>(*tmpChar), FT_LOAD_RENDER) != 0)
                {
                continue;
                }
            const FT_GlyphSlot tmpSlot = tmpFace->glyph;
            const FT_Bitmap& tmpBitmap = tmpSlot->bitmap;
            const int tmpGlyphX = tmpPen + tmpSlot->bitmap_left;
            // FreeType measures bitmap_top upwards from the baseline, while canvas rows count
            // downwards.
            const int tmpGlyphY = -tmpSlot->bitmap_top;
            for (unsigned int tmpRow = 0; tmpRow < tmpBitmap.rows; ++tmpRow)
                {
                for (unsigned int tmpColumn = 0; tmpColumn < tmpBitmap.width; ++tmpColumn)
                    {
                    // Coverage is cut at half to paint or not paint a sample; the smoothing comes
                    // later, when Pixel averages. Rows are stepped by pitch because they may be
                    // longer than the width.
                    if (tmpBitmap.buffer[tmpRow * tmpBitmap.pitch + tmpColumn] < 128)
                        {
                        continue;
                        }
                    const int tmpX = tmpGlyphX + static_cast<int>(tmpColumn);
                    const int tmpY = tmpGlyphY + static_cast<int>(tmpRow);
                    if (tmpPass == 0)
                        {
                        tmpLeft = tmpX < tmpLeft ? tmpX : tmpLeft;
                        tmpRight = tmpX > tmpRight ? tmpX : tmpRight;
                        tmpTop = tmpY < tmpTop ? tmpY : tmpTop;
                        tmpBottom = tmpY > tmpBottom ? tmpY : tmpBottom;
                        }
                    else
                        {
                        aCanvas.PaintSample(tmpOffsetX + tmpX, tmpOffsetY + tmpY, aColour);
                        }
                    }
                }
            // The advance is in 1/64 pixels: 640 moves the pen by 10.
            tmpPen += static_cast<int>(tmpSlot->advance.x >> 6);
            }
        // Blank text leaves the start values as they were, with right below left, and must stop
        // before a centre is taken from them.
        if (tmpRight < tmpLeft)
            {
            return; // no ink at all
            }
        }
    }
