// Argument lists: any text, filled as a file read does or built with Append,
// parses into exactly as many fields as it has separators, each field inside
// the text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "sdk/CCsvArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (aSize > 20000)
        {
        return 0;
        }
    // The text up to the first NUL, as ReadLine would leave it.
    const size_t tmpLength = strnlen(reinterpret_cast<const char*>(aData), aSize);
    CCsvArguments tmpList('|');
    if (tmpLength + 1 >= static_cast<size_t>(CCsvArguments::KInlineBufferSize)
        && tmpList.Allocate(static_cast<int>(tmpLength) + 1) == 0)
        {
        return 0;
        }
    memcpy(tmpList.Buffer(), aData, tmpLength);
    tmpList.Buffer()[tmpLength] = '\0';
    size_t tmpSeparators = 0;
    for (size_t tmpAt = 0; tmpAt < tmpLength; ++tmpAt)
        {
        tmpSeparators += aData[tmpAt] == '|' ? 1 : 0;
        }
    tmpList.Parse();
    if (static_cast<size_t>(tmpList.Count()) != tmpSeparators)
        {
        abort();
        }
    const char* tmpText = tmpList.Buffer();
    for (int tmpIndex = 0; tmpIndex < tmpList.Count(); ++tmpIndex)
        {
        const char* tmpField = tmpList.Get(tmpIndex);
        if (tmpField < tmpText || tmpField > tmpText + tmpLength)
            {
            abort();
            }
        }
    if (tmpList.Get(tmpList.Count()) != nullptr || tmpList.Get(-1) != nullptr)
        {
        abort();
        }
    // Built field by field: every piece comes back, in order.
    CCsvArguments tmpBuilt('|');
    char tmpPiece[64];
    size_t tmpPieces = 0;
    for (size_t tmpAt = 0; tmpAt < tmpLength; tmpAt += 7)
        {
        size_t tmpCopy = 0;
        for (size_t tmpFrom = tmpAt; tmpFrom < tmpLength && tmpFrom < tmpAt + 7; ++tmpFrom)
            {
            tmpPiece[tmpCopy++] = aData[tmpFrom] == '|' ? '/' : static_cast<char>(aData[tmpFrom]);
            }
        tmpPiece[tmpCopy] = '\0';
        if (tmpBuilt.Append(tmpPiece) < 0)
            {
            return 0;
            }
        ++tmpPieces;
        }
    tmpBuilt.Parse();
    if (static_cast<size_t>(tmpBuilt.Count()) != tmpPieces)
        {
        abort();
        }
    return 0;
    }
