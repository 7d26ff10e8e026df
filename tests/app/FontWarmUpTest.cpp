// The start-up's font warm-up: after it the first session's loading screen
// and page 1 render no new glyph, at either screen size, in either layout,
// with the timer on or off; and a font file that is not there at the time
// leaves the fonts as they were, so the session makes its glyphs as before.
//
// Each case runs in a child process (the frame buffer and the virtual screen
// are made once a process); the child reports a failure on standard error
// and exits with 1.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/FontWarmUp.h"
#include "app/MenuPages.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeManager.h"
#include "dava/CVirtualScreen.h"
#include "AppTestSupport.h"

namespace
{
const std::string KShippedFont = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark/Kestrel.ttf";

struct TWarmUpCase
    {
    int iWidth;
    int iHeight;
    uint32_t iRotation; // settings digit: 0 landscape, 1 portrait
    int iTimer;         // settings timer digit
    };
const TWarmUpCase KCases[] = {{320, 240, 0, 0}, {320, 240, 1, 1}, {480, 272, 0, 1}, {480, 272, 1, 0}};

void Fail(const char* aWhat, unsigned long aValue)
    {
    fprintf(stderr, "%s: %lu\n", aWhat, aValue);
    fflush(stderr);
    _exit(1);
    }

// A device of the case's size, its settings file and, when aWithFont is
// set, the shipped font; no icons (the pages then draw without pictures).
void LayOut(const TTempRoot& aRoot, const TWarmUpCase& aCase, bool aWithFont)
    {
    WriteFrameBuffer(aRoot, aCase.iWidth, aCase.iHeight);
    aRoot.MakeDir(KSdkMessageFolder);
    aRoot.WriteFile(KUIRegistrationFile, RegistrationWord(static_cast<int32_t>(getpid())));
    aRoot.WriteFile(KSettingsFile, std::to_string(aCase.iRotation) + "\r\n" + std::to_string(aCase.iTimer) + "\r\n");
    if (aWithFont)
        {
        aRoot.WriteFile(KFontFile, ReadWholeFile(KShippedFont));
        }
    }

// What the session draws before its first touch: the loading screen, then
// page 1 and, while the timer counts down, page 1 again at every redraw.
void DrawFirstPage(CApplication& aApp)
    {
    DrawLoadingScreen(aApp.Pages());
    aApp.Session().State().iPage = 1;
    for (int tmpCountdown = KCountdownPasses; tmpCountdown >= 0; tmpCountdown -= KCountdownRedraw)
        {
        aApp.Session().State().iCountdown = tmpCountdown;
        DrawPage(aApp.Pages(), PageSurface(aApp.Pages(), aApp.Settings().iRotationMode), aApp.Session().State(), aApp.Settings(), aApp.MapFolder());
        PresentPage(aApp.Pages(), aApp.Settings().iRotationMode);
        }
    }

void FirstPageFindsItsGlyphs(const TWarmUpCase& aCase)
    {
    TTempRoot tmpRoot;
    LayOut(tmpRoot, aCase, true);
    CApplication tmpApp;
    PrintedBy([&] { tmpApp.Start(); });
    const unsigned long tmpWarmed = CCachedFreeTypeFont::GlyphLoads();
    if (tmpWarmed == 0)
        {
        Fail("glyphs made at start-up", tmpWarmed);
        }
    tmpApp.Settings().iTimerRunning = aCase.iTimer == 1;
    PrintedBy([&] { DrawFirstPage(tmpApp); });
    if (CCachedFreeTypeFont::GlyphLoads() != tmpWarmed)
        {
        Fail("glyphs the first page still made", CCachedFreeTypeFont::GlyphLoads() - tmpWarmed);
        }
    PrintedBy([&] { tmpApp.Stop(); });
    _exit(0);
    }

// The font file is there when the fonts are made and gone at the warm-up,
// then back for the session: the warm-up makes and marks nothing and gives
// the library back, and the session draws what it draws without a warm-up.
void FontAwayAtTheWarmUp(const TWarmUpCase& aCase)
    {
    TTempRoot tmpRoot;
    LayOut(tmpRoot, aCase, true);
    CApplication tmpApp;
    PrintedBy([&] { tmpApp.Start(); });
    PrintedBy([&] { DrawFirstPage(tmpApp); });
    const uint64_t tmpWarmedFrame = HashScreen();

    PrintedBy([&] {
        DeleteFonts(tmpApp.Pages().Fonts());
        CreateFonts(tmpApp.Pages().Fonts(), tmpApp.Pages().Layout());
    });
    if (tmpApp.Pages().Fonts().iTitle == nullptr || tmpApp.Pages().Fonts().iButton == nullptr || tmpApp.Pages().Fonts().iStatus == nullptr)
        {
        Fail("fonts made", 0);
        }
    const std::string tmpFont = tmpRoot.ReadFile(KFontFile);
    unlink(tmpRoot.HostPath(KFontFile).c_str());
    const unsigned long tmpBefore = CCachedFreeTypeFont::GlyphLoads();
    WarmUpFonts(tmpApp.Pages(), tmpApp.Session().State(), tmpApp.Settings());
    if (CCachedFreeTypeFont::GlyphLoads() != tmpBefore)
        {
        Fail("glyphs loaded without the font file", CCachedFreeTypeFont::GlyphLoads() - tmpBefore);
        }
    if (CFreeTypeManager::Instance().HasLibrary() || CFreeTypeManager::Instance().OpenFaces() != 0)
        {
        Fail("faces left open", CFreeTypeManager::Instance().OpenFaces());
        }
    tmpRoot.WriteFile(KFontFile, tmpFont);
    PrintedBy([&] { DrawFirstPage(tmpApp); });
    if (CCachedFreeTypeFont::GlyphLoads() == tmpBefore)
        {
        Fail("glyphs the session made", 0);
        }
    if (HashScreen() != tmpWarmedFrame)
        {
        Fail("the page differs from the one drawn after a warm-up", 1);
        }
    PrintedBy([&] { tmpApp.Stop(); });
    _exit(0);
    }

// No font file at all: no font, no FreeType left behind, pages without text.
void NoFontFile(const TWarmUpCase& aCase)
    {
    TTempRoot tmpRoot;
    LayOut(tmpRoot, aCase, false);
    CApplication tmpApp;
    const std::string tmpLog = PrintedBy([&] { tmpApp.Start(); });
    if (tmpApp.Pages().Fonts().iTitle != nullptr || tmpApp.Pages().Fonts().iButton != nullptr || tmpApp.Pages().Fonts().iStatus != nullptr)
        {
        Fail("fonts made without a font file", 1);
        }
    if (tmpLog.find("Fonts not created: the font file") == std::string::npos)
        {
        Fail("no line about the missing font", 0);
        }
    if (CFreeTypeManager::Instance().HasLibrary() || CCachedFreeTypeFont::GlyphLoads() != 0)
        {
        Fail("FreeType used without a font", CCachedFreeTypeFont::GlyphLoads());
        }
    PrintedBy([&] { DrawFirstPage(tmpApp); });
    PrintedBy([&] { tmpApp.Stop(); });
    _exit(0);
    }

class FontWarmUpTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        if (ReadWholeFile(KShippedFont).empty())
            {
            GTEST_SKIP() << "no application folder font at " << KShippedFont;
            }
        }
    };
}

TEST_F(FontWarmUpTest, FirstPageRendersNoNewGlyph)
    {
    for (const TWarmUpCase& tmpCase : KCases)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation << " timer " << tmpCase.iTimer);
        EXPECT_EXIT(FirstPageFindsItsGlyphs(tmpCase), testing::ExitedWithCode(0), "");
        }
    }

TEST_F(FontWarmUpTest, FontFileAwayAtTheWarmUpChangesNothing)
    {
    EXPECT_EXIT(FontAwayAtTheWarmUp(KCases[1]), testing::ExitedWithCode(0), "");
    }

TEST_F(FontWarmUpTest, NoFontFileLeavesNoFontsAndNoFreeType)
    {
    EXPECT_EXIT(NoFontFile(KCases[0]), testing::ExitedWithCode(0), "");
    }
