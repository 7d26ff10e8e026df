#ifndef FIELDMARK_DAVA_CPAGEPRESENTER_H
#define FIELDMARK_DAVA_CPAGEPRESENTER_H

#include <stdint.h>

#include "dava/PixelRect.h"

class CPageSurface;
class MFrameBuffer;

// Shows pages on the display (through the process's virtual screen) in a
// rotation mode. A page is drawn upright on
// the surface Surface gives (the virtual screen itself when it is not
// turned) and shown whole by Present. While changes are tracked, the draws
// note the areas they change (a few rectangles, joined where that copies
// nothing more), and PresentChanges turns and copies only the screen areas
// that show them when the virtual screen still holds the page's last turn.
class CPagePresenter
    {
public:
    CPagePresenter();
    ~CPagePresenter();
    // Drops the turned layouts' surface (Surface makes it again).
    void Release();

    // The surface pages are drawn on: the virtual screen in rotation mode 0
    // (or when no memory is left for another), else an aLayoutWidth x
    // aLayoutHeight surface kept for the next call.
    MFrameBuffer& Surface(uint32_t aRotationMode, unsigned int aLayoutWidth, unsigned int aLayoutHeight);

    // Shows aPage on the display, turned by aRotationMode when it is not
    // the virtual screen itself.
    void Present(MFrameBuffer& aPage, uint32_t aRotationMode);
    // Shows aPage as Present does, or only what the tracked draws changed
    // since aPage was last shown in the same mode.
    void PresentChanges(MFrameBuffer& aPage, uint32_t aRotationMode);

    // From now until the page is next shown, draws note what they change.
    void TrackChanges();
    bool IsTracking() const { return iTracking; }
    // Notes the rectangle (as far as it is on aSurface) as changed, while
    // changes are tracked.
    void NoteChange(MFrameBuffer& aSurface, int aXFrom, int aYFrom, int aXTo, int aYTo);

    // Something other than a page drew on the virtual screen or the page
    // surface: the next PresentChanges turns and copies the whole page, and
    // the surface's version moves on.
    void ForgetShown()
        {
        iShownPage = nullptr;
        ++iSurfaceVersion;
        }
    // Moves on at every ForgetShown and whenever the page surface is made
    // again: a page drawn under one version is still what the surface holds
    // while the version stays.
    uint32_t SurfaceVersion() const { return iSurfaceVersion; }

    // The most rectangles a present copies apart.
    static const int KMaxAreas = 6;

private:
    CPagePresenter(const CPagePresenter&);
    CPagePresenter& operator=(const CPagePresenter&);

    CPageSurface* iTurned; // the turned layouts' page, made on first use
    bool iTracking;
    int iAreaCount;                // page rectangles changed by the tracked draws
    TPixelRect iAreas[KMaxAreas];
    MFrameBuffer* iShownPage; // the page whose whole turn the virtual screen holds
    uint32_t iShownRotation;
    uint32_t iSurfaceVersion;
    };

#endif
