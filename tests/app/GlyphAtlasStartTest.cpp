// Start-up and the glyph atlas: without an atlas the fonts come from
// FreeType and the start makes one; the next start draws the same first page
// from it without opening FreeType at all. A damaged atlas is logged once,
// not used, and made again.
//
// Each case runs in a child process (the frame buffer and the virtual screen
// are made once a process); the child reports a failure on standard error
// and exits with 1.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/MenuPages.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeManager.h"
#include "dava/CGlyphAtlas.h"
#include "AppTestSupport.h"

namespace
{
const std::string KShippedFont = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark/Kestrel.ttf";

// Leaves the child with _exit, so no destructors or exit handlers of the copied test process run;
// hence the explicit flush. The value is only there to help the reader of the message.
void Fail(const char* aWhat, unsigned long aValue)
    {
    fprintf(stderr, "%s: %lu\n", aWhat, aValue);
    fflush(stderr);
    _exit(1);
    }

// Has to run before Start. No atlas is laid out, so a first start on this root finds none; the
// settings choose landscape with the timer on.
void LayOut(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    WriteFrameBuffer(aRoot, aWidth, aHeight);
    aRoot.MakeDir(KSdkMessageFolder);
    aRoot.WriteFile(KUIRegistrationFile, RegistrationWord(static_cast<int32_t>(getpid())));
    aRoot.WriteFile(KSettingsFile, "0\r\n1\r\n");
    aRoot.WriteFile(KFontFile, ReadWholeFile(KShippedFont));
    }

// Sets page, timer and countdown itself, so two calls draw from the same state and their hashes
// can be compared. The loading screen is drawn as well because any glyph it had to load would show
// in GlyphLoads.
uint64_t FirstPage(CApplication& aApp)
    {
    PrintedBy([&] {
        DrawLoadingScreen(aApp.Pages());
        aApp.Session().State().iPage = 1;
        aApp.Settings().iTimerRunning = true;
        aApp.Session().State().iCountdown = KCountdownPasses;
        DrawPage(aApp.Pages(), PageSurface(aApp.Pages(), aApp.Settings().iRotationMode), aApp.Session().State(), aApp.Settings(), aApp.MapFolder());
        PresentPage(aApp.Pages(), aApp.Settings().iRotationMode);
    });
    return HashScreen();
    }

// Starts, stops and starts one CApplication on one root, so the atlas file written by the first
// start is what the second one finds.
void SecondStartDrawsFromTheAtlas(int aWidth, int aHeight)
    {
    TTempRoot tmpRoot;
    LayOut(tmpRoot, aWidth, aHeight);
    CApplication tmpApp;
    const std::string tmpFirstLog = PrintedBy([&] { tmpApp.Start(); });
    // No glyph loads would mean that the page hashed below was not drawn with FreeType's glyphs,
    // and the comparison of the two pages would prove nothing.
    if (CCachedFreeTypeFont::GlyphLoads() == 0 || tmpFirstLog.find("Glyph atlas written") == std::string::npos)
        {
        Fail("the first start made its glyphs with FreeType and wrote the atlas", CCachedFreeTypeFont::GlyphLoads());
        }
    const uint64_t tmpFreeTypePage = FirstPage(tmpApp);
    PrintedBy([&] { tmpApp.Stop(); });
    // Checked between the two starts: a library left open here would make the HasLibrary checks of
    // the second start fail for the wrong reason.
    if (CFreeTypeManager::Instance().HasLibrary())
        {
        Fail("FreeType left after the fonts' end", 1);
        }

    // The baseline for the second start; the loads of the first are already in the counter.
    const unsigned long tmpLoads = CCachedFreeTypeFont::GlyphLoads();
    const std::string tmpSecondLog = PrintedBy([&] { tmpApp.Start(); });
    // A good atlas is used without a word, so any line naming it means that it was turned down or
    // written again.
    if (tmpSecondLog.find("Glyph atlas") != std::string::npos || tmpApp.Pages().Fonts().iTitle == nullptr)
        {
        Fail("a line about a good atlas, or no fonts", 1);
        }
    if (CFreeTypeManager::Instance().HasLibrary())
        {
        Fail("FreeType opened at a start with the atlas", 1);
        }
    if (FirstPage(tmpApp) != tmpFreeTypePage)
        {
        Fail("the first page differs from the one FreeType's glyphs drew", 1);
        }
    // Asked again after drawing, since a glyph absent from the atlas might be fetched only when a
    // text needs it, long after the start looked clean.
    if (CCachedFreeTypeFont::GlyphLoads() != tmpLoads || CFreeTypeManager::Instance().HasLibrary())
        {
        Fail("glyphs loaded through FreeType", CCachedFreeTypeFont::GlyphLoads() - tmpLoads);
        }
    PrintedBy([&] { tmpApp.Stop(); });
    _exit(0);
    }

void DamagedAtlasIsLoggedAndMadeAgain()
    {
    TTempRoot tmpRoot;
    LayOut(tmpRoot, 320, 240);
    CApplication tmpApp;
    // Written before Start, which is when the atlas is looked for. The 14 bytes begin with FMGA,
    // yet the log must still call the file damaged.
    tmpRoot.WriteFile(KFontAtlasFile, "FMGA cut short");
    const std::string tmpLog = PrintedBy([&] { tmpApp.Start(); });
    const std::string tmpLine = std::string("Glyph atlas ") + KFontAtlasFile + ": damaged or cut short";
    if (tmpLog.find(tmpLine) == std::string::npos || tmpLog.find("Glyph atlas written") == std::string::npos)
        {
        Fail("no line about the damaged atlas and its new copy", 0);
        }
    if (tmpApp.Pages().Fonts().iTitle == nullptr || tmpApp.Pages().Fonts().iButton == nullptr || tmpApp.Pages().Fonts().iStatus == nullptr)
        {
        Fail("fonts made", 0);
        }
    PrintedBy([&] { tmpApp.Stop(); });
    CGlyphAtlas tmpAtlas;
    // A fresh CGlyphAtlas reads the file from disk after Stop, so this proves the rewritten file
    // itself and not what the application held in memory. Load is given the font file too.
    if (tmpAtlas.Load(KFontAtlasFile, KFontFile) != CGlyphAtlas::EAtlasReady)
        {
        Fail("the atlas made again loads", 0);
        }
    _exit(0);
    }

class GlyphAtlasStartTest : public ::testing::Test
    {
protected:
    // Without the built application folder there is nothing to draw with; a skip in SetUp also
    // keeps the test body from running.
    void SetUp() override
        {
        if (ReadWholeFile(KShippedFont).empty())
            {
            GTEST_SKIP() << "no application folder font at " << KShippedFont;
            }
        }
    };
}

TEST_F(GlyphAtlasStartTest, SecondStartDrawsTheSamePageFromTheAtlasWithoutFreeType)
    {
    // Each size needs its own child process, and only exit code 0 passes.
    EXPECT_EXIT(SecondStartDrawsFromTheAtlas(320, 240), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(SecondStartDrawsFromTheAtlas(480, 272), testing::ExitedWithCode(0), "");
    }

TEST_F(GlyphAtlasStartTest, DamagedAtlasIsLoggedOnceAndMadeAgain)
    {
    EXPECT_EXIT(DamagedAtlasIsLoggedAndMadeAgain(), testing::ExitedWithCode(0), "");
    }
