// Presenting pages: the surface a page is drawn on, its turn onto the
// virtual screen and the copy to the display, whole or only what changed.
#include "dava/CPagePresenter.h"

#include <new>

#include "dava/CPageSurface.h"
#include "dava/CVirtualScreen.h"
#include "dava/PageTurn.h"
#include "dava/RotationMode.h"

CPagePresenter::CPagePresenter()
    : iTurned(nullptr), iTracking(false), iAreaCount(0), iAreas(), iShownPage(nullptr), iShownRotation(0),
      iSurfaceVersion(0)
    {
    }

CPagePresenter::~CPagePresenter()
    {
    delete iTurned;
    }

void CPagePresenter::Release()
    {
    delete iTurned;
    iTurned = nullptr;
    ForgetShown();
    }

MFrameBuffer& CPagePresenter::Surface(uint32_t aRotationMode, unsigned int aLayoutWidth, unsigned int aLayoutHeight)
    {
    if (aRotationMode == ERotationNone)
        {
        return GetVirtualScreen();
        }
    if (iTurned == nullptr || iTurned->GetWidth() != aLayoutWidth || iTurned->GetHeight() != aLayoutHeight)
        {
        delete iTurned;
        iTurned = new (std::nothrow) CPageSurface(aLayoutWidth, aLayoutHeight);
        ForgetShown();
        }
    if (iTurned == nullptr || !iTurned->IsReady())
        {
        return GetVirtualScreen();
        }
    return *iTurned;
    }

void CPagePresenter::Present(MFrameBuffer& aPage, uint32_t aRotationMode)
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    iTracking = false;
    iAreaCount = 0;
    iShownPage = nullptr;
    if (aRotationMode != ERotationNone && &aPage != &tmpScreen)
        {
        TurnPage(aRotationMode, aPage, tmpScreen);
        }
    // The display shows this page whole now: the next changes can be shown
    // in parts.
    iShownPage = &aPage;
    iShownRotation = aRotationMode;
    tmpScreen.UpdateScreen(true);
    }

void CPagePresenter::TrackChanges()
    {
    iTracking = true;
    }

namespace
{
int Area(const TPixelRect& aRect)
    {
    return (aRect.iXTo - aRect.iXFrom + 1) * (aRect.iYTo - aRect.iYFrom + 1);
    }

int Least(int aFirst, int aSecond)
    {
    return aFirst < aSecond ? aFirst : aSecond;
    }

int Most(int aFirst, int aSecond)
    {
    return aFirst > aSecond ? aFirst : aSecond;
    }

TPixelRect Around(const TPixelRect& aFirst, const TPixelRect& aSecond)
    {
    const TPixelRect tmpAround = {Least(aFirst.iXFrom, aSecond.iXFrom), Least(aFirst.iYFrom, aSecond.iYFrom),
                                  Most(aFirst.iXTo, aSecond.iXTo), Most(aFirst.iYTo, aSecond.iYTo)};
    return tmpAround;
    }

// The pixels the rectangle around both holds beyond what either holds.
int Waste(const TPixelRect& aFirst, const TPixelRect& aSecond)
    {
    const TPixelRect tmpBoth = {Most(aFirst.iXFrom, aSecond.iXFrom), Most(aFirst.iYFrom, aSecond.iYFrom),
                                Least(aFirst.iXTo, aSecond.iXTo), Least(aFirst.iYTo, aSecond.iYTo)};
    return Area(Around(aFirst, aSecond)) - Area(aFirst) - Area(aSecond) + (tmpBoth.IsEmpty() ? 0 : Area(tmpBoth));
    }
}

void CPagePresenter::NoteChange(MFrameBuffer& aSurface, int aXFrom, int aYFrom, int aXTo, int aYTo)
    {
    if (!iTracking)
        {
        return;
        }
    const TPixelRect tmpRect = ClipToSurface(aSurface, aXFrom, aYFrom, aXTo, aYTo);
    if (tmpRect.IsEmpty())
        {
        return;
        }
    // Joined to the rectangle that wastes least: at once when that copies
    // no pixel more (inside it, or beside it along a whole side), else only
    // when every place is taken.
    int tmpBest = -1;
    int tmpBestWaste = 0;
    for (int tmpArea = 0; tmpArea < iAreaCount; ++tmpArea)
        {
        const int tmpWaste = Waste(iAreas[tmpArea], tmpRect);
        if (tmpBest < 0 || tmpWaste < tmpBestWaste)
            {
            tmpBest = tmpArea;
            tmpBestWaste = tmpWaste;
            }
        }
    if (tmpBest >= 0 && (tmpBestWaste <= 0 || iAreaCount == KMaxAreas))
        {
        iAreas[tmpBest] = Around(iAreas[tmpBest], tmpRect);
        return;
        }
    iAreas[iAreaCount++] = tmpRect;
    }

void CPagePresenter::PresentChanges(MFrameBuffer& aPage, uint32_t aRotationMode)
    {
    if (!iTracking || iShownPage != &aPage || iShownRotation != aRotationMode)
        {
        Present(aPage, aRotationMode);
        return;
        }
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    // Only what changed goes to the display: on a page drawn on the screen
    // itself the changed rectangles as they are, on a turned page the screen
    // rectangles that show them, turned first.
    for (int tmpIndex = 0; tmpIndex < iAreaCount; ++tmpIndex)
        {
        const TPixelRect& tmpArea = iAreas[tmpIndex];
        int tmpX[2] = {tmpArea.iXFrom, tmpArea.iXTo};
        int tmpY[2] = {tmpArea.iYFrom, tmpArea.iYTo};
        if (&aPage != &tmpScreen)
            {
            const int tmpWidth = static_cast<int>(aPage.GetWidth());
            const int tmpHeight = static_cast<int>(aPage.GetHeight());
            TurnToScreen(aRotationMode, tmpWidth, tmpHeight, tmpX[0], tmpY[0]);
            TurnToScreen(aRotationMode, tmpWidth, tmpHeight, tmpX[1], tmpY[1]);
            }
        const int tmpXFrom = Least(tmpX[0], tmpX[1]);
        const int tmpYFrom = Least(tmpY[0], tmpY[1]);
        const int tmpXTo = Most(tmpX[0], tmpX[1]);
        const int tmpYTo = Most(tmpY[0], tmpY[1]);
        if (&aPage != &tmpScreen)
            {
            TurnPageArea(aRotationMode, aPage, tmpScreen, tmpXFrom, tmpXTo + 1, tmpYFrom, tmpYTo + 1);
            }
        tmpScreen.UpdateScreenArea(true, static_cast<unsigned int>(tmpXFrom), static_cast<unsigned int>(tmpYFrom),
                                   static_cast<unsigned int>(tmpXTo), static_cast<unsigned int>(tmpYTo));
        }
    iTracking = false;
    iAreaCount = 0;
    }
