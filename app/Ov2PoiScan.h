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

// A coordinate text of the fix (degrees x 100000) as the nearest whole unit;
// false for text that is no number or does not fit in 32 bits.
bool Ov2Coordinate(const char* aText, int32_t& aValue);

#endif
