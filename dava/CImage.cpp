// RGB565 pictures kept column by column: made from a BMP decoder, colour-
// keyed ones packed as runs of their drawn pixels, drawn whole onto a
// surface by column copies or runs.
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

CImage::CImage(CBMPDecompressor& aDecompressor, int aRed, int aGreen, int aBlue)
    : iWidth(aDecompressor.GetWidth()), iHeight(aDecompressor.GetHeight()),
      iBitsPerPixel(GetFrameBuffer().GetBitsPerPixel()), iTransparentColour(-1), iImageData(nullptr),
      iRunIndex(nullptr), iRuns(nullptr), iPackedPixels(0), iComplete(false)
    {
    if (aRed >= 0)
        {
        iTransparentColour = static_cast<int>(MakeRGB565(static_cast<unsigned int>(aRed),
                                                         static_cast<unsigned int>(aGreen),
                                                         static_cast<unsigned int>(aBlue)));
        }
    // One spare value past the last column (see ColumnRuns).
    const size_t tmpPixels = static_cast<size_t>(iWidth) * iHeight + 1;
    iImageData = static_cast<unsigned short*>(malloc(tmpPixels * sizeof(unsigned short)));
    FM_CHECK(16 == iBitsPerPixel);
    FM_CHECK(!aDecompressor.IsMonochome());
    FM_CHECK(__null != iImageData);
    Decode(aDecompressor);
    }

CImage::CImage(unsigned int aWidth, unsigned int aHeight, int aTransparentColour)
    : iWidth(aWidth), iHeight(aHeight), iBitsPerPixel(16), iTransparentColour(aTransparentColour),
      iImageData(nullptr), iRunIndex(nullptr), iRuns(nullptr), iPackedPixels(0), iComplete(true)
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
// One bit a pixel, in the order of the image data, set where alpha is 0.
void MarkAlphaZero(unsigned char*& aMask, unsigned int aWidth, unsigned int aHeight, unsigned int aLine,
                   const unsigned char* aAlpha, bool& aSawAlpha)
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
        const size_t tmpIndex = static_cast<size_t>(tmpX) * aHeight + (aHeight - 1 - aLine);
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
            MarkAlphaZero(tmpAlphaMask, iWidth, iHeight, tmpLine, tmpAlpha, tmpSawAlpha);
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
                MarkAlphaZero(tmpAlphaMask, iWidth, iHeight, tmpLine, tmpAlpha, tmpSawAlpha);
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
    delete[] tmpAlpha;
    if (!tmpSawAlpha)
        {
        delete[] tmpAlphaMask;
        tmpAlphaMask = nullptr;
        }
    iComplete = tmpRows == iHeight;
    if (iComplete)
        {
        FindRuns(tmpAlphaMask);
        }
    else
        {
        // Never show what the allocation held before.
        memset(iImageData, 0, static_cast<size_t>(iWidth) * iHeight * sizeof(unsigned short));
        }
    delete[] tmpAlphaMask;
    }

namespace
{
// The runs of drawn pixels of one column of aHeight pixels starting at
// aColumn (index aBase of the image): a pixel is hidden when it has the key
// colour (aKey >= 0) or its bit in aAlphaMask is set. Stores the runs in
// aRuns when it is not null and returns how many there are; aDrawn grows by
// the pixels drawn. The common colour-keyed image without alpha is scanned
// by a loop of its own: the value just past the column (the next column's
// first, or the spare value after the last column) is set, for the time of
// the scan, to one that ends the loop, so that each pixel costs a load, a
// comparison and a branch, with no test of the column's end.
template <typename TRun>
unsigned int ColumnRuns(unsigned short* aColumn, unsigned int aHeight, int aKey, const unsigned char* aAlphaMask,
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

// The runs of drawn pixels of every column, found in one scan into a
// scratch block that grows as needed (a column holds at most half its
// height in runs, plus one), then kept in a block of their exact size, and
// the drawn pixels packed. An image whose every pixel is drawn keeps none.
void CImage::FindRuns(const unsigned char* aAlphaMask)
    {
    if (iTransparentColour < 0 && aAlphaMask == nullptr)
        {
        return;
        }
    const size_t tmpColumnMost = (static_cast<size_t>(iHeight) + 1) / 2;
    size_t tmpCapacity = static_cast<size_t>(iWidth) * 4 + tmpColumnMost;
    TRun* tmpScratch = new (std::nothrow) TRun[tmpCapacity];
    unsigned int* tmpIndex = new (std::nothrow) unsigned int[iWidth + 1];
    FM_CHECK(__null != tmpScratch);
    FM_CHECK(__null != tmpIndex);
    size_t tmpNext = 0;
    size_t tmpDrawn = 0;
    for (unsigned int tmpColumn = 0; tmpColumn < iWidth; ++tmpColumn)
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
        const size_t tmpBase = static_cast<size_t>(tmpColumn) * iHeight;
        tmpNext += ColumnRuns<TRun>(iImageData + tmpBase, iHeight, iTransparentColour, aAlphaMask, tmpBase,
                                    tmpScratch + tmpNext, tmpDrawn);
        }
    tmpIndex[iWidth] = static_cast<unsigned int>(tmpNext);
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
    for (unsigned int tmpColumn = 0; tmpColumn < iWidth; ++tmpColumn)
        {
        const unsigned short* tmpSource = iImageData + static_cast<size_t>(tmpColumn) * iHeight;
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
    return sizeof(*this) + tmpPixels * sizeof(unsigned short) + (iWidth + 1) * sizeof(unsigned int) +
           (iRunIndex[iWidth] + 1) * sizeof(TRun);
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
    DrawColumns(aFrameBuffer, aX, aY, 0, iWidth - 1, 0, iHeight - 1);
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
    DrawColumns(aFrameBuffer, aX, aY, aFromX, aToX, aFromY, aToY);
    return true;
    }

// The first packed pixel of column aColumn: past every run of the columns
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

namespace
{
// aRows rows of aWidth pixels to aRow and each next row aRowStep bytes on,
// from the column-ordered pixels whose first row starts at aFrom, aColumn
// cells from one column to the next and one cell lower for each next row.
// Kept apart so that its loop has the registers to itself.
__attribute__((noinline)) void GatherRows(char* aRow, ptrdiff_t aRowStep, const unsigned short* aFrom, size_t aColumn,
                                          unsigned int aWidth, unsigned int aRows)
    {
    for (; aRows > 0; --aRows, aRow += aRowStep, --aFrom)
        {
        CopyCellsGathered(aRow, aFrom, aColumn, aWidth);
        }
    }
}

// Image columns aFromX..aToX, rows aFromY..aToY, of the image placed at (aX,
// aY). On a column-ordered surface each column's run of screen pixels is
// contiguous, and the columns' runs start a fixed step apart: when the first
// and the last column show both, the runs are reached by that step, without
// asking the surface for every column. (Even a surface that broke the step
// in between would only be written inside the span from the first column's
// pixels to the last one's.) Otherwise each column asks for its own place.
void CImage::DrawColumns(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, unsigned int aFromX,
                         unsigned int aToX, unsigned int aFromY, unsigned int aToY)
    {
    const long tmpBytesPerPixel = static_cast<long>(iBitsPerPixel / 8);
    const long tmpRunBytes = static_cast<long>(aToY - aFromY) * tmpBytesPerPixel;
    const long tmpFirst = aFrameBuffer.GetPixelOffset(aX + aFromX, aY + aToY);
    const long tmpLast = aFrameBuffer.GetPixelOffset(aX + aToX, aY + aToY);
    const long tmpSecond = aToX > aFromX ? aFrameBuffer.GetPixelOffset(aX + aFromX + 1, aY + aToY) : tmpFirst;
    const long tmpStep = tmpSecond - tmpFirst;
    const long tmpFirstTop = aFrameBuffer.GetPixelOffset(aX + aFromX, aY + aFromY);
    const long tmpLastTop = aFrameBuffer.GetPixelOffset(aX + aToX, aY + aFromY);
    const bool tmpEven = tmpLast == tmpFirst + tmpStep * static_cast<long>(aToX - aFromX) &&
                         tmpFirstTop == tmpFirst + tmpRunBytes && tmpLastTop == tmpLast + tmpRunBytes;
    // The packed pixels of the column drawn next.
    const unsigned short* tmpPixels = iRunIndex == nullptr ? nullptr : PackedPixelsOf(aFromX);
    // A row-ordered surface: a column's pixels a fixed step apart, upwards
    // from row aToY, on even addresses.
    const long tmpUp = aToY > aFromY ? (tmpFirstTop - tmpFirst) / static_cast<long>(aToY - aFromY) : 0;
    const bool tmpStepped = !tmpEven && aToY > aFromY && tmpFirstTop == tmpFirst + tmpUp * static_cast<long>(aToY - aFromY) &&
                            tmpLast == tmpFirst + tmpStep * static_cast<long>(aToX - aFromX) &&
                            tmpLastTop == tmpLast + (tmpFirstTop - tmpFirst) &&
                            ((reinterpret_cast<uintptr_t>(aFrameBuffer.GetScreenBuffer() + tmpFirst) |
                              static_cast<uintptr_t>(tmpStep) | static_cast<uintptr_t>(tmpUp)) &
                             1u) == 0;
    if (tmpStepped && iRunIndex == nullptr && tmpStep == 2)
        {
        // Every pixel drawn on a row-ordered surface: row by row, each row's
        // pixels gathered from the columns.
        GatherRows(aFrameBuffer.GetScreenBuffer() + tmpFirstTop, -tmpUp,
                   iImageData + static_cast<size_t>(aFromX) * iHeight + (iHeight - 1 - aFromY), iHeight,
                   aToX - aFromX + 1, aToY - aFromY + 1);
        return;
        }
    if (tmpStepped)
        {
        char* tmpTarget = aFrameBuffer.GetScreenBuffer() + tmpFirst;
        for (unsigned int tmpColumn = aFromX; tmpColumn <= aToX; ++tmpColumn, tmpTarget += tmpStep)
            {
            StepColumn(tmpTarget, tmpUp, aFromY, aToY, tmpColumn, tmpPixels);
            }
        return;
        }
    if (!tmpEven)
        {
        for (unsigned int tmpColumn = aFromX; tmpColumn <= aToX; ++tmpColumn)
            {
            DrawColumn(aFrameBuffer, aX + tmpColumn, aY, aFromY, aToY, tmpColumn, tmpPixels);
            }
        return;
        }
    char* tmpTarget = aFrameBuffer.GetScreenBuffer() + tmpFirst;
    const unsigned int tmpCount = aToY - aFromY + 1;
    if (iRunIndex == nullptr)
        {
        const unsigned short* tmpColumn = iImageData + static_cast<size_t>(aFromX) * iHeight + (iHeight - 1 - aToY);
        for (unsigned int tmpColumnX = aFromX; tmpColumnX <= aToX; ++tmpColumnX, tmpTarget += tmpStep)
            {
            CopyCells(tmpTarget, tmpColumn, tmpCount);
            tmpColumn += iHeight;
            }
        return;
        }
    if (tmpCount == iHeight)
        {
        // Every row: each run goes whole to its place in the column.
        const TRun* tmpRun = iRuns + iRunIndex[aFromX];
        for (unsigned int tmpColumn = aFromX; tmpColumn <= aToX; ++tmpColumn, tmpTarget += tmpStep)
            {
            for (const TRun* const tmpEnd = iRuns + iRunIndex[tmpColumn + 1]; tmpRun != tmpEnd; ++tmpRun)
                {
                CopyCells(tmpTarget + static_cast<size_t>(tmpRun->iStart) * 2u, tmpPixels, tmpRun->iLength);
                tmpPixels += tmpRun->iLength;
                }
            }
        return;
        }
    for (unsigned int tmpColumn = aFromX; tmpColumn <= aToX; ++tmpColumn, tmpTarget += tmpStep)
        {
        CopyColumn(tmpTarget, aFromY, aToY, tmpColumn, tmpPixels);
        }
    }

// Rows aFirstRow..aLastRow of image column aColumn (of an image with runs)
// to aTarget, the screen address of row aLastRow, whose run goes on upwards
// in memory: each run of drawn pixels in it as one block. aPixels is the
// column's first packed pixel and moves past the column's pixels.
void CImage::CopyColumn(char* aTarget, unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn,
                        const unsigned short*& aPixels)
    {
    const unsigned int tmpFrom = iHeight - 1 - aLastRow;
    const unsigned int tmpTo = iHeight - 1 - aFirstRow;
    const unsigned int tmpBytesPerPixel = iBitsPerPixel / 8;
    const TRun* tmpEndRun = iRuns + iRunIndex[aColumn + 1];
    for (const TRun* tmpRun = iRuns + iRunIndex[aColumn]; tmpRun != tmpEndRun; aPixels += tmpRun->iLength, ++tmpRun)
        {
        unsigned int tmpRunFrom = 0;
        unsigned int tmpRunTo = 0;
        if (ClipRun(tmpRun->iStart, tmpRun->iLength, tmpFrom, tmpTo, tmpRunFrom, tmpRunTo))
            {
            CopyCells(aTarget + static_cast<size_t>(tmpRunFrom - tmpFrom) * tmpBytesPerPixel, aPixels + (tmpRunFrom - tmpRun->iStart),
                      tmpRunTo - tmpRunFrom + 1);
            }
        }
    }

// Rows aFirstRow..aLastRow of image column aColumn to aTarget, the screen
// address of row aLastRow, each row above aCellStep bytes further: the whole
// column, or each run of drawn pixels in it. aPixels as for CopyColumn.
void CImage::StepColumn(char* aTarget, ptrdiff_t aCellStep, unsigned int aFirstRow, unsigned int aLastRow,
                        unsigned int aColumn, const unsigned short*& aPixels)
    {
    const unsigned int tmpFrom = iHeight - 1 - aLastRow;
    const unsigned int tmpTo = iHeight - 1 - aFirstRow;
    if (iRunIndex == nullptr)
        {
        CopyCellsStepped(aTarget, aCellStep, iImageData + static_cast<size_t>(aColumn) * iHeight + tmpFrom,
                         tmpTo - tmpFrom + 1);
        return;
        }
    const TRun* tmpEndRun = iRuns + iRunIndex[aColumn + 1];
    for (const TRun* tmpRun = iRuns + iRunIndex[aColumn]; tmpRun != tmpEndRun; aPixels += tmpRun->iLength, ++tmpRun)
        {
        unsigned int tmpRunFrom = 0;
        unsigned int tmpRunTo = 0;
        if (ClipRun(tmpRun->iStart, tmpRun->iLength, tmpFrom, tmpTo, tmpRunFrom, tmpRunTo))
            {
            CopyCellsStepped(aTarget + static_cast<ptrdiff_t>(tmpRunFrom - tmpFrom) * aCellStep,
                             aCellStep, aPixels + (tmpRunFrom - tmpRun->iStart), tmpRunTo - tmpRunFrom + 1);
            }
        }
    }

// One column on a surface asked for its own place, pixel by pixel (from
// (aScreenX, aScreenY + aLastRow) up to (aScreenX, aScreenY + aFirstRow)),
// never past the surface's end. aPixels as for CopyColumn.
void CImage::DrawColumn(MFrameBuffer& aFrameBuffer, unsigned int aScreenX, unsigned int aScreenY,
                        unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn,
                        const unsigned short*& aPixels)
    {
    const unsigned int tmpCount = aLastRow - aFirstRow + 1;
    const unsigned int tmpFrom = iHeight - 1 - aLastRow;
    const unsigned int tmpTo = iHeight - 1 - aFirstRow;
    // The whole column as one run, or its runs of drawn pixels.
    const TRun tmpWhole = {static_cast<unsigned short>(tmpFrom), static_cast<unsigned short>(tmpCount)};
    const unsigned short* tmpWholePixels = iImageData + static_cast<size_t>(aColumn) * iHeight + tmpFrom;
    const bool tmpPacked = iRunIndex != nullptr;
    const TRun* tmpRun = tmpPacked ? iRuns + iRunIndex[aColumn] : &tmpWhole;
    const TRun* tmpEndRun = tmpPacked ? iRuns + iRunIndex[aColumn + 1] : &tmpWhole + 1;
    const unsigned short*& tmpPixels = tmpPacked ? aPixels : tmpWholePixels;
    for (; tmpRun != tmpEndRun; tmpPixels += tmpRun->iLength, ++tmpRun)
        {
        unsigned int tmpRunFrom = 0;
        unsigned int tmpRunTo = 0;
        if (!ClipRun(tmpRun->iStart, tmpRun->iLength, tmpFrom, tmpTo, tmpRunFrom, tmpRunTo))
            {
            continue;
            }
        for (unsigned int tmpAt = tmpRunFrom; tmpAt <= tmpRunTo; ++tmpAt)
            {
            aFrameBuffer.SetPixel(aScreenX, aScreenY + (iHeight - 1 - tmpAt), tmpPixels[tmpAt - tmpRun->iStart]);
            }
        }
    }
