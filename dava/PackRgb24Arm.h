#ifndef FIELDMARK_DAVA_PACKRGB24ARM_H
#define FIELDMARK_DAVA_PACKRGB24ARM_H

#include <stdint.h>

// 24-bit pixels (blue, green, red bytes) to RGB565, four at a time, in ARM
// state on cores of ARMv4T and later: the masks and the steps stay in
// registers and each pixel costs six or seven instructions (the compiler's
// code for the same loop spills to the stack). Only where the compiler makes
// ARM code; elsewhere the C loop in CBMPDecompressor.cpp does the work.
#if defined(__arm__) && !defined(__thumb__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FIELDMARK_PACK_RGB24_ARM 1
extern "C"
{
// The groups of four pixels from aRow (word-aligned) up to aEnd (a multiple
// of 12 bytes on): pixel n to the halfword at aOut + n * aStepBytes.
void FmPackRgb24Groups(const unsigned char* aRow, const unsigned char* aEnd, unsigned short* aOut, long aStepBytes);
// The same, leaving the halfwords of pixels whose value is aKey as they are.
void FmPackRgb24GroupsKeyed(const unsigned char* aRow, const unsigned char* aEnd, unsigned short* aOut,
                            long aStepBytes, uint32_t aKey);
}
#endif

#endif
