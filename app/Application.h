#ifndef FIELDMARK_APP_APPLICATION_H
#define FIELDMARK_APP_APPLICATION_H

#include "app/CExampleHandler.h"
#include "app/CKeptCaptures.h"
#include "app/CaptureSession.h"
#include "app/FontChoice.h"
#include "app/GpsFix.h"
#include "app/MapFolder.h"
#include "app/MenuPages.h"

class CGlyphAtlas;

// The capture application: it owns the settings, the menu pages, the
// current map folder, the GPS fix, the link to the navigation application, the outbox of kept captures, the capture
// session and the command handler, and runs start-up, the polling loop and
// the teardown. The device program and `fieldmark-sim run` run one through
// RunApplication.
class CApplication
    {
public:
    CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Start-up: log, screen size, fonts, menu table, settings, button
    // geometry, kept captures, the fonts' first glyphs.
    void Start();
    // Polls for commands and runs the outbox until the driver chooses
    // "Exit program" or EndLoop is called.
    void RunPollingLoop();
    // Teardown: fonts, page pictures, log writers.
    void Stop();

    // Ends the polling loop after its current pass (benchmarks end it from
    // a timer thread).
    void EndLoop() { iRunning = false; }

    TSettings& Settings() { return iSettings; }
    CMenuPages& Pages() { return iPages; }
    CMapFolder& MapFolder() { return iMapFolder; }
    CGpsFixReader& GpsFix() { return iGpsFix; }
    CNavigationLink& Link() { return iLink; }
    CKeptCaptures& Kept() { return iKept; }
    CCaptureSession& Session() { return iSession; }

private:
    bool Running() const { return iRunning && !iSession.ExitChosen(); }

    TSettings iSettings;
    CMenuPages iPages;
    CMapFolder iMapFolder;
    CGpsFixReader iGpsFix;
    CNavigationLink iLink;
    CKeptCaptures iKept;
    CCaptureSession iSession;
    CExampleHandler iHandler;
    bool iRunning;
    };

// Runs one application from start-up to teardown: returns 0 after the user
// chose "Exit program", or 1 at once, with one line on standard error, when
// the frame buffer cannot serve (missing, unreadable geometry, not 16 bits
// per pixel, an odd height, a stand-in shorter than its geometry).
// The outbox keeps aTiming's retry intervals and the link waits at most
// aReplyTimeoutMs for a reply (tests and the simulator shorten both).
int RunApplication(const CKeptCaptures::TTiming& aTiming = CKeptCaptures::KProductTiming,
                   unsigned int aReplyTimeoutMs = KReplyTimeoutMilliseconds);

// The three fonts at the sizes of aLayout's screen (AppFontSizes) into
// aFonts, logging whether they were made; and their end. aAtlas (may be null) is the font file's
// atlas loaded for the file as it is now: when it holds the three sizes it
// vouches for the file and the fonts draw from it. Otherwise the font file
// is checked first (ChooseFontFile), and one that cannot serve gives way to
// the shipped font and its own atlas. Returns where the fonts came from.
EFontSource CreateFonts(TFonts& aFonts, const TLayout& aLayout, const CGlyphAtlas* aAtlas = nullptr);
void DeleteFonts(TFonts& aFonts);

// Takes the one frame buffer, virtual screen and input reader of the
// process (built on first use, over the device paths under the current
// device root). The device program calls it during static initialisation;
// the start-up calls it again, which then changes nothing.
void TakeDevices();

// Layout values from the native screen size, before the settings file is
// read: layout = screen, Cancel width, bottom band.
void ComputeScreenLayout(TLayout& aLayout, int aScreenHorizontal, int aScreenVertical);

// Button geometry from the (possibly quarter-turned) layout.
void ComputeButtonGeometry(TLayout& aLayout);

// Pixel sizes of the title, button and status fonts for aLayout's screen
// (larger on a screen wider than 320 pixels).
void AppFontSizes(const TLayout& aLayout, unsigned int& aTitle, unsigned int& aButton, unsigned int& aStatus);

// Every font size the program draws with, on either screen size: the title,
// button and status sizes of 320 x 240, then of 480 x 272 (the glyph atlas
// the build makes holds these).
const unsigned int KProgramFontSizeCount = 6;
void ProgramFontSizes(unsigned int aSizes[KProgramFontSizeCount]);

#endif
