// RGB565 pictures kept column by column or row by row: made from a BMP
// decoder, colour-keyed ones packed as runs of their drawn pixels, drawn
// whole onto a surface by line copies or runs.
#include "dava/CImage.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "dava/CBMPDecompressor.h"
#include "dava/CellCopy.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/MFrameBuffer.h"
#include "lib/ContractCheck.h"

namespace
{
// Rows decoded together before they are written into the columns.
const unsigned int KTileMaxRows = 16;
const unsigned int KTileBytes = 8192;
// Images of up to this many pixels are written into their columns directly.
const unsigned int KDirectPixels = 8192;
}

CImage::CImage(CBMPDecompressor& aDecompressor, int aRed, int aGreen, int aBlue, bool aRows)
    : iWidth(aDecompressor.GetWidth()), iHeight(aDecompressor.GetHeight()),
      iBitsPerPixel(GetFrameBuffer().GetBitsPerPixel()), iTransparentColour(-1), iImageData(nullptr),
      iRunIndex(nullptr), iRuns(nullptr), iPackedPixels(0), iComplete(false), iRows(aRows)
    {
    if (aRed >= 0)
        {
        iTransparentColour = static_cast<int>(MakeRGB565(static_cast<unsigned int>(aRed),
                                                         static_cast<unsigned int>(aGreen),
                                                         static_cast<unsigned int>(aBlue)));
        }
    // One spare value past the last line (see LineRuns).
    const size_t tmpPixels = static_cast<size_t>(iWidth) * iHeight + 1;
    iImageData = static_cast<unsigned short*>(malloc(tmpPixels * sizeof(unsigned short)));
    FM_CHECK(16 == iBitsPerPixel);
    FM_CHECK(!aDecompressor.IsMonochome());
    FM_CHECK(__null != iImageData);
    Decode(aDecompressor);
    }

CImage::CImage(unsigned int aWidth, unsigned int aHeight, int aTransparentColour, bool aRows)
    : iWidth(aWidth), iHeight(aHeight), iBitsPerPixel(16), iTransparentColour(aTransparentColour),
      iImageData(nullptr), iRunIndex(nullptr), iRuns(nullptr), iPackedPixels(0), iComplete(true), iRows(aRows)
    {
    }

CImage::~CImage()
    {
    free(iImageData);
    delete[] iRunIndex;
    delete[] iRuns;
    }

namespace
{
// One bit a pixel, in the order of the image data, set where alpha is 0:
// pixel x of picture line aLine at index aLine * aWidth + x when the image
// keeps rows (aRows), else x * aHeight + (aHeight - 1 - aLine).
void MarkAlphaZero(unsigned char*& aMask, unsigned int aWidth, unsigned int aHeight, unsigned int aLine,
                   const unsigned char* aAlpha, bool& aSawAlpha, bool aRows)
    {
    for (unsigned int tmpX = 0; tmpX < aWidth; ++tmpX)
        {
        if (aAlpha[tmpX] != 0)
            {
            aSawAlpha = true;
            continue;
            }
        if (aMask == nullptr)
            {
            const size_t tmpBytes = (static_cast<size_t>(aWidth) * aHeight + 7) / 8;
            aMask = new (std::nothrow) unsigned char[tmpBytes];
            FM_CHECK(__null != aMask);
            memset(aMask, 0, tmpBytes);
            }
        const size_t tmpIndex = aRows ? static_cast<size_t>(aLine) * aWidth + tmpX
                                      : static_cast<size_t>(tmpX) * aHeight + (aHeight - 1 - aLine);
        aMask[tmpIndex / 8] = static_cast<unsigned char>(aMask[tmpIndex / 8] | (1u << (tmpIndex % 8)));
        }
    }

// The rows aRunFrom..aRunTo of a run (aStart, aLength rows long) that lie
// within aFrom..aTo; false when none do.
inline bool ClipRun(unsigned int aStart, unsigned int aLength, unsigned int aFrom, unsigned int aTo,
                    unsigned int& aRunFrom, unsigned int& aRunTo)
    {
    const unsigned int tmpLast = aStart + aLength - 1;
    aRunFrom = aStart > aFrom ? aStart : aFrom;
    aRunTo = tmpLast < aTo ? tmpLast : aTo;
    return aRunFrom <= aRunTo;
    }
}

// Each stored row goes straight into its place in every column. A file
// whose alpha is 0 everywhere carries no alpha at all (writers that leave
// the fourth byte empty): its pixels are all drawn.
// Rows are read a few at a time into a small tile and then written column
// by column: the tile's rows are neighbours in every column, so each column
// receives one short run instead of one scattered value a row.
void CImage::Decode(CBMPDecompressor& aDecompressor)
    {
    if (iRows)
        {
        DecodeRows(aDecompressor);
        return;
        }
    unsigned int tmpTileRows = iWidth == 0 ? 1 : KTileBytes / (iWidth * 2);
    tmpTileRows = tmpTileRows < 1 ? 1 : (tmpTileRows > KTileMaxRows ? KTileMaxRows : tmpTileRows);
    // Only an image too large to be written into its columns directly
    // needs the tile.
    const bool tmpDirect = static_cast<size_t>(iWidth) * iHeight <= KDirectPixels;
    unsigned short* tmpTile = nullptr;
    if (!tmpDirect)
        {
        tmpTile = new (std::nothrow) unsigned short[static_cast<size_t>(tmpTileRows) * iWidth + 1];
        FM_CHECK(__null != tmpTile);
        }
    unsigned char* tmpAlpha = nullptr;
    unsigned char* tmpAlphaMask = nullptr;
    if (aDecompressor.HasAlpha())
        {
        tmpAlpha = new (std::nothrow) unsigned char[iWidth + 1];
        FM_CHECK(__null != tmpAlpha);
        }
    bool tmpSawAlpha = false;
    unsigned int tmpRows = 0;
    bool tmpReadable = true;
    // A small image (an icon) lies in the cache whole: its rows go straight
    // into the columns, a value each step of a column's length, without the
    // tile's second pass.
    while (tmpDirect && tmpRows < iHeight && tmpReadable)
        {
        const unsigned int tmpLine = aDecompressor.NextLine();
        if (!aDecompressor.ReadRowRgb565(iImageData + (iHeight - 1 - tmpLine), static_cast<long>(iHeight), tmpAlpha))
            {
            tmpReadable = false;
            break;
            }
        if (tmpAlpha != nullptr)
            {
            MarkAlphaZero(tmpAlphaMask, iWidth, iHeight, tmpLine, tmpAlpha, tmpSawAlpha, false);
            }
        ++tmpRows;
        }
    while (tmpRows < iHeight && tmpReadable)
        {
        // The tile's rows come in file order, so their offsets in a column
        // run up (bottom row first) or down (top row first) from the first.
        const unsigned int tmpFirstOffset = iHeight - 1 - aDecompressor.NextLine();
        unsigned int tmpInTile = 0;
        for (; tmpInTile < tmpTileRows && tmpRows + tmpInTile < iHeight; ++tmpInTile)
            {
            const unsigned int tmpLine = aDecompressor.NextLine();
            if (!aDecompressor.ReadRowRgb565(tmpTile + static_cast<size_t>(tmpInTile) * iWidth, 1, tmpAlpha))
                {
                tmpReadable = false;
                break;
                }
            if (tmpAlpha != nullptr)
                {
                MarkAlphaZero(tmpAlphaMask, iWidth, iHeight, tmpLine, tmpAlpha, tmpSawAlpha, false);
                }
            }
        const long tmpStep = aDecompressor.IsTopDown() ? -1 : 1;
        for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
            {
            unsigned short* tmpOut = iImageData + static_cast<size_t>(tmpX) * iHeight + tmpFirstOffset;
            const unsigned short* tmpIn = tmpTile + tmpX;
            for (unsigned int tmpAt = 0; tmpAt < tmpInTile; ++tmpAt, tmpOut += tmpStep, tmpIn += iWidth)
                {
                *tmpOut = *tmpIn;
                }
            }
        tmpRows += tmpInTile;
        }
    delete[] tmpTile;
    FinishDecode(tmpRows, tmpAlpha, tmpAlphaMask, tmpSawAlpha);
    }

// Each stored row straight into its own line.
void CImage::DecodeRows(CBMPDecompressor& aDecompressor)
    {
    unsigned char* tmpAlpha = nullptr;
    unsigned char* tmpAlphaMask = nullptr;
    if (aDecompressor.HasAlpha())
        {
        tmpAlpha = new (std::nothrow) unsigned char[iWidth + 1];
        FM_CHECK(__null != tmpAlpha);
        }
    bool tmpSawAlpha = false;
    unsigned int tmpRows = 0;
    for (; tmpRows < iHeight; ++tmpRows)
        {
        const unsigned int tmpLine = aDecompressor.NextLine();
        if (!aDecompressor.ReadRowRgb565(iImageData + static_cast<size_t>(tmpLine) * iWidth, 1, tmpAlpha))
            {
            break;
            }
        if (tmpAlpha != nullptr)
            {
            MarkAlphaZero(tmpAlphaMask, iWidth, iHeight, tmpLine, tmpAlpha, tmpSawAlpha, true);
            }
        }
    FinishDecode(tmpRows, tmpAlpha, tmpAlphaMask, tmpSawAlpha);
    }

// After aRows rows were read: the runs found, or a cut image blanked.
void CImage::FinishDecode(unsigned int aRows, unsigned char* aAlpha, unsigned char* aAlphaMask, bool aSawAlpha)
    {
    delete[] aAlpha;
    if (!aSawAlpha)
        {
        delete[] aAlphaMask;
        aAlphaMask = nullptr;
        }
    iComplete = aRows == iHeight;
    if (iComplete)
        {
        FindRuns(aAlphaMask);
        }
    else
        {
        // Never show what the allocation held before.
        memset(iImageData, 0, static_cast<size_t>(iWidth) * iHeight * sizeof(unsigned short));
        }
    delete[] aAlphaMask;
    }

namespace
{
// The runs of drawn pixels of one line of aHeight pixels starting at
// aColumn (index aBase of the image): a pixel is hidden when it has the key
// colour (aKey >= 0) or its bit in aAlphaMask is set. Stores the runs in
// aRuns when it is not null and returns how many there are; aDrawn grows by
// the pixels drawn. The common colour-keyed image without alpha is scanned
// by a loop of its own: the value just past the line (the next line's
// first, or the spare value after the last line) is set, for the time of
// the scan, to one that ends the loop, so that each pixel costs a load, a
// comparison and a branch, with no test of the column's end.
template <typename TRun>
unsigned int LineRuns(unsigned short* aColumn, unsigned int aHeight, int aKey, const unsigned char* aAlphaMask,
                        size_t aBase, TRun* aRuns, size_t& aDrawn)
    {
    unsigned int tmpCount = 0;
    unsigned int tmpAt = 0;
    if (aAlphaMask == nullptr)
        {
        const unsigned short tmpKey = static_cast<unsigned short>(aKey);
        const unsigned short tmpNotKey = static_cast<unsigned short>(tmpKey ^ 0xFFFFu);
        unsigned short* tmpEnd = aColumn + aHeight;
        const unsigned short tmpPast = *tmpEnd;
        // Each loop steps onto the next value first: the value it stands on
        // is known to be of the other kind.
        const unsigned short* tmpPixel = aColumn;
        *tmpEnd = tmpNotKey;
        if (*tmpPixel == tmpKey)
            {
            while (*++tmpPixel == tmpKey)
                {
                }
            }
        while (tmpPixel != tmpEnd)
            {
            const unsigned short* tmpStart = tmpPixel;
            *tmpEnd = tmpKey;
            while (*++tmpPixel != tmpKey)
                {
                }
            const unsigned int tmpLength = static_cast<unsigned int>(tmpPixel - tmpStart);
            if (aRuns != nullptr)
                {
                aRuns[tmpCount].iStart = static_cast<unsigned short>(tmpStart - aColumn);
                aRuns[tmpCount].iLength = static_cast<unsigned short>(tmpLength);
                }
            ++tmpCount;
            aDrawn += tmpLength;
            if (tmpPixel == tmpEnd)
                {
                break;
                }
            *tmpEnd = tmpNotKey;
            while (*++tmpPixel == tmpKey)
                {
                }
            }
        *tmpEnd = tmpPast;
        return tmpCount;
        }
    bool tmpInRun = false;
    unsigned int tmpStart = 0;
    for (; tmpAt <= aHeight; ++tmpAt)
        {
        bool tmpDrawn = false;
        if (tmpAt < aHeight)
            {
            const size_t tmpIndex = aBase + tmpAt;
            tmpDrawn = !(aKey >= 0 && aColumn[tmpAt] == static_cast<unsigned short>(aKey)) &&
                       ((aAlphaMask[tmpIndex / 8] >> (tmpIndex % 8)) & 1u) == 0;
            }
        if (tmpDrawn && !tmpInRun)
            {
            tmpStart = tmpAt;
            }
        else if (!tmpDrawn && tmpInRun)
            {
            if (aRuns != nullptr)
                {
                aRuns[tmpCount].iStart = static_cast<unsigned short>(tmpStart);
                aRuns[tmpCount].iLength = static_cast<unsigned short>(tmpAt - tmpStart);
                }
            ++tmpCount;
            aDrawn += tmpAt - tmpStart;
            }
        tmpInRun = tmpDrawn;
        }
    return tmpCount;
    }
}

// The runs of drawn pixels of every line, found in one scan into a
// scratch block that grows as needed (a line holds at most half its
// length in runs, plus one), then kept in a block of their exact size, and
// the drawn pixels packed. An image whose every pixel is drawn keeps none.
void CImage::FindRuns(const unsigned char* aAlphaMask)
    {
    if (iTransparentColour < 0 && aAlphaMask == nullptr)
        {
        return;
        }
    const unsigned int tmpLines = Lines();
    const unsigned int tmpLength = LineLength();
    const size_t tmpColumnMost = (static_cast<size_t>(tmpLength) + 1) / 2;
    size_t tmpCapacity = static_cast<size_t>(tmpLines) * 4 + tmpColumnMost;
    TRun* tmpScratch = new (std::nothrow) TRun[tmpCapacity];
    unsigned int* tmpIndex = new (std::nothrow) unsigned int[tmpLines + 1];
    FM_CHECK(__null != tmpScratch);
    FM_CHECK(__null != tmpIndex);
    size_t tmpNext = 0;
    size_t tmpDrawn = 0;
    for (unsigned int tmpColumn = 0; tmpColumn < tmpLines; ++tmpColumn)
        {
        if (tmpCapacity - tmpNext < tmpColumnMost)
            {
            const size_t tmpGrown = tmpCapacity * 2 > tmpNext + tmpColumnMost ? tmpCapacity * 2 : tmpNext + tmpColumnMost;
            TRun* tmpLarger = new (std::nothrow) TRun[tmpGrown];
            FM_CHECK(__null != tmpLarger);
            memcpy(tmpLarger, tmpScratch, tmpNext * sizeof(TRun));
            delete[] tmpScratch;
            tmpScratch = tmpLarger;
            tmpCapacity = tmpGrown;
            }
        tmpIndex[tmpColumn] = static_cast<unsigned int>(tmpNext);
        const size_t tmpBase = static_cast<size_t>(tmpColumn) * tmpLength;
        tmpNext += LineRuns<TRun>(iImageData + tmpBase, tmpLength, iTransparentColour, aAlphaMask, tmpBase,
                                  tmpScratch + tmpNext, tmpDrawn);
        }
    tmpIndex[tmpLines] = static_cast<unsigned int>(tmpNext);
    if (tmpDrawn == static_cast<size_t>(iWidth) * iHeight)
        {
        delete[] tmpScratch;
        delete[] tmpIndex;
        return;
        }
    iRuns = new (std::nothrow) TRun[tmpNext + 1];
    FM_CHECK(__null != iRuns);
    memcpy(iRuns, tmpScratch, tmpNext * sizeof(TRun));
    delete[] tmpScratch;
    iRunIndex = tmpIndex;
    PackDrawnPixels();
    }

// Moves the drawn pixels, run by run, to the front of the image data and
// gives the rest back. A run never lands past where it was read from, and
// everything not read yet lies past the place written, so the moves are
// safe in place.
void CImage::PackDrawnPixels()
    {
    unsigned int tmpPacked = 0;
    const unsigned int tmpLength = LineLength();
    for (unsigned int tmpColumn = 0; tmpColumn < Lines(); ++tmpColumn)
        {
        const unsigned short* tmpSource = iImageData + static_cast<size_t>(tmpColumn) * tmpLength;
        const TRun* tmpEnd = iRuns + iRunIndex[tmpColumn + 1];
        for (const TRun* tmpRun = iRuns + iRunIndex[tmpColumn]; tmpRun != tmpEnd; ++tmpRun)
            {
            memmove(iImageData + tmpPacked, tmpSource + tmpRun->iStart, tmpRun->iLength * sizeof(unsigned short));
            tmpPacked += tmpRun->iLength;
            }
        }
    iPackedPixels = tmpPacked;
    void* tmpSmaller = realloc(iImageData, (tmpPacked > 0 ? tmpPacked : 1) * sizeof(unsigned short));
    if (tmpSmaller != nullptr)
        {
        iImageData = static_cast<unsigned short*>(tmpSmaller);
        }
    }

size_t CImage::GetMemorySize() const
    {
    if (iRunIndex == nullptr)
        {
        return sizeof(*this) + (static_cast<size_t>(iWidth) * iHeight + 1) * sizeof(unsigned short);
        }
    const size_t tmpPixels = iPackedPixels > 0 ? iPackedPixels : 1;
    return sizeof(*this) + tmpPixels * sizeof(unsigned short) + (Lines() + 1) * sizeof(unsigned int) +
           (iRunIndex[Lines()] + 1) * sizeof(TRun);
    }

unsigned int CImage::GetWidth()
    {
    return iWidth;
    }

unsigned int CImage::GetHeight()
    {
    return iHeight;
    }

unsigned int CImage::GetBitsPerPixel()
    {
    return iBitsPerPixel;
    }

// The whole image at (aX, aY) lies on the surface; written so that a large
// aX or aY cannot wrap around.
bool CImage::Fits(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY)
    {
    const unsigned int tmpWidth = aFrameBuffer.GetWidth();
    const unsigned int tmpHeight = aFrameBuffer.GetHeight();
    return iWidth <= tmpWidth && aX <= tmpWidth - iWidth && iHeight <= tmpHeight && aY <= tmpHeight - iHeight;
    }

bool CImage::Render(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY)
    {
    if (iWidth == 0 || iHeight == 0)
        {
        return false;
        }
    if (!Fits(aFrameBuffer, aX, aY))
        {
        return false;
        }
    DrawPart(aFrameBuffer, aX, aY, 0, iWidth - 1, 0, iHeight - 1);
    return true;
    }

bool CImage::RenderPartial(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aFromX,
                           unsigned int aFromY, unsigned int aToX, unsigned int aToY)
    {
    FM_CHECK(iWidth);
    FM_CHECK(iHeight);
    if (!Fits(aFrameBuffer, aX, aY))
        {
        return false;
        }
    if (aToX >= iWidth)
        {
        aToX = iWidth - 1;
        }
    if (aToY >= iHeight)
        {
        aToY = iHeight - 1;
        }
    if (aFromX > aToX || aFromY > aToY)
        {
        return false;
        }
    DrawPart(aFrameBuffer, aX, aY, aFromX, aToX, aFromY, aToY);
    return true;
    }

// The first packed pixel of line aColumn: past every run of the lines
// before it.
const unsigned short* CImage::PackedPixelsOf(unsigned int aColumn) const
    {
    const unsigned short* tmpPixels = iImageData;
    const TRun* tmpEnd = iRuns + iRunIndex[aColumn];
    for (const TRun* tmpRun = iRuns; tmpRun != tmpEnd; ++tmpRun)
        {
        tmpPixels += tmpRun->iLength;
        }
    return tmpPixels;
    }


// Image columns aFromX..aToX, rows aFromY..aToY, of the image placed at
// (aX, aY), taken as cells aFromCell..aToCell of lines aFromLine..aToLine
// of the image's own order. When the surface keeps each of those lines as
// the image does (its cells side by side in memory, in the same order, the
// lines a fixed step apart, checked at both ends of the first and the last
// line), each line, or each run of drawn pixels in it, is copied as one
// block: a column image on the column-ordered screen, a row image on a
// row-ordered one. (Even a surface that broke the step in between would
// only be written inside the span from the first line's pixels to the last
// one's.) Otherwise the pixels are set one by one.
void CImage::DrawPart(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aFromX,
                      unsigned int aToX, unsigned int aFromY, unsigned int aToY)
    {
    const unsigned int tmpFromLine = iRows ? aFromY : aFromX;
    const unsigned int tmpToLine = iRows ? aToY : aToX;
    const unsigned int tmpFromCell = iRows ? aFromX : iHeight - 1 - aToY;
    const unsigned int tmpToCell = iRows ? aToX : iHeight - 1 - aFromY;
    const long tmpFirst = PlaceOf(aFrameBuffer, aX, aY, tmpFromLine, tmpFromCell);
    const long tmpFirstEnd = PlaceOf(aFrameBuffer, aX, aY, tmpFromLine, tmpToCell);
    const long tmpLast = PlaceOf(aFrameBuffer, aX, aY, tmpToLine, tmpFromCell);
    const long tmpLastEnd = PlaceOf(aFrameBuffer, aX, aY, tmpToLine, tmpToCell);
    const long tmpStep = tmpToLine > tmpFromLine ? PlaceOf(aFrameBuffer, aX, aY, tmpFromLine + 1, tmpFromCell) - tmpFirst : 0;
    const long tmpSpan = static_cast<long>(tmpToCell - tmpFromCell) * 2;
    const bool tmpEven = tmpFirstEnd == tmpFirst + tmpSpan && tmpLastEnd == tmpLast + tmpSpan &&
                         tmpLast == tmpFirst + tmpStep * static_cast<long>(tmpToLine - tmpFromLine);
    // The packed pixels of the line drawn next.
    const unsigned short* tmpPixels = iRunIndex == nullptr ? nullptr : PackedPixelsOf(tmpFromLine);
    if (!tmpEven)
        {
        for (unsigned int tmpLine = tmpFromLine; tmpLine <= tmpToLine; ++tmpLine)
            {
            SetLinePixels(aFrameBuffer, aX, aY, tmpLine, tmpFromCell, tmpToCell, tmpPixels);
            }
        return;
        }
    char* tmpTarget = aFrameBuffer.GetScreenBuffer() + tmpFirst;
    const unsigned int tmpCount = tmpToCell - tmpFromCell + 1;
    const unsigned int tmpLength = LineLength();
    if (iRunIndex == nullptr)
        {
        CopyLines(tmpTarget, tmpStep, iImageData + static_cast<size_t>(tmpFromLine) * tmpLength + tmpFromCell, tmpLength,
                  tmpCount, tmpToLine - tmpFromLine + 1);
        return;
        }
    const TRun* tmpRun = iRuns + iRunIndex[tmpFromLine];
    if (tmpCount == tmpLength)
        {
        // Every cell of the lines: each run goes whole to its place.
        CopyRuns(tmpTarget, tmpStep, tmpRun, iRunIndex + tmpFromLine + 1, tmpToLine - tmpFromLine + 1, tmpPixels, iRuns);
        return;
        }
    for (unsigned int tmpLine = tmpFromLine; tmpLine <= tmpToLine; ++tmpLine, tmpTarget += tmpStep)
        {
        for (const TRun* const tmpEnd = iRuns + iRunIndex[tmpLine + 1]; tmpRun != tmpEnd; tmpPixels += tmpRun->iLength, ++tmpRun)
            {
            unsigned int tmpRunFrom = 0;
            unsigned int tmpRunTo = 0;
            if (ClipRun(tmpRun->iStart, tmpRun->iLength, tmpFromCell, tmpToCell, tmpRunFrom, tmpRunTo))
                {
                CopyCells(tmpTarget + static_cast<size_t>(tmpRunFrom - tmpFromCell) * 2u,
                          tmpPixels + (tmpRunFrom - tmpRun->iStart), tmpRunTo - tmpRunFrom + 1);
                }
            }
        }
    }

// The surface coordinates of cell aCell of line aLine of the image placed at (aX, aY).
void CImage::PointOf(unsigned int aX, unsigned int aY, unsigned int aLine, unsigned int aCell, unsigned int& aPointX,
                     unsigned int& aPointY) const
    {
    aPointX = aX + (iRows ? aCell : aLine);
    aPointY = aY + (iRows ? aLine : iHeight - 1 - aCell);
    }

long CImage::PlaceOf(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aLine,
                     unsigned int aCell) const
    {
    unsigned int tmpX = 0;
    unsigned int tmpY = 0;
    PointOf(aX, aY, aLine, aCell, tmpX, tmpY);
    return static_cast<long>(aFrameBuffer.GetPixelOffset(tmpX, tmpY));
    }

// Cells aFromCell..aToCell of line aLine, pixel by pixel, on a surface
// asked for each pixel's place, never past the surface's end. aPixels (with
// runs) is the line's first packed pixel and moves past the line's pixels.
void CImage::SetLinePixels(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aLine,
                           unsigned int aFromCell, unsigned int aToCell, const unsigned short*& aPixels)
    {
    const TRun tmpWhole = {static_cast<unsigned short>(aFromCell), static_cast<unsigned short>(aToCell - aFromCell + 1)};
    const unsigned short* tmpWholePixels = iImageData + static_cast<size_t>(aLine) * LineLength() + aFromCell;
    const bool tmpPacked = iRunIndex != nullptr;
    const TRun* tmpRun = tmpPacked ? iRuns + iRunIndex[aLine] : &tmpWhole;
    const TRun* tmpEndRun = tmpPacked ? iRuns + iRunIndex[aLine + 1] : &tmpWhole + 1;
    const unsigned short*& tmpPixels = tmpPacked ? aPixels : tmpWholePixels;
    for (; tmpRun != tmpEndRun; tmpPixels += tmpRun->iLength, ++tmpRun)
        {
        unsigned int tmpRunFrom = 0;
        unsigned int tmpRunTo = 0;
        if (!ClipRun(tmpRun->iStart, tmpRun->iLength, aFromCell, aToCell, tmpRunFrom, tmpRunTo))
            {
            continue;
            }
        for (unsigned int tmpAt = tmpRunFrom; tmpAt <= tmpRunTo; ++tmpAt)
            {
            unsigned int tmpX = 0;
            unsigned int tmpY = 0;
            PointOf(aX, aY, aLine, tmpAt, tmpX, tmpY);
            aFrameBuffer.SetPixel(tmpX, tmpY, tmpPixels[tmpAt - tmpRun->iStart]);
            }
        }
    }
