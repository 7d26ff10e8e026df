#include "dava/MImage.h"

#include <new>

#include "dava/CBMPDecompressor.h"
#include "dava/CImage.h"
#include "lib/ContractCheck.h"

namespace
{
bool IsImageDepth(unsigned int aBitsPerPixel)
    {
    return aBitsPerPixel == 4 || aBitsPerPixel == 8 || aBitsPerPixel == 16 || aBitsPerPixel == 24;
    }
}

MImage* MImage::CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue)
    {
    CBMPDecompressor tmpDecompressor;
    if (!tmpDecompressor.Initisalize(aFile))
        {
        return nullptr;
        }
    if (tmpDecompressor.IsMonochome() || !IsImageDepth(tmpDecompressor.GetBitsPerPixel()))
        {
        tmpDecompressor.Release();
        return nullptr;
        }
    MImage* tmpResult = new (std::nothrow) CImage(tmpDecompressor, aRed, aGreen, aBlue);
    FM_CHECK(__null != tmpResult);
    tmpDecompressor.Release();
    return tmpResult;
    }
