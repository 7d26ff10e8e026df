// The content hash of the program's own files (lib/ContentHash.h).
#include "lib/ContentHash.h"

#include <string.h>
#include <sys/stat.h>

#include "lib/DescriptorIo.h"

#if defined(__arm__) && !defined(__thumb__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FIELDMARK_HASH_ARM 1
// Eight aligned words at a time in ARM state (ARMv4T instructions): one
// load-multiple and an exclusive-or and a multiply a word, where the
// compiler's loop loads and steps every word on its own.
//   r0 hash, r1 words, r2 end (r1 plus a multiple of 32 bytes), r3 the
//   prime, r4-r11 the words, r12 the hash between two words.
extern "C" uint32_t FmHashWords8(uint32_t aHash, const uint32_t* aWords, const uint32_t* aEnd);
asm(R"(
    .pushsection .text.FmHashWords8,"ax",%progbits
    .arm
    .syntax unified
    .balign 4
    .global FmHashWords8
    .type FmHashWords8, %function
FmHashWords8:
    cmp     r1, r2
    bxeq    lr
    push    {r4, r5, r6, r7, r8, r9, r10, r11}
    ldr     r3, =16777619
1:
    ldmia   r1!, {r4, r5, r6, r7, r8, r9, r10, r11}
    eor     r0, r0, r4
    mul     r12, r0, r3
    eor     r12, r12, r5
    mul     r0, r12, r3
    eor     r0, r0, r6
    mul     r12, r0, r3
    eor     r12, r12, r7
    mul     r0, r12, r3
    eor     r0, r0, r8
    mul     r12, r0, r3
    eor     r12, r12, r9
    mul     r0, r12, r3
    eor     r0, r0, r10
    mul     r12, r0, r3
    eor     r12, r12, r11
    mul     r0, r12, r3
    cmp     r1, r2
    bne     1b
    pop     {r4, r5, r6, r7, r8, r9, r10, r11}
    bx      lr
    .ltorg
    .size FmHashWords8, .-FmHashWords8
    .popsection
)");
#endif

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
#if defined(FIELDMARK_HASH_ARM)
        tmpWord = tmpWordCount & ~static_cast<size_t>(7);
        aHash = FmHashWords8(aHash, tmpWords, tmpWords + tmpWord);
#endif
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

bool HashFileContent(int aDescriptor, uint32_t& aHash, uint64_t& aSize)
    {
    static const unsigned int KBlock = 4096;
    uint32_t tmpWords[KBlock / 4];
    uint32_t tmpHash = KContentHashStart;
    uint64_t tmpSize = 0;
    for (;;)
        {
        const uint64_t tmpGot = ReadWholeAt(aDescriptor, tmpWords, KBlock, tmpSize);
        tmpHash = HashContent(tmpHash, tmpWords, static_cast<size_t>(tmpGot));
        tmpSize += tmpGot;
        if (tmpGot < KBlock)
            {
            break;
            }
        }
    aHash = tmpHash;
    aSize = tmpSize;
    // A short block is the end, unless the read failed.
    struct stat tmpStat;
    return fstat(aDescriptor, &tmpStat) == 0 && static_cast<uint64_t>(tmpStat.st_size) == tmpSize;
    }
