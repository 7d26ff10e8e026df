/*
 * Tests fonts drawn through FreeType, both the kind that asks FreeType afresh and the kind that
 * caches its glyphs, by comparing them with glyphs that LoadGlyph reads from a FreeType library of
 * its own. Text is drawn into memory frames, and the inked pixels are compared with those
 * reference bitmaps or with another frame. TProbeFont sits between the cache and its glyph maker,
 * so a test can see which characters were really made and when the face opens or closes. The faces
 * and the library are shared through the one CFreeTypeManager, and the fixture expects it to hold
 * neither a library nor a reference before and after a test body, so fonts made with new must be
 * deleted inside the test.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "TMemoryFrameBuffer.h"
#include "TestSupport.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeFont.h"
#include "dava/CFreeTypeManager.h"

namespace
{
const char* const KDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Serves as the second font file where faces must differ, and as the face without kerning data.
const char* const KDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// Inked and the Count calls look for exactly this value, so a glyph's pixels must be stored
// unblended to be seen.
const unsigned int KInk = 0x07E0u;

// A glyph as FreeType renders it here, read straight from FreeType.
struct TFreeTypeGlyph
    {
    // Rows from the baseline up to the top row of the bitmap. It is smaller than iRows when the
    // glyph reaches below the baseline, and larger when the glyph floats above it.
    int iTop;
    // Columns from the pen to the left edge of the bitmap; a glyph drawn with the pen at x = 5
    // starts at column 5 + iLeft.
    int iLeft;
    unsigned int iRows;
    unsigned int iWidth;
    int iAdvance;
    // The number of pixels the glyph inks when no part of it is clipped.
    unsigned int iSetBits;
    };

// Uses a private library and face, so it can be called at any point in a test without changing the
// reference and face counts of CFreeTypeManager.
TFreeTypeGlyph LoadGlyph(const char* aPath, int aSize, unsigned int aChar)
    {
    TFreeTypeGlyph tmpGlyph = {};
    FT_Library tmpLibrary = nullptr;
    FT_Face tmpFace = nullptr;
    EXPECT_EQ(0, FT_Init_FreeType(&tmpLibrary));
    EXPECT_EQ(0, FT_New_Face(tmpLibrary, aPath, 0, &tmpFace));
    // Sizes are in 64ths of a point, so 14 becomes 896. A width of 0 means the same as the height,
    // and a resolution of 0 means 72 dpi, where one point is one pixel.
    EXPECT_EQ(0, FT_Set_Char_Size(tmpFace, 0, aSize * 64, 0, 0));
    // The mono target gives one bit a pixel, which is what the bit count below relies on.
    EXPECT_EQ(0, FT_Load_Char(tmpFace, aChar, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO));
    const FT_GlyphSlot tmpSlot = tmpFace->glyph;
    tmpGlyph.iTop = tmpSlot->bitmap_top;
    tmpGlyph.iLeft = tmpSlot->bitmap_left;
    tmpGlyph.iRows = tmpSlot->bitmap.rows;
    tmpGlyph.iWidth = tmpSlot->bitmap.width;
    // The advance is also in 64ths of a pixel: 704 >> 6 is 11 whole pixels.
    tmpGlyph.iAdvance = static_cast<int>(tmpSlot->advance.x >> 6);
    // Rows lie pitch bytes apart, and the leftmost pixel is the highest bit of a byte. Column 10
    // is therefore in byte 1 under the mask 0x80 >> 2 = 0x20.
    for (unsigned int tmpRow = 0; tmpRow < tmpGlyph.iRows; ++tmpRow)
        for (unsigned int tmpColumn = 0; tmpColumn < tmpGlyph.iWidth; ++tmpColumn)
            if (tmpSlot->bitmap.buffer[tmpRow * tmpSlot->bitmap.pitch + tmpColumn / 8] & (0x80 >> (tmpColumn % 8)))
                ++tmpGlyph.iSetBits;
    // The glyph slot belongs to the face, so everything needed was copied out first. The face in
    // turn goes before its library.
    FT_Done_Face(tmpFace);
    FT_Done_FreeType(tmpLibrary);
    return tmpGlyph;
    }

// The kerning between two characters in whole pixels, negative where the pair moves closer.
// FreeType kerns glyph indexes, so both characters are mapped through the face first.
int KerningOf(const char* aPath, int aSize, unsigned int aLeft, unsigned int aRight)
    {
    FT_Library tmpLibrary = nullptr;
    FT_Face tmpFace = nullptr;
    FT_Init_FreeType(&tmpLibrary);
    FT_New_Face(tmpLibrary, aPath, 0, &tmpFace);
    FT_Set_Char_Size(tmpFace, 0, aSize * 64, 0, 0);
    // Starts at zero so that a pair without kerning, or a failed call, gives 0.
    FT_Vector tmpDelta = {0, 0};
    FT_Get_Kerning(tmpFace, FT_Get_Char_Index(tmpFace, aLeft), FT_Get_Char_Index(tmpFace, aRight),
                   FT_KERNING_DEFAULT, &tmpDelta);
    FT_Done_Face(tmpFace);
    FT_Done_FreeType(tmpLibrary);
    return static_cast<int>(tmpDelta.x >> 6);
    }

// A cached font that shows whether its face is open and counts the glyphs
// it is asked to make.
class TProbeFont : public CCachedFreeTypeFont, private MGlyphMaker
    {
public:
    // Hands itself over as the glyph maker, so the cache's requests arrive at the private
    // overrides below, which pass them on to the iGlyphMaker of the base class.
    TProbeFont(const char* aFontFile, int aSize) : CCachedFreeTypeFont(aFontFile, aSize) { UseGlyphMaker(*this); }
    bool HasBaseFont() const { return iGlyphMaker.HasFace(); }
    unsigned int DefaultCharWidth() const { return iUnprintableChar.iCharWidth; }
    // Counts requests, including those that produced no glyph. A result of 1 after many uses shows
    // that the cache answered the rest.
    int Created(unsigned int aChar) const
        {
        int tmpCount = 0;
        for (unsigned int tmpAsked : iAsked)
            tmpCount += tmpAsked == aChar ? 1 : 0;
        return tmpCount;
        }
    // The characters in the order they were asked for, with repeats kept, since a repeat is what
    // shows a cache miss.
    std::vector<unsigned int> iAsked;

private:
    bool MakeGlyph(unsigned int aChar, TGlyphImage& aGlyph) override
        {
        // Recorded before the real maker runs, so a character that cannot be made is counted too.
        iAsked.push_back(aChar);
        return iGlyphMaker.MakeGlyph(aChar, aGlyph);
        }
    // Must be passed on, because the real maker closes the face after a long run of hits;
    // swallowed here, the face would stay open.
    void NoteHit() override { iGlyphMaker.NoteHit(); }
    unsigned int BlankWidth() const override { return iGlyphMaker.BlankWidth(); }
    };

// The inked pixels row by row from the top, left to right within a row. So front() lies in the
// highest inked row and back() in the lowest, but their columns are the outermost ones only for a
// solid shape.
std::vector<std::pair<unsigned int, unsigned int>> Inked(TMemoryFrameBuffer& aFrame)
    {
    std::vector<std::pair<unsigned int, unsigned int>> tmpResult;
    for (unsigned int tmpY = 0; tmpY < aFrame.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < aFrame.GetWidth(); ++tmpX)
            if (aFrame.GetPixel(tmpX, tmpY) == KInk)
                tmpResult.push_back({tmpX, tmpY});
    return tmpResult;
    }

// A one-size bitmap font (BDF) whose 'M' advances by aMAdvance and whose
// space advances by 5, written for the test.
std::string BitmapFontText(unsigned int aPixelSize, unsigned int aMAdvance)
    {
    char tmpText[1024];
    // The first three numbers all take the pixel size (name, SIZE and PIXEL_SIZE), and the fourth
    // is the advance of 'M', code 77. 'M' has a bitmap one pixel wide and two high; the space,
    // code 32, has none.
    snprintf(tmpText, sizeof(tmpText),
             "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--%u-100-75-75-c-80-iso10646-1\nSIZE %u 75 75\n"
             "FONTBOUNDINGBOX 8 10 0 -2\nSTARTPROPERTIES 3\nPIXEL_SIZE %u\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
             "ENDPROPERTIES\nCHARS 2\n"
             "STARTCHAR M\nENCODING 77\nSWIDTH 500 0\nDWIDTH %u 0\nBBX 1 2 0 0\nBITMAP\n80\n80\nENDCHAR\n"
             "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\nENDFONT\n",
             aPixelSize, aPixelSize, aPixelSize, aMAdvance);
    return tmpText;
    }

// Asks for both conditions, as a library left without references and a reference left without a
// library would each be a leftover.
bool NoLibrary()
    {
    return !CFreeTypeManager::Instance().HasLibrary() && 0 == CFreeTypeManager::Instance().RefCount();
    }

// Checks around each test that no font leaves the shared library alive. A test that fails to
// delete a font shows up here, even if its own expectations hold.
class FreeTypeFont : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        // A fatal failure here makes the test framework skip the test body, so a machine without
        // the font reports this message rather than a string of pixel differences.
        ASSERT_EQ(0, access(KDejaVu, R_OK)) << KDejaVu << " is missing (Debian package fonts-dejavu-core)";
        ASSERT_TRUE(NoLibrary());
        }
    // Runs after the locals of the test body are destroyed, so fonts on the stack have already
    // given up their faces.
    void TearDown() override { EXPECT_TRUE(NoLibrary()); }
    };

TEST_F(FreeTypeFont, FactoryRefusesFilesThatDoNotOpenAndLeavesNoLibrary)
    {
    TTempDir tmpDir;
    WriteWholeFile(tmpDir.Join("notafont.ttf"), "this is text, not a font\n");
    // Three different ways to fail: no such file, a file that is no font, and a directory.
    const std::string KCases[] = {tmpDir.Join("missing.ttf"), tmpDir.Join("notafont.ttf"), tmpDir.Path()};
    for (const std::string& tmpPath : KCases)
        {
        EXPECT_EQ(nullptr, MFont::CreateTrueTypeFont(tmpPath.c_str(), 14)) << tmpPath;
        EXPECT_TRUE(NoLibrary()) << tmpPath;
        }
    }

TEST_F(FreeTypeFont, FactoryOpensTheFileUnderTheDeviceRootAndKeepsNoFace)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile(KFontFile, ReadWholeFile(KDejaVu));
    MFont* tmpFont = MFont::CreateTrueTypeFont(KFontFile, 14);
    ASSERT_NE(nullptr, tmpFont);
    // The factory had to open the file to accept it, yet it holds nothing afterwards; the face
    // comes back with the first glyph, as the check after drawing shows.
    EXPECT_TRUE(NoLibrary());
    TMemoryFrameBuffer tmpFrame(40, 20);
    EXPECT_TRUE(tmpFont->Render(tmpFrame, "A", 1, 1, KInk));
    EXPECT_EQ(LoadGlyph(KDejaVu, 14, 'A').iSetBits, tmpFrame.Count(KInk));
    EXPECT_TRUE(CFreeTypeManager::Instance().HasLibrary());
    delete tmpFont;
    // The host path itself is not looked up while a root is set.
    EXPECT_EQ(nullptr, MFont::CreateTrueTypeFont(KDejaVu, 14));
    }

TEST_F(FreeTypeFont, SmallestSizeIsFive)
    {
    // 5 is the first size that passes the aSize > 4 contract.
    MFont* tmpFont = MFont::CreateTrueTypeFont(KDejaVu, 5);
    ASSERT_NE(nullptr, tmpFont);
    EXPECT_EQ(static_cast<unsigned int>(LoadGlyph(KDejaVu, 5, 'H').iAdvance), tmpFont->GetCharWidth('H'));
    delete tmpFont;
    }

TEST(FreeTypeFontDeathTest, SizeFourIsAContractFailure)
    {
    // The statement runs in a child process, so the failed contract does not end the test program.
    // The text is a regular expression, hence the escaped brackets and star.
    EXPECT_DEATH(MFont::CreateTrueTypeFont(KDejaVu, 4),
                 "Assertion \"aSize > 4\" failed: file \"dava/CFreeTypeFont\", function "
                 "\"CFreeTypeFont::CFreeTypeFont\\(const char\\*, int, bool\\)\"");
    EXPECT_DEATH(MFont::CreateTrueTypeFont(nullptr, 14), "\"__null != aFontFile\"");
    EXPECT_DEATH(CCachedFreeTypeFont(nullptr, 14),
                 "\"__null != aFontFile\".*CCachedFreeTypeFont::CCachedFreeTypeFont\\(const char\\*, int\\)");
    CFreeTypeFont tmpFont(KDejaVu, 14, false);
    // GetStringWidth also takes strings of unsigned int, so a bare nullptr would not say which
    // overload is meant.
    const char* tmpNull = nullptr;
    EXPECT_DEATH(tmpFont.GetStringWidth(tmpNull),
                 "\"__null != aString\" failed: file \"dava/CFreeTypeFont\", function \"virtual unsigned int "
                 "CFreeTypeFont::GetStringWidth\\(const char\\*\\)\"");
    // Built directly with size 0, the cached font is stopped by the glyph maker's own contract,
    // not by the one on sizes above 4.
    EXPECT_DEATH(CCachedFreeTypeFont(KDejaVu, 0),
                 "\"iFontSize\".*CFreeTypeGlyphMaker::CFreeTypeGlyphMaker\\(const char\\*, int, CAtlasGlyphs\\*\\)");
    }

TEST(FreeTypeFontDeathTest, UnknownParameterIsAContractFailure)
    {
    // The font is valid, so the failure comes from the parameter value, which must match none of
    // the known ones.
    CFreeTypeFont tmpFont(KDejaVu, 14, false);
    EXPECT_DEATH(tmpFont.GetFontParameter(static_cast<MFont::EFontParameters>(4)),
                 "Assertion \"false\" failed: file \"dava/CFreeTypeFont\", function \"virtual int "
                 "CFreeTypeFont::GetFontParameter\\(MFont::EFontParameters\\)\"");
    // Constructing a font on a missing file is allowed; only asking it for a parameter breaks the
    // contract.
    CFreeTypeFont tmpMissing("/nonexistent/font.ttf", 14, false);
    EXPECT_DEATH(tmpMissing.GetFontParameter(MFont::EFontHeight), "\"IsInitialised\\(\\)\"");
    }

TEST_F(FreeTypeFont, DefaultWidthRule)
    {
    // Pairs of the advance of 'M' and the blank width expected from it. They fit half the advance
    // below 10, and half the advance less 2 from 10 on: 9 gives 4, 10 gives 5 - 2 = 3 and 26 gives
    // 13 - 2 = 11. The width thus drops between 9 and 10.
    const unsigned int KCases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {8, 4}, {9, 4}, {10, 3}, {11, 3}, {16, 6}, {26, 11}};
    for (const auto& tmpCase : KCases)
        EXPECT_EQ(tmpCase[1], CCachedFreeTypeFont::DefaultWidth(tmpCase[0])) << tmpCase[0];
    }

TEST_F(FreeTypeFont, BitmapFaceGivesBlankWidthFromItsM)
    {
    // The space (own advance 5) is drawn at the width that 'M' gives.
    TTempDir tmpDir;
    const unsigned int KCases[][2] = {{8, 4}, {9, 4}, {10, 3}, {11, 3}, {16, 6}};
    for (const auto& tmpCase : KCases)
        {
        const std::string tmpPath = tmpDir.Join("tiny" + std::to_string(tmpCase[0]) + ".bdf");
        // The pixel size stays 10 while only the advance of 'M' changes, because a bitmap face
        // offers just the sizes it contains and the font is created at 10.
        WriteWholeFile(tmpPath, BitmapFontText(10, tmpCase[0]));
        MFont* tmpFont = MFont::CreateTrueTypeFont(tmpPath.c_str(), 10);
        ASSERT_NE(nullptr, tmpFont) << tmpCase[0];
        EXPECT_EQ(tmpCase[1], tmpFont->GetCharWidth(' ')) << tmpCase[0];
        EXPECT_EQ(tmpCase[0], tmpFont->GetCharWidth('M')) << tmpCase[0];
        // Two blanks around one 'M': for an advance of 16 that is 16 + 2 * 6 = 28.
        EXPECT_EQ(tmpCase[0] + 2 * tmpCase[1], tmpFont->GetStringWidth(" M "));
        delete tmpFont;
        }
    }

TEST_F(FreeTypeFont, FaceThatRefusesTheSizeOrIsTooNarrowGivesNoFont)
    {
    TTempDir tmpDir;
    WriteWholeFile(tmpDir.Join("ten.bdf"), BitmapFontText(10, 8));
    // An 'M' that advances by 1 gives a blank width of 1 / 2 = 0, which is refused.
    WriteWholeFile(tmpDir.Join("narrow.bdf"), BitmapFontText(10, 1));
    EXPECT_EQ(nullptr, MFont::CreateTrueTypeFont(tmpDir.Join("ten.bdf").c_str(), 13));
    // The temporary font is destroyed at the end of this statement, so it holds no reference when
    // NoLibrary is checked below.
    EXPECT_FALSE(CFreeTypeFont(tmpDir.Join("ten.bdf").c_str(), 13, false).IsInitialised());
    EXPECT_EQ(nullptr, MFont::CreateTrueTypeFont(tmpDir.Join("narrow.bdf").c_str(), 10));
    EXPECT_TRUE(NoLibrary());
    // Made directly, the narrow font makes no glyphs and keeps its first
    // blank width rather than stopping the program.
    TProbeFont tmpNarrow(tmpDir.Join("narrow.bdf").c_str(), 10);
    EXPECT_EQ(8u, tmpNarrow.GetCharWidth('M'));
    EXPECT_FALSE(tmpNarrow.HasBaseFont());
    }

TEST_F(FreeTypeFont, SpaceIsBlankOfDefaultWidthAndNeverReachesFreeTypeAgain)
    {
    const int KSize = 30;
    const TFreeTypeGlyph tmpM = LoadGlyph(KDejaVu, KSize, 'M');
    const unsigned int tmpBlank = CCachedFreeTypeFont::DefaultWidth(static_cast<unsigned int>(tmpM.iAdvance));
    // If the space's own advance happened to equal the blank width, the checks below could not
    // tell the two apart.
    ASSERT_NE(static_cast<unsigned int>(LoadGlyph(KDejaVu, KSize, ' ').iAdvance), tmpBlank);

    TProbeFont tmpFont(KDejaVu, KSize);
    TMemoryFrameBuffer tmpFrame(200, 50);
    for (int tmpRound = 0; tmpRound < 3; ++tmpRound)
        EXPECT_TRUE(tmpFont.Render(tmpFrame, "M M", 0, 0, KInk));
    // Three rounds use the space three times, but only the first use is a miss. A blank is cached
    // like any other character.
    EXPECT_EQ(1, tmpFont.Created(' '));
    EXPECT_FALSE(tmpFont.IsPrintable(' '));
    EXPECT_EQ(tmpBlank, tmpFont.GetCharWidth(' '));
    EXPECT_EQ(0u, tmpFont.GetCharHeight(' '));
    // Both 'M's and nothing else: the second starts one blank after the first.
    EXPECT_EQ(2 * tmpM.iSetBits, tmpFrame.Count(KInk));
    TMemoryFrameBuffer tmpTwo(200, 50);
    // RenderChar takes the baseline as its y, while Render takes the top of the text. Passing the
    // string height puts the baseline where Render puts it for y = 0.
    tmpFont.RenderChar(tmpTwo, 'M', 0, tmpFont.GetStringHeight("M M"), KInk);
    tmpFont.RenderChar(tmpTwo, 'M', tmpM.iAdvance + tmpBlank, tmpFont.GetStringHeight("M M"), KInk);
    EXPECT_EQ(Inked(tmpTwo), Inked(tmpFrame));
    }

TEST_F(FreeTypeFont, FaceClosesAfterALongRunOfHitsAndReopensForANewCharacter)
    {
    TProbeFont tmpFont(KDejaVu, 14);
    // Constructing the font opens nothing; the face waits for the first character that is not
    // cached.
    EXPECT_FALSE(tmpFont.HasBaseFont());
    // Ten new characters, so ten misses: the run of hits counted below starts from zero.
    tmpFont.GetStringWidth("abcdefghij");
    ASSERT_TRUE(tmpFont.HasBaseFont());
    // 201 hits keep it open, the 202nd closes it.
    for (int tmpHit = 0; tmpHit < 201; ++tmpHit)
        tmpFont.GetCharWidth('c');
    EXPECT_TRUE(tmpFont.HasBaseFont());
    tmpFont.GetCharWidth('c');
    EXPECT_FALSE(tmpFont.HasBaseFont());
    EXPECT_TRUE(NoLibrary());
    // A cached character is served without reopening the face, while the new 'k' below needs it.
    tmpFont.GetCharWidth('d');
    EXPECT_FALSE(tmpFont.HasBaseFont());
    tmpFont.GetCharWidth('k');
    EXPECT_TRUE(tmpFont.HasBaseFont());
    EXPECT_EQ(1, tmpFont.Created('k'));
    // Measured more than 200 times and made once: closing the face does not drop the cached
    // glyphs.
    EXPECT_EQ(1, tmpFont.Created('c'));
    }

TEST_F(FreeTypeFont, TwoHundredCachedCharactersCloseTheFaceWhileDrawing)
    {
    // A text's glyphs are looked up once each as it is drawn: 210 hits.
    std::string tmpText;
    for (int tmpTen = 0; tmpTen < 21; ++tmpTen)
        {
        tmpText += "abcdefghij";
        }
    TProbeFont tmpFont(KDejaVu, 11);
    // Caches the ten letters beforehand, so that every lookup made while drawing is a hit.
    tmpFont.GetStringWidth("abcdefghij");
    ASSERT_TRUE(tmpFont.HasBaseFont());
    TMemoryFrameBuffer tmpFrame(480, 30);
    // The text is wider than the frame, so characters past the right edge must be looked up as
    // well for the run to pass 202 hits.
    EXPECT_TRUE(tmpFont.Render(tmpFrame, tmpText.c_str(), 0, 0, KInk));
    EXPECT_FALSE(tmpFont.HasBaseFont());
    EXPECT_TRUE(NoLibrary());
    EXPECT_GT(tmpFrame.Count(KInk), 0u);
    // Drawing again needs no face at all and gives the same picture.
    TMemoryFrameBuffer tmpAgain(480, 30);
    EXPECT_TRUE(tmpFont.Render(tmpAgain, tmpText.c_str(), 0, 0, KInk));
    EXPECT_EQ(Inked(tmpFrame), Inked(tmpAgain));
    EXPECT_FALSE(tmpFont.HasBaseFont());
    EXPECT_EQ(1, tmpFont.Created('j'));
    tmpFont.GetCharWidth('Z');
    EXPECT_TRUE(tmpFont.HasBaseFont());
    }

TEST_F(FreeTypeFont, CharHeightIsThePartAboveTheBaseline)
    {
    const TFreeTypeGlyph tmpG = LoadGlyph(KDejaVu, 14, 'g');
    const TFreeTypeGlyph tmpA = LoadGlyph(KDejaVu, 14, 'A');
    const TFreeTypeGlyph tmpQuote = LoadGlyph(KDejaVu, 14, '\'');
    ASSERT_LT(static_cast<unsigned int>(tmpG.iTop), tmpG.iRows);       // reaches below the baseline
    ASSERT_GT(static_cast<unsigned int>(tmpQuote.iTop), tmpQuote.iRows); // floats above it
    MFont* tmpCached = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpCached);
    CFreeTypeFont tmpDirect(KDejaVu, 14, false);
    MFont* const KFonts[] = {tmpCached, &tmpDirect};
    // The expected height is the smaller of iTop and iRows. A glyph with top 8 and 11 rows counts
    // 8, and one with top 11 and 4 rows counts 4, so the gap under a quote is left out. A string
    // is as high as its highest character.
    for (MFont* tmpFont : KFonts)
        {
        EXPECT_EQ(static_cast<unsigned int>(tmpG.iTop), tmpFont->GetCharHeight('g'));
        EXPECT_EQ(tmpA.iRows, tmpFont->GetCharHeight('A'));
        EXPECT_EQ(tmpQuote.iRows, tmpFont->GetCharHeight('\''));
        EXPECT_EQ(tmpA.iRows, tmpFont->GetStringHeight("g'A"));
        }
    delete tmpCached;
    }

TEST_F(FreeTypeFont, CapitalLetterLowersTheBaseline)
    {
    MFont* tmpFont = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpFont);
    // Render places the baseline at y plus the string height, so a higher string pushes the same
    // small letters down by the difference.
    const unsigned int tmpRise = tmpFont->GetStringHeight("Ace") - tmpFont->GetStringHeight("ace");
    ASSERT_GT(tmpRise, 0u);
    TMemoryFrameBuffer tmpLower(60, 30);
    TMemoryFrameBuffer tmpCapital(60, 30);
    tmpFont->Render(tmpLower, "ace", 0, 2, KInk);
    tmpFont->Render(tmpCapital, "Ace", 0, 2, KInk);
    EXPECT_EQ(Inked(tmpLower).back().second + tmpRise, Inked(tmpCapital).back().second);
    // The top of the tallest character is at y.
    EXPECT_EQ(2u, Inked(tmpCapital).front().second);
    delete tmpFont;
    }

TEST_F(FreeTypeFont, CachedGlyphsDrawLikeFreeTypeItself)
    {
    const char* const KText = "Gatso|Mobile(30mph)Redlight";
    MFont* tmpCached = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpCached);
    // Made without kerning, because the cached font does not kern and the pixels could not match
    // otherwise.
    CFreeTypeFont tmpDirect(KDejaVu, 14, false);
    TMemoryFrameBuffer tmpFromCache(320, 24);
    TMemoryFrameBuffer tmpFromFreeType(320, 24);
    EXPECT_TRUE(tmpCached->Render(tmpFromCache, KText, 3, 2, KInk));
    EXPECT_TRUE(tmpDirect.Render(tmpFromFreeType, KText, 3, 2, KInk));
    // Keeps the comparison from passing on two empty frames.
    EXPECT_GT(tmpFromCache.Count(KInk), 100u);
    EXPECT_EQ(Inked(tmpFromFreeType), Inked(tmpFromCache));
    EXPECT_EQ(tmpDirect.GetStringWidth(KText), tmpCached->GetStringWidth(KText));
    EXPECT_EQ(tmpDirect.GetStringHeight(KText), tmpCached->GetStringHeight(KText));
    delete tmpCached;
    }

TEST_F(FreeTypeFont, StemsAreSolidBars)
    {
    // 'l' is one vertical stem and '-' one horizontal bar: their pixels fill
    // their bounding box exactly.
    MFont* tmpFont = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpFont);
    const unsigned int KChars[] = {'l', '-', 'I'};
    for (unsigned int tmpChar : KChars)
        {
        const TFreeTypeGlyph tmpGlyph = LoadGlyph(KDejaVu, 14, tmpChar);
        TMemoryFrameBuffer tmpFrame(30, 30);
        // The pen stands at column 5 on baseline row 20, so the bitmap must start at column 5 +
        // iLeft and row 20 - iTop. The last column is the first plus the width less 1, and
        // likewise for rows.
        tmpFont->RenderChar(tmpFrame, tmpChar, 5, 20, KInk);
        const auto tmpPixels = Inked(tmpFrame);
        ASSERT_FALSE(tmpPixels.empty());
        EXPECT_EQ(tmpGlyph.iWidth * tmpGlyph.iRows, tmpPixels.size()) << static_cast<char>(tmpChar);
        EXPECT_EQ(static_cast<unsigned int>(5 + tmpGlyph.iLeft), tmpPixels.front().first);
        EXPECT_EQ(static_cast<unsigned int>(20 - tmpGlyph.iTop), tmpPixels.front().second);
        EXPECT_EQ(static_cast<unsigned int>(5 + tmpGlyph.iLeft) + tmpGlyph.iWidth - 1, tmpPixels.back().first);
        EXPECT_EQ(static_cast<unsigned int>(20 - tmpGlyph.iTop) + tmpGlyph.iRows - 1, tmpPixels.back().second);
        }
    EXPECT_LT(tmpFont->GetCharWidth('l'), tmpFont->GetCharWidth('M'));
    delete tmpFont;
    }

TEST_F(FreeTypeFont, TextIsClippedAtEveryEdge)
    {
    // Drawn on a small frame at (x, y), text shows exactly the window of the
    // same text drawn on a large frame at (x + 40, y + 40).
    struct TCase
        {
        int iX;
        int iY;
        };
    // The frame is 12 rows high. At y = -6 the top is cut off, at -20 the text lies wholly above,
    // at 14 it starts below the last row 11, and at x = 30 it runs out on the right.
    const TCase KCases[] = {{2, 2}, {2, 5}, {2, 9}, {0, -6}, {0, -20}, {30, 3}, {2, 14}};
    MFont* tmpCached = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpCached);
    CFreeTypeFont tmpDirect(KDejaVu, 14, true);
    MFont* const KFonts[] = {tmpCached, &tmpDirect};
    for (MFont* tmpFont : KFonts)
        for (const TCase& tmpCase : KCases)
            {
            TMemoryFrameBuffer tmpSmall(40, 12);
            TMemoryFrameBuffer tmpLarge(200, 100);
            // The coordinates are unsigned, so a negative position arrives wrapped around: -6
            // becomes 4294967290 and must still act as six rows above the frame.
            tmpFont->Render(tmpSmall, "gjpqy", static_cast<unsigned int>(tmpCase.iX),
                            static_cast<unsigned int>(tmpCase.iY), KInk);
            tmpFont->Render(tmpLarge, "gjpqy", static_cast<unsigned int>(tmpCase.iX + 40),
                            static_cast<unsigned int>(tmpCase.iY + 40), KInk);
            unsigned int tmpInWindow = 0;
            for (unsigned int tmpY = 0; tmpY < 12; ++tmpY)
                for (unsigned int tmpX = 0; tmpX < 40; ++tmpX)
                    {
                    const bool tmpLargeInk = tmpLarge.GetPixel(tmpX + 40, tmpY + 40) == KInk;
                    tmpInWindow += tmpLargeInk ? 1 : 0;
                    EXPECT_EQ(tmpLargeInk, tmpSmall.GetPixel(tmpX, tmpY) == KInk)
                        << tmpCase.iX << "," << tmpCase.iY << " at " << tmpX << "," << tmpY;
                    }
            // With the pixel comparison above, equal counts confirm that the small frame holds the
            // ink of the window and no more.
            EXPECT_EQ(tmpInWindow, tmpSmall.Count(KInk));
            // Clipping must also keep writes out of the memory around the pixels, which no pixel
            // comparison would show.
            EXPECT_TRUE(tmpSmall.GuardIntact()) << tmpCase.iX << "," << tmpCase.iY;
            }
    // A glyph whose pen lies left of the screen: only its right part shows.
    for (MFont* tmpFont : KFonts)
        {
        TMemoryFrameBuffer tmpSmall(40, 30);
        TMemoryFrameBuffer tmpLarge(100, 30);
        tmpFont->RenderChar(tmpSmall, 'W', static_cast<unsigned int>(-5), 20, KInk);
        // Pen 35 here matches pen -5 on the small frame, so column 40 of the large frame is column
        // 0 of the small one.
        tmpFont->RenderChar(tmpLarge, 'W', 35, 20, KInk);
        unsigned int tmpVisible = 0;
        for (unsigned int tmpY = 0; tmpY < 30; ++tmpY)
            for (unsigned int tmpX = 40; tmpX < 80; ++tmpX)
                tmpVisible += tmpLarge.GetPixel(tmpX, tmpY) == KInk ? 1 : 0;
        // Part of the 'W' has to be visible, or the equal counts below would prove nothing.
        EXPECT_GT(tmpVisible, 0u);
        EXPECT_EQ(tmpVisible, tmpSmall.Count(KInk));
        EXPECT_TRUE(tmpSmall.GuardIntact());
        }
    delete tmpCached;
    }

TEST_F(FreeTypeFont, KerningOnlyWhereAskedForAndOffered)
    {
    const int tmpKern = KerningOf(KDejaVu, 14, 'T', 'o');
    ASSERT_LT(tmpKern, 0);
    CFreeTypeFont tmpKerned(KDejaVu, 14, true);
    CFreeTypeFont tmpPlain(KDejaVu, 14, false);
    MFont* tmpCached = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpCached);
    const unsigned int tmpSum = tmpPlain.GetCharWidth('T') + tmpPlain.GetCharWidth('o');
    EXPECT_EQ(tmpSum, tmpPlain.GetStringWidth("To"));
    // A negative int added to an unsigned sum wraps round to the right difference: 17 + (-1) gives
    // 16.
    EXPECT_EQ(tmpSum + tmpKern, tmpKerned.GetStringWidth("To"));
    EXPECT_EQ(tmpSum, tmpCached->GetStringWidth("To"));
    // A face without kerning data measures the same with kerning asked for.
    CFreeTypeFont tmpMonoKerned(KDejaVuMono, 14, true);
    CFreeTypeFont tmpMonoPlain(KDejaVuMono, 14, false);
    EXPECT_EQ(tmpMonoPlain.GetStringWidth("To AV"), tmpMonoKerned.GetStringWidth("To AV"));
    delete tmpCached;
    }

TEST_F(FreeTypeFont, ParametersComeFromTheSizedFace)
    {
    MFont* tmpCached = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpCached);
    CFreeTypeFont tmpDirect(KDejaVu, 14, false);
    const MFont::EFontParameters KParameters[] = {MFont::EFontHeight, MFont::EFontMaxCharWidth,
                                                  MFont::EFontAscender, MFont::EFontDescender};
    for (MFont::EFontParameters tmpParameter : KParameters)
        EXPECT_EQ(tmpDirect.GetFontParameter(tmpParameter), tmpCached->GetFontParameter(tmpParameter));
    EXPECT_GT(tmpDirect.GetFontParameter(MFont::EFontAscender), 0);
    EXPECT_LT(tmpDirect.GetFontParameter(MFont::EFontDescender), 0);
    // The descender is negative, so subtracting it adds the part below the baseline. The 1 leaves
    // room for rounding each value to whole pixels.
    EXPECT_GE(tmpDirect.GetFontParameter(MFont::EFontHeight),
              tmpDirect.GetFontParameter(MFont::EFontAscender) - tmpDirect.GetFontParameter(MFont::EFontDescender) - 1);
    EXPECT_GE(tmpDirect.GetFontParameter(MFont::EFontMaxCharWidth), static_cast<int>(tmpDirect.GetCharWidth('M')));
    // A glyph that cannot be loaded advances by the size's largest advance.
    EXPECT_LE(std::abs(tmpDirect.GetFontParameter(MFont::EFontMaxCharWidth) - tmpDirect.GetAdvance(0, 1000000)), 1);
    delete tmpCached;
    }

TEST_F(FreeTypeFont, BlankSpaceTakesTheFacesWidthWhenTheFileIsBack)
    {
    // A character met while the file was away is blank space of the first
    // width; once a metric or a text's preparing opens the face, the blank
    // is as wide as the face makes it, with no glyph made in between.
    const unsigned int tmpBlank =
        CCachedFreeTypeFont::DefaultWidth(static_cast<unsigned int>(LoadGlyph(KDejaVu, 14, 'M').iAdvance));
    const unsigned int tmpFirst = CFreeTypeGlyphMaker::KFirstBlankWidth;
    // The first width and the face's width must differ, or the change could not be seen.
    ASSERT_NE(tmpFirst, tmpBlank);
    for (const bool tmpByMetric : {true, false})
        {
        TTempRoot tmpRoot;
        // The root is still empty here, so 'A' is met without a file and cached as a blank.
        TProbeFont tmpFont(KFontFile, 14);
        EXPECT_EQ(tmpFirst, tmpFont.GetCharWidth('A'));
        tmpRoot.WriteFile(KFontFile, ReadWholeFile(KDejaVu));
        if (tmpByMetric)
            EXPECT_NE(0, tmpFont.GetFontParameter(MFont::EFontHeight));
        else
            EXPECT_TRUE(tmpFont.PrepareString("A"));
        EXPECT_TRUE(tmpFont.HasBaseFont()) << tmpByMetric;
        // The width has changed although 'A' was asked for only once, so a cached blank follows
        // the current blank width instead of keeping the one it was first given.
        EXPECT_EQ(tmpBlank, tmpFont.GetCharWidth('A')) << tmpByMetric;
        EXPECT_EQ(1, tmpFont.Created('A')) << tmpByMetric;
        }
    }

TEST_F(FreeTypeFont, FontWhoseFileHasGoneDrawsKnownGlyphsAndBlanks)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile(KFontFile, ReadWholeFile(KDejaVu));
    TProbeFont tmpFont(KFontFile, 14);
    const unsigned int tmpA = tmpFont.GetCharWidth('A');
    // Read while the face is open, so it is the width the face gives and the one the blank for 'B'
    // must use later.
    const unsigned int tmpBlank = tmpFont.DefaultCharWidth();
    for (int tmpHit = 0; tmpHit < 202; ++tmpHit)
        tmpFont.GetCharWidth('A');
    ASSERT_FALSE(tmpFont.HasBaseFont());
    // Removed only after the face has closed, since an open file stays readable after unlink and
    // 'B' could still be made.
    ASSERT_EQ(0, unlink(tmpRoot.HostPath(KFontFile).c_str()));
    TMemoryFrameBuffer tmpFrame(60, 20);
    EXPECT_TRUE(tmpFont.Render(tmpFrame, "AB", 0, 0, KInk));
    // Only the cached 'A' leaves ink; 'B' was never made and just takes up space.
    EXPECT_EQ(LoadGlyph(KDejaVu, 14, 'A').iSetBits, tmpFrame.Count(KInk));
    EXPECT_EQ(tmpA + tmpBlank, tmpFont.GetStringWidth("AB"));
    EXPECT_FALSE(tmpFont.IsPrintable('B'));
    // Without a face the cached font answers 0, where a directly used font would fail its
    // contract.
    EXPECT_EQ(0, tmpFont.GetFontParameter(MFont::EFontHeight));
    EXPECT_FALSE(tmpFont.HasBaseFont());
    }

TEST_F(FreeTypeFont, WideStringsReachBeyondLatinOne)
    {
    MFont* tmpFont = MFont::CreateTrueTypeFont(KDejaVu, 14);
    ASSERT_NE(nullptr, tmpFont);
    // Wide strings end at a zero element. 0xE9 still fits in one byte, 0x20AC does not.
    unsigned int tmpWide[] = {'A', 0xE9, 0x20AC, 0};
    const unsigned int tmpExpected = LoadGlyph(KDejaVu, 14, 'A').iAdvance + LoadGlyph(KDejaVu, 14, 0xE9).iAdvance +
                                     LoadGlyph(KDejaVu, 14, 0x20AC).iAdvance;
    EXPECT_EQ(tmpExpected, tmpFont->GetStringWidth(tmpWide));
    TMemoryFrameBuffer tmpNarrow(80, 20);
    TMemoryFrameBuffer tmpWideFrame(80, 20);
    unsigned int tmpLatin[] = {'A', 0xE9, 0};
    // Where char is signed, the byte 0xE9 is negative; it must be read as 0xE9 to draw the same
    // glyph as the wide string.
    tmpFont->Render(tmpNarrow, "A\xE9", 0, 0, KInk);
    tmpFont->Render(tmpWideFrame, tmpLatin, 0, 0, KInk);
    EXPECT_EQ(Inked(tmpNarrow), Inked(tmpWideFrame));
    delete tmpFont;
    }

TEST_F(FreeTypeFont, LibraryLivesWhileAnyFaceDoes)
    {
    CFreeTypeFont* tmpFirst = new CFreeTypeFont(KDejaVu, 14, false);
    CFreeTypeFont* tmpSecond = new CFreeTypeFont("/nonexistent/font.ttf", 14, false);
    // The font whose file is missing holds a reference too, and after the first is deleted it
    // alone keeps the library alive.
    EXPECT_EQ(2u, CFreeTypeManager::Instance().RefCount());
    EXPECT_FALSE(tmpSecond->IsInitialised());
    EXPECT_EQ(0u, tmpSecond->GetCharWidth('A'));
    delete tmpFirst;
    EXPECT_TRUE(CFreeTypeManager::Instance().HasLibrary());
    delete tmpSecond;
    EXPECT_TRUE(NoLibrary());
    // Made again for the next font, which works as the first did.
    CFreeTypeFont tmpAgain(KDejaVu, 14, false);
    EXPECT_TRUE(tmpAgain.IsInitialised());
    EXPECT_EQ(static_cast<unsigned int>(LoadGlyph(KDejaVu, 14, 'A').iAdvance), tmpAgain.GetCharWidth('A'));
    }

TEST_F(FreeTypeFont, FontsOfOneFileShareOneFaceAndDrawAsAlone)
    {
    // Each size drawn alone, with only its own font alive.
    const char* const KText = "Unknown speed Wy";
    const int KSizes[] = {11, 14, 20};
    std::vector<std::vector<std::pair<unsigned int, unsigned int>>> tmpAlone;
    for (int tmpSize : KSizes)
        {
        CFreeTypeFont tmpFont(KDejaVu, tmpSize, true);
        TMemoryFrameBuffer tmpFrame(200, 40);
        tmpFont.Render(tmpFrame, KText, 2, 4, KInk);
        tmpAlone.push_back(Inked(tmpFrame));
        }
    // All three alive at once, their draws interleaved character by
    // character: one face, and every size's pixels as before.
    {
    // These fonts live in an inner block so that they are gone when the count of open faces is
    // checked for 0 after it.
    CFreeTypeFont tmpSmall(KDejaVu, KSizes[0], true);
    CFreeTypeFont tmpMiddle(KDejaVu, KSizes[1], true);
    CFreeTypeFont tmpLarge(KDejaVu, KSizes[2], true);
    CFreeTypeFont tmpOther(KDejaVuMono, 14, true);
    // Three sizes of one file and one font of another: four fonts, two faces.
    EXPECT_EQ(2u, CFreeTypeManager::Instance().OpenFaces());
    EXPECT_EQ(tmpSmall.GetFace(), tmpLarge.GetFace());
    EXPECT_NE(tmpSmall.GetFace(), tmpOther.GetFace());
    CFreeTypeFont* const KFonts[] = {&tmpSmall, &tmpMiddle, &tmpLarge};
    TMemoryFrameBuffer tmpFrames[] = {TMemoryFrameBuffer(200, 40), TMemoryFrameBuffer(200, 40), TMemoryFrameBuffer(200, 40)};
    TMemoryFrameBuffer tmpScratch(200, 40);
    for (int tmpRound = 0; tmpRound < 2; ++tmpRound)
        for (int tmpFont = 0; tmpFont < 3; ++tmpFont)
            {
            // Drawing with the other face, and measuring below with the next size, disturbs the
            // shared state between draws. Each font has to restore its own size on the shared face
            // before using it.
            tmpOther.Render(tmpScratch, "Mixed in", 0, 0, KInk);
            KFonts[tmpFont]->Render(tmpFrames[tmpFont], KText, 2, 4, KInk);
            KFonts[(tmpFont + 1) % 3]->GetStringWidth(KText);
            }
    for (int tmpFont = 0; tmpFont < 3; ++tmpFont)
        {
        EXPECT_EQ(tmpAlone[tmpFont], Inked(tmpFrames[tmpFont])) << "size " << KSizes[tmpFont];
        // The temporary font joins the shared face and leaves it again, and the count of open
        // faces below must still be 2.
        EXPECT_EQ(KFonts[tmpFont]->GetStringWidth(KText), CFreeTypeFont(KDejaVu, KSizes[tmpFont], true).GetStringWidth(KText));
        }
    EXPECT_EQ(2u, CFreeTypeManager::Instance().OpenFaces());
    }
    EXPECT_EQ(0u, CFreeTypeManager::Instance().OpenFaces());
    }

TEST_F(FreeTypeFont, CachedFontsOfOneFileShareOneFace)
    {
    TProbeFont tmpTitle(KDejaVu, 16);
    TProbeFont tmpButton(KDejaVu, 14);
    TMemoryFrameBuffer tmpFrame(200, 40);
    tmpTitle.Render(tmpFrame, "Title", 0, 0, KInk);
    tmpButton.Render(tmpFrame, "Button", 0, 20, KInk);
    ASSERT_TRUE(tmpTitle.HasBaseFont());
    ASSERT_TRUE(tmpButton.HasBaseFont());
    EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
    // One font closing its face after its run of hits leaves the other's open.
    for (unsigned int tmpHit = 0; tmpHit <= CCachedFreeTypeFont::KMaxHitsWithFace + 1; ++tmpHit)
        {
        tmpTitle.GetCharWidth('T');
        }
    EXPECT_FALSE(tmpTitle.HasBaseFont());
    // The face remains because the button font still holds it, so closing means giving up a share
    // rather than closing the file for all.
    EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
    TMemoryFrameBuffer tmpAgain(200, 40);
    tmpButton.Render(tmpAgain, "Button", 0, 20, KInk);
    TMemoryFrameBuffer tmpFresh(200, 40);
    tmpTitle.Render(tmpFresh, "Xylophone", 0, 0, KInk); // new glyphs: the face again
    // The title font has joined the face that was still open instead of opening a second one.
    EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
    }
}
