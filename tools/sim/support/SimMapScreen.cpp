// The simulated navigation application's own screen: a plain map and its
// flash messages.
#include "tools/sim/support/SimMapScreen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dava/CDesktop.h"
#include "dava/MFont.h"
#include "dava/MFrameBuffer.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/support/NavPeer.h"

namespace
{
const TMonotonicTime KDefaultFlash = 3000;
const char KFlashCommand[] = "FlashMessageV01|";

long LogSize()
    {
    FILE* tmpLog = fopen(TDevicePath(KNavRequestLog).Ptr(), "rb");
    if (tmpLog == nullptr)
        {
        return 0;
        }
    fseek(tmpLog, 0, SEEK_END);
    const long tmpSize = ftell(tmpLog);
    fclose(tmpLog);
    return tmpSize < 0 ? 0 : tmpSize;
    }

void Fill(MFrameBuffer& aSurface, int aXFrom, int aYFrom, int aXTo, int aYTo, unsigned int aColour,
          unsigned int aRounding = 0)
    {
    const int tmpRight = static_cast<int>(aSurface.GetWidth()) - 1;
    const int tmpBottom = static_cast<int>(aSurface.GetHeight()) - 1;
    aXFrom = aXFrom < 0 ? 0 : aXFrom;
    aYFrom = aYFrom < 0 ? 0 : aYFrom;
    aXTo = aXTo > tmpRight ? tmpRight : aXTo;
    aYTo = aYTo > tmpBottom ? tmpBottom : aYTo;
    if (aXFrom > aXTo || aYFrom > aYTo)
        {
        return;
        }
    CDesktop::FillRect(aSurface, static_cast<unsigned int>(aXFrom), static_cast<unsigned int>(aYFrom),
                       static_cast<unsigned int>(aXTo), static_cast<unsigned int>(aYTo), aColour, aRounding);
    }
}

CFlashFeed::CFlashFeed() : iOffset(LogSize()), iShown{std::string(), 0}, iShownUntil(0)
    {
    }

void CFlashFeed::Poll(TMonotonicTime aNow)
    {
    FILE* tmpLog = fopen(TDevicePath(KNavRequestLog).Ptr(), "rb");
    if (tmpLog != nullptr)
        {
        if (fseek(tmpLog, 0, SEEK_END) == 0 && ftell(tmpLog) < iOffset)
            {
            iOffset = 0; // the log was started again
            iPartial.clear();
            }
        if (fseek(tmpLog, iOffset, SEEK_SET) == 0)
            {
            char tmpBuffer[4096];
            size_t tmpRead = 0;
            while ((tmpRead = fread(tmpBuffer, 1, sizeof(tmpBuffer), tmpLog)) > 0)
                {
                iOffset += static_cast<long>(tmpRead);
                iPartial.append(tmpBuffer, tmpRead);
                }
            }
        fclose(tmpLog);
        }
    size_t tmpEnd = 0;
    while ((tmpEnd = iPartial.find('\n')) != std::string::npos)
        {
        TFlash tmpFlash;
        if (ParseFlashRequest(iPartial.substr(0, tmpEnd), tmpFlash.iText, tmpFlash.iMilliseconds))
            {
            iWaiting.push_back(tmpFlash);
            }
        iPartial.erase(0, tmpEnd + 1);
        }
    Current(aNow);
    }

std::string CFlashFeed::Current(TMonotonicTime aNow)
    {
    if (iShownUntil != 0 && aNow >= iShownUntil)
        {
        iShownUntil = 0;
        }
    if (iShownUntil == 0 && !iWaiting.empty())
        {
        iShown = iWaiting.front();
        iWaiting.pop_front();
        iShownUntil = aNow + iShown.iMilliseconds;
        }
    return iShownUntil != 0 ? iShown.iText : std::string();
    }

bool ParseFlashRequest(const std::string& aLine, std::string& aText, TMonotonicTime& aMilliseconds)
    {
    if (aLine.compare(0, strlen(KFlashCommand), KFlashCommand) != 0)
        {
        return false;
        }
    const std::string tmpRest = aLine.substr(strlen(KFlashCommand));
    const size_t tmpBar = tmpRest.rfind('|');
    aText = tmpBar == std::string::npos ? tmpRest : tmpRest.substr(0, tmpBar);
    aMilliseconds = KDefaultFlash;
    if (tmpBar != std::string::npos)
        {
        char* tmpEnd = nullptr;
        const long tmpValue = strtol(tmpRest.c_str() + tmpBar + 1, &tmpEnd, 10);
        if (tmpEnd != tmpRest.c_str() + tmpBar + 1 && *tmpEnd == '\0' && tmpValue > 0 && tmpValue <= 60000)
            {
            aMilliseconds = static_cast<TMonotonicTime>(tmpValue);
            }
        else
            {
            aText = tmpRest; // the last field is part of the text
            }
        }
    return true;
    }

void DrawMapScreen(MFrameBuffer& aSurface, MFont* aFont, const std::string& aMessage)
    {
    const int tmpW = static_cast<int>(aSurface.GetWidth());
    const int tmpH = static_cast<int>(aSurface.GetHeight());
    // Land, two roads crossing, the route along one of them and the car on it.
    Fill(aSurface, 0, 0, tmpW - 1, tmpH - 1, MakeRGB565(236, 232, 214));
    Fill(aSurface, 0, tmpH / 2 - 9, tmpW - 1, tmpH / 2 + 9, MakeRGB565(255, 255, 255));
    Fill(aSurface, tmpW / 3 - 7, 0, tmpW / 3 + 7, tmpH - 1, MakeRGB565(255, 255, 255));
    Fill(aSurface, tmpW / 3 - 3, tmpH / 2, tmpW / 3 + 3, tmpH - 1, MakeRGB565(64, 128, 232));
    Fill(aSurface, tmpW / 3 - 8, tmpH * 3 / 4 - 8, tmpW / 3 + 8, tmpH * 3 / 4 + 8, MakeRGB565(232, 64, 32), 4);
    // The bar along the top.
    Fill(aSurface, 0, 0, tmpW - 1, 19, MakeRGB565(40, 48, 64));
    if (aFont != nullptr)
        {
        aFont->Render(aSurface, "Map", 4, 3, KWhite);
        }
    if (aMessage.empty())
        {
        return;
        }
    const int tmpTextWidth = aFont != nullptr ? static_cast<int>(aFont->GetStringWidth(aMessage.c_str())) : 0;
    const int tmpBoxWidth = tmpTextWidth + 24 < tmpW - 16 ? tmpTextWidth + 24 : tmpW - 16;
    const int tmpLeft = (tmpW - tmpBoxWidth) / 2;
    const int tmpTop = tmpH - 52;
    Fill(aSurface, tmpLeft, tmpTop, tmpLeft + tmpBoxWidth - 1, tmpTop + 33, MakeRGB565(24, 24, 24), 4);
    if (aFont != nullptr)
        {
        const int tmpX = tmpLeft + (tmpBoxWidth - tmpTextWidth) / 2;
        aFont->Render(aSurface, aMessage.c_str(), static_cast<unsigned int>(tmpX > tmpLeft ? tmpX : tmpLeft + 4),
                      static_cast<unsigned int>(tmpTop + 10), KWhite);
        }
    }

int32_t ReadScreenOwner()
    {
    FILE* tmpWord = fopen(TDevicePath(KUIRegistrationFile).Ptr(), "rb");
    if (tmpWord == nullptr)
        {
        return 0;
        }
    unsigned char tmpBytes[4] = {0, 0, 0, 0};
    const bool tmpRead = fread(tmpBytes, 1, sizeof(tmpBytes), tmpWord) == sizeof(tmpBytes);
    fclose(tmpWord);
    if (!tmpRead)
        {
        return 0;
        }
    return static_cast<int32_t>(static_cast<uint32_t>(tmpBytes[0]) | (static_cast<uint32_t>(tmpBytes[1]) << 8) |
                                (static_cast<uint32_t>(tmpBytes[2]) << 16) | (static_cast<uint32_t>(tmpBytes[3]) << 24));
    }
