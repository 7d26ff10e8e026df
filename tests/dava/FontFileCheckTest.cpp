/*
 * Runs CheckFontFile on installed fonts and on files made up here, and compares the verdict and,
 * where it matters, the character and pixel size it was reached at. Check and Describe pass the
 * same fixture sizes to the check and to its wording, so both speak of the same text lines. The
 * made-up files are written one after another to the program's own font path under a temporary
 * root, and one of them is a real font whose scale WithUnitsPerEm has patched.
 */
#include <gtest/gtest.h>

#include <string>

#include "FontFixtures.h"
#include "TestSupport.h"
#include "dava/CFreeTypeManager.h"
#include "dava/FontFileCheck.h"
#include "lib/DevicePaths.h"

namespace
{
// The text is built in a local buffer, and returning a std::string copies it out before the buffer
// goes away.
std::string Describe(const TFontCheck& aCheck)
    {
    char tmpLine[160];
    DescribeFontCheck(aCheck, KFixtureSizes, KFixtureSizeCount, tmpLine, sizeof(tmpLine));
    return tmpLine;
    }

TFontCheck Check(const char* aPath)
    {
    return CheckFontFile(aPath, KFixtureSizes, KFixtureSizeCount, KFixtureCharacters);
    }

// aFont (a TrueType file) with the head table's units per em set to aUnits.
std::string WithUnitsPerEm(std::string aFont, unsigned int aUnits)
    {
    // Numbers in the file are big-endian. Each byte goes through unsigned char first, since a
    // plain char of 0x80 or more could be negative and spoil the bits above it.
    const unsigned int tmpTables = (static_cast<unsigned char>(aFont[4]) << 8) | static_cast<unsigned char>(aFont[5]);
    for (unsigned int tmpIndex = 0; tmpIndex < tmpTables; ++tmpIndex)
        {
        // The table records follow a 12-byte header and take 16 bytes each, so record 1 starts at
        // byte 28. A record opens with its four-letter tag and has the table's file offset 8 bytes
        // in.
        const size_t tmpRecord = 12 + 16 * static_cast<size_t>(tmpIndex);
        if (aFont.compare(tmpRecord, 4, "head") != 0)
            {
            continue;
            }
        size_t tmpOffset = 0;
        for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
            {
            tmpOffset = (tmpOffset << 8) | static_cast<unsigned char>(aFont[tmpRecord + 8 + tmpByte]);
            }
        // Units per em is the 16-bit field 18 bytes into the head table; 256 is stored as 1, 0.
        // Checksums stay as they were, and a font without a head table comes back unchanged.
        aFont[tmpOffset + 18] = static_cast<char>(aUnits >> 8);
        aFont[tmpOffset + 19] = static_cast<char>(aUnits & 0xFF);
        }
    return aFont;
    }

TEST(FontFileCheck, DebianFontsTable)
    {
    for (const TFontFixture& tmpFixture : KFontFixtures)
        {
        SCOPED_TRACE(tmpFixture.iName);
        const TFontCheck tmpCheck = Check(tmpFixture.iPath);
        EXPECT_EQ(tmpFixture.iVerdict, tmpCheck.iVerdict) << Describe(tmpCheck);
        EXPECT_EQ(tmpFixture.iChar, tmpCheck.iChar);
        EXPECT_EQ(tmpFixture.iSize, tmpCheck.iSize);
        }
    // Nothing stays open after a check.
    EXPECT_FALSE(CFreeTypeManager::Instance().HasLibrary());
    EXPECT_EQ(0u, CFreeTypeManager::Instance().OpenFaces());
    }

TEST(FontFileCheck, VerdictLinesSayWhy)
    {
    // The character is quoted when it is plain ASCII and written as a code point otherwise, as for
    // 0xE9. The sizes in the bitmap-only line come from the list Describe passes in, not from the
    // check result.
    const struct
        {
        TFontCheck iCheck;
        const char* iLine;
        } KCases[] = {
        {{EFontCffOutlines, 0, 0}, "CFF outlines: this build reads TrueType outlines only"},
        {{EFontNoGlyph, 'A', 11}, "no glyph for 'A' at 11 px"},
        {{EFontNoGlyph, 0xE9, 14}, "no glyph for U+00E9 at 14 px"},
        {{EFontBitmapOnly, 0, 0}, "bitmap-only font: this build draws outline glyphs only, at 11, 14 and 16 px"},
        {{EFontWoff, 0, 0}, "WOFF-packed font: this build reads plain TrueType files only"},
        {{EFontNoInk, 'x', 16}, "no ink in the glyph for 'x' at 16 px"},
        {{EFontNoSize, 0, 14}, "the font does not take the size 14 px"},
        {{EFontInkOutside, 'G', 16}, "the ink of 'G' at 16 px leaves its text line"},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iLine, Describe(tmpCase.iCheck));
        }
    }

TEST(FontFileCheck, GeneratedFilesThatAreNoFont)
    {
    // Under a device root, as the program sees its font file.
    TTempRoot tmpRoot;
    const std::string tmpDejaVu = ReadWholeFile(KFontFixtures[0].iPath);
    // The cases below cut this font and patch it at offsets read from its own header, so a missing
    // or tiny file has to stop the test here.
    ASSERT_GT(tmpDejaVu.size(), 100000u);
    const struct
        {
        const char* iName;
        // A std::string rather than a C string, because the contents may hold zero bytes: the
        // collection case passes its length, 28, as it would otherwise end after "ttcf".
        std::string iBytes;
        EFontVerdict iVerdict;
        } KCases[] = {
        {"the TrueType file itself", tmpDejaVu, EFontServes},
        {"cut after its first 4 KB", tmpDejaVu.substr(0, 4096), EFontCutShort},
        {"cut before its last glyphs", tmpDejaVu.substr(0, tmpDejaVu.size() * 3 / 4), EFontCutShort},
        {"empty", "", EFontNotTrueType},
        {"text", "Kestrel font\r\n", EFontNotTrueType},
        {"Type 1", "%!PS-AdobeFont-1.0: Kestrel 001.000\n", EFontNotTrueType},
        {"glyphs eight times their size (units per em 2048 made 256)",
         WithUnitsPerEm(tmpDejaVu, KFixtureLargeUnitsPerEm), EFontInkOutside},
        {"a collection whose first font has CFF outlines", std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10OTTO\0\x0a\0\0\0\0\0\0", 28),
         EFontCffOutlines},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        tmpRoot.WriteFile(KFontFile, tmpCase.iBytes);
        // The second Check runs only when the comparison fails, to word the message.
        EXPECT_EQ(tmpCase.iVerdict, Check(KFontFile).iVerdict) << Describe(Check(KFontFile));
        }
    // The loop left its last case, the collection, at this path, so the enlarged font has to be
    // written again. It is expected to fail at the first size in the list already.
    tmpRoot.WriteFile(KFontFile, WithUnitsPerEm(tmpDejaVu, KFixtureLargeUnitsPerEm));
    const TFontCheck tmpLarge = Check(KFontFile);
    EXPECT_EQ(KFixtureLargeChar, tmpLarge.iChar);
    EXPECT_EQ(KFixtureSizes[0], tmpLarge.iSize);
    // A directory exists at its path but cannot be read as a file, which gives a different verdict
    // from readable bytes that are no font.
    tmpRoot.MakeDir(std::string(KFontFile) + ".d");
    EXPECT_EQ(EFontUnreadable, Check((std::string(KFontFile) + ".d").c_str()).iVerdict);
    }
}
