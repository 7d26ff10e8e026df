#ifndef FIELDMARK_DAVA_CIMAGE_H
#define FIELDMARK_DAVA_CIMAGE_H

#include <stddef.h>

#include "dava/MImage.h"

class CBMPDecompressor;

// An RGB565 picture kept column by column in the screen's own order
// (pixel (x, y) at x * height + (height - 1 - y)), so that each column is
// drawn as one block. Pixels of the colour key, and pixels whose alpha is 0,
// are not drawn; an image with neither is drawn with plain column copies.
class CImage : public MImage
    {
public:
    // Decodes the decoder's rows straight into the columns.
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
    // False when the file ended before every row was read.
    bool IsComplete() const { return iComplete; }
    // True when some pixel is left undrawn (key colour or alpha 0).
    bool HasTransparentPixels() const { return iHasKeyPixels || iAlphaMask != nullptr; }
    // Heap bytes the image holds.
    size_t GetMemorySize() const;

private:
    void Decode(CBMPDecompressor& aDecompressor);
    void MarkTransparent(unsigned int aLine, const unsigned char* aAlpha, bool& aSawAlpha);
    bool IsMasked(size_t aIndex) const;
    bool Fits(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY);
    void DrawColumn(MFrameBuffer& aFrameBuffer, unsigned int aScreenX, unsigned int aScreenY,
                    unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn);
    void DrawKeyedRun(char* aTarget, const unsigned short* aSource, unsigned int aCount);
    void DrawMaskedRun(char* aTarget, const unsigned short* aSource, size_t aIndex, unsigned int aCount);

private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    int iTransparentColour;
    unsigned short* iImageData;
    // Some pixel has the key colour.
    bool iHasKeyPixels;
    // One bit a pixel, in the order of iImageData, set where alpha is 0;
    // null when no pixel is transparent by its alpha.
    unsigned char* iAlphaMask;
    bool iComplete;
    };

#endif
