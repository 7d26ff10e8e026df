#ifndef FIELDMARK_APP_OV2POISCAN_H
#define FIELDMARK_APP_OV2POISCAN_H

#include <stdint.h>
#include <stdio.h>

// Looks, read only, for one POI in a category file (OV2, little-endian):
//   type 0 (deleted) and 3 (extended): type byte, 32-bit record length, ...
//   type 1 (skipper): type byte, block size, four coordinates; 21 bytes
//   type 2 (simple POI): type byte, 32-bit record length, longitude and
//          latitude (32-bit, degrees x 100000), the name and a NUL
// A simple POI matches when its name is aName exactly and both coordinates
// lie within one unit of the ones given (the navigation application rounds).

// Scans aStream from its current position to its end or to the first record
// that cannot be read.
bool Ov2StreamHoldsPoi(FILE* aStream, int32_t aLongitude, int32_t aLatitude, const char* aName);

// The same for the file aDevicePath (resolved through the device root). A
// file that cannot be opened holds nothing.
bool Ov2FileHoldsPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName);

// Where a category file stood at a moment (a capture's first "AddPoiV01"):
// which file it was and how long.
struct TOv2Mark
    {
    uint64_t iDevice;
    uint64_t iInode;
    int64_t iSize;
    };

// Takes aMark of the regular file aDevicePath; false when there is none.
bool Ov2FileMark(const char* aDevicePath, TOv2Mark& aMark);

// Ov2FileHoldsPoi that, given a mark, reads only what was appended after it
// when the file is still the marked one and has not shrunk. The whole file
// is read without a mark, when the file was replaced or shrank, and when
// the part after the mark does not read as whole records up to the end.
bool Ov2FileHoldsPoiSince(const char* aDevicePath, const TOv2Mark* aMark, int32_t aLongitude, int32_t aLatitude,
                          const char* aName);

// A coordinate text of the fix (degrees x 100000) as the nearest whole unit;
// false for text that is no number or does not fit in 32 bits.
bool Ov2Coordinate(const char* aText, int32_t& aValue);

#endif
