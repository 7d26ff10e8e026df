#ifndef FIELDMARK_DAVA_MIMAGE_H
#define FIELDMARK_DAVA_MIMAGE_H

// Pictures for the pages: what to make of a BMP file (TImageRequest) and
// MImage, a decoded picture ready to draw, made with the reason of a refusal.

#include "dava/CBMPDecompressor.h"

class MFrameBuffer;

// What to make of a BMP file.
struct TImageRequest
    {
    // Pixels of this colour are not drawn; a negative iRed: no colour key.
    int iRed = -1;
    int iGreen = -1;
    int iBlue = -1;
    // A larger picture is refused from its header, before any pixel is read.
    unsigned int iMaxWidth = 0xFFFFFFFFu;
    unsigned int iMaxHeight = 0xFFFFFFFFu;
    // Only picture lines iFirstLine up to iFirstLine + iLines - 1 (0 the top,
    // cut at the picture's end) are kept: the image is that band.
    unsigned int iFirstLine = 0;
    unsigned int iLines = 0xFFFFFFFFu;
    // Pixels kept row by row, as a row-ordered surface holds them
    // (SurfaceKeepsRows), instead of column by column.
    bool iRows = false;
    };

// Whether aSurface keeps the pixels of a row side by side (the row-layout
// screens): pictures drawn on it are best kept row by row.
bool SurfaceKeepsRows(MFrameBuffer& aSurface);

// A decoded picture ready to be drawn on a frame buffer.
class MImage
    {
public:
    virtual ~MImage() {}
    virtual unsigned int GetWidth() = 0;
    virtual unsigned int GetHeight() = 0;
    virtual unsigned int GetBitsPerPixel() = 0;
    // Draws the whole image with its top left corner at (aX, aY); false, and
    // nothing drawn, when it is empty or does not lie wholly on the surface.
    virtual bool Render(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY) = 0;
    // Draws image columns aFromX..aToX and rows aFromY..aToY (inclusive, cut
    // at the image's edges) of the image placed at (aX, aY).
    virtual bool RenderPartial(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                               unsigned int aFromX, unsigned int aFromY, unsigned int aToX,
                               unsigned int aToY) = 0;

    // Decodes the BMP open on aFile (which it closes; -1 gives null). Pixels
    // of colour (aRed, aGreen, aBlue) are not drawn; a negative aRed means no
    // colour key. Null when the file is not a usable bitmap; the caller owns
    // and deletes the result.
    static MImage* CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue);
    // The same for aRequest. When the result is null, aRefusal (unless null)
    // says why the file was refused (DescribeBmpRefusal gives its line).
    static MImage* CreateBMPImage(int aFile, const TImageRequest& aRequest, TBmpRefusal* aRefusal);
    // Draws the BMP open on aFile (which it closes) at (aX, aY) straight from
    // the file, row by row, holding no image: for a picture drawn once. False,
    // and nothing drawn, when it is refused (aRefusal, unless null, says why;
    // EBmpAccepted when it does not lie wholly on the surface). aRequest's
    // lines are ignored.
    static bool DrawBMPFile(int aFile, const TImageRequest& aRequest, MFrameBuffer& aFrameBuffer, unsigned int aX,
                            unsigned int aY, TBmpRefusal* aRefusal);
    };

#endif
