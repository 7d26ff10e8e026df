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
inline int Least(int aFirst, int aSecond)
    {
    return aFirst < aSecond ? aFirst : aSecond;
    }

inline int Most(int aFirst, int aSecond)
    {
    return aFirst > aSecond ? aFirst : aSecond;
    }

inline TPixelRect Around(const TPixelRect& aFirst, const TPixelRect& aSecond)
    {
    const TPixelRect tmpAround = {Least(aFirst.iXFrom, aSecond.iXFrom), Least(aFirst.iYFrom, aSecond.iYFrom),
                                  Most(aFirst.iXTo, aSecond.iXTo), Most(aFirst.iYTo, aSecond.iYTo)};
    return tmpAround;
    }

inline bool Inside(const TPixelRect& aInner, const TPixelRect& aOuter)
    {
    return aInner.iXFrom >= aOuter.iXFrom && aInner.iXTo <= aOuter.iXTo && aInner.iYFrom >= aOuter.iYFrom &&
           aInner.iYTo <= aOuter.iYTo;
    }

// The pixels the rectangle around both holds beyond what either holds.
int Waste(const TPixelRect& aFirst, const TPixelRect& aSecond)
    {
    const TPixelRect tmpAround = Around(aFirst, aSecond);
    const int tmpBothWidth = Least(aFirst.iXTo, aSecond.iXTo) - Most(aFirst.iXFrom, aSecond.iXFrom) + 1;
    const int tmpBothHeight = Least(aFirst.iYTo, aSecond.iYTo) - Most(aFirst.iYFrom, aSecond.iYFrom) + 1;
    const int tmpBoth = tmpBothWidth > 0 && tmpBothHeight > 0 ? tmpBothWidth * tmpBothHeight : 0;
    return (tmpAround.iXTo - tmpAround.iXFrom + 1) * (tmpAround.iYTo - tmpAround.iYFrom + 1) -
           (aFirst.iXTo - aFirst.iXFrom + 1) * (aFirst.iYTo - aFirst.iYFrom + 1) -
           (aSecond.iXTo - aSecond.iXFrom + 1) * (aSecond.iYTo - aSecond.iYFrom + 1) + tmpBoth;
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
    // Inside a rectangle noted before (a button's picture and label inside
    // its fill), or else joined to the one that wastes least: at once when
    // that copies no pixel more (beside it along a whole side), else only
    // when every place is taken.
    for (int tmpArea = 0; tmpArea < iAreaCount; ++tmpArea)
        {
        if (Inside(tmpRect, iAreas[tmpArea]))
            {
            return;
            }
        }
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
    if (tmpBest < 0 || (tmpBestWaste > 0 && iAreaCount < KMaxAreas))
        {
        iAreas[iAreaCount++] = tmpRect;
        return;
        }
    iAreas[tmpBest] = Around(iAreas[tmpBest], tmpRect);
    // The grown rectangle takes in the others it now wastes nothing on (the
    // buttons' two rows).
    for (int tmpOther = iAreaCount - 1; tmpOther >= 0; --tmpOther)
        {
        if (tmpOther != tmpBest && Waste(iAreas[tmpBest], iAreas[tmpOther]) <= 0)
            {
            iAreas[tmpBest] = Around(iAreas[tmpBest], iAreas[tmpOther]);
            iAreas[tmpOther] = iAreas[--iAreaCount];
            tmpBest = tmpBest == iAreaCount ? tmpOther : tmpBest;
            }
        }
    }

void CPagePresenter::PresentChanges(MFrameBuffer& aPage, uint32_t aRotationMode)
    {
    if (!iTracking || iShownPage != &aPage || iShownRotation != aRotationMode)
        {
        Present(aPage, aRotationMode);
        return;
        }
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    // A turn in parts goes pixel by pixel, the whole page's a word at a
    // time: past half the page the whole turn costs less.
    int tmpChanged = 0;
    for (int tmpIndex = 0; tmpIndex < iAreaCount; ++tmpIndex)
        {
        const TPixelRect& tmpArea = iAreas[tmpIndex];
        tmpChanged += (tmpArea.iXTo - tmpArea.iXFrom + 1) * (tmpArea.iYTo - tmpArea.iYFrom + 1);
        }
    if (&aPage != &tmpScreen && 2 * tmpChanged >= static_cast<int>(aPage.GetWidth() * aPage.GetHeight()))
        {
        Present(aPage, aRotationMode);
        return;
        }
    const int tmpScreenWidth = static_cast<int>(tmpScreen.GetWidth());
    const int tmpScreenHeight = static_cast<int>(tmpScreen.GetHeight());
    // A copy is one call a column (a row on the row layout), which costs
    // about what a quarter of a column's pixels (half a row's) cost: past
    // that a rectangle's whole columns (rows) are copied instead, in one
    // piece. Pixels not changed since the last present are the display's
    // already, so copying them again changes nothing.
    TSurfaceSteps tmpSteps;
    const bool tmpSteady = tmpScreen.GetSteps(tmpSteps);
    const bool tmpColumns = tmpSteady && tmpSteps.iRowStep == -2;
    const bool tmpRows = tmpSteady && tmpSteps.iColumnStep == 2;
    // Only what changed goes to the display: on a page drawn on the screen
    // itself the changed rectangles as they are, on a turned page the screen
    // rectangles that show them, turned first.
    TPixelRect tmpCopies[KMaxAreas];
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
        TPixelRect& tmpCopy = tmpCopies[tmpIndex];
        tmpCopy = {Least(tmpX[0], tmpX[1]), Least(tmpY[0], tmpY[1]), Most(tmpX[0], tmpX[1]), Most(tmpY[0], tmpY[1])};
        if (&aPage != &tmpScreen)
            {
            TurnPageArea(aRotationMode, aPage, tmpScreen, tmpCopy.iXFrom, tmpCopy.iXTo + 1, tmpCopy.iYFrom,
                         tmpCopy.iYTo + 1);
            }
        if (tmpColumns && 4 * (tmpCopy.iYTo - tmpCopy.iYFrom + 1) >= tmpScreenHeight)
            {
            tmpCopy.iYFrom = 0;
            tmpCopy.iYTo = tmpScreenHeight - 1;
            }
        if (tmpRows && 2 * (tmpCopy.iXTo - tmpCopy.iXFrom + 1) >= tmpScreenWidth)
            {
            tmpCopy.iXFrom = 0;
            tmpCopy.iXTo = tmpScreenWidth - 1;
            }
        }
    for (int tmpIndex = 0; tmpIndex < iAreaCount; ++tmpIndex)
        {
        // A rectangle inside another is copied with it (of two alike, the first).
        const TPixelRect& tmpCopy = tmpCopies[tmpIndex];
        bool tmpCovered = false;
        for (int tmpOther = 0; tmpOther < iAreaCount; ++tmpOther)
            {
            tmpCovered = tmpCovered || (tmpOther != tmpIndex && Inside(tmpCopy, tmpCopies[tmpOther]) &&
                                        (tmpOther < tmpIndex || !Inside(tmpCopies[tmpOther], tmpCopy)));
            }
        if (!tmpCovered)
            {
            tmpScreen.UpdateScreenArea(true, static_cast<unsigned int>(tmpCopy.iXFrom),
                                       static_cast<unsigned int>(tmpCopy.iYFrom), static_cast<unsigned int>(tmpCopy.iXTo),
                                       static_cast<unsigned int>(tmpCopy.iYTo));
            }
        }
    iTracking = false;
    iAreaCount = 0;
    }
