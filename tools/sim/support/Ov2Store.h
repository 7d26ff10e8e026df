#ifndef FIELDMARK_TOOLS_OV2STORE_H
#define FIELDMARK_TOOLS_OV2STORE_H

#include <stddef.h>
#include <stdint.h>

// The POI store of the simulated navigation application: ordinary OV2 files
// as other POI tools read them. All numbers little-endian.
//   empty file:  the application's (KEmptyCategoryFile, app/PoiSubmission.h)
//   simple POI:  tools/captures/Ov2Record.h
// Paths are device paths, resolved through the device root.

// Longest name the store takes in one record.
const size_t KOv2MaxNameLength = 1023;

// Reads a coordinate text (degrees x 100000, decimals allowed) rounded to
// the nearest unit, halves away from zero (-2.5 gives -3). False for text
// that is not a number or does not fit in 32 bits.
bool Ov2ParseCoordinate(const char* aText, int32_t* aValue);

// Appends one simple POI record; a missing file is first created in the
// 8-byte form. 0, or -1 when the file cannot be written or the name is too
// long for a record; a failed append (a full card) leaves the file as it was.
int Ov2AppendPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName);

// Empties the file back to the 8-byte form (creating it when missing), whole
// or not at all.
int Ov2Clear(const char* aDevicePath);

// Builds "{map folder}{category}.ov2" into aOut. False when the map folder is
// not absolute (an empty one included), the category is not a plain file
// name (empty, ".", "..", or holding '/') or the path does not fit.
bool Ov2CategoryPath(const char* aMapFolder, const char* aCategory, char* aOut, int aSize);

#endif
