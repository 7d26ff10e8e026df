// The content hash of the program's own files (lib/ContentHash.h).
#include "lib/ContentHash.h"

#include <string.h>

namespace
{
const uint32_t KPrime = 16777619u;

uint32_t Get32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | static_cast<uint32_t>(aAt[1]) << 8 | static_cast<uint32_t>(aAt[2]) << 16 |
           static_cast<uint32_t>(aAt[3]) << 24;
    }
}

uint32_t HashContent(uint32_t aHash, const void* aData, size_t aLength)
    {
    const unsigned char* tmpData = static_cast<const unsigned char*>(aData);
    size_t tmpIndex = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Aligned words are read as words (the usual case: blocks from new[]).
    if ((reinterpret_cast<uintptr_t>(tmpData) & 3u) == 0)
        {
        const uint32_t* tmpWords = reinterpret_cast<const uint32_t*>(tmpData);
        const size_t tmpWordCount = aLength / 4;
        size_t tmpWord = 0;
        for (; tmpWord + 4 <= tmpWordCount; tmpWord += 4)
            {
            aHash = (aHash ^ tmpWords[tmpWord]) * KPrime;
            aHash = (aHash ^ tmpWords[tmpWord + 1]) * KPrime;
            aHash = (aHash ^ tmpWords[tmpWord + 2]) * KPrime;
            aHash = (aHash ^ tmpWords[tmpWord + 3]) * KPrime;
            }
        for (; tmpWord < tmpWordCount; ++tmpWord)
            {
            aHash = (aHash ^ tmpWords[tmpWord]) * KPrime;
            }
        tmpIndex = tmpWordCount * 4;
        }
#endif
    for (; tmpIndex + 4 <= aLength; tmpIndex += 4)
        {
        aHash = (aHash ^ Get32(tmpData + tmpIndex)) * KPrime;
        }
    if (tmpIndex < aLength)
        {
        unsigned char tmpLast[4] = {0, 0, 0, 0};
        memcpy(tmpLast, tmpData + tmpIndex, aLength - tmpIndex);
        aHash = (aHash ^ Get32(tmpLast)) * KPrime;
        }
    return aHash;
    }
