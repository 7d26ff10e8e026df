#include "dava/MImage.h"

#include <stdio.h>

#include <new>

#include "dava/CBMPDecompressor.h"
#include "dava/CImage.h"
#include "lib/ContractCheck.h"

namespace
{
const unsigned int KNoLimit = 0xFFFFFFFFu;

void CopyReason(const char* aText, char* aReason, unsigned int aReasonSize)
    {
    if (aReason != nullptr && aReasonSize > 0)
        {
        snprintf(aReason, aReasonSize, "%s", aText);
        }
    }
}

MImage* MImage::CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue)
    {
    return CreateBMPImage(aFile, aRed, aGreen, aBlue, KNoLimit, KNoLimit, nullptr, 0);
    }

MImage* MImage::CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue, unsigned int aMaxWidth,
                               unsigned int aMaxHeight, char* aReason, unsigned int aReasonSize)
    {
    CopyReason("", aReason, aReasonSize);
    CBMPDecompressor tmpDecompressor;
    if (!tmpDecompressor.Initisalize(aFile, aMaxWidth, aMaxHeight))
        {
        CopyReason(tmpDecompressor.GetRefusalText(), aReason, aReasonSize);
        return nullptr;
        }
    if (tmpDecompressor.IsMonochome())
        {
        tmpDecompressor.Refuse(EBmpDepth);
        CopyReason(tmpDecompressor.GetRefusalText(), aReason, aReasonSize);
        return nullptr;
        }
    CImage* tmpResult = new (std::nothrow) CImage(tmpDecompressor, aRed, aGreen, aBlue);
    FM_CHECK(__null != tmpResult);
    tmpDecompressor.Release();
    if (!tmpResult->IsComplete())
        {
        delete tmpResult;
        CopyReason("pixel rows cut short while read", aReason, aReasonSize);
        return nullptr;
        }
    return tmpResult;
    }
