#ifndef FIELDMARK_DAVA_CIMAGE_H
#define FIELDMARK_DAVA_CIMAGE_H

#include <stddef.h>

#include "dava/CellCopy.h"
#include "dava/MImage.h"

class CBMPDecompressor;

// An RGB565 picture kept in the order of the screen it is drawn on, so that
// each of its lines is drawn as one block: column by column (pixel (x, y)
// at x * height + (height - 1 - y)), or for a row-ordered screen row by row
// (pixel (x, y) at y * width + x). Pixels of the colour key, and pixels
// whose alpha is 0, are not drawn: for an image that has such pixels, the
// runs of drawn pixels of each line are found once, when it is decoded, and
// only the drawn pixels are kept, packed run after run, line after line;
// each run is drawn as one block. An image without them keeps every pixel
// and is drawn with plain line copies.
class CImage : public MImage
    {
public:
    // Decodes the decoder's rows straight into the columns, or with aRows
    // into the rows.
    CImage(CBMPDecompressor& aDecompressor, int aRed, int aGreen, int aBlue, bool aRows = false);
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
    // True when the pixels are kept row by row.
    bool KeepsRows() const { return iRows; }

private:
    friend class CPictureStore;
    // An empty image of the given size, key and order (16 bits a pixel,
    // complete), for the picture store to fill.
    CImage(unsigned int aWidth, unsigned int aHeight, int aTransparentColour, bool aRows);

    // A run of drawn pixels of one line, as offsets into the line.
    typedef TCellRun TRun;

    void Decode(CBMPDecompressor& aDecompressor);
    void DecodeRows(CBMPDecompressor& aDecompressor);
    void FinishDecode(unsigned int aRows, unsigned char* aAlpha, unsigned char* aAlphaMask, bool aSawAlpha);
    void FindRuns(const unsigned char* aAlphaMask);
    void PackDrawnPixels();
    bool Fits(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY);
    const unsigned short* PackedPixelsOf(unsigned int aColumn) const;
    void DrawPart(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aFromX,
                  unsigned int aToX, unsigned int aFromY, unsigned int aToY);
    void PointOf(unsigned int aX, unsigned int aY, unsigned int aLine, unsigned int aCell, unsigned int& aPointX,
                 unsigned int& aPointY) const;
    long PlaceOf(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aLine,
                 unsigned int aCell) const;
    void SetLinePixels(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aLine,
                       unsigned int aFromCell, unsigned int aToCell, const unsigned short*& aPixels);
    // Lines kept (columns, or rows) and the pixels of each.
    unsigned int Lines() const { return iRows ? iHeight : iWidth; }
    unsigned int LineLength() const { return iRows ? iWidth : iHeight; }

private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    int iTransparentColour; // the colour key as RGB565, or -1
    // Every pixel, line after line; or, with runs, only the drawn ones,
    // each run's right after the previous run's (from malloc, so that
    // packing can shrink it in place).
    unsigned short* iImageData;
    // Line l's runs are iRuns[iRunIndex[l]] up to iRuns[iRunIndex[l + 1]];
    // both null when every pixel is drawn.
    unsigned int* iRunIndex;
    TRun* iRuns;
    // Drawn pixels kept (with runs).
    unsigned int iPackedPixels;
    bool iComplete;
    bool iRows;             // kept row by row, top row first
    };

#endif
