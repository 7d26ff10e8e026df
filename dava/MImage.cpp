// Making pictures from BMP files (MImage::CreateBMPImage), with the reason
// of a refusal, and drawing a BMP straight from its file without keeping it.
#include "dava/MImage.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "dava/CBMPDecompressor.h"
#include "dava/CImage.h"
#include "dava/MFrameBuffer.h"
#include "lib/ContractCheck.h"

namespace
{
void Report(const TBmpRefusal& aWhy, TBmpRefusal* aRefusal)
    {
    if (aRefusal != nullptr)
        {
        *aRefusal = aWhy;
        }
    }

void Report(EBmpRefusal aWhy, TBmpRefusal* aRefusal)
    {
    if (aRefusal != nullptr)
        {
        memset(aRefusal, 0, sizeof(*aRefusal));
        aRefusal->iRefusal = aWhy;
        }
    }

// Reads the headers of the BMP open on aFile for aRequest; false, with the
// refusal, when it is refused.
bool Open(CBMPDecompressor& aDecompressor, int aFile, const TImageRequest& aRequest, TBmpRefusal* aRefusal)
    {
    Report(EBmpAccepted, aRefusal);
    if (!aDecompressor.Initisalize(aFile, aRequest.iMaxWidth, aRequest.iMaxHeight))
        {
        Report(aDecompressor.GetRefusalDetails(), aRefusal);
        return false;
        }
    if (aDecompressor.IsMonochome())
        {
        aDecompressor.Refuse(EBmpDepth);
        Report(aDecompressor.GetRefusalDetails(), aRefusal);
        return false;
        }
    return true;
    }

// The image of an opened decoder; null, with the reason, when the file
// ended before its rows did.
MImage* MakeImage(CBMPDecompressor& aDecompressor, const TImageRequest& aRequest, TBmpRefusal* aRefusal)
    {
    aDecompressor.KeepLines(aRequest.iFirstLine, aRequest.iLines);
    CImage* tmpResult =
        new (std::nothrow) CImage(aDecompressor, aRequest.iRed, aRequest.iGreen, aRequest.iBlue, aRequest.iRows);
    FM_CHECK(__null != tmpResult);
    aDecompressor.Release();
    if (!tmpResult->IsComplete())
        {
        delete tmpResult;
        Report(EBmpRowsCutShort, aRefusal);
        return nullptr;
        }
    return tmpResult;
    }
}

bool SurfaceKeepsRows(MFrameBuffer& aSurface)
    {
    TSurfaceSteps tmpSteps;
    if (aSurface.GetSteps(tmpSteps))
        {
        return tmpSteps.iColumnStep == 2;
        }
    return aSurface.GetWidth() > 1 && aSurface.GetHeight() > 0 &&
           aSurface.GetPixelOffset(1, 0) == aSurface.GetPixelOffset(0, 0) + 2;
    }

MImage* MImage::CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue)
    {
    TImageRequest tmpRequest;
    tmpRequest.iRed = aRed;
    tmpRequest.iGreen = aGreen;
    tmpRequest.iBlue = aBlue;
    return CreateBMPImage(aFile, tmpRequest, nullptr);
    }

MImage* MImage::CreateBMPImage(int aFile, const TImageRequest& aRequest, TBmpRefusal* aRefusal)
    {
    CBMPDecompressor tmpDecompressor;
    if (!Open(tmpDecompressor, aFile, aRequest, aRefusal))
        {
        return nullptr;
        }
    return MakeImage(tmpDecompressor, aRequest, aRefusal);
    }

// Each row is converted straight into the surface, through the address step
// between the row's first two pixels when its last pixel lies where that
// step puts it; else into one line of RGB565 values set pixel by pixel.
bool MImage::DrawBMPFile(int aFile, const TImageRequest& aRequest, MFrameBuffer& aFrameBuffer, unsigned int aX,
                         unsigned int aY, TBmpRefusal* aRefusal)
    {
    TImageRequest tmpWhole = aRequest;
    tmpWhole.iFirstLine = 0;
    tmpWhole.iLines = 0xFFFFFFFFu;
    CBMPDecompressor tmpDecompressor;
    if (!Open(tmpDecompressor, aFile, tmpWhole, aRefusal))
        {
        return false;
        }
    if (tmpDecompressor.HasAlpha())
        {
        // Whether alpha counts is known only once every row is read.
        tmpWhole.iRows = SurfaceKeepsRows(aFrameBuffer);
        MImage* tmpImage = MakeImage(tmpDecompressor, tmpWhole, aRefusal);
        const bool tmpDrawn = tmpImage != nullptr && tmpImage->Render(aFrameBuffer, aX, aY);
        delete tmpImage;
        return tmpDrawn;
        }
    const unsigned int tmpWidth = tmpDecompressor.GetWidth();
    const unsigned int tmpHeight = tmpDecompressor.GetHeight();
    const unsigned int tmpSurfaceWidth = aFrameBuffer.GetWidth();
    const unsigned int tmpSurfaceHeight = aFrameBuffer.GetHeight();
    if (tmpWidth == 0 || tmpHeight == 0 || tmpWidth > tmpSurfaceWidth || aX > tmpSurfaceWidth - tmpWidth ||
        tmpHeight > tmpSurfaceHeight || aY > tmpSurfaceHeight - tmpHeight)
        {
        return false;
        }
    unsigned short* tmpLine = new (std::nothrow) unsigned short[tmpWidth];
    FM_CHECK(__null != tmpLine);
    const int tmpKey = aRequest.iRed < 0 ? -1
                                         : static_cast<int>(MakeRGB565(static_cast<unsigned int>(aRequest.iRed),
                                                                       static_cast<unsigned int>(aRequest.iGreen),
                                                                       static_cast<unsigned int>(aRequest.iBlue)));
    char* tmpBuffer = aFrameBuffer.GetScreenBuffer();
    unsigned int tmpRows = 0;
    for (; tmpRows < tmpHeight; ++tmpRows)
        {
        const unsigned int tmpY = aY + tmpDecompressor.NextLine();
        const long tmpFirst = aFrameBuffer.GetPixelOffset(aX, tmpY);
        const long tmpSecond = tmpWidth > 1 ? aFrameBuffer.GetPixelOffset(aX + 1, tmpY) : tmpFirst + 2;
        const long tmpLast = aFrameBuffer.GetPixelOffset(aX + tmpWidth - 1, tmpY);
        const long tmpStep = tmpSecond - tmpFirst;
        // Pixel values are 2-byte aligned in every surface's memory; a row
        // whose pixels step evenly is written in place as it is converted.
        const bool tmpStepped = tmpLast == tmpFirst + tmpStep * static_cast<long>(tmpWidth - 1) && tmpStep % 2 == 0 &&
                                reinterpret_cast<uintptr_t>(tmpBuffer + tmpFirst) % 2 == 0;
        if (tmpStepped)
            {
            unsigned short* tmpTarget = reinterpret_cast<unsigned short*>(tmpBuffer + tmpFirst);
            if (!tmpDecompressor.ReadRowRgb565(tmpTarget, tmpStep / 2, nullptr, tmpKey))
                {
                break;
                }
            continue;
            }
        if (!tmpDecompressor.ReadRowRgb565(tmpLine, 1, nullptr))
            {
            break;
            }
        for (unsigned int tmpX = 0; tmpX < tmpWidth; ++tmpX)
            {
            if (static_cast<int>(tmpLine[tmpX]) != tmpKey)
                {
                aFrameBuffer.SetPixel(aX + tmpX, tmpY, tmpLine[tmpX]);
                }
            }
        }
    delete[] tmpLine;
    if (tmpRows < tmpHeight)
        {
        Report(EBmpRowsCutShort, aRefusal);
        return false;
        }
    return true;
    }
