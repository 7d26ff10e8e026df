// The menu pages: drawing each page's buttons and texts, and the page surface
// they are drawn on and shown from in the settings' rotation mode.
#include "app/MenuPages.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/MapFolder.h"
#include "app/MenuGeometry.h"
#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "dava/CBitmappedFont.h"
#include "dava/CDesktop.h"
#include "dava/CImageCache.h"
#include "dava/CPagePresenter.h"
#include "dava/CVirtualScreen.h"
#include "dava/MFont.h"
#include "dava/MImage.h"
#include "dava/TextCodes.h"
#include "lib/DeviceRoot.h"

namespace
{
// Character codes a drawn text is decoded into at most (a status line of
// two menu texts fits).
const unsigned int KMaxTextCodes = 2 * KMenuTextSize + 8;
const int KIconWidth = 78;
// Left edge of the status lines in the bottom band.
const int KStatusLeft = 4;
const int KCustomIconSize = 22;
const int KPathSize = 512;

// The kept pictures' budget, the same on every screen: at 320 x 240 the
// background's two visible bands (64 lines in all) and a page of icons
// (64 KB); on a larger screen, whose virtual screen takes up to 105 KB more,
// the wider bands leave room for most of a page of icons (a tap there reads
// an icon or so again from its stored file).
const size_t KPictureBudget = size_t{320} * 64 * 2 + size_t{64} * 1024;

int Max0(int aValue)
    {
    return aValue < 0 ? 0 : aValue;
    }

// Adds the rectangle (as far as it is on the surface) to the changes that
// aChanges tracks, when there is one.
void TouchArea(CPagePresenter* aChanges, MFrameBuffer& aScreen, int aXFrom, int aYFrom, int aXTo, int aYTo)
    {
    if (aChanges != nullptr)
        {
        aChanges->NoteChange(aScreen, aXFrom, aYFrom, aXTo, aYTo);
        }
    }

// An image drawn at (aX, aY) sets pixels inside its own size only.
void TouchImage(CPagePresenter& aChanges, MFrameBuffer& aScreen, MImage& aImage, unsigned int aX, unsigned int aY)
    {
    const int tmpX = static_cast<int>(aX);
    const int tmpY = static_cast<int>(aY);
    TouchArea(&aChanges, aScreen, tmpX, tmpY, tmpX + static_cast<int>(aImage.GetWidth()) - 1,
              tmpY + static_cast<int>(aImage.GetHeight()) - 1);
    }

// aFirst, aSecond and aThird one after the other in aOut, cut to aSize - 1
// bytes and ended with a zero byte, as snprintf's "%s%s%s" would give them
// (without its formatting work at every draw); returns the full length.
size_t JoinText(char* aOut, size_t aSize, const char* aFirst, const char* aSecond = "", const char* aThird = "")
    {
    const char* const tmpParts[3] = {aFirst, aSecond, aThird};
    size_t tmpLength = 0;
    for (const char* tmpPart : tmpParts)
        {
        for (; *tmpPart != '\0'; ++tmpPart, ++tmpLength)
            {
            if (tmpLength + 1 < aSize)
                {
                aOut[tmpLength] = *tmpPart;
                }
            }
        }
    if (aSize > 0)
        {
        aOut[tmpLength < aSize ? tmpLength : aSize - 1] = '\0';
        }
    return tmpLength;
    }

void DrawImage(CMenuPages& aPages, MFrameBuffer& aScreen, const char* aPath, int aX, int aY)
    {
    MImage* tmpImage = PageImage(aPages, aScreen, aPath, true);
    if (tmpImage == nullptr)
        {
        return;
        }
    tmpImage->Render(aScreen, static_cast<unsigned int>(Max0(aX)), static_cast<unsigned int>(Max0(aY)));
    TouchImage(aPages.Presenter(), aScreen, *tmpImage, static_cast<unsigned int>(Max0(aX)),
               static_cast<unsigned int>(Max0(aY)));
    }

}

void DrawPageText(MFrameBuffer& aScreen, MFont* aFont, const char* aText, int aX, int aY, unsigned int aColour,
                  CPagePresenter* aChanges, TPixelRect* aInk)
    {
    TPixelRect tmpInk = {0, 0, -1, -1};
    if (aInk != nullptr)
        {
        *aInk = tmpInk;
        }
    if (aFont == nullptr)
        {
        return;
        }
    const bool tmpTracking = aInk != nullptr || (aChanges != nullptr && aChanges->IsTracking());
    if (tmpTracking)
        {
        CBitmappedFont::StartInkBox();
        }
    const unsigned int tmpX = static_cast<unsigned int>(Max0(aX));
    const unsigned int tmpY = static_cast<unsigned int>(Max0(aY));
    if (NeedsDecoding(aText))
        {
        // A name as typed, UTF-8 or Windows-1252: drawn as its characters.
        unsigned int tmpCodes[KMaxTextCodes];
        DecodeText(aText, tmpCodes, KMaxTextCodes);
        aFont->Render(aScreen, tmpCodes, tmpX, tmpY, aColour);
        }
    else
        {
        aFont->Render(aScreen, aText, tmpX, tmpY, aColour);
        }
    unsigned int tmpBox[4] = {0, 0, 0, 0};
    if (!tmpTracking || !CBitmappedFont::TakeInkBox(tmpBox[0], tmpBox[1], tmpBox[2], tmpBox[3]))
        {
        return;
        }
    tmpInk = {static_cast<int>(tmpBox[0]), static_cast<int>(tmpBox[1]), static_cast<int>(tmpBox[2]),
              static_cast<int>(tmpBox[3])};
    TouchArea(aChanges, aScreen, tmpInk.iXFrom, tmpInk.iYFrom, tmpInk.iXTo, tmpInk.iYTo);
    if (aInk != nullptr)
        {
        *aInk = tmpInk;
        }
    }

namespace
{
// aText's width, or with aHeight its height, as DrawPageText draws it.
int Measure(MFont* aFont, const char* aText, bool aHeight)
    {
    if (aFont == nullptr)
        {
        return 0;
        }
    if (!NeedsDecoding(aText))
        {
        return static_cast<int>(aHeight ? aFont->GetStringHeight(aText) : aFont->GetStringWidth(aText));
        }
    unsigned int tmpCodes[KMaxTextCodes];
    DecodeText(aText, tmpCodes, KMaxTextCodes);
    return static_cast<int>(aHeight ? aFont->GetStringHeight(tmpCodes) : aFont->GetStringWidth(tmpCodes));
    }
}

int PageTextWidth(MFont* aFont, const char* aText)
    {
    return Measure(aFont, aText, false);
    }

int PageTextHeight(MFont* aFont, const char* aText)
    {
    return Measure(aFont, aText, true);
    }

namespace
{
bool InsideSurface(MFrameBuffer& aScreen, int aX, int aY, int aWidth, int aHeight)
    {
    return aX >= 0 && aY >= 0 && aX + aWidth <= static_cast<int>(aScreen.GetWidth()) &&
           aY + aHeight <= static_cast<int>(aScreen.GetHeight());
    }

// The custom category's own 22 x 22 icon from the map folder, doubled in
// place to 44 x 44.
void DrawCustomIcon(CMenuPages& aPages, MFrameBuffer& aScreen, const TMenuEntry& aEntry, int aX, int aY,
                    CMapFolder& aMapFolder)
    {
    // The name becomes a file name in the map folder; a name that could
    // reach outside that folder gets no icon of its own.
    if (!IsSafeCategoryFileName(aEntry.iLabel) || !aMapFolder.Get())
        {
        return;
        }
    char tmpPath[KPathSize];
    const int tmpLength = snprintf(tmpPath, sizeof(tmpPath), "%s%s.bmp", aMapFolder.Folder(), aEntry.iLabel);
    if (tmpLength < 0 || tmpLength >= KPathSize)
        {
        return;
        }
    MImage* tmpImage = PageImage(aPages, aScreen, tmpPath, false);
    if (tmpImage == nullptr)
        {
        return;
        }
    const bool tmpDrawn = tmpImage->Render(aScreen, static_cast<unsigned int>(Max0(aX)),
                                           static_cast<unsigned int>(Max0(aY)));
    TouchImage(aPages.Presenter(), aScreen, *tmpImage, static_cast<unsigned int>(Max0(aX)),
               static_cast<unsigned int>(Max0(aY)));
    const int tmpDoubled = 2 * KCustomIconSize;
    if (!tmpDrawn || !InsideSurface(aScreen, aX, aY, tmpDoubled, tmpDoubled))
        {
        return;
        }
    TouchArea(&aPages.Presenter(), aScreen, aX, aY, aX + tmpDoubled - 1, aY + tmpDoubled - 1);
    // From the far corner backwards: every source pixel is read before it
    // is overwritten.
    for (int tmpI = tmpDoubled - 1; tmpI >= 0; --tmpI)
        {
        for (int tmpJ = tmpDoubled - 1; tmpJ >= 0; --tmpJ)
            {
            aScreen.SetPixel(aX + tmpI, aY + tmpJ, aScreen.GetPixel(aX + tmpI / 2, aY + tmpJ / 2));
            }
        }
    }

}

void FillPageRect(MFrameBuffer& aScreen, int aXFrom, int aYFrom, int aXTo, int aYTo, unsigned int aColour,
                  unsigned int aRounding, CPagePresenter* aChanges)
    {
    TouchArea(aChanges, aScreen, aXFrom, aYFrom, aXTo, aYTo);
    // Keep every rectangle on the surface.
    const TPixelRect tmpRect = ClipToSurface(aScreen, aXFrom, aYFrom, aXTo, aYTo);
    if (tmpRect.IsEmpty())
        {
        return;
        }
    CDesktop::FillRect(aScreen, static_cast<unsigned int>(tmpRect.iXFrom), static_cast<unsigned int>(tmpRect.iYFrom),
                       static_cast<unsigned int>(tmpRect.iXTo), static_cast<unsigned int>(tmpRect.iYTo), aColour,
                       aRounding);
    }

namespace
{
// Corner indent of a button's rounded fill: its outer four columns at
// either side are shortened, the columns between are filled full height.
const int KButtonRounding = 4;
const int KButtonIndentedColumns = 4;

// The rectangle that button aButton's fill covers, on the surface.
TPixelRect ButtonFillRect(const TLayout& aLayout, MFrameBuffer& aScreen, int aButton)
    {
    int tmpX = 0;
    int tmpY = 0;
    ButtonPosition(aLayout, aButton, tmpX, tmpY);
    return ClipToSurface(aScreen, tmpX, tmpY, tmpX + aLayout.iButtonWidth - 1, tmpY + aLayout.iButtonHeight - 1);
    }

// The rectangle of Cancel's fill.
TPixelRect CancelFillRect(const TLayout& aLayout)
    {
    const int tmpW = aLayout.iLayoutWidth;
    const int tmpH = aLayout.iLayoutHeight;
    const TPixelRect tmpFill = {tmpW - aLayout.iCancelWidth - 3, tmpH - aLayout.iBottomBandHeight + 5, tmpW - 3,
                                tmpH - 3};
    return tmpFill;
    }

// The timer's button shows a cross over its stopwatch while the timer is on.
bool HasCross(const TMenuEntry& aEntry, const TSettings& aSettings)
    {
    return aEntry.iValue == KValueToggleTimer && aSettings.iTimerSetting == 1;
    }

// Top left corner of the custom icon of a button at (aX, aY).
void CustomIconCorner(const TLayout& aLayout, int aX, int aY, int& aIconX, int& aIconY)
    {
    aIconX = aX + (aLayout.iButtonWidth - KIconWidth) / 2 + 11;
    aIconY = aY + 7;
    }

bool Overlap(const TPixelRect& aFirst, const TPixelRect& aSecond)
    {
    return aFirst.iXFrom <= aSecond.iXTo && aSecond.iXFrom <= aFirst.iXTo && aFirst.iYFrom <= aSecond.iYTo &&
           aSecond.iYFrom <= aFirst.iYTo;
    }

// Fills aArea with aColour except inside the rectangles aSkip[0..aSkipCount)
// (each inside aArea): column spans in which the same rectangles lie are
// filled between them, rectangle by rectangle.
void FillAround(MFrameBuffer& aScreen, const TPixelRect& aArea, const TPixelRect* aSkip, int aSkipCount,
                unsigned int aColour)
    {
    // Every column where a span starts, in order.
    int tmpStarts[2 * 6 + 2];
    int tmpStartCount = 0;
    tmpStarts[tmpStartCount++] = aArea.iXFrom;
    for (int tmpIndex = 0; tmpIndex < aSkipCount; ++tmpIndex)
        {
        tmpStarts[tmpStartCount++] = aSkip[tmpIndex].iXFrom;
        tmpStarts[tmpStartCount++] = aSkip[tmpIndex].iXTo + 1;
        }
    for (int tmpI = 1; tmpI < tmpStartCount; ++tmpI)
        {
        for (int tmpJ = tmpI; tmpJ > 0 && tmpStarts[tmpJ - 1] > tmpStarts[tmpJ]; --tmpJ)
            {
            const int tmpSwap = tmpStarts[tmpJ];
            tmpStarts[tmpJ] = tmpStarts[tmpJ - 1];
            tmpStarts[tmpJ - 1] = tmpSwap;
            }
        }
    for (int tmpSpan = 0; tmpSpan < tmpStartCount; ++tmpSpan)
        {
        const int tmpXFrom = tmpStarts[tmpSpan];
        const int tmpXTo = tmpSpan + 1 < tmpStartCount ? tmpStarts[tmpSpan + 1] - 1 : aArea.iXTo;
        if (tmpXFrom > tmpXTo || tmpXFrom > aArea.iXTo)
            {
            continue;
            }
        // Down the span: from each row not yet covered to the next rectangle.
        int tmpRow = aArea.iYFrom;
        while (tmpRow <= aArea.iYTo)
            {
            int tmpNext = aArea.iYTo + 1;
            int tmpResume = tmpRow;
            for (int tmpIndex = 0; tmpIndex < aSkipCount; ++tmpIndex)
                {
                const TPixelRect& tmpSkip = aSkip[tmpIndex];
                if (tmpSkip.iXFrom > tmpXFrom || tmpSkip.iXTo < tmpXFrom || tmpSkip.iYTo < tmpRow)
                    {
                    continue;
                    }
                if (tmpSkip.iYFrom <= tmpRow)
                    {
                    tmpResume = tmpSkip.iYTo + 1 > tmpResume ? tmpSkip.iYTo + 1 : tmpResume;
                    }
                else if (tmpSkip.iYFrom < tmpNext)
                    {
                    tmpNext = tmpSkip.iYFrom;
                    }
                }
            if (tmpResume > tmpRow)
                {
                tmpRow = tmpResume;
                continue;
                }
            CDesktop::FillRect(aScreen, static_cast<unsigned int>(tmpXFrom), static_cast<unsigned int>(tmpRow),
                               static_cast<unsigned int>(tmpXTo), static_cast<unsigned int>(tmpNext - 1), aColour, 0);
            tmpRow = tmpNext;
            }
        }
    }

// The light fill of the page between the bands. Every button drawn after
// it fills its own rectangle with the same colour first, so the light fill
// leaves out what those fills cover in full (the columns between the rounded
// corners); the pixels there are the same. A custom icon is doubled from
// the pixels it was drawn on: a button whose fill would come after such a
// read of its pixels is filled under as before.
void FillPageLight(const CMenuPages& aPages, MFrameBuffer& aScreen, int aPage, int aXFrom, int aYFrom, int aXTo,
                   int aYTo)
    {
    const TPixelRect tmpArea = ClipToSurface(aScreen, aXFrom, aYFrom, aXTo, aYTo);
    if (tmpArea.IsEmpty())
        {
        return;
        }
    TPixelRect tmpSkip[6];
    int tmpSkipCount = 0;
    TPixelRect tmpReads[6];
    int tmpReadCount = 0;
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        const TMenuEntry& tmpEntry = MenuEntry(aPages.Menu(), aPage, tmpButton);
        if (tmpEntry.iNextPage == 0)
            {
            continue;
            }
        TPixelRect tmpFull = ButtonFillRect(aPages.Layout(), aScreen, tmpButton);
        tmpFull.iXFrom += KButtonIndentedColumns;
        tmpFull.iXTo -= KButtonIndentedColumns;
        bool tmpReadBefore = false;
        for (int tmpRead = 0; tmpRead < tmpReadCount; ++tmpRead)
            {
            tmpReadBefore = tmpReadBefore || Overlap(tmpReads[tmpRead], tmpFull);
            }
        if (!tmpFull.IsEmpty() && !tmpReadBefore && tmpFull.iXFrom >= tmpArea.iXFrom &&
            tmpFull.iXTo <= tmpArea.iXTo && tmpFull.iYFrom >= tmpArea.iYFrom && tmpFull.iYTo <= tmpArea.iYTo)
            {
            tmpSkip[tmpSkipCount++] = tmpFull;
            }
        if (tmpEntry.iValue > 99)
            {
            int tmpX = 0;
            int tmpY = 0;
            ButtonPosition(aPages.Layout(), tmpButton, tmpX, tmpY);
            int tmpIconX = 0;
            int tmpIconY = 0;
            CustomIconCorner(aPages.Layout(), tmpX, tmpY, tmpIconX, tmpIconY);
            const TPixelRect tmpRead = {tmpIconX, tmpIconY, tmpIconX + KCustomIconSize - 1,
                                        tmpIconY + KCustomIconSize - 1};
            tmpReads[tmpReadCount++] = tmpRead;
            }
        }
    FillAround(aScreen, tmpArea, tmpSkip, tmpSkipCount, KLightColour);
    }

// What DrawBackground drew.
enum EBackground
    {
    EBackgroundNone,
    EBackgroundWhole,
    EBackgroundBands
    };

// The first line of the bottom band on aScreen: the light fill ends above it.
int BottomBandTop(const TLayout& aLayout, MFrameBuffer& aScreen)
    {
    const int tmpLayoutBottom = aLayout.iLayoutHeight - aLayout.iBottomBandHeight;
    const int tmpSurfaceBottom = static_cast<int>(aScreen.GetHeight());
    return tmpLayoutBottom < tmpSurfaceBottom ? tmpLayoutBottom : tmpSurfaceBottom;
    }

// The page background at (0, 0). The light fill
// that follows covers the page from below the title band to above the bottom
// band, full width: only the picture's lines above and below it are seen,
// so only those two bands are decoded, kept and drawn. Where the fill would
// not cover the surface's full width the whole picture is drawn.
EBackground DrawBackground(CMenuPages& aPages, MFrameBuffer& aScreen, const char* aPath)
    {
    const TLayout& tmpLayout = aPages.Layout();
    const int tmpFillTop = tmpLayout.iTitleBandHeight;
    const int tmpBottomFrom = BottomBandTop(tmpLayout, aScreen);
    if (tmpLayout.iLayoutWidth < static_cast<int>(aScreen.GetWidth()) || tmpFillTop < 0 || tmpFillTop >= tmpBottomFrom)
        {
        MImage* tmpWhole = PageImage(aPages, aScreen, aPath, true);
        if (tmpWhole == nullptr)
            {
            return EBackgroundNone;
            }
        tmpWhole->Render(aScreen, 0, 0);
        return EBackgroundWhole;
        }
    MImage* tmpTop = PageImage(aPages, aScreen, aPath, true, 0, static_cast<unsigned int>(tmpFillTop));
    if (tmpTop == nullptr)
        {
        return EBackgroundNone;
        }
    tmpTop->Render(aScreen, 0, 0);
    MImage* tmpBottom = PageImage(aPages, aScreen, aPath, true, static_cast<unsigned int>(tmpBottomFrom));
    if (tmpBottom == nullptr)
        {
        return EBackgroundWhole;
        }
    tmpBottom->Render(aScreen, 0, static_cast<unsigned int>(tmpBottomFrom));
    return EBackgroundBands;
    }

// Draws again what lies under the text lines inside aRect: the background's
// bands and the light fill between them (the buttons are drawn after it).
// False, with nothing drawn, when a band's picture is not there.
bool RestoreUnder(CMenuPages& aPages, MFrameBuffer& aScreen, const char* aPath, const TPixelRect& aRect)
    {
    const int tmpTop = aPages.Layout().iTitleBandHeight;
    const int tmpBottomFrom = BottomBandTop(aPages.Layout(), aScreen);
    const TPixelRect tmpRect = ClipToSurface(aScreen, aRect.iXFrom, aRect.iYFrom, aRect.iXTo, aRect.iYTo);
    if (tmpRect.IsEmpty())
        {
        return true;
        }
    MImage* tmpBand[2] = {nullptr, nullptr};
    if (tmpRect.iYFrom < tmpTop)
        {
        tmpBand[0] = PageImage(aPages, aScreen, aPath, true, 0, static_cast<unsigned int>(tmpTop));
        }
    if (tmpRect.iYTo >= tmpBottomFrom)
        {
        tmpBand[1] = PageImage(aPages, aScreen, aPath, true, static_cast<unsigned int>(tmpBottomFrom));
        }
    if ((tmpRect.iYFrom < tmpTop && tmpBand[0] == nullptr) || (tmpRect.iYTo >= tmpBottomFrom && tmpBand[1] == nullptr))
        {
        return false;
        }
    const unsigned int tmpXFrom = static_cast<unsigned int>(tmpRect.iXFrom);
    const unsigned int tmpXTo = static_cast<unsigned int>(tmpRect.iXTo);
    if (tmpBand[0] != nullptr)
        {
        tmpBand[0]->RenderPartial(aScreen, 0, 0, tmpXFrom, static_cast<unsigned int>(tmpRect.iYFrom), tmpXTo,
                                  static_cast<unsigned int>(tmpRect.iYTo));
        }
    if (tmpBand[1] != nullptr)
        {
        const int tmpFrom = tmpRect.iYFrom > tmpBottomFrom ? tmpRect.iYFrom : tmpBottomFrom;
        tmpBand[1]->RenderPartial(aScreen, 0, static_cast<unsigned int>(tmpBottomFrom), tmpXFrom,
                                  static_cast<unsigned int>(tmpFrom - tmpBottomFrom), tmpXTo,
                                  static_cast<unsigned int>(tmpRect.iYTo - tmpBottomFrom));
        }
    const int tmpLightFrom = tmpRect.iYFrom > tmpTop ? tmpRect.iYFrom : tmpTop;
    const int tmpLightTo = tmpRect.iYTo < tmpBottomFrom ? tmpRect.iYTo : tmpBottomFrom - 1;
    if (tmpLightFrom <= tmpLightTo)
        {
        FillPageRect(aScreen, tmpRect.iXFrom, tmpLightFrom, tmpRect.iXTo, tmpLightTo, KLightColour, 0);
        }
    TouchArea(&aPages.Presenter(), aScreen, tmpRect.iXFrom, tmpRect.iYFrom, tmpRect.iXTo, tmpRect.iYTo);
    return true;
    }
}

MImage* PageImage(CMenuPages& aPages, MFrameBuffer& aSurface, const char* aPath, bool aWhiteKey, unsigned int aFirstLine,
                  unsigned int aLines)
    {
    TImageRequest tmpRequest = PageImageRequest(aSurface, aWhiteKey);
    tmpRequest.iFirstLine = aFirstLine;
    tmpRequest.iLines = aLines;
    tmpRequest.iRows = SurfaceKeepsRows(aSurface);
    aPages.Images().SetBudget(KPictureBudget);
    aPages.Images().SetStoreFolder(KPictureStoreFolder);
    TBmpRefusal tmpRefusal;
    MImage* tmpImage = aPages.Images().GetAtDevicePath(aPath, tmpRequest, &tmpRefusal);
    if (tmpRefusal.iRefusal != EBmpAccepted)
        {
        char tmpReason[128];
        DescribeBmpRefusal(tmpRefusal, tmpReason, sizeof(tmpReason));
        LogLine("%9d Image %s not drawn: %s\n", LogClock(), aPath, tmpReason);
        }
    return tmpImage;
    }

TImageRequest PageImageRequest(MFrameBuffer& aSurface, bool aWhiteKey)
    {
    TImageRequest tmpRequest;
    const int tmpKey = aWhiteKey ? 255 : -1;
    tmpRequest.iRed = tmpKey;
    tmpRequest.iGreen = tmpKey;
    tmpRequest.iBlue = tmpKey;
    tmpRequest.iMaxWidth = aSurface.GetWidth();
    tmpRequest.iMaxHeight = aSurface.GetHeight();
    return tmpRequest;
    }

void ReleasePageImages(CMenuPages& aPages)
    {
    aPages.Images().Clear();
    aPages.Presenter().Release();
    }

size_t PageImageBytes(const CMenuPages& aPages)
    {
    return aPages.Images().GetMemorySize();
    }

const char KLabelEllipsis[] = "...";

namespace
{
// Cuts aText (aSize bytes) to as many whole characters as leave room for
// the ellipsis within aRoom pixels of aFont, followed by it; no blank just
// before the ellipsis.
void CutWithEllipsis(MFont& aFont, char* aText, size_t aSize, int aRoom)
    {
    const int tmpEllipsis = PageTextWidth(&aFont, KLabelEllipsis);
    // A character is kept whole: a UTF-8 one with all its bytes.
    int tmpWidth = 0;
    size_t tmpKept = 0;
    const size_t tmpLength = strlen(aText);
    const bool tmpUtf8 = IsUtf8Text(aText);
    while (tmpKept < tmpLength)
        {
        unsigned int tmpCode = 0;
        const size_t tmpBytes = NextTextCode(aText + tmpKept, tmpUtf8, tmpCode);
        const int tmpChar = static_cast<int>(aFont.GetCharWidth(tmpCode));
        if (tmpWidth + tmpChar + tmpEllipsis > aRoom)
            {
            break;
            }
        tmpWidth += tmpChar;
        tmpKept += tmpBytes;
        }
    while (tmpKept > 0 && aText[tmpKept - 1] == ' ')
        {
        --tmpKept;
        }
    JoinText(aText + tmpKept, aSize - tmpKept, KLabelEllipsis);
    }

}

TButtonLabel FitButtonLabel(const TLayout& aLayout, const TFonts& aFonts, const char* aLabel)
    {
    TButtonLabel tmpLabel;
    // The label is measured whole; the text kept is measured again only
    // when it is shorter.
    const bool tmpWhole = JoinText(tmpLabel.iText, sizeof(tmpLabel.iText), aLabel) < sizeof(tmpLabel.iText);
    const int tmpRoom = LabelRoom(aLayout);
    tmpLabel.iFont = aFonts.iButton;
    int tmpFull = PageTextWidth(tmpLabel.iFont, aLabel);
    tmpLabel.iWidth = tmpWhole ? tmpFull : PageTextWidth(tmpLabel.iFont, tmpLabel.iText);
    if (tmpLabel.iFont == nullptr || tmpFull <= tmpRoom)
        {
        return tmpLabel;
        }
    if (aFonts.iStatus == nullptr)
        {
        return tmpLabel;
        }
    tmpLabel.iFont = aFonts.iStatus;
    tmpFull = PageTextWidth(tmpLabel.iFont, aLabel);
    tmpLabel.iWidth = tmpWhole ? tmpFull : PageTextWidth(tmpLabel.iFont, tmpLabel.iText);
    if (tmpFull <= tmpRoom)
        {
        return tmpLabel;
        }
    CutWithEllipsis(*tmpLabel.iFont, tmpLabel.iText, sizeof(tmpLabel.iText), tmpRoom);
    tmpLabel.iWidth = PageTextWidth(tmpLabel.iFont, tmpLabel.iText);
    return tmpLabel;
    }

void DrawButton(CMenuPages& aPages, MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings,
                int aButton, bool aHighlighted, CMapFolder& aMapFolder)
    {
    if (aButton < 1 || aButton > 6)
        {
        return;
        }
    const TLayout& tmpLayout = aPages.Layout();
    CPagePresenter& tmpChanges = aPages.Presenter();
    if (!tmpChanges.IsTracking())
        {
        tmpChanges.ForgetShown();
        }
    const TMenuEntry& tmpEntry = MenuEntry(aPages.Menu(), aSession.iPage, aButton);
    TDrawnButton& tmpHeld = aPages.Held().iButtons[aButton - 1];
    tmpHeld = {&tmpEntry, aHighlighted, HasCross(tmpEntry, aSettings)};
    const int tmpWidth = tmpLayout.iButtonWidth;
    int tmpX = 0;
    int tmpY = 0;
    ButtonPosition(tmpLayout, aButton, tmpX, tmpY);
    const TPixelRect tmpFill = ButtonFillRect(tmpLayout, aScreen, aButton);
    TouchArea(&tmpChanges, aScreen, tmpFill.iXFrom, tmpFill.iYFrom, tmpFill.iXTo, tmpFill.iYTo);
    if (!tmpFill.IsEmpty())
        {
        CDesktop::FillRect(aScreen, static_cast<unsigned int>(tmpFill.iXFrom),
                           static_cast<unsigned int>(tmpFill.iYFrom), static_cast<unsigned int>(tmpFill.iXTo),
                           static_cast<unsigned int>(tmpFill.iYTo), aHighlighted ? KMidBlue : KLightColour,
                           KButtonRounding);
        }

    const int tmpIconX = tmpX + (tmpWidth - KIconWidth) / 2;
    char tmpPath[KPathSize];
    JoinText(tmpPath, sizeof(tmpPath), KAppIconFolder, tmpEntry.iIcon, ".bmp");
    DrawImage(aPages, aScreen, tmpPath, tmpIconX, tmpY + 6);

    if (tmpEntry.iValue > 99)
        {
        int tmpCustomX = 0;
        int tmpCustomY = 0;
        CustomIconCorner(tmpLayout, tmpX, tmpY, tmpCustomX, tmpCustomY);
        DrawCustomIcon(aPages, aScreen, tmpEntry, tmpCustomX, tmpCustomY, aMapFolder);
        }
    if (tmpHeld.iCross)
        {
        JoinText(tmpPath, sizeof(tmpPath), KAppIconFolder, "cross.bmp");
        // Over the stopwatch: the cross picture has the icon's size.
        DrawImage(aPages, aScreen, tmpPath, tmpIconX, tmpY + 6);
        }
    const TButtonLabel tmpLabel = FitButtonLabel(tmpLayout, aPages.Fonts(), tmpEntry.iLabel);
    DrawPageText(aScreen, tmpLabel.iFont, tmpLabel.iText, tmpX + (tmpWidth - tmpLabel.iWidth) / 2, tmpY + 60,
                 aHighlighted ? KWhite : KBlack, &tmpChanges);
    }

void PageBackgroundPath(const TLayout& aLayout, char* aPath, size_t aSize)
    {
    snprintf(aPath, aSize, "%sbglandscape%d.bmp", KAppIconFolder, aLayout.iLayoutWidth);
    }

void FormatCountdown(char* aLine, size_t aSize, int aSeconds)
    {
    snprintf(aLine, aSize, "Saving in %d s   ", aSeconds);
    }

void DrawCancelButton(CMenuPages& aPages, MFrameBuffer& aScreen, bool aHighlighted)
    {
    const TLayout& tmpLayout = aPages.Layout();
    MFont* const tmpFont = aPages.Fonts().iButton;
    CPagePresenter& tmpChanges = aPages.Presenter();
    if (!tmpChanges.IsTracking())
        {
        tmpChanges.ForgetShown();
        }
    aPages.Held().iCancelLit = aHighlighted;
    const int tmpW = tmpLayout.iLayoutWidth;
    const int tmpH = tmpLayout.iLayoutHeight;
    const int tmpC = tmpLayout.iCancelWidth;
    const TPixelRect tmpFill = CancelFillRect(tmpLayout);
    FillPageRect(aScreen, tmpFill.iXFrom, tmpFill.iYFrom, tmpFill.iXTo, tmpFill.iYTo, aHighlighted ? KBlack : KDarkColour, 4,
                 &tmpChanges);
    const int tmpB = tmpLayout.iBottomBandHeight;
    const char* tmpText = KCancelText;
    const int tmpTextWidth = PageTextWidth(tmpFont, tmpText);
    const int tmpTextHeight = PageTextHeight(tmpFont, tmpText);
    DrawPageText(aScreen, tmpFont, tmpText, tmpW - (tmpTextWidth + tmpC) / 2 - 3, tmpH - (tmpTextHeight + tmpB) / 2,
                 KWhite, &tmpChanges);
    }

namespace
{
// A text line as DrawPage draws it: font, text and top left corner.
struct TPageLine
    {
    MFont* iFont;
    const char* iText;
    int iX;
    int iY;
    };

// The page's text lines for the session's state and the settings; the
// timer's and the status line's texts are made in aTimer and aStatus
// (KPageLineSize bytes each).
void PageLines(const CMenuPages& aPages, const TSessionState& aSession, const TSettings& aSettings,
               TPageLine aLines[EPageLineCount], char* aTimer, char* aStatus)
    {
    const TLayout& tmpLayout = aPages.Layout();
    const TFonts& tmpFonts = aPages.Fonts();
    const int tmpH = tmpLayout.iLayoutHeight;
    const int tmpPage = aSession.iPage >= 0 && aSession.iPage < KPageCount ? aSession.iPage : 0;
    aLines[EPageLineTitle] = {tmpFonts.iTitle, aPages.Menu().iPageTitles[tmpPage], 4, 3};
    aLines[EPageLineVersion] = {tmpFonts.iStatus, KVersionText, KStatusLeft, tmpH - 12};
    // Without the timer its line is not drawn.
    aLines[EPageLineTimer] = {aSettings.iTimerSetting == 1 ? tmpFonts.iStatus : nullptr, aTimer, KStatusLeft, tmpH - 24};
    JoinText(aTimer, KPageLineSize, aSettings.iTimerSetting == 1 ? "                       " : "");
    if (aSettings.iTimerSetting == 1 && aSettings.iTimerRunning)
        {
        FormatCountdown(aTimer, KPageLineSize, static_cast<int>(static_cast<unsigned int>(aSession.iCountdown) / 40u));
        }
    // Type and speed, padded with blanks that draw nothing; cut short of Cancel when the
    // text would run into it.
    aLines[EPageLineStatus] = {tmpFonts.iStatus, aStatus, KStatusLeft, tmpH - 36};
    size_t tmpLength = JoinText(aStatus, KPageLineSize, aSession.iTypeLabel, " ", aSession.iSpeedLabel);
    while (tmpLength > 0 && tmpLength < KPageLineSize && aStatus[tmpLength - 1] == ' ')
        {
        aStatus[--tmpLength] = '\0';
        }
    const int tmpRoom = tmpLayout.iLayoutWidth - tmpLayout.iCancelWidth - 3 - KStatusGap - KStatusLeft;
    if (tmpFonts.iStatus != nullptr && PageTextWidth(tmpFonts.iStatus, aStatus) > tmpRoom)
        {
        CutWithEllipsis(*tmpFonts.iStatus, aStatus, KPageLineSize, tmpRoom);
        }
    else if (tmpLength < KPageLineSize)
        {
        JoinText(aStatus + tmpLength, KPageLineSize - tmpLength, "                       ");
        }
    }

// Draws line aLine in white and keeps what the surface now holds of it.
void DrawLine(CMenuPages& aPages, MFrameBuffer& aScreen, const TPageLine& aLine, TDrawnLine& aHeld)
    {
    DrawPageText(aScreen, aLine.iFont, aLine.iText, aLine.iX, aLine.iY, KWhite, &aPages.Presenter(), &aHeld.iInk);
    aHeld.iFont = aLine.iFont;
    JoinText(aHeld.iText, sizeof(aHeld.iText), aLine.iText);
    }

// The page between its bands, where the light fill and the buttons lie.
TPixelRect LightArea(const TLayout& aLayout, MFrameBuffer& aScreen)
    {
    return ClipToSurface(aScreen, 0, aLayout.iTitleBandHeight, aLayout.iLayoutWidth - 1,
                         BottomBandTop(aLayout, aScreen) - 1);
    }

bool Inside(const TPixelRect& aInner, const TPixelRect& aOuter)
    {
    return aInner.iXFrom >= aOuter.iXFrom && aInner.iXTo <= aOuter.iXTo && aInner.iYFrom >= aOuter.iYFrom &&
           aInner.iYTo <= aOuter.iYTo;
    }

bool MeetsAny(const TPixelRect& aRect, const TPixelRect* aOthers, int aCount)
    {
    for (int tmpOther = 0; tmpOther < aCount; ++tmpOther)
        {
        if (!aRect.IsEmpty() && !aOthers[tmpOther].IsEmpty() && Overlap(aRect, aOthers[tmpOther]))
            {
            return true;
            }
        }
    return false;
    }

// Over the page last drawn whole on aScreen: draws the band again under
// every line that changed, into aRestored (aRestoredCount rectangles), and
// sets aRedraw for them and for the lines over a band restored. False, with
// nothing set, when a band's picture is gone (the page is then drawn whole).
bool RestoreChangedLines(CMenuPages& aPages, MFrameBuffer& aScreen, const TPageLine aLines[EPageLineCount],
                         bool aRedraw[EPageLineCount], TPixelRect aRestored[EPageLineCount], int& aRestoredCount)
    {
    const TPageHeld& tmpHeld = aPages.Held();
    char tmpPath[KPathSize];
    PageBackgroundPath(aPages.Layout(), tmpPath, sizeof(tmpPath));
    bool tmpChanged[EPageLineCount];
    aRestoredCount = 0;
    for (int tmpLine = 0; tmpLine < EPageLineCount; ++tmpLine)
        {
        const TDrawnLine& tmpOld = tmpHeld.iLines[tmpLine];
        tmpChanged[tmpLine] = tmpOld.iFont != aLines[tmpLine].iFont || strcmp(tmpOld.iText, aLines[tmpLine].iText) != 0;
        if (tmpChanged[tmpLine])
            {
            if (!RestoreUnder(aPages, aScreen, tmpPath, tmpOld.iInk))
                {
                return false;
                }
            aRestored[aRestoredCount++] = tmpOld.iInk;
            }
        }
    // The lines below the buttons are drawn after them: one reaching
    // between the bands is drawn again.
    const TPixelRect tmpLight = LightArea(aPages.Layout(), aScreen);
    for (int tmpLine = 0; tmpLine < EPageLineCount; ++tmpLine)
        {
        const TPixelRect& tmpInk = tmpHeld.iLines[tmpLine].iInk;
        aRedraw[tmpLine] = tmpChanged[tmpLine] || MeetsAny(tmpInk, aRestored, aRestoredCount) ||
                           (tmpLine != EPageLineTitle && MeetsAny(tmpInk, &tmpLight, 1));
        }
    return true;
    }

// Whether button aButton of page aPage is what aScreen holds there: the same
// picture, label and cross, not lit, and no custom icon (that one comes from
// the map folder); or no button, as there.
bool ButtonHeld(CMenuPages& aPages, const TSettings& aSettings, int aPage, int aButton)
    {
    const TMenuEntry& tmpEntry = MenuEntry(aPages.Menu(), aPage, aButton);
    const TDrawnButton& tmpHeld = aPages.Held().iButtons[aButton - 1];
    const TMenuEntry* const tmpDrawn = tmpHeld.iEntry;
    if (tmpEntry.iNextPage == 0 || tmpDrawn == nullptr)
        {
        return (tmpEntry.iNextPage == 0) == (tmpDrawn == nullptr);
        }
    return !tmpHeld.iLit && tmpEntry.iValue <= 99 && tmpEntry.iValue == tmpDrawn->iValue &&
           HasCross(tmpEntry, aSettings) == tmpHeld.iCross && strcmp(tmpEntry.iIcon, tmpDrawn->iIcon) == 0 &&
           strcmp(tmpEntry.iLabel, tmpDrawn->iLabel) == 0;
    }

// The page's buttons over the light fill. Over the page last drawn
// (aTouched given: the aTouchedCount rectangles drawn over since) a button
// the surface holds, and nothing drawn over, is left, and where this page
// has no button the light fill is drawn.
void DrawButtons(CMenuPages& aPages, MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings,
                 CMapFolder& aMapFolder, const TPixelRect* aTouched, int aTouchedCount)
    {
    for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
        {
        const TPixelRect tmpFill = ButtonFillRect(aPages.Layout(), aScreen, tmpButton);
        if (aTouched != nullptr && ButtonHeld(aPages, aSettings, aSession.iPage, tmpButton) &&
            !MeetsAny(tmpFill, aTouched, aTouchedCount))
            {
            continue;
            }
        if (MenuEntry(aPages.Menu(), aSession.iPage, tmpButton).iNextPage != 0)
            {
            DrawButton(aPages, aScreen, aSession, aSettings, tmpButton, false, aMapFolder);
            continue;
            }
        if (aTouched != nullptr)
            {
            FillPageRect(aScreen, tmpFill.iXFrom, tmpFill.iYFrom, tmpFill.iXTo, tmpFill.iYTo, KLightColour, 0,
                         &aPages.Presenter());
            }
        aPages.Held().iButtons[tmpButton - 1].iEntry = nullptr;
        }
    }
}

// Three ways, by what aScreen holds: the whole page; over the loading
// screen all but the background it shows; over the page last drawn whole,
// the lines that changed (over the band restored beneath the old ones),
// every button (and the light fill where the last page had one this page
// lacks), and Cancel when it was lit or a line drawn reaches it.
void DrawPage(CMenuPages& aPages, MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings,
              CMapFolder& aMapFolder)
    {
    const TLayout& tmpLayout = aPages.Layout();
    CPagePresenter& tmpChanges = aPages.Presenter();
    TPageHeld& tmpHeld = aPages.Held();
    TPageLine tmpLines[EPageLineCount];
    char tmpTimer[KPageLineSize];
    char tmpStatus[KPageLineSize];
    PageLines(aPages, aSession, aSettings, tmpLines, tmpTimer, tmpStatus);
    aPages.Images().BeginDraw();
    const TPixelRect tmpLight = LightArea(tmpLayout, aScreen);
    const EPageHeld tmpHolds = aPages.HeldOn(aScreen);
    bool tmpRedraw[EPageLineCount] = {true, true, true, true};
    // What was drawn over the band lines and below the title band: a button
    // it meets is drawn again.
    TPixelRect tmpTouched[EPageLineCount + 1];
    int tmpTouchedCount = 0;
    if (tmpHolds == EPageHeldPage)
        {
        tmpChanges.TrackChanges();
        }
    const bool tmpChangesOnly = tmpHolds == EPageHeldPage &&
                                RestoreChangedLines(aPages, aScreen, tmpLines, tmpRedraw, tmpTouched, tmpTouchedCount);
    // The loading screen's line is covered by the light fill.
    EBackground tmpBackground = EBackgroundBands;
    if (tmpChangesOnly || (tmpHolds == EPageHeldBackground && Inside(tmpHeld.iLines[0].iInk, tmpLight)))
        {
        tmpChanges.TrackChanges();
        }
    else
        {
        tmpChanges.ForgetShown();
        char tmpPath[KPathSize];
        PageBackgroundPath(tmpLayout, tmpPath, sizeof(tmpPath));
        tmpBackground = DrawBackground(aPages, aScreen, tmpPath);
        }
    if (tmpBackground == EBackgroundNone)
        {
        FillPageRect(aScreen, 0, 0, tmpLayout.iLayoutWidth - 1, tmpLayout.iLayoutHeight - 1, KMidBlue, 4, &tmpChanges);
        }
    TDrawnLine& tmpTitle = tmpHeld.iLines[EPageLineTitle];
    if (tmpRedraw[EPageLineTitle])
        {
        DrawLine(aPages, aScreen, tmpLines[EPageLineTitle], tmpTitle);
        // The light fill covers what reaches below the title band.
        if (tmpChangesOnly && !tmpTitle.iInk.IsEmpty() && tmpTitle.iInk.iYTo >= tmpLight.iYFrom)
            {
            FillPageRect(aScreen, tmpTitle.iInk.iXFrom, tmpLight.iYFrom, tmpTitle.iInk.iXTo, tmpTitle.iInk.iYTo,
                         KLightColour, 0, &tmpChanges);
            tmpTouched[tmpTouchedCount++] = tmpTitle.iInk;
            }
        }
    if (!tmpChangesOnly)
        {
        FillPageLight(aPages, aScreen, aSession.iPage, tmpLight.iXFrom, tmpLight.iYFrom, tmpLight.iXTo, tmpLight.iYTo);
        TouchArea(&tmpChanges, aScreen, tmpLight.iXFrom, tmpLight.iYFrom, tmpLight.iXTo, tmpLight.iYTo);
        }
    DrawButtons(aPages, aScreen, aSession, aSettings, aMapFolder, tmpChangesOnly ? tmpTouched : nullptr,
                tmpTouchedCount);
    bool tmpCancel = !tmpChangesOnly || tmpHeld.iCancelLit;
    const TPixelRect tmpCancelRect = CancelFillRect(tmpLayout);
    for (int tmpLine = EPageLineVersion; tmpLine < EPageLineCount; ++tmpLine)
        {
        if (tmpRedraw[tmpLine])
            {
            tmpCancel = tmpCancel || MeetsAny(tmpHeld.iLines[tmpLine].iInk, &tmpCancelRect, 1);
            DrawLine(aPages, aScreen, tmpLines[tmpLine], tmpHeld.iLines[tmpLine]);
            tmpCancel = tmpCancel || MeetsAny(tmpHeld.iLines[tmpLine].iInk, &tmpCancelRect, 1);
            }
        }
    if (tmpCancel)
        {
        DrawCancelButton(aPages, aScreen, false);
        }
    if (!tmpChangesOnly)
        {
        // Only a page drawn with its two bands can have its lines drawn
        // again over them.
        tmpHeld.iHeld = tmpBackground == EBackgroundBands ? EPageHeldPage : EPageHeldNothing;
        tmpHeld.iSurface = &aScreen;
        tmpHeld.iVersion = tmpChanges.SurfaceVersion();
        }
    aPages.Images().EndDraw();
    }

EPageHeld CMenuPages::HeldOn(MFrameBuffer& aSurface) const
    {
    return iHeld.iSurface == &aSurface && iHeld.iVersion == iPresenter.SurfaceVersion() ? iHeld.iHeld
                                                                                         : EPageHeldNothing;
    }

MFrameBuffer& PageSurface(CMenuPages& aPages, uint32_t aRotationMode)
    {
    return aPages.Presenter().Surface(aRotationMode, static_cast<unsigned int>(aPages.Layout().iLayoutWidth),
                                      static_cast<unsigned int>(aPages.Layout().iLayoutHeight));
    }

void PresentPage(CMenuPages& aPages, uint32_t aRotationMode)
    {
    aPages.Presenter().Present(PageSurface(aPages, aRotationMode), aRotationMode);
    }

void PresentPageChanges(CMenuPages& aPages, uint32_t aRotationMode)
    {
    aPages.Presenter().PresentChanges(PageSurface(aPages, aRotationMode), aRotationMode);
    }

CMenuPages::CMenuPages() : iLayout(), iFonts(), iMenu(), iPresenter(), iImages(), iHeld()
    {
    iLayout.iTitleBandHeight = 19;
    iLayout.iBottomBandHeight = 38;
    iLayout.iCancelWidth = 106;
    iLayout.iLandscape = true;
    }
