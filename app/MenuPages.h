#ifndef FIELDMARK_APP_MENUPAGES_H
#define FIELDMARK_APP_MENUPAGES_H

#include <stddef.h>
#include <stdint.h>

#include "app/AppState.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"

class CMapFolder;
class MFrameBuffer;

// The menu pages of the capture session: drawing (into the page surface) and
// showing the page in the rotation mode of the settings file. Where the
// buttons are is app/MenuGeometry.h.

// The pages' two colours: the light page and button fill, the dark Cancel.
const unsigned int KLightColour = MakeRGB565(232, 244, 248);
const unsigned int KDarkColour = MakeRGB565(48, 92, 128);

// The picture at aPath (a device path) made for aSurface, white transparent
// when aWhiteKey is set, only its lines aFirstLine.. aFirstLine + aLines - 1
// kept; null when there is none. Decoded pictures are kept between draws and
// checked against their file at every call; one larger than aSurface is
// refused from its header. A file that is refused is logged once, naming it
// and why. The image stays owned here: draw it at once.
MImage* PageImage(MFrameBuffer& aSurface, const char* aPath, bool aWhiteKey, unsigned int aFirstLine = 0,
                  unsigned int aLines = 0xFFFFFFFFu);
// What PageImage asks of a picture for aSurface: white transparent when
// aWhiteKey is set, refused when larger than aSurface.
TImageRequest PageImageRequest(MFrameBuffer& aSurface, bool aWhiteKey);
// Drops every kept picture.
void ReleasePageImages();
// Heap bytes of the kept pictures.
size_t PageImageBytes();

// The current layout's page background picture (a device path) into aPath
// (aSize bytes); the loading screen shows it whole.
void PageBackgroundPath(char* aPath, size_t aSize);

// Draws the session's current page completely, with its choices so far and
// the save timer of the settings; a custom category's icon comes from the
// current map folder aMapFolder.
void DrawPage(MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings, CMapFolder& aMapFolder);
// Draws button aButton (1..6) of the session's current page.
void DrawButton(MFrameBuffer& aScreen, const TSessionState& aSession, const TSettings& aSettings, int aButton,
                bool aHighlighted, CMapFolder& aMapFolder);
void DrawCancelButton(MFrameBuffer& aScreen, bool aHighlighted);
// The status line of a running save timer, aSeconds left, into aLine
// (aSize bytes).
void FormatCountdown(char* aLine, size_t aSize, int aSeconds);

// The surface the pages are drawn on: the virtual screen in rotation mode 0;
// in the other modes a surface of the layout's size, which PresentPage shows
// turned, so that the picture and HitTest agree in every mode.
MFrameBuffer& PageSurface(uint32_t aRotationMode);

// Shows the page surface on the display (through the virtual screen, while
// this process owns the user interface).
void PresentPage(uint32_t aRotationMode);

// From now until the page is next shown, the page draws note the area they
// change.
void TrackPageChanges();
// Shows the page surface as PresentPage does; when the virtual screen holds
// the page's last turn and only tracked draws have changed the page since,
// only the screen area that shows what they changed is turned again.
void PresentPageChanges(uint32_t aRotationMode);
// The virtual screen has been drawn on directly: the next PresentPageChanges
// turns the whole page.
void ForgetShownPage();

class MFont;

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
TButtonLabel FitButtonLabel(const char* aLabel);

// The drawing the pages are made of, also used by what is drawn over a
// page: a rectangle (corners inclusive) cut to aScreen, and a text whose
// top left is at (aX, aY) (nothing without a font). While page changes are
// tracked, both note the area they change.
void FillPageRect(MFrameBuffer& aScreen, int aXFrom, int aYFrom, int aXTo, int aYTo, unsigned int aColour,
                  unsigned int aRounding);
void DrawPageText(MFrameBuffer& aScreen, MFont* aFont, const char* aText, int aX, int aY, unsigned int aColour);
// aText's width and height in aFont; 0 without a font.
int PageTextWidth(MFont* aFont, const char* aText);
int PageTextHeight(MFont* aFont, const char* aText);

#endif
