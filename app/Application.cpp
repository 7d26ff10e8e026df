// The capture application's frame: start-up of devices, fonts, menus,
// settings and journal, the polling loop between sessions, and the teardown.
#include "app/Application.h"

#include <stdio.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/CExampleHandler.h"
#include "app/CaptureSession.h"
#include "app/CKeptCaptures.h"
#include "app/FontChoice.h"
#include "app/FontWarmUp.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "dava/CFreeTypeManager.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/CGOInputReader.h"
#include "dava/CGlyphAtlas.h"
#include "dava/CPictureStore.h"
#include "dava/CVirtualScreen.h"
#include "dava/MFont.h"
#include "lib/DeviceRoot.h"
#include "lib/TString.h"
#include "sdk/CMessageFolderWatch.h"
#include "sdk/SdkCommands.h"

namespace
{
// The picture store's lines, with the clock as every progress line has it.
void LogStoreLine(const char* aLine)
    {
    LogLine("%9d %s\n", LogClock(), aLine);
    }
}

EFontSource CreateFonts(TFonts& aFonts, const TLayout& aLayout, const CGlyphAtlas* aAtlas)
    {
    unsigned int tmpSizes[3] = {0, 0, 0};
    AppFontSizes(aLayout, tmpSizes[0], tmpSizes[1], tmpSizes[2]);
    // An atlas made from the font file as it is now vouches for the file:
    // one is made only from a font file that served. Without it the file is
    // checked, or its kept verdict read.
    const bool tmpVouched = aAtlas != nullptr && aAtlas->HasSize(tmpSizes[0]) && aAtlas->HasSize(tmpSizes[1]) &&
                            aAtlas->HasSize(tmpSizes[2]);
    TFontChoice tmpChoice = {KFontFile, EFontFromFontFile, {EFontServes, 0, 0}, false};
    if (!tmpVouched)
        {
        tmpChoice = ChooseFontFile(tmpSizes, 3);
        }
    // The shipped font's glyphs come from its own atlas, kept apart from the
    // font file's; glyphs it lacks from the shipped font file.
    CGlyphAtlas tmpShipped;
    if (tmpChoice.iSource == EFontFromShipped)
        {
        const CGlyphAtlas::ELoadResult tmpLoaded = tmpShipped.Load(KShippedAtlasFile, nullptr);
        if (tmpLoaded != CGlyphAtlas::EAtlasReady)
            {
            LogLine("%9d Glyph atlas %s: %s\n", LogClock(), KShippedAtlasFile, CGlyphAtlas::Describe(tmpLoaded));
            }
        aAtlas = &tmpShipped;
        }
    aFonts.iTitle = MFont::CreateTrueTypeFont(tmpChoice.iFontFile, tmpSizes[0], aAtlas);
    aFonts.iButton = MFont::CreateTrueTypeFont(tmpChoice.iFontFile, tmpSizes[1], aAtlas);
    aFonts.iStatus = MFont::CreateTrueTypeFont(tmpChoice.iFontFile, tmpSizes[2], aAtlas);
    if (aFonts.iTitle != nullptr && aFonts.iButton != nullptr && aFonts.iStatus != nullptr)
        {
        LogLine("%9d Fonts created\n", LogClock());
        }
    else if (access(TDevicePath(tmpChoice.iFontFile).Ptr(), R_OK) != 0)
        {
        LogLine("%9d Fonts not created: the font file %s is missing\n", LogClock(), tmpChoice.iFontFile);
        }
    else
        {
        LogLine("%9d Fonts not created: the font file %s gives no font\n", LogClock(), tmpChoice.iFontFile);
        }
    return tmpChoice.iSource;
    }

void DeleteFonts(TFonts& aFonts)
    {
    delete aFonts.iTitle;
    delete aFonts.iButton;
    delete aFonts.iStatus;
    aFonts.iTitle = nullptr;
    aFonts.iButton = nullptr;
    aFonts.iStatus = nullptr;
    }

void TakeDevices()
    {
    GetVirtualScreen();
    GetFrameBuffer();
    GetInputReader();
    }

CApplication::CApplication()
    : iSettings(), iKept(iMapFolder, iLink), iSession(iPages, iGpsFix, iMapFolder, iKept, iSettings, iLink),
      iHandler(iSession, iKept, iLink), iRunning(true)
    {
    }

void CApplication::Start()
    {
    TakeDevices();
    // The SDK's request lines go into the run log like every other line.
    iLink.SetLogWriter(&WriteLogLine);
    CPictureStore::SetLogWriter(&LogStoreLine);
    ClearRunLog();
    LogLine("%9d %s\n", LogClock(), KVersionText);
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    const int tmpHorizontal = static_cast<int>(tmpScreen.GetWidth());
    const int tmpVertical = static_cast<int>(tmpScreen.GetHeight());
    LogLine("%9d Vertical %d  Horizontal %d\n", LogClock(), tmpVertical, tmpHorizontal);
    ComputeScreenLayout(iPages.Layout(), tmpHorizontal, tmpVertical);
    // The fonts draw from the glyph atlas when it was made from the font
    // file as it is; otherwise FreeType renders their glyphs, and the atlas
    // is made again for the next start.
    CGlyphAtlas tmpAtlas;
    const CGlyphAtlas::ELoadResult tmpAtlasState = tmpAtlas.Load(KFontAtlasFile, KFontFile);
    unsigned int tmpSizes[3] = {0, 0, 0};
    AppFontSizes(iPages.Layout(), tmpSizes[0], tmpSizes[1], tmpSizes[2]);
    const bool tmpAtlasServes =
        tmpAtlas.HasSize(tmpSizes[0]) && tmpAtlas.HasSize(tmpSizes[1]) && tmpAtlas.HasSize(tmpSizes[2]);
    if (tmpAtlasState != CGlyphAtlas::EAtlasReady)
        {
        LogLine("%9d Glyph atlas %s: %s\n", LogClock(), KFontAtlasFile, CGlyphAtlas::Describe(tmpAtlasState));
        }
    {
    // Without the atlas the font file is loaded once for the three fonts'
    // checks, their warm-up and the atlas; the warm-up's fonts keep it open
    // after that.
    CFontFileHold tmpFontFile(tmpAtlasServes ? nullptr : KFontFile);
    TFonts& tmpFonts = iPages.Fonts();
    const EFontSource tmpFontSource = CreateFonts(tmpFonts, iPages.Layout(), &tmpAtlas);
    tmpAtlas.Release();
    BuildMenuTable(iPages.Menu());
    LogLine("%9d Menus loaded\n", LogClock());
    ReadSettingsFile(iSettings, iPages.Layout(), iPages.Menu());
    ComputeButtonGeometry(iPages.Layout());
    iKept.Load();
    WarmUpFonts(iPages, iSession.State(), iSettings);
    // The pictures stored on the card are checked now (the loading screen's
    // made when there is none), so that the first session draws them
    // without decoding or hashing them.
    PrepareLoadingScreen(iPages);
    CPictureStore::CheckFolder(KPictureStoreFolder);
    // The atlas of the font file is made only from a font file that serves.
    if (!tmpAtlasServes && tmpFontSource == EFontFromFontFile && tmpFonts.iTitle != nullptr &&
        tmpFonts.iButton != nullptr && tmpFonts.iStatus != nullptr)
        {
        const CGlyphAtlas::EWriteResult tmpWritten = CGlyphAtlas::Write(KFontAtlasFile, KFontFile, tmpSizes, 3);
        LogLine("%9d Glyph atlas %s\n", LogClock(), CGlyphAtlas::Describe(tmpWritten));
        }
    }
    }

void CApplication::RunPollingLoop()
    {
    // The watch first, then the first listing: the folder is listed once.
    WatchForCommands();
    bool tmpLook = true;
    while (Running())
        {
        if (tmpLook)
            {
            iLink.PollCommands(KAppName, &iHandler);
            }
        if (Running())
            {
            iHandler.PutBackLateHandOver();
            iKept.Tick();
            // Sleeps until a marker comes to the message folder, the next
            // kept capture's time or a late hand-over's check; the folder is
            // listed again only when a marker may have come.
            const TMonotonicTime tmpKept = iKept.WakeUpTime();
            const TMonotonicTime tmpHandOver = iHandler.WakeUpTime();
            tmpLook = WaitForCommands(tmpHandOver < tmpKept ? tmpHandOver : tmpKept);
            }
        }
    }

void CApplication::Stop()
    {
    DeleteFonts(iPages.Fonts());
    ReleasePageImages(iPages);
    LogLine("%9d Exiting\n", LogClock());
    iLink.SetLogWriter(nullptr);
    CPictureStore::SetLogWriter(nullptr);
    }

int RunApplication(const CKeptCaptures::TTiming& aTiming, unsigned int aReplyTimeoutMs)
    {
    // A frame buffer that cannot serve would stop the program at its first
    // picture, in the middle of a capture: say so at once instead.
    TakeDevices();
    CGOFrameBufferImpl& tmpFrameBuffer = GetFrameBuffer();
    if (!tmpFrameBuffer.IsInitialised())
        {
        fprintf(stderr, "Fieldmark: the frame buffer %s cannot serve: %s\n", KFrameBufferDevice,
                tmpFrameBuffer.Problem());
        return 1;
        }
    // On this stack frame, not the heap: the outbox's fixed tables are most
    // of the program's own memory.
    CApplication tmpApplication;
    tmpApplication.Kept().SetTiming(aTiming);
    tmpApplication.Link().SetReplyTimeout(aReplyTimeoutMs);
    tmpApplication.Start();
    tmpApplication.RunPollingLoop();
    tmpApplication.Stop();
    return 0;
    }

namespace
{
// The 480-pixel screens take the larger fonts and Cancel button.
bool IsWideScreen(int aScreenHorizontal)
    {
    return aScreenHorizontal > 320;
    }

// The title, button and status sizes: aLarge is 1 on a wide screen, else 0.
void FontSizesFor(unsigned int aLarge, unsigned int* aSizes)
    {
    aSizes[0] = 16 + aLarge;
    aSizes[1] = 14 + 6 * aLarge;
    aSizes[2] = 11 + 2 * aLarge;
    }
}

void AppFontSizes(const TLayout& aLayout, unsigned int& aTitle, unsigned int& aButton, unsigned int& aStatus)
    {
    unsigned int tmpSizes[3];
    FontSizesFor(IsWideScreen(aLayout.iScreenHorizontal) ? 1 : 0, tmpSizes);
    aTitle = tmpSizes[0];
    aButton = tmpSizes[1];
    aStatus = tmpSizes[2];
    }

void ProgramFontSizes(unsigned int aSizes[KProgramFontSizeCount])
    {
    FontSizesFor(0, aSizes);
    FontSizesFor(1, aSizes + 3);
    }

void ComputeScreenLayout(TLayout& aLayout, int aScreenHorizontal, int aScreenVertical)
    {
    aLayout.iScreenHorizontal = aScreenHorizontal;
    aLayout.iScreenVertical = aScreenVertical;
    aLayout.iLayoutWidth = aScreenHorizontal;
    aLayout.iLayoutHeight = aScreenVertical;
    aLayout.iTitleBandHeight = 19;
    aLayout.iBottomBandHeight = 38;
    aLayout.iCancelWidth = 106;
    aLayout.iLandscape = true;
    if (IsWideScreen(aLayout.iLayoutWidth))
        {
        aLayout.iCancelWidth = 160;
        }
    if (aLayout.iLayoutHeight == 272)
        {
        aLayout.iBottomBandHeight = 40;
        }
    }

void ComputeButtonGeometry(TLayout& aLayout)
    {
    TLayout& tmpLayout = aLayout;
    if (tmpLayout.iLayoutWidth < tmpLayout.iLayoutHeight)
        {
        tmpLayout.iLandscape = false;
        }
    // Cancel sits in the bottom band of the layout as it is drawn: its width
    // follows the turned layout, or on a 272 x 480 portrait page it would
    // take 160 of 272 columns and cover the status lines.
    tmpLayout.iCancelWidth = tmpLayout.iLayoutWidth > 320 ? 160 : 106;
    const int tmpBands = tmpLayout.iTitleBandHeight + tmpLayout.iBottomBandHeight;
    if (tmpLayout.iLandscape)
        {
        tmpLayout.iButtonWidth = tmpLayout.iLayoutWidth / 3;
        tmpLayout.iButtonHeight = (tmpLayout.iLayoutHeight - tmpBands) / 2;
        }
    else
        {
        tmpLayout.iButtonWidth = tmpLayout.iLayoutWidth / 2;
        tmpLayout.iButtonHeight = (tmpLayout.iLayoutHeight - tmpBands + 2) / 3;
        }
    }
