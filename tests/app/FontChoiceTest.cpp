// The font file is checked when it is first seen or has changed, its
// verdict kept beside it; one that cannot serve gives way to the shipped
// font with a line that says why.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "FontFixtures.h"
#include "TestSupport.h"
#include "app/FontChoice.h"
#include "dava/CFreeTypeManager.h"
#include "lib/DevicePaths.h"

namespace
{
// Passed with a count of 3 to ChooseFontFile and DescribeFontCheck alike. The order matters to the
// checks below: 16 lands in iSizes[0] of the kept verdict and 11 in iSizes[2].
const unsigned int KSizes[] = {16, 14, 11};

class FontChoiceTest : public ::testing::Test
    {
protected:
    // Both font paths get the same bytes, so a test tells the two apart by iFontFile and iSource,
    // not by content. No verdict is written here, which makes the first Choose of each test a real
    // check.
    void SetUp() override
        {
        iDejaVu = ReadWholeFile(KFontFixtures[0].iPath);
        ASSERT_FALSE(iDejaVu.empty());
        iRoot.WriteFile(KFontFile, iDejaVu);
        iRoot.WriteFile(KShippedFontFile, iDejaVu);
        }
    // aLog is replaced at each call, so it holds what this one choice printed and nothing from an
    // earlier one.
    TFontChoice Choose(std::string& aLog)
        {
        TFontChoice tmpChoice;
        aLog = PrintedBy([&] { tmpChoice = ChooseFontFile(KSizes, 3); });
        return tmpChoice;
        }
    TTempRoot iRoot;
    std::string iDejaVu;
    };

TEST_F(FontChoiceTest, CheckedOnceThenTheKeptVerdictServes)
    {
    std::string tmpLog;
    TFontChoice tmpChoice = Choose(tmpLog);
    EXPECT_STREQ(KFontFile, tmpChoice.iFontFile);
    EXPECT_EQ(EFontFromFontFile, tmpChoice.iSource);
    EXPECT_TRUE(tmpChoice.iChecked);
    EXPECT_NE(std::string::npos, tmpLog.find(" Font file /mnt/sdcard/Fieldmark/Kestrel.ttf checked: draws every menu "
                                             "text at 16, 14 and 11 px\n"))
        << tmpLog;
    const std::string tmpKept = iRoot.ReadFile(KFontVerdictFile);
    // Must hold before the memcpy below, which copies sizeof(tmpRecord) bytes whatever the
    // string's length; the ASSERT ends the test on a short file.
    ASSERT_EQ(sizeof(TKeptFontVerdict), tmpKept.size());
    TKeptFontVerdict tmpRecord;
    memcpy(&tmpRecord, tmpKept.data(), sizeof(tmpRecord));
    EXPECT_EQ(0, memcmp("FMFV", tmpRecord.iMagic, 4));
    EXPECT_EQ(iDejaVu.size(), tmpRecord.iFontFileSize);
    EXPECT_EQ(16u, tmpRecord.iSizes[0]);
    EXPECT_EQ(11u, tmpRecord.iSizes[2]);
    // Three sizes were given, so the fourth slot stays 0.
    EXPECT_EQ(0u, tmpRecord.iSizes[3]);
    EXPECT_EQ(static_cast<uint32_t>(EFontServes), tmpRecord.iVerdict);

    tmpChoice = Choose(tmpLog);
    EXPECT_FALSE(tmpChoice.iChecked);
    EXPECT_EQ(EFontFromFontFile, tmpChoice.iSource);
    EXPECT_EQ("", tmpLog); // an ordinary start-up says nothing about the font
    EXPECT_EQ(0u, CFreeTypeManager::Instance().OpenFaces());
    EXPECT_FALSE(CFreeTypeManager::Instance().HasLibrary());

    // The kept verdict is what decides: one that says "refused" for this
    // very file is followed without rendering anything.
    tmpRecord.iVerdict = EFontNoGlyph;
    tmpRecord.iChar = 'A';
    tmpRecord.iSize = 11;
    // The record still carries the size and sizes the check wrote, so it goes on matching this
    // font file. Those same bytes passed a moment ago; the shipped font can therefore come only
    // from following the record.
    iRoot.WriteFile(KFontVerdictFile, std::string(reinterpret_cast<const char*>(&tmpRecord), sizeof(tmpRecord)));
    tmpChoice = Choose(tmpLog);
    EXPECT_FALSE(tmpChoice.iChecked);
    EXPECT_EQ(EFontFromShipped, tmpChoice.iSource);
    EXPECT_NE(std::string::npos, tmpLog.find(" refused: no glyph for 'A' at 11 px\n")) << tmpLog;
    }

TEST_F(FontChoiceTest, AChangedFileOrADamagedVerdictIsCheckedAgain)
    {
    std::string tmpLog;
    Choose(tmpLog);
    // The first case keeps the file size, so a comparison of sizes alone would miss it. The last
    // has the right record length but 'x' throughout, so it must be turned down by its content.
    const struct
        {
        const char* iName;
        std::string iFont;
        std::string iVerdict; // "" keeps the one the last check wrote
        EFontSource iSource;
        } KCases[] = {
        {"the same size, one byte changed", iDejaVu.substr(0, iDejaVu.size() - 1) + "x", "", EFontFromFontFile},
        {"another font file", ReadWholeFile(KFontFixtures[2].iPath), "", EFontFromShipped},
        {"the verdict cut", iDejaVu, "FMFV", EFontFromFontFile},
        {"a verdict of another layout", iDejaVu, std::string(sizeof(TKeptFontVerdict), 'x'), EFontFromFontFile},
    };
    // The cases run on one temporary root and in order: a case without a verdict of its own meets
    // the one written for the font before it.
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        iRoot.WriteFile(KFontFile, tmpCase.iFont);
        if (!tmpCase.iVerdict.empty())
            {
            iRoot.WriteFile(KFontVerdictFile, tmpCase.iVerdict);
            }
        const TFontChoice tmpChoice = Choose(tmpLog);
        EXPECT_TRUE(tmpChoice.iChecked) << tmpLog;
        EXPECT_EQ(tmpCase.iSource, tmpChoice.iSource) << tmpLog;
        }
    }

TEST_F(FontChoiceTest, EveryFontThatCannotServeGivesWayWithOneLine)
    {
    for (const TFontFixture& tmpFixture : KFontFixtures)
        {
        if (tmpFixture.iVerdict == EFontServes)
            {
            continue;
            }
        SCOPED_TRACE(tmpFixture.iName);
        iRoot.WriteFile(KFontFile, ReadWholeFile(tmpFixture.iPath));
        if (tmpFixture.iVerdict == EFontUnreadable)
            {
            // The write above put a file there, and SetUp did too, so it has to be removed for the
            // path to be missing.
            unlink(iRoot.HostPath(KFontFile).c_str());
            }
        std::string tmpLog;
        const TFontChoice tmpChoice = Choose(tmpLog);
        EXPECT_STREQ(KShippedFontFile, tmpChoice.iFontFile);
        // iCheck tells of the font file that was turned down, although iFontFile already names the
        // shipped one.
        EXPECT_EQ(tmpFixture.iVerdict, tmpChoice.iCheck.iVerdict);
        char tmpWhy[160];
        DescribeFontCheck(tmpChoice.iCheck, KSizes, 3, tmpWhy, sizeof(tmpWhy));
        // A missing file has its own wording; for the others the log must carry the same text that
        // DescribeFontCheck makes from the returned check.
        const std::string tmpReason = tmpFixture.iVerdict == EFontUnreadable
                                          ? std::string(" is missing or cannot be read\n")
                                          : std::string(" refused: ") + tmpWhy + "\n";
        EXPECT_NE(std::string::npos, tmpLog.find(std::string(" Font file ") + KFontFile + tmpReason)) << tmpLog;
        EXPECT_NE(std::string::npos,
                  tmpLog.find(std::string(" Menus drawn with the shipped font ") + KShippedFontFile + "\n"));
        }
    }
}
