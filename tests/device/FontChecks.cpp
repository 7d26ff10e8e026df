// The font check on the device build's own FreeType (TrueType driver, sfnt,
// one-bit rasterizer): every font file of the shared fixture table, and the
// shipped font made many times its size, must get the verdict the host
// build gives it.
#include "tests/device/FontChecks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dava/FontFileCheck.h"
#include "tests/support/FontFixtures.h"

namespace
{
bool Expect(const char* aName, const TFontCheck& aCheck, EFontVerdict aVerdict, unsigned int aChar, unsigned int aSize)
    {
    if (aCheck.iVerdict == aVerdict && aCheck.iChar == aChar && aCheck.iSize == aSize)
        {
        return true;
        }
    char tmpWhy[160];
    DescribeFontCheck(aCheck, KFixtureSizes, KFixtureSizeCount, tmpWhy, sizeof(tmpWhy));
    printf("FAIL font %s: %s\n", aName, tmpWhy);
    return false;
    }

// The first fixture (a TrueType file) with its head table's units per em
// set to aUnits, written to aPath; false when it cannot be made.
bool WriteWithUnitsPerEm(const char* aPath, unsigned int aUnits)
    {
    FILE* tmpIn = fopen(KFontFixtures[0].iPath, "rb");
    if (tmpIn == nullptr)
        {
        return false;
        }
    static unsigned char tmpFont[2 * 1024 * 1024];
    const size_t tmpSize = fread(tmpFont, 1, sizeof(tmpFont), tmpIn);
    fclose(tmpIn);
    const unsigned int tmpTables = (tmpFont[4] << 8) | tmpFont[5];
    for (unsigned int tmpIndex = 0; tmpIndex < tmpTables && 12 + 16 * (tmpIndex + 1) <= tmpSize; ++tmpIndex)
        {
        const unsigned char* tmpRecord = tmpFont + 12 + 16 * tmpIndex;
        const size_t tmpOffset = (static_cast<size_t>(tmpRecord[8]) << 24) | (tmpRecord[9] << 16) |
                                 (tmpRecord[10] << 8) | tmpRecord[11];
        if (memcmp(tmpRecord, "head", 4) == 0 && tmpOffset + 20 <= tmpSize)
            {
            tmpFont[tmpOffset + 18] = static_cast<unsigned char>(aUnits >> 8);
            tmpFont[tmpOffset + 19] = static_cast<unsigned char>(aUnits & 0xFF);
            }
        }
    FILE* tmpOut = fopen(aPath, "wb");
    const bool tmpWritten = tmpOut != nullptr && fwrite(tmpFont, 1, tmpSize, tmpOut) == tmpSize;
    return tmpOut != nullptr && fclose(tmpOut) == 0 && tmpWritten;
    }
}

int CheckFontVerdicts()
    {
    int tmpFailures = 0;
    int tmpFonts = 0;
    for (const TFontFixture& tmpFixture : KFontFixtures)
        {
        ++tmpFonts;
        const TFontCheck tmpCheck =
            CheckFontFile(tmpFixture.iPath, KFixtureSizes, KFixtureSizeCount, KFixtureCharacters);
        tmpFailures += Expect(tmpFixture.iName, tmpCheck, tmpFixture.iVerdict, tmpFixture.iChar, tmpFixture.iSize) ? 0 : 1;
        }
    char tmpPath[64];
    snprintf(tmpPath, sizeof(tmpPath), "/tmp/fieldmark-font-check.%d.ttf", static_cast<int>(getpid()));
    ++tmpFonts;
    if (!WriteWithUnitsPerEm(tmpPath, KFixtureLargeUnitsPerEm))
        {
        printf("FAIL font: the large-glyph fixture could not be made in %s\n", tmpPath);
        ++tmpFailures;
        }
    else
        {
        const TFontCheck tmpCheck = CheckFontFile(tmpPath, KFixtureSizes, KFixtureSizeCount, KFixtureCharacters);
        tmpFailures += Expect("glyphs many times their size", tmpCheck, EFontInkOutside, KFixtureLargeChar,
                              KFixtureSizes[0]) ? 0 : 1;
        }
    unlink(tmpPath);
    printf("%s font verdicts as on the host (%d fonts, %d failures)\n", tmpFailures == 0 ? "ok  " : "FAIL", tmpFonts,
           tmpFailures);
    return tmpFailures;
    }
