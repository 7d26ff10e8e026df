// libFuzzer target: any bytes as the font file through the font check's
// reading of the file (its sfnt header, table directory, head, maxp and
// index-to-location tables): the verdict must be one of the verdicts and
// have a line; sanitizers report any read or write out of bounds.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "dava/FontFileCheck.h"

namespace
{
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }

const std::string& FontPath()
    {
    static const std::string tmpPath = "/tmp/fuzz_font_format." + std::to_string(getpid()) + ".ttf";
    return tmpPath;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    FILE* tmpFile = fopen(FontPath().c_str(), "wb");
    Require(tmpFile != nullptr);
    Require(fwrite(aData, 1, aSize, tmpFile) == aSize);
    Require(fclose(tmpFile) == 0);
    const EFontVerdict tmpVerdict = CheckFontFormat(FontPath().c_str());
    Require(tmpVerdict >= EFontServes && tmpVerdict < EFontVerdictCount);
    const unsigned int tmpSizes[] = {11, 16};
    const TFontCheck tmpCheck = {tmpVerdict, 'A', 11};
    char tmpLine[160];
    DescribeFontCheck(tmpCheck, tmpSizes, 2, tmpLine, sizeof(tmpLine));
    Require(tmpLine[0] != '\0' && memchr(tmpLine, '\0', sizeof(tmpLine)) != nullptr);
    unlink(FontPath().c_str());
    return 0;
    }
