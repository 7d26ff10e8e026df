// The font check on the device build's own FreeType (TrueType driver, sfnt,
// one-bit rasterizer): every font file of the shared fixture table must get
// the verdict the host build gives it.
#include "tests/device/FontChecks.h"

#include <stdio.h>

#include "dava/FontFileCheck.h"
#include "tests/support/FontFixtures.h"

int CheckFontVerdicts()
    {
    int tmpFailures = 0;
    for (const TFontFixture& tmpFixture : KFontFixtures)
        {
        const TFontCheck tmpCheck =
            CheckFontFile(tmpFixture.iPath, KFixtureSizes, KFixtureSizeCount, KFixtureCharacters);
        if (tmpCheck.iVerdict != tmpFixture.iVerdict || tmpCheck.iChar != tmpFixture.iChar ||
            tmpCheck.iSize != tmpFixture.iSize)
            {
            char tmpWhy[160];
            DescribeFontCheck(tmpCheck, KFixtureSizes, KFixtureSizeCount, tmpWhy, sizeof(tmpWhy));
            printf("FAIL font %s: %s\n", tmpFixture.iName, tmpWhy);
            ++tmpFailures;
            }
        }
    printf("%s font verdicts as on the host (%d fonts, %d failures)\n", tmpFailures == 0 ? "ok  " : "FAIL",
           static_cast<int>(sizeof(KFontFixtures) / sizeof(KFontFixtures[0])), tmpFailures);
    return tmpFailures;
    }
