#ifndef FIELDMARK_DAVA_CIMAGE_H
#define FIELDMARK_DAVA_CIMAGE_H

#include <stddef.h>

#include "dava/MImage.h"

class CBMPDecompressor;

// An RGB565 picture kept column by column in the screen's own order
// (pixel (x, y) at x * height + (height - 1 - y)), so that each column is
// drawn as one block. Pixels of the colour key, and pixels whose alpha is 0,
// are not drawn: for an image that has such pixels, the runs of drawn pixels
// of each column are found once, when it is decoded, and only the drawn
// pixels are kept, packed run after run, column after column; each run is
// drawn as one block. An image without them keeps every pixel and is drawn
// with plain column copies.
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

    // False when the file ended before every row was read.
    bool IsComplete() const { return iComplete; }
    // True when some pixel is left undrawn (key colour or alpha 0).
    bool HasTransparentPixels() const { return iRunIndex != nullptr; }
    // Heap bytes the image holds.
    size_t GetMemorySize() const;

private:
    friend class CPictureStore;
    // An empty image of the given size and key (16 bits a pixel, complete),
    // for the picture store to fill.
    CImage(unsigned int aWidth, unsigned int aHeight, int aTransparentColour);

    // A run of drawn pixels of one column, as offsets into the column.
    struct TRun
        {
        unsigned short iStart;
        unsigned short iLength;
        };

    void Decode(CBMPDecompressor& aDecompressor);
    void FindRuns(const unsigned char* aAlphaMask);
    void PackDrawnPixels();
    bool Fits(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY);
    const unsigned short* PackedPixelsOf(unsigned int aColumn) const;
    void DrawColumns(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aFromX,
                     unsigned int aToX, unsigned int aFromY, unsigned int aToY);
    void CopyColumn(char* aTarget, unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn,
                    const unsigned short*& aPixels);
    void StepColumn(char* aTarget, ptrdiff_t aCellStep, unsigned int aFirstRow, unsigned int aLastRow,
                    unsigned int aColumn, const unsigned short*& aPixels);
    void DrawColumn(MFrameBuffer& aFrameBuffer, unsigned int aScreenX, unsigned int aScreenY,
                    unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn,
                    const unsigned short*& aPixels);

private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    int iTransparentColour; // the colour key as RGB565, or -1
    // Every pixel, column after column; or, with runs, only the drawn ones,
    // each run's right after the previous run's (from malloc, so that
    // packing can shrink it in place).
    unsigned short* iImageData;
    // Column c's runs are iRuns[iRunIndex[c]] up to iRuns[iRunIndex[c + 1]];
    // both null when every pixel is drawn.
    unsigned int* iRunIndex;
    TRun* iRuns;
    // Drawn pixels kept (with runs).
    unsigned int iPackedPixels;
    bool iComplete;
    };

#endif
