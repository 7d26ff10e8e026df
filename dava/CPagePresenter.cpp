// Presenting pages: the surface a page is drawn on, its turn onto the
// virtual screen and the copy to the display, whole or only what changed.
#include "dava/CPagePresenter.h"

#include <new>

#include "dava/CPageSurface.h"
#include "dava/CVirtualScreen.h"
#include "dava/PageTurn.h"
#include "dava/RotationMode.h"

CPagePresenter::CPagePresenter()
    : iTurned(nullptr), iTracking(false), iTouched(false), iArea(), iShownPage(nullptr), iShownRotation(0)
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
    iShownPage = nullptr;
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
    iTouched = false;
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
    if (!iTouched)
        {
        iArea = tmpRect;
        iTouched = true;
        return;
        }
    iArea.iXFrom = tmpRect.iXFrom < iArea.iXFrom ? tmpRect.iXFrom : iArea.iXFrom;
    iArea.iYFrom = tmpRect.iYFrom < iArea.iYFrom ? tmpRect.iYFrom : iArea.iYFrom;
    iArea.iXTo = tmpRect.iXTo > iArea.iXTo ? tmpRect.iXTo : iArea.iXTo;
    iArea.iYTo = tmpRect.iYTo > iArea.iYTo ? tmpRect.iYTo : iArea.iYTo;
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
    // itself the changed rectangle as it is, on a turned page the screen
    // rectangle that shows it, turned first.
    if (iTouched && &aPage == &tmpScreen)
        {
        tmpScreen.UpdateScreenArea(true, static_cast<unsigned int>(iArea.iXFrom), static_cast<unsigned int>(iArea.iYFrom),
                                 static_cast<unsigned int>(iArea.iXTo), static_cast<unsigned int>(iArea.iYTo));
        }
    else if (iTouched)
        {
        const int tmpWidth = static_cast<int>(aPage.GetWidth());
        const int tmpHeight = static_cast<int>(aPage.GetHeight());
        int tmpX[2] = {iArea.iXFrom, iArea.iXTo};
        int tmpY[2] = {iArea.iYFrom, iArea.iYTo};
        TurnToScreen(aRotationMode, tmpWidth, tmpHeight, tmpX[0], tmpY[0]);
        TurnToScreen(aRotationMode, tmpWidth, tmpHeight, tmpX[1], tmpY[1]);
        const int tmpXFrom = tmpX[0] < tmpX[1] ? tmpX[0] : tmpX[1];
        const int tmpYFrom = tmpY[0] < tmpY[1] ? tmpY[0] : tmpY[1];
        const int tmpXTo = tmpX[0] < tmpX[1] ? tmpX[1] : tmpX[0];
        const int tmpYTo = tmpY[0] < tmpY[1] ? tmpY[1] : tmpY[0];
        TurnPageArea(aRotationMode, aPage, tmpScreen, tmpXFrom, tmpXTo + 1, tmpYFrom, tmpYTo + 1);
        tmpScreen.UpdateScreenArea(true, static_cast<unsigned int>(tmpXFrom), static_cast<unsigned int>(tmpYFrom),
                                 static_cast<unsigned int>(tmpXTo), static_cast<unsigned int>(tmpYTo));
        }
    iTracking = false;
    iTouched = false;
    }
