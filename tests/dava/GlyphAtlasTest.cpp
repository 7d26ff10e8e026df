// The glyph atlas: a font drawn from it has the very glyphs and metrics that
// FreeType gives (every code 1-255) and loads none; an atlas that is cut,
// damaged, from another font or unwritable is never used, and the font then
// comes from FreeType as before; a font file with a new stamp is hashed once.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>

#include "TMemoryFrameBuffer.h"
#include "TestSupport.h"
#include "dava/CBitmappedFont.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeManager.h"
#include "dava/CGlyphAtlas.h"
#include "dava/MFont.h"

namespace
{
const char* const KCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
const char* const KDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char KAtlas[] = "/atlas/font.glyphs";
const char KFont[] = "/atlas/font.ttf";
const unsigned int KSizes[] = {11, 20};

class GlyphAtlasTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        iFont = ReadWholeFile(KCondensed);
        if (iFont.empty())
            {
            GTEST_SKIP() << "no " << KCondensed;
            }
        iRoot.WriteFile(KFont, iFont);
        ASSERT_EQ(CGlyphAtlas::EWriteDone, CGlyphAtlas::Write(KAtlas, KFont, KSizes, 2));
        }

    // A font of size aSize with aAtlas, and whether it loaded glyphs
    // through FreeType while drawing every code.
    static bool LoadsGlyphs(const CGlyphAtlas& aAtlas, unsigned int aSize)
        {
        MFont* tmpFont = MFont::CreateTrueTypeFont(KFont, aSize, &aAtlas);
        EXPECT_NE(nullptr, tmpFont);
        const unsigned long tmpBefore = CCachedFreeTypeFont::GlyphLoads();
        for (unsigned int tmpChar = 1; tmpFont != nullptr && tmpChar < 256; ++tmpChar)
            {
            tmpFont->GetCharWidth(tmpChar);
            }
        delete tmpFont;
        return CCachedFreeTypeFont::GlyphLoads() != tmpBefore;
        }

    TTempRoot iRoot;
    std::string iFont;
    };
}

TEST_F(GlyphAtlasTest, GlyphsAndMetricsAreFreeTypesBitForBitWithoutLoadingAny)
    {
    CGlyphAtlas tmpAtlas;
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    for (unsigned int tmpSize : KSizes)
        {
        SCOPED_TRACE(tmpSize);
        CCachedFreeTypeFont tmpReference(KFont, static_cast<int>(tmpSize));
        MFont* tmpFont = MFont::CreateTrueTypeFont(KFont, tmpSize, &tmpAtlas);
        ASSERT_NE(nullptr, tmpFont);
        CBitmappedFont* tmpAtlasFont = static_cast<CBitmappedFont*>(tmpFont);
        const unsigned long tmpLoads = CCachedFreeTypeFont::GlyphLoads();
        for (int tmpParameter = MFont::EFontHeight; tmpParameter <= MFont::EFontDescender; ++tmpParameter)
            {
            const MFont::EFontParameters tmpWhich = static_cast<MFont::EFontParameters>(tmpParameter);
            EXPECT_EQ(tmpReference.GetFontParameter(tmpWhich), tmpFont->GetFontParameter(tmpWhich));
            }
        EXPECT_EQ(tmpLoads, CCachedFreeTypeFont::GlyphLoads());
        for (unsigned int tmpChar = 1; tmpChar < 256; ++tmpChar)
            {
            const CBitmappedFont::CBitmapData& tmpWant = tmpReference.GetCharacter(tmpChar);
            const unsigned long tmpBefore = CCachedFreeTypeFont::GlyphLoads();
            const CBitmappedFont::CBitmapData& tmpGot = tmpAtlasFont->GetCharacter(tmpChar);
            ASSERT_EQ(tmpBefore, CCachedFreeTypeFont::GlyphLoads()) << tmpChar;
            ASSERT_EQ(tmpWant.iChar, tmpGot.iChar) << tmpChar;
            ASSERT_EQ(tmpWant.iCharWidth, tmpGot.iCharWidth) << tmpChar;
            ASSERT_EQ(tmpWant.iCharHeight, tmpGot.iCharHeight) << tmpChar;
            ASSERT_EQ(tmpWant.iXOffset, tmpGot.iXOffset) << tmpChar;
            ASSERT_EQ(tmpWant.iYOffset, tmpGot.iYOffset) << tmpChar;
            ASSERT_EQ(tmpWant.iBitmapWidth, tmpGot.iBitmapWidth) << tmpChar;
            ASSERT_EQ(tmpWant.iBitmapHeight, tmpGot.iBitmapHeight) << tmpChar;
            ASSERT_EQ(tmpWant.iBitmapBytesPerLine, tmpGot.iBitmapBytesPerLine) << tmpChar;
            ASSERT_EQ(tmpWant.iData == nullptr, tmpGot.iData == nullptr) << tmpChar;
            if (tmpWant.iData != nullptr)
                {
                ASSERT_EQ(0, memcmp(tmpWant.iData, tmpGot.iData, tmpWant.iBitmapHeight * tmpWant.iBitmapBytesPerLine))
                    << tmpChar;
                }
            }
        delete tmpFont;
        }
    // The face was opened for the reference fonts only, and nothing is left.
    EXPECT_FALSE(CFreeTypeManager::Instance().HasLibrary());
    }

TEST_F(GlyphAtlasTest, AtlasFontAloneNeedsNoFontFile)
    {
    CGlyphAtlas tmpAtlas;
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, nullptr));
    ASSERT_EQ(0, unlink(iRoot.HostPath(KFont).c_str()));
    MFont* tmpFont = MFont::CreateAtlasFont(tmpAtlas, 20);
    ASSERT_NE(nullptr, tmpFont);
    EXPECT_GT(tmpFont->GetStringWidth("Gatso"), 0u);
    EXPECT_GT(tmpFont->GetFontParameter(MFont::EFontHeight), 0);
    // A character beyond the atlas has no file to come from: blank.
    unsigned int tmpWide[] = {0x20AC, 0};
    EXPECT_EQ(tmpFont->GetCharWidth(' '), tmpFont->GetStringWidth(tmpWide));
    delete tmpFont;
    EXPECT_EQ(nullptr, MFont::CreateAtlasFont(tmpAtlas, 12));
    EXPECT_FALSE(CFreeTypeManager::Instance().HasLibrary());
    }

TEST_F(GlyphAtlasTest, FontKeepsItsGlyphsAfterTheAtlasGoesAndItsFileIsReplaced)
    {
    // Drawn once with the atlas still open: the pixels to keep.
    const char KText[] = "Gatso 60 km/h";
    TMemoryFrameBuffer tmpWant(120, 30);
    TMemoryFrameBuffer tmpGot(120, 30);
    CGlyphAtlas tmpAtlas;
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    MFont* tmpReference = MFont::CreateAtlasFont(tmpAtlas, 20);
    MFont* tmpFont = MFont::CreateAtlasFont(tmpAtlas, 20);
    ASSERT_NE(nullptr, tmpReference);
    ASSERT_NE(nullptr, tmpFont);
    tmpReference->Render(tmpWant, KText, 2, 2, 1);
    delete tmpReference;
    // The atlas released and its file replaced by another font's and then
    // removed: the font draws from the size it took, without FreeType.
    tmpAtlas.Release();
    iRoot.WriteFile("/other/font.ttf", ReadWholeFile(KDejaVu));
    ASSERT_EQ(CGlyphAtlas::EWriteDone, CGlyphAtlas::Write(KAtlas, "/other/font.ttf", KSizes, 2));
    ASSERT_EQ(0, unlink(iRoot.HostPath(KAtlas).c_str()));
    tmpFont->Render(tmpGot, KText, 2, 2, 1);
    EXPECT_FALSE(CFreeTypeManager::Instance().HasLibrary());
    delete tmpFont;
    ASSERT_GT(tmpWant.Count(1), 0u);
    EXPECT_EQ(tmpWant.Snapshot(), tmpGot.Snapshot());
    }

TEST_F(GlyphAtlasTest, BadAtlasesAreRefusedAndTheFontComesFromFreeType)
    {
    const std::string tmpGood = iRoot.ReadFile(KAtlas);
    std::string tmpFlipped = tmpGood;
    tmpFlipped[tmpFlipped.size() - 3] ^= 0x10;     // one bit of the last size's glyphs
    std::string tmpOtherVersion = tmpGood;
    tmpOtherVersion[4] = 2;
    iRoot.WriteFile("/other/font.ttf", ReadWholeFile(KDejaVu));
    ASSERT_EQ(CGlyphAtlas::EWriteDone, CGlyphAtlas::Write("/other/font.glyphs", "/other/font.ttf", KSizes, 2));
    const struct
        {
        const char* iWhat;
        std::string iAtlas;
        bool iLoads;    // Load succeeds; the size then fails its check
        } KBad[] = {
        {"empty", "", false},
        {"cut in its index", tmpGood.substr(0, 40), false},
        {"cut in its glyphs", tmpGood.substr(0, tmpGood.size() / 2), false},
        {"another version", tmpOtherVersion, false},
        {"another font's", iRoot.ReadFile("/other/font.glyphs"), false},
        {"a flipped bit", tmpFlipped, true},
        };
    for (const auto& tmpCase : KBad)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        iRoot.WriteFile(KAtlas, tmpCase.iAtlas);
        CGlyphAtlas tmpAtlas;
        EXPECT_EQ(tmpCase.iLoads, CGlyphAtlas::EAtlasReady == tmpAtlas.Load(KAtlas, KFont));
        EXPECT_EQ(nullptr, tmpAtlas.TakeSize(20));
        EXPECT_TRUE(LoadsGlyphs(tmpAtlas, 20));
        }
    iRoot.WriteFile(KAtlas, tmpGood);
    CGlyphAtlas tmpAtlas;
    EXPECT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    EXPECT_FALSE(LoadsGlyphs(tmpAtlas, 20));
    EXPECT_EQ(CGlyphAtlas::EAtlasMissing, tmpAtlas.Load("/atlas/none.glyphs", KFont));
    }

TEST_F(GlyphAtlasTest, NewStampIsHashedOnceAndAChangedFontIsAnotherFont)
    {
    CGlyphAtlas tmpAtlas;
    const unsigned long tmpHashes = CGlyphAtlas::FontHashes();
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    EXPECT_EQ(tmpHashes, CGlyphAtlas::FontHashes()); // the writer's stamp holds

    // The same bytes copied anew (as onto a card): hashed once, then trusted.
    iRoot.WriteFile(KFont, iFont);
    struct utimbuf tmpTimes = {1000000000, 1000000000};
    ASSERT_EQ(0, utime(iRoot.HostPath(KFont).c_str(), &tmpTimes));
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    EXPECT_EQ(tmpHashes + 1, CGlyphAtlas::FontHashes());
    ASSERT_EQ(CGlyphAtlas::EAtlasReady, tmpAtlas.Load(KAtlas, KFont));
    EXPECT_EQ(tmpHashes + 1, CGlyphAtlas::FontHashes());
    EXPECT_FALSE(iRoot.Exists(std::string(KAtlas) + ".part"));

    // One byte changed, size and times kept: another font.
    std::string tmpChanged = iFont;
    tmpChanged[tmpChanged.size() / 2] ^= 1;
    iRoot.WriteFile(KFont, tmpChanged);
    ASSERT_EQ(0, utime(iRoot.HostPath(KFont).c_str(), &tmpTimes));
    EXPECT_EQ(CGlyphAtlas::EAtlasOtherFont, tmpAtlas.Load(KAtlas, KFont));
    EXPECT_FALSE(tmpAtlas.HasSize(20));
    ASSERT_EQ(0, unlink(iRoot.HostPath(KFont).c_str()));
    EXPECT_EQ(CGlyphAtlas::EAtlasOtherFont, tmpAtlas.Load(KAtlas, KFont));
    }

TEST_F(GlyphAtlasTest, WriteThatCannotFinishLeavesTheOldAtlasWhole)
    {
    const std::string tmpGood = iRoot.ReadFile(KAtlas);
    // Where the temporary file must go stands a folder: the write fails.
    iRoot.MakeDir(std::string(KAtlas) + ".part/x");
    EXPECT_EQ(CGlyphAtlas::EWriteFailed, CGlyphAtlas::Write(KAtlas, KFont, KSizes, 2));
    EXPECT_EQ(tmpGood, iRoot.ReadFile(KAtlas));
    EXPECT_EQ(CGlyphAtlas::EWriteNoFont, CGlyphAtlas::Write(KAtlas, "/atlas/none.ttf", KSizes, 2));
    EXPECT_EQ(tmpGood, iRoot.ReadFile(KAtlas));
    }
