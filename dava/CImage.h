#ifndef FIELDMARK_DAVA_CIMAGE_H
#define FIELDMARK_DAVA_CIMAGE_H

#include "dava/MImage.h"

class CBMPDecompressor;

// An RGB565 picture kept column by column in the screen's own order
// (pixel (x, y) at x * height + (height - 1 - y)), so that each column is
// drawn as one block; with a colour key, pixels of the key are skipped.
class CImage : public MImage
    {
public:
    CImage(CBMPDecompressor& aDecompressor, int aRed, int aGreen, int aBlue);
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual unsigned int GetBitsPerPixel();
    virtual bool Render(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY);
    virtual bool RenderPartial(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                               unsigned int aFromX, unsigned int aFromY, unsigned int aToX,
                               unsigned int aToY);

    // The colour key as RGB565, or -1.
    int GetTransparentColour() const { return iTransparentColour; }

private:
    bool Fits(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY);
    void DrawColumn(MFrameBuffer& aFrameBuffer, unsigned int aScreenX, unsigned int aScreenY,
                    unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn);

private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    int iTransparentColour;
    unsigned short* iImageData;
    };

#endif
