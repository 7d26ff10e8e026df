// The argument list of the message files: fields appended for sending or
// split in place for reading, inline for short lists and on the heap beyond.
#include "sdk/CCsvArguments.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib/TString.h"

CCsvArguments::CCsvArguments(char aSeparator)
    : iBuffer(nullptr), iBufferSize(0), iFields(nullptr), iCount(0), iSeparator(aSeparator)
    {
    iInlineBuffer[0] = '\0';
    memset(iInlineFields, 0, sizeof(iInlineFields));
    }

CCsvArguments::~CCsvArguments()
    {
    Reset();
    }

void CCsvArguments::Reset()
    {
    free(iBuffer);
    iBuffer = nullptr;
    free(iFields);
    iFields = nullptr;
    iBufferSize = 0;
    iCount = 0;
    iInlineBuffer[0] = '\0';
    }

char* CCsvArguments::Buffer()
    {
    return iBuffer != nullptr ? iBuffer : iInlineBuffer;
    }

// Grows the storage until aNeeded bytes (text, separator and NUL) fit: the
// inline text moves to a 2048-byte heap buffer, which then grows in steps of
// 1024 bytes. False, with the storage unchanged, when memory runs out.
bool CCsvArguments::Reserve(int aNeeded)
    {
    if (iBuffer == nullptr && aNeeded <= KInlineBufferSize)
        {
        return true;
        }
    if (iBuffer != nullptr && aNeeded <= iBufferSize)
        {
        return true;
        }
    // Growth starts from the current size, so capacities need not be multiples of 1024: a
    // 1500-byte buffer from Allocate that needs 1600 becomes 2524. The 64-bit sum lets the loop
    // pass INT32_MAX without wrapping.
    int64_t tmpSize = iBuffer != nullptr ? iBufferSize : KFirstHeapSize;
    while (tmpSize < aNeeded)
        {
        tmpSize += KHeapStep;
        }
    if (tmpSize > INT32_MAX)
        {
        return false;
        }
    if (iBuffer == nullptr)
        {
        char* tmpHeap = static_cast<char*>(malloc(static_cast<size_t>(tmpSize)));
        if (tmpHeap == nullptr)
            {
            return false;
            }
        memcpy(tmpHeap, iInlineBuffer, strlen(iInlineBuffer) + 1);
        iBuffer = tmpHeap;
        }
    else
        {
        // realloc's result stays apart from iBuffer until it is known good, because on failure the
        // old block is still valid and owned.
        char* tmpGrown = static_cast<char*>(realloc(iBuffer, static_cast<size_t>(tmpSize)));
        if (tmpGrown == nullptr)
            {
            return false;
            }
        iBuffer = tmpGrown;
        }
    iBufferSize = static_cast<int32_t>(tmpSize);
    return true;
    }

int CCsvArguments::Append(const char* aText)
    {
    if (aText == nullptr)
        {
        // A null text still adds an empty field, so later fields keep their positions.
        aText = "";
        }
    const size_t tmpCurrent = strlen(Buffer());
    const size_t tmpAdded = strlen(aText);
    // Text, the new text, the separator and the NUL.
    const uint64_t tmpNeeded = static_cast<uint64_t>(tmpCurrent) + tmpAdded + 2;
    if (tmpNeeded > INT32_MAX || !Reserve(static_cast<int>(tmpNeeded)))
        {
        return -1;
        }
    // Buffer() is asked again because Reserve may have moved the text.
    char* tmpEnd = TextAppend(Buffer(), aText) + tmpAdded;
    tmpEnd[0] = iSeparator;
    tmpEnd[1] = '\0';
    // This is the index of the new separator: "ab" added to "x|" returns 4.
    return static_cast<int>(tmpCurrent + tmpAdded);
    }

void CCsvArguments::Parse()
    {
    // A field table left by an earlier Parse is dropped, not leaked.
    free(iFields);
    iFields = nullptr;
    iCount = 0;
    char* tmpText = Buffer();
    if (tmpText[0] == '\0')
        {
        return;
        }
    // One more than the separators: "a|b|" has 3 pieces and ends with a count of 2, while "a|b"
    // has 2 and yields only "a".
    size_t tmpPieces = 1;
    for (const char* tmpAt = tmpText; *tmpAt != '\0'; ++tmpAt)
        {
        if (*tmpAt == iSeparator)
            {
            ++tmpPieces;
            }
        }
    char** tmpTable = iInlineFields;
    if (tmpPieces > KInlineFieldCount - 1)
        {
        if (tmpPieces > INT32_MAX)
            {
            return;
            }
        iFields = static_cast<char**>(malloc(tmpPieces * sizeof(char*)));
        if (iFields == nullptr)
            {
            return;
            }
        tmpTable = iFields;
        }
    tmpTable[0] = tmpText;
    iCount = 1;
    for (char* tmpAt = tmpText; *tmpAt != '\0'; ++tmpAt)
        {
        if (*tmpAt == iSeparator)
            {
            *tmpAt = '\0';
            tmpTable[iCount] = tmpAt + 1;
            ++iCount;
            }
        }
    // The piece after the last separator is not a field.
    --iCount;
    }

int CCsvArguments::Count()
    {
    return iCount;
    }

const char* CCsvArguments::Get(int32_t aIndex)
    {
    if (aIndex < 0 || aIndex >= iCount)
        {
        return nullptr;
        }
    // iFields is set only when Parse chose the heap table, so it also tells which table is filled.
    return iFields != nullptr ? iFields[aIndex] : iInlineFields[aIndex];
    }

int CCsvArguments::Allocate(int aSize)
    {
    Reset();
    if (aSize <= 0)
        {
        return 0;
        }
    iBuffer = static_cast<char*>(malloc(static_cast<size_t>(aSize)));
    if (iBuffer == nullptr)
        {
        return 0;
        }
    iBuffer[0] = '\0';
    iBufferSize = aSize;
    return 1;
    }
