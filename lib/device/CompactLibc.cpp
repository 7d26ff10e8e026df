// Small forms of two C library functions for the device program, linked
// before musl so that they take the place of musl's larger ones: strstr
// (musl's two-way search, about 1.1 KB) and qsort (musl's smoothsort, about
// 1.6 KB). Their callers search and sort short things: the few fixed names
// the program looks for, and FreeType's handful of a font's hdmx records.
#include <stddef.h>
#include <string.h>

extern "C" {

// The first place aText holds aWanted, by plain comparison at each place.
char* strstr(const char* aText, const char* aWanted)
    {
    const size_t tmpLength = strlen(aWanted);
    for (; *aText != '\0' || tmpLength == 0; ++aText)
        {
        if (strncmp(aText, aWanted, tmpLength) == 0)
            {
            return const_cast<char*>(aText);
            }
        }
    return nullptr;
    }

// Insertion sort: stable, no memory beyond one element's bytes at a time
// (swapped down byte by byte), quadratic only in the count.
void qsort(void* aBase, size_t aCount, size_t aSize, int (*aCompare)(const void*, const void*))
    {
    unsigned char* tmpBase = static_cast<unsigned char*>(aBase);
    for (size_t tmpNext = 1; tmpNext < aCount; ++tmpNext)
        {
        for (size_t tmpAt = tmpNext; tmpAt > 0; --tmpAt)
            {
            unsigned char* tmpHigher = tmpBase + tmpAt * aSize;
            unsigned char* tmpLower = tmpHigher - aSize;
            if (aCompare(tmpLower, tmpHigher) <= 0)
                {
                break;
                }
            for (size_t tmpByte = 0; tmpByte < aSize; ++tmpByte)
                {
                const unsigned char tmpSwap = tmpLower[tmpByte];
                tmpLower[tmpByte] = tmpHigher[tmpByte];
                tmpHigher[tmpByte] = tmpSwap;
                }
            }
        }
    }
}
