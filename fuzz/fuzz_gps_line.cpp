// GPS line reader: any line must parse without reading or writing past a
// buffer; a fix always carries complete, terminated texts.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "app/AppState.h"
#include "app/GpsFix.h"

namespace
{
const size_t KLineSize = 256; // what one read of the stream can deliver

// Ends the process through abort(), which the fuzzer reports as a crash; unlike assert, it still
// checks when NDEBUG is defined.
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }

// Accepts one optional leading '-' and then at least one digit, so "-12" passes while "", "-" and
// "--1" fail.
bool IsNumber(const char* aText)
    {
    if (*aText == '-')
        {
        ++aText;
        }
    if (*aText == '\0')
        {
        return false;
        }
    for (; *aText != '\0'; ++aText)
        {
        if (*aText < '0' || *aText > '9')
            {
            return false;
            }
        }
    return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    char tmpLine[KLineSize];
    // Longer input is cut to 255 bytes, not refused, which leaves room for the terminator.
    const size_t tmpLength = aSize < KLineSize - 1 ? aSize : KLineSize - 1;
    memcpy(tmpLine, aData, tmpLength);
    tmpLine[tmpLength] = '\0';
    const TRmcFix tmpFix = ParseRmcSentence(tmpLine);
    // Terminators are checked first because the strlen, atol and strpbrk calls below rely on them.
    Require(memchr(tmpFix.iLatitude, '\0', sizeof(tmpFix.iLatitude)) != nullptr);
    Require(memchr(tmpFix.iLongitude, '\0', sizeof(tmpFix.iLongitude)) != nullptr);
    Require(memchr(tmpFix.iSpeed, '\0', sizeof(tmpFix.iSpeed)) != nullptr);
    Require(memchr(tmpFix.iHeading, '\0', sizeof(tmpFix.iHeading)) != nullptr);
    Require(memchr(tmpFix.iTimestamp, '\0', sizeof(tmpFix.iTimestamp)) != nullptr);
    if (tmpFix.iResult != ERmcFix)
        {
        Require(tmpFix.iLatitude[0] == '\0' && tmpFix.iTimestamp[0] == '\0');
        return 0;
        }
    Require(IsNumber(tmpFix.iLatitude) && IsNumber(tmpFix.iLongitude));
    // Both limits are inclusive for either sign: a latitude of -9000000 passes, 9000001 aborts.
    Require(labs(atol(tmpFix.iLatitude)) <= 9000000 && labs(atol(tmpFix.iLongitude)) <= 18000000);
    Require(strpbrk(tmpFix.iHeading, ";!|") == nullptr);
    // Eight characters, a space at index 8, then six more make 15.
    Require(strlen(tmpFix.iTimestamp) == 15 && tmpFix.iTimestamp[8] == ' ');
    Require(tmpFix.iHasHeading == (tmpFix.iHeading[0] != '\0'));
    CGpsFixReader tmpReader;
    // The reader is new for each input, so no earlier fix can satisfy the check below.
    tmpReader.Apply(tmpFix);
    Require(tmpReader.Fix().iHaveFix);
    return 0;
    }
