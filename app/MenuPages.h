#ifndef FIELDMARK_APP_MENUPAGES_H
#define FIELDMARK_APP_MENUPAGES_H

#include <stddef.h>
#include <stdint.h>

#include "app/AppState.h"
#include "dava/CImageCache.h"
#include "dava/CPagePresenter.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"
#include "dava/PixelRect.h"

class CMapFolder;
class MFont;

// The menu pages of the capture session: drawing (into the page surface) and
// showing the page in the rotation mode of the settings file. Where the
// buttons are is app/MenuGeometry.h.

// The pages' two colours: the light page and button fill, the dark Cancel.
const unsigned int KLightColour = MakeRGB565(232, 244, 248);
const unsigned int KDarkColour = MakeRGB565(48, 92, 128);

// The text lines a page draws on its bands: the title, the version, the
// save timer's line, the type and speed.
enum EPageLine
    {
    EPageLineTitle,
    EPageLineVersion,
    EPageLineTimer,
    EPageLineStatus,
    EPageLineCount
    };

// Bytes of a page's text line (a status line of two menu texts and its
// padding fits).
const size_t KPageLineSize = 128;

// A text line as the page surface holds it: its text and font, and the
// rectangle its glyphs cover (empty when it set no pixel).
struct TDrawnLine
    {
    MFont* iFont;
    char iText[KPageLineSize];
    TPixelRect iInk;
    };

// What the page surface holds, so that the next page draws only what
// differs: nothing known, the page background whole (the loading screen)
// with one line over it, or a page drawn whole with its two bands.
enum EPageHeld
    {
    EPageHeldNothing,
    EPageHeldBackground,
    EPageHeldPage
    };

// A button as the page surface holds it: the menu entry drawn (its picture
// never changes; its label only with the timer's setting, which the cross
// follows).
struct TDrawnButton
    {
    const TMenuEntry* iEntry; // null: no button there
    bool iLit;
    bool iCross; // the timer's cross over its icon
    };

struct TPageHeld
    {
    EPageHeld iHeld;
    MFrameBuffer* iSurface;
    uint32_t iVersion;  // the presenter's surface version it was drawn under
    bool iCancelLit;
    TDrawnLine iLines[EPageLineCount]; // for the background, its one line first
    TDrawnButton iButtons[6];
    };

// The menu pages as the application builds them at start-up: the layout
// (from the screen size and the settings' rotation), the three fonts, the
// menu table, the pictures kept between draws, and the presenter that
// shows the pages and tracks what their draws change. The fonts stay owned
// by whoever made them.
class CMenuPages
    {
public:
    // A landscape layout of size 0 with the bands' and Cancel's usual
    // sizes, no fonts, an empty menu table.
    CMenuPages();
    CMenuPages(const CMenuPages&) = delete;
    CMenuPages& operator=(const CMenuPages&) = delete;

    TLayout& Layout() { return iLayout; }
    const TLayout& Layout() const { return iLayout; }
    TFonts& Fonts() { return iFonts; }
    const TFonts& Fonts() const { return iFonts; }
    TMenuTable& Menu() { return iMenu; }
    const TMenuTable& Menu() const { return iMenu; }
    CPagePresenter& Presenter() { return iPresenter; }
    CImageCache& Images() { return iImages; }
    const CImageCache& Images() const { return iImages; }
    TPageHeld& Held() { return iHeld; }
    // What Held says the surface aSurface holds, EPageHeldNothing when
    // something drew there since.
    EPageHeld HeldOn(MFrameBuffer& aSurface) const;

private:
    TLayout iLayout;
    TFonts iFonts;
    TMenuTable iMenu;
    CPagePresenter iPresenter;
    CImageCache iImages;
    TPageHeld iHeld;
    };

// The picture at aPath (a device path) made for aSurface, white transparent
// when aWhiteKey is set, only its lines aFirstLine.. aFirstLine + aLines - 1
// kept; null when there is none. Decoded pictures are kept in aPages
// between draws and checked against their file at every call; one larger
// than aSurface is refused from its header. A file that is refused is
// logged once, naming it and why. The image stays owned by aPages: draw it
// at once.
MImage* PageImage(CMenuPages& aPages, MFrameBuffer& aSurface, const char* aPath, bool aWhiteKey,
                  unsigned int aFirstLine = 0, unsigned int aLines = 0xFFFFFFFFu);
// What PageImage asks of a picture for aSurface: white transparent when
// aWhiteKey is set, refused when larger than aSurface.
TImageRequest PageImageRequest(MFrameBuffer& aSurface, bool aWhiteKey);
// Drops every kept picture and the turned layouts' page surface.
void ReleasePageImages(CMenuPages& aPages);
// Heap bytes of the kept pictures.
size_t PageImageBytes(const CMenuPages& aPages);

// The page background picture of aLayout (a device path) into aPath (aSize
// bytes); the loading screen shows it whole.
void PageBackgroundPath(const TLayout& aLayout, char* aPath, size_t aSize);

// Draws the session's current page, with its choices so far and the save
// timer of the settings; a custom category's icon comes from the current map
// folder aMapFolder. When aScreen holds the page last drawn on it (nothing
// else drew there since), only what differs is drawn again, and noted for
// PresentPageChanges: the buttons that differ from the ones there, and the
// text lines that changed over the band beneath; over the loading screen
// everything but the background.
// Otherwise the whole page is drawn and the next present is whole.
void DrawPage(CMenuPages& aPages, MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings,
              CMapFolder& aMapFolder);
// Draws button aButton (1..6) of the session's current page.
void DrawButton(CMenuPages& aPages, MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings,
                int aButton, bool aHighlighted, CMapFolder& aMapFolder);
void DrawCancelButton(CMenuPages& aPages, MFrameBuffer& aScreen, bool aHighlighted);
// The status line of a running save timer, aSeconds left, into aLine
// (aSize bytes).
void FormatCountdown(char* aLine, size_t aSize, int aSeconds);

// The surface the pages are drawn on: the virtual screen in rotation mode 0;
// in the other modes a surface of the layout's size, which PresentPage shows
// turned, so that the picture and HitTest agree in every mode.
MFrameBuffer& PageSurface(CMenuPages& aPages, uint32_t aRotationMode);

// Shows the page surface on the display (through the virtual screen, while
// this process owns the user interface).
void PresentPage(CMenuPages& aPages, uint32_t aRotationMode);

// Shows the page surface as PresentPage does; when the virtual screen holds
// the page's last turn and only tracked draws have changed the page since
// (aPages.Presenter().TrackChanges()), only the screen area that shows what
// they changed is turned again. Drawing on the virtual screen directly is
// followed by aPages.Presenter().ForgetShown(): the next present is whole.
void PresentPageChanges(CMenuPages& aPages, uint32_t aRotationMode);

// Columns kept clear between a status line and the Cancel button.
const int KStatusGap = 1;
// Appended to a label cut to fit its button.
extern const char KLabelEllipsis[];

// How a button label is drawn: the button font when the label fits the
// button's width, else the smaller status font, else
// as many whole characters as leave room for the ellipsis in the status
// font, followed by it. Never cut inside a character.
struct TButtonLabel
    {
    MFont* iFont; // null when there is no font
    char iText[KMenuTextSize + 4];
    int iWidth; // iText's width in iFont (0 without a font)
    };
TButtonLabel FitButtonLabel(const TLayout& aLayout, const TFonts& aFonts, const char* aLabel);

// The drawing the pages are made of, also used by what is drawn over a
// page: a rectangle (corners inclusive) cut to aScreen, and a text whose
// top left is at (aX, aY) (nothing without a font). While aChanges (when
// given) tracks page changes, both note the area they change there.
void FillPageRect(MFrameBuffer& aScreen, int aXFrom, int aYFrom, int aXTo, int aYTo, unsigned int aColour,
                  unsigned int aRounding, CPagePresenter* aChanges = nullptr);
// aInk, when given, receives the rectangle around the glyphs drawn (empty
// when none set a pixel).
void DrawPageText(MFrameBuffer& aScreen, MFont* aFont, const char* aText, int aX, int aY, unsigned int aColour,
                  CPagePresenter* aChanges = nullptr, TPixelRect* aInk = nullptr);
// aText's width and height in aFont; 0 without a font.
int PageTextWidth(MFont* aFont, const char* aText);
int PageTextHeight(MFont* aFont, const char* aText);

#endif
