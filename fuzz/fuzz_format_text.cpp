// Arbitrary formats and string arguments for FormatText.
// Input: one byte of buffer size, then the format, then up to 16 string
// arguments, each part ending at a zero byte. Format and arguments are
// copied to heap blocks of their exact size so any read past their zero
// byte is caught; the output buffer has exactly the given size.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib/FormatText.h"

namespace
{
const int KArgumentCount = 16;

char* CopyPart(const uint8_t*& aData, size_t& aSize)
    {
    const uint8_t* tmpEnd = static_cast<const uint8_t*>(memchr(aData, 0, aSize));
    const size_t tmpLength = tmpEnd != nullptr ? static_cast<size_t>(tmpEnd - aData) : aSize;
    char* tmpPart = static_cast<char*>(malloc(tmpLength + 1));
    memcpy(tmpPart, aData, tmpLength);
    tmpPart[tmpLength] = 0;
    const size_t tmpUsed = tmpEnd != nullptr ? tmpLength + 1 : tmpLength;
    aData += tmpUsed;
    aSize -= tmpUsed;
    return tmpPart;
    }

int CountPercents(const char* aText)
    {
    int tmpCount = 0;
    for (; *aText != 0; ++aText)
        {
        tmpCount += *aText == '%' ? 1 : 0;
        }
    return tmpCount;
    }

// Calls FormatText with every argument a string; an integer directive reads
// a pointer's low word, which is harmless for the formatter.
int CallWithStrings(char* aBuffer, int aSize, const char* aFormat, const char* const* aArguments)
    {
    typedef int (*TFormatFunction)(char*, int, const char*, ...);
    TFormatFunction tmpFormat = FormatText; // not a literal format: no compile-time check
    return tmpFormat(aBuffer, aSize, aFormat, aArguments[0], aArguments[1], aArguments[2], aArguments[3],
                     aArguments[4], aArguments[5], aArguments[6], aArguments[7], aArguments[8],
                     aArguments[9], aArguments[10], aArguments[11], aArguments[12], aArguments[13],
                     aArguments[14], aArguments[15]);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (aSize < 1)
        {
        return 0;
        }
    const int tmpBufferSize = aData[0];
    ++aData;
    --aSize;
    char* tmpFormat = CopyPart(aData, aSize);
    // Every directive starts with a '%' and takes at most one argument.
    if (CountPercents(tmpFormat) > KArgumentCount)
        {
        free(tmpFormat);
        return 0;
        }
    char* tmpArguments[KArgumentCount];
    for (int tmpIndex = 0; tmpIndex < KArgumentCount; ++tmpIndex)
        {
        tmpArguments[tmpIndex] = CopyPart(aData, aSize);
        }
    char* tmpBuffer = static_cast<char*>(malloc(tmpBufferSize > 0 ? tmpBufferSize : 1));
    const int tmpCount = CallWithStrings(tmpBuffer, tmpBufferSize, tmpFormat, tmpArguments);
    if (tmpBufferSize == 0 ? tmpCount != 0 : (tmpCount < 0 || tmpCount > tmpBufferSize - 1 || tmpBuffer[tmpCount] != 0))
        {
        abort();
        }
    // Wide output never ends in half a pair.
    if (tmpBufferSize > 0 && tmpCount >= 2 && tmpBuffer[0] == '>' && tmpBuffer[1] == '>' && tmpCount % 2 != 0
        && (tmpFormat[0] == '>' && tmpFormat[1] == '>'))
        {
        abort();
        }
    free(tmpBuffer);
    for (char* tmpArgument : tmpArguments)
        {
        free(tmpArgument);
        }
    free(tmpFormat);
    return 0;
    }
