#ifndef FIELDMARK_TOOLS_ASSETS_CASSETCANVAS_H
#define FIELDMARK_TOOLS_ASSETS_CASSETCANVAS_H

#include <stdint.h>

#include <functional>
#include <vector>

struct TRgb
    {
    uint8_t iRed;
    uint8_t iGreen;
    uint8_t iBlue;
    };

class CAssetFont;

// A picture drawn at a finer grid (KScale x KScale samples per pixel) and
// reduced to 24-bit pixels. Coordinates are in output pixels and may be
// fractional. Pixels that no shape covers become the unpainted colour when
// written; edges are blended towards the blend colour (the menu button's
// light colour), never towards white, so that the white colour key of the
// icons stays outside the pictogram.
class CAssetCanvas
    {
public:
    static const int KScale = 4;
    typedef std::function<bool(double, double)> TInside;
    typedef std::function<TRgb(double, double)> TShade;

    CAssetCanvas(int aWidth, int aHeight);

    int Width() const { return iWidth; }
    int Height() const { return iHeight; }

    // Paints every sample inside the box whose centre aInside accepts.
    void Fill(const TInside& aInside, TRgb aColour, double aX0 = -1e9, double aY0 = -1e9,
              double aX1 = 1e9, double aY1 = 1e9);
    void Shade(const TInside& aInside, const TShade& aShade);
    // Removes paint again (the samples count as unpainted).
    void Erase(const TInside& aInside);

    void Rect(double aX0, double aY0, double aX1, double aY1, TRgb aColour);
    void RoundRect(double aX0, double aY0, double aX1, double aY1, double aRadius, TRgb aColour);
    void Circle(double aX, double aY, double aRadius, TRgb aColour);
    void Ring(double aX, double aY, double aOuter, double aInner, TRgb aColour);
    void Polygon(const std::vector<double>& aPoints, TRgb aColour); // x0, y0, x1, y1, ...
    void Line(double aX0, double aY0, double aX1, double aY1, double aWidth, TRgb aColour);
    // Text centred on (aX, aY), glyphs aPixelHeight pixels tall at most.
    void Text(CAssetFont& aFont, const char* aText, double aX, double aY, double aPixelHeight, TRgb aColour);

    // Writes a 24-bit bottom-up BMP. Returns false when the file cannot be written.
    bool WriteBmp(const char* aPath, TRgb aUnpainted, TRgb aBlend) const;

    // The reduced pixel (aX, aY), as WriteBmp stores it.
    TRgb Pixel(int aX, int aY, TRgb aUnpainted, TRgb aBlend) const;

    // Sets a sample directly (the text renderer uses it).
    void PaintSample(int aSampleX, int aSampleY, TRgb aColour);

private:
    int iWidth;
    int iHeight;
    std::vector<TRgb> iSamples;
    std::vector<uint8_t> iPainted;
    };

// A TrueType face rendered through FreeType, for digits and short words.
class CAssetFont
    {
public:
    CAssetFont();
    ~CAssetFont();
    CAssetFont(const CAssetFont&) = delete;
    CAssetFont& operator=(const CAssetFont&) = delete;
    bool Open(const char* aPath);
    // Draws aText at sample size aSampleHeight, centred on the sample (aX, aY).
    void Draw(CAssetCanvas& aCanvas, const char* aText, int aX, int aY, int aSampleHeight, TRgb aColour);
private:
    void* iLibrary;
    void* iFace;
    };

#endif
