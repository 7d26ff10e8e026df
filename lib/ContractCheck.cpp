// The end of a failed contract check: one line naming the condition, the
// source file under its folder and the function (or the line), then abort.
#include "lib/ContractCheck.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps the last folder and the file name without its extension: "/src/lib/CFile.cpp" gives
// "lib/CFile". A result too long for aOut loses its end but is still zero-terminated.
const char* ContractSourceName(const char* aFile, char* aOut, int aSize)
    {
    if (aOut == nullptr || aSize <= 0)
        {
        return aOut;
        }
    aOut[0] = '\0';
    if (aFile == nullptr)
        {
        return aOut;
        }
    // Start after the second-to-last '/', stop at the last '.'.
    const char* tmpStart = aFile;
    const char* tmpLastSlash = strrchr(aFile, '/');
    if (tmpLastSlash != nullptr)
        {
        const char* tmpScan = tmpLastSlash;
        while (tmpScan > aFile && tmpScan[-1] != '/')
            {
            --tmpScan;
            }
        tmpStart = tmpScan;
        }
    const char* tmpEnd = strrchr(tmpStart, '.');
    // A dot before the last '/' belongs to the folder, so "a.b/Makefile" is kept whole.
    if (tmpEnd == nullptr || (tmpLastSlash != nullptr && tmpEnd < tmpLastSlash))
        {
        tmpEnd = tmpStart + strlen(tmpStart);
        }
    size_t tmpLength = static_cast<size_t>(tmpEnd - tmpStart);
    if (tmpLength >= static_cast<size_t>(aSize))
        {
        tmpLength = static_cast<size_t>(aSize) - 1;
        }
    memcpy(aOut, tmpStart, tmpLength);
    aOut[tmpLength] = '\0';
    return aOut;
    }

void FailContractCheck(const char* aCondition, const char* aSourceFile, const char* aFunction)
    {
    char tmpSource[256];
    ContractSourceName(aSourceFile, tmpSource, sizeof(tmpSource));
    // abort need not flush stdio buffers, so earlier output is written out first and appears
    // before the message.
    fflush(stdout);
    fprintf(stderr, "Assertion \"%s\" failed: file \"%s\", function \"%s\"\n",
            aCondition, tmpSource, aFunction != nullptr ? aFunction : "");
    fflush(stderr);
    abort();
    }

void FailContractCheckAt(const char* aCondition, const char* aSourceFile, int aLine)
    {
    char tmpSource[256];
    ContractSourceName(aSourceFile, tmpSource, sizeof(tmpSource));
    fflush(stdout);
    fprintf(stderr, "Assertion \"%s\" failed: file \"%s\", line %d\n", aCondition, tmpSource, aLine);
    fflush(stderr);
    abort();
    }
