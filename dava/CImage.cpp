#include "dava/CImage.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "dava/CBMPDecompressor.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/MFrameBuffer.h"
#include "lib/ContractCheck.h"

CImage::CImage(CBMPDecompressor& aDecompressor, int aRed, int aGreen, int aBlue)
    : iWidth(aDecompressor.GetWidth()), iHeight(aDecompressor.GetHeight()),
      iBitsPerPixel(GetFrameBuffer().GetBitsPerPixel()), iTransparentColour(-1), iImageData(nullptr),
      iHasKeyPixels(false), iAlphaMask(nullptr), iComplete(false)
    {
    if (aRed >= 0)
        {
        iTransparentColour = static_cast<int>(MakeRGB565(static_cast<unsigned int>(aRed),
                                                         static_cast<unsigned int>(aGreen),
                                                         static_cast<unsigned int>(aBlue)));
        }
    iImageData = new (std::nothrow) unsigned short[static_cast<size_t>(iWidth) * iHeight];
    FM_CHECK(16 == iBitsPerPixel);
    FM_CHECK(!aDecompressor.IsMonochome());
    FM_CHECK(__null != iImageData);
    Decode(aDecompressor);
    }

CImage::~CImage()
    {
    delete[] iImageData;
    delete[] iAlphaMask;
    }

// Each stored row goes straight into its place in every column. A file
// whose alpha is 0 everywhere carries no alpha at all (writers that leave
// the fourth byte empty): its pixels are all drawn.
void CImage::Decode(CBMPDecompressor& aDecompressor)
    {
    const size_t tmpPixels = static_cast<size_t>(iWidth) * iHeight;
    unsigned char* tmpAlpha = nullptr;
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
        if (!aDecompressor.ReadRowRgb565(iImageData + (iHeight - 1 - tmpLine), iHeight, tmpAlpha))
            {
            break;
            }
        if (tmpAlpha != nullptr)
            {
            MarkTransparent(tmpLine, tmpAlpha, tmpSawAlpha);
            }
        }
    delete[] tmpAlpha;
    if (!tmpSawAlpha)
        {
        delete[] iAlphaMask;
        iAlphaMask = nullptr;
        }
    iComplete = tmpRows == iHeight;
    if (!iComplete)
        {
        // Never show what the allocation held before.
        memset(iImageData, 0, tmpPixels * sizeof(unsigned short));
        return;
        }
    if (iTransparentColour >= 0)
        {
        const unsigned short tmpKey = static_cast<unsigned short>(iTransparentColour);
        for (size_t tmpAt = 0; tmpAt < tmpPixels && !iHasKeyPixels; ++tmpAt)
            {
            iHasKeyPixels = iImageData[tmpAt] == tmpKey;
            }
        }
    }

void CImage::MarkTransparent(unsigned int aLine, const unsigned char* aAlpha, bool& aSawAlpha)
    {
    for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
        {
        if (aAlpha[tmpX] != 0)
            {
            aSawAlpha = true;
            continue;
            }
        if (iAlphaMask == nullptr)
            {
            const size_t tmpBytes = (static_cast<size_t>(iWidth) * iHeight + 7) / 8;
            iAlphaMask = new (std::nothrow) unsigned char[tmpBytes];
            FM_CHECK(__null != iAlphaMask);
            memset(iAlphaMask, 0, tmpBytes);
            }
        const size_t tmpIndex = static_cast<size_t>(tmpX) * iHeight + (iHeight - 1 - aLine);
        iAlphaMask[tmpIndex / 8] = static_cast<unsigned char>(iAlphaMask[tmpIndex / 8] | (1u << (tmpIndex % 8)));
        }
    }

bool CImage::IsMasked(size_t aIndex) const
    {
    return (iAlphaMask[aIndex / 8] >> (aIndex % 8)) & 1u;
    }

size_t CImage::GetMemorySize() const
    {
    const size_t tmpPixels = static_cast<size_t>(iWidth) * iHeight;
    return sizeof(*this) + tmpPixels * sizeof(unsigned short) + (iAlphaMask != nullptr ? (tmpPixels + 7) / 8 : 0);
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
    for (unsigned int tmpColumn = 0; tmpColumn < iWidth; ++tmpColumn)
        {
        DrawColumn(aFrameBuffer, aX + tmpColumn, aY, 0, iHeight - 1, tmpColumn);
        }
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
    for (unsigned int tmpColumn = aFromX; tmpColumn <= aToX; ++tmpColumn)
        {
        DrawColumn(aFrameBuffer, aX + tmpColumn, aY, aFromY, aToY, tmpColumn);
        }
    return true;
    }

// Screen pixels (aScreenX, aScreenY + aLastRow) up to (aScreenX, aScreenY +
// aFirstRow) follow each other in memory on a column-ordered surface, as do
// the image's values of those rows, so the column is one block. A surface
// kept in another order is drawn pixel by pixel instead, never past its end.
void CImage::DrawColumn(MFrameBuffer& aFrameBuffer, unsigned int aScreenX, unsigned int aScreenY,
                        unsigned int aFirstRow, unsigned int aLastRow, unsigned int aColumn)
    {
    const size_t tmpIndex = static_cast<size_t>(aColumn) * iHeight + (iHeight - 1 - aLastRow);
    const unsigned short* tmpSource = iImageData + tmpIndex;
    const unsigned int tmpCount = aLastRow - aFirstRow + 1;
    const unsigned int tmpBytesPerPixel = iBitsPerPixel / 8;
    const unsigned int tmpStart = aFrameBuffer.GetPixelOffset(aScreenX, aScreenY + aLastRow);
    const unsigned int tmpEnd = aFrameBuffer.GetPixelOffset(aScreenX, aScreenY + aFirstRow);
    if (tmpEnd != tmpStart + (tmpCount - 1) * tmpBytesPerPixel)
        {
        for (unsigned int tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            const bool tmpKeyed = iHasKeyPixels && static_cast<int>(tmpSource[tmpAt]) == iTransparentColour;
            if (!tmpKeyed && (iAlphaMask == nullptr || !IsMasked(tmpIndex + tmpAt)))
                {
                aFrameBuffer.SetPixel(aScreenX, aScreenY + aLastRow - tmpAt, tmpSource[tmpAt]);
                }
            }
        return;
        }
    char* tmpTarget = aFrameBuffer.GetScreenBuffer() + tmpStart;
    if (iAlphaMask != nullptr)
        {
        DrawMaskedRun(tmpTarget, tmpSource, tmpIndex, tmpCount);
        return;
        }
    if (!iHasKeyPixels)
        {
        memcpy(tmpTarget, tmpSource, static_cast<size_t>(tmpCount) * tmpBytesPerPixel);
        return;
        }
    DrawKeyedRun(tmpTarget, tmpSource, tmpCount);
    }

// Four pixels at a time: lanes equal to the key take the screen's own value
// back, the others the image's, without a branch per pixel.
void CImage::DrawKeyedRun(char* aTarget, const unsigned short* aSource, unsigned int aCount)
    {
    const uint64_t tmpKeys = static_cast<uint64_t>(static_cast<unsigned short>(iTransparentColour)) *
                             0x0001000100010001ull;
    const uint64_t tmpLow15 = 0x7FFF7FFF7FFF7FFFull;
    const uint64_t tmpTop = 0x8000800080008000ull;
    unsigned int tmpAt = 0;
    for (; tmpAt + 4 <= aCount; tmpAt += 4, aTarget += 8)
        {
        uint64_t tmpImage;
        uint64_t tmpScreen;
        memcpy(&tmpImage, aSource + tmpAt, 8);
        memcpy(&tmpScreen, aTarget, 8);
        const uint64_t tmpDiffer = tmpImage ^ tmpKeys;
        const uint64_t tmpNonZero = ((tmpDiffer & tmpLow15) + tmpLow15) | tmpDiffer;
        const uint64_t tmpKeyLanes = ((~tmpNonZero & tmpTop) >> 15) * 0xFFFFu;
        const uint64_t tmpResult = (tmpImage & ~tmpKeyLanes) | (tmpScreen & tmpKeyLanes);
        memcpy(aTarget, &tmpResult, 8);
        }
    const unsigned short tmpKey = static_cast<unsigned short>(iTransparentColour);
    for (; tmpAt < aCount; ++tmpAt, aTarget += 2)
        {
        if (aSource[tmpAt] != tmpKey)
            {
            memcpy(aTarget, aSource + tmpAt, 2);
            }
        }
    }

// Pixels with alpha 0, and pixels of the key, keep the screen's value.
void CImage::DrawMaskedRun(char* aTarget, const unsigned short* aSource, size_t aIndex, unsigned int aCount)
    {
    for (unsigned int tmpAt = 0; tmpAt < aCount; ++tmpAt, aTarget += 2)
        {
        const bool tmpKeyed = iHasKeyPixels && static_cast<int>(aSource[tmpAt]) == iTransparentColour;
        if (!tmpKeyed && !IsMasked(aIndex + tmpAt))
            {
            memcpy(aTarget, aSource + tmpAt, 2);
            }
        }
    }
