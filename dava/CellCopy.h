#ifndef FIELDMARK_DAVA_CELLCOPY_H
#define FIELDMARK_DAVA_CELLCOPY_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Pictures are drawn as many short copies: a column of a background band is
// some 20 to 40 pixels, a run of an icon's drawn pixels about as many. A
// library call for each costs more than the copy itself, so short runs are
// copied inline. On the device's ARM core a small ARM-state routine does it
// (words, four at a time, also when the two sides are 2 bytes apart from a
// word boundary each in a different way, by shifting halves together); the
// library's memcpy pays some 70 instructions for such a run.
// A run of a picture line's drawn pixels: its first cell in the line and
// its cells (at least 1).
struct TCellRun
    {
    unsigned short iStart;
    unsigned short iLength;
    };

#if defined(__arm__) && !defined(__thumb__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FIELDMARK_COPY_CELLS_ARM 1
extern "C"
{
// aCount 16-bit cells from aFrom (an even address) to aTo.
void FmCopyCells(char* aTo, const uint16_t* aFrom, unsigned int aCount);
// aLines lines of aCount cells (both at least 1), line i from aFrom + i *
// aFromStep cells to aTo + i * aToStep bytes (aTo and aToStep even).
void FmCopyLines(char* aTo, ptrdiff_t aToStep, const uint16_t* aFrom, size_t aFromStep, unsigned int aCount,
                 unsigned int aLines);
// The runs of aLines lines (at least 1), as CopyRuns below (aTo and
// aToStep even).
void FmCopyRuns(char* aTo, ptrdiff_t aToStep, const TCellRun* aRun, const unsigned int* aNextIndex,
                unsigned int aLines, const uint16_t* aPixels, const TCellRun* aRunBase);
}
#endif

// Copies aCount 16-bit pixels from aFrom to aTo; the two do not overlap.
inline void CopyCells(char* aTo, const uint16_t* aFrom, unsigned int aCount)
    {
#if defined(FIELDMARK_COPY_CELLS_ARM)
    FmCopyCells(aTo, aFrom, aCount);
#else
    // Fixed-size pieces, which the compiler copies with single loads and
    // stores; the last piece may overlap the one before it.
    const size_t tmpBytes = static_cast<size_t>(aCount) * 2u;
    const char* const tmpFrom = reinterpret_cast<const char*>(aFrom);
    if (tmpBytes > 256)
        {
        memcpy(aTo, tmpFrom, tmpBytes);
        return;
        }
    if (tmpBytes >= 16)
        {
        size_t tmpAt = 0;
        for (; tmpAt + 16 < tmpBytes; tmpAt += 16)
            {
            memcpy(aTo + tmpAt, tmpFrom + tmpAt, 16);
            }
        memcpy(aTo + tmpBytes - 16, tmpFrom + tmpBytes - 16, 16);
        return;
        }
    if (tmpBytes >= 8)
        {
        memcpy(aTo, tmpFrom, 8);
        memcpy(aTo + tmpBytes - 8, tmpFrom + tmpBytes - 8, 8);
        return;
        }
    if (tmpBytes >= 4)
        {
        memcpy(aTo, tmpFrom, 4);
        memcpy(aTo + tmpBytes - 4, tmpFrom + tmpBytes - 4, 4);
        return;
        }
    if (tmpBytes == 2)
        {
        memcpy(aTo, tmpFrom, 2);
        }
#endif
    }

// Copies aLines lines of aCount 16-bit pixels, line i from aFrom + i *
// aFromStep to aTo + i * aToStep bytes (a picture's columns onto the
// screen's columns, or its rows onto the rows). On the device one routine
// goes through all the lines, without a call and a set-up for each.
inline void CopyLines(char* aTo, ptrdiff_t aToStep, const uint16_t* aFrom, size_t aFromStep, unsigned int aCount,
                      unsigned int aLines)
    {
#if defined(FIELDMARK_COPY_CELLS_ARM)
    if (aCount != 0 && aLines != 0 && ((reinterpret_cast<uintptr_t>(aTo) | static_cast<uintptr_t>(aToStep)) & 1u) == 0)
        {
        FmCopyLines(aTo, aToStep, aFrom, aFromStep, aCount, aLines);
        return;
        }
#endif
    for (; aLines > 0; --aLines, aTo += aToStep, aFrom += aFromStep)
        {
        CopyCells(aTo, aFrom, aCount);
        }
    }

// Copies the runs of drawn pixels of aLines lines of a picture, line i to
// aTo + i * aToStep bytes: its runs are those from aRun up to aRunBase +
// aNextIndex[i], each aRun->iStart cells into its line, their pixels one
// after the other from aPixels on. On the device one routine goes through
// all the runs of all the lines.
inline void CopyRuns(char* aTo, ptrdiff_t aToStep, const TCellRun* aRun, const unsigned int* aNextIndex,
                     unsigned int aLines, const uint16_t* aPixels, const TCellRun* aRunBase)
    {
#if defined(FIELDMARK_COPY_CELLS_ARM)
    if (aLines != 0 && ((reinterpret_cast<uintptr_t>(aTo) | static_cast<uintptr_t>(aToStep)) & 1u) == 0)
        {
        FmCopyRuns(aTo, aToStep, aRun, aNextIndex, aLines, aPixels, aRunBase);
        return;
        }
#endif
    for (; aLines > 0; --aLines, aTo += aToStep, ++aNextIndex)
        {
        for (const TCellRun* const tmpEnd = aRunBase + *aNextIndex; aRun != tmpEnd; ++aRun)
            {
            CopyCells(aTo + static_cast<size_t>(aRun->iStart) * 2u, aPixels, aRun->iLength);
            aPixels += aRun->iLength;
            }
        }
    }

#endif
