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
      iBitsPerPixel(GetFrameBuffer().GetBitsPerPixel()), iTransparentColour(-1), iImageData(nullptr)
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
    for (unsigned int tmpY = 0; tmpY < iHeight; ++tmpY)
        {
        const unsigned char* tmpLine = static_cast<const unsigned char*>(aDecompressor.DecompressLine(tmpY));
        unsigned short* tmpOut = iImageData + (iHeight - 1 - tmpY);
        for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX, tmpLine += 3, tmpOut += iHeight)
            {
            *tmpOut = static_cast<unsigned short>(((tmpLine[0] & 0xF8u) << 8) | ((tmpLine[1] & 0xFCu) << 3) |
                                                  (tmpLine[2] >> 3));
            }
        }
    }

CImage::~CImage()
    {
    delete[] iImageData;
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
    const unsigned short* tmpSource = iImageData + static_cast<size_t>(aColumn) * iHeight + (iHeight - 1 - aLastRow);
    const unsigned int tmpCount = aLastRow - aFirstRow + 1;
    const unsigned int tmpBytesPerPixel = iBitsPerPixel / 8;
    const unsigned int tmpStart = aFrameBuffer.GetPixelOffset(aScreenX, aScreenY + aLastRow);
    const unsigned int tmpEnd = aFrameBuffer.GetPixelOffset(aScreenX, aScreenY + aFirstRow);
    if (tmpEnd != tmpStart + (tmpCount - 1) * tmpBytesPerPixel)
        {
        for (unsigned int tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            if (static_cast<int>(tmpSource[tmpAt]) != iTransparentColour)
                {
                aFrameBuffer.SetPixel(aScreenX, aScreenY + aLastRow - tmpAt, tmpSource[tmpAt]);
                }
            }
        return;
        }
    char* tmpTarget = aFrameBuffer.GetScreenBuffer() + tmpStart;
    if (iTransparentColour < 0)
        {
        memcpy(tmpTarget, tmpSource, static_cast<size_t>(tmpCount) * tmpBytesPerPixel);
        return;
        }
    // Four pixels at a time: lanes equal to the key take the screen's own
    // value back, the others the image's, without a branch per pixel.
    const uint64_t tmpKeys = static_cast<uint64_t>(static_cast<unsigned short>(iTransparentColour)) *
                             0x0001000100010001ull;
    const uint64_t tmpLow15 = 0x7FFF7FFF7FFF7FFFull;
    const uint64_t tmpTop = 0x8000800080008000ull;
    unsigned int tmpAt = 0;
    for (; tmpAt + 4 <= tmpCount; tmpAt += 4, tmpTarget += 8)
        {
        uint64_t tmpImage;
        uint64_t tmpScreen;
        memcpy(&tmpImage, tmpSource + tmpAt, 8);
        memcpy(&tmpScreen, tmpTarget, 8);
        const uint64_t tmpDiffer = tmpImage ^ tmpKeys;
        const uint64_t tmpNonZero = ((tmpDiffer & tmpLow15) + tmpLow15) | tmpDiffer;
        const uint64_t tmpKeyLanes = ((~tmpNonZero & tmpTop) >> 15) * 0xFFFFu;
        const uint64_t tmpResult = (tmpImage & ~tmpKeyLanes) | (tmpScreen & tmpKeyLanes);
        memcpy(tmpTarget, &tmpResult, 8);
        }
    const unsigned short tmpKey = static_cast<unsigned short>(iTransparentColour);
    for (; tmpAt < tmpCount; ++tmpAt, tmpTarget += 2)
        {
        if (tmpSource[tmpAt] != tmpKey)
            {
            memcpy(tmpTarget, tmpSource + tmpAt, 2);
            }
        }
    }
