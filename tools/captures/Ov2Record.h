#ifndef FIELDMARK_TOOLS_OV2RECORD_H
#define FIELDMARK_TOOLS_OV2RECORD_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// The simple POI record of a category file (OV2), as the navigation
// application writes it: type 2, the 32-bit record length, longitude and
// latitude (32-bit, degrees x 100000), the name and its NUL, all numbers
// little-endian. The simulated navigation application's store and the OV2
// writer of fieldmark-sim decode both build their records here.

const int KOv2PoiHeaderSize = 13;
const unsigned char KOv2SimplePoiType = 2;

// Appends the record of one POI to aOut. aName (aLength bytes) must hold no
// NUL; false, leaving aOut as it was, when it does or the record would not
// fit the 32-bit length.
bool AppendOv2PoiRecord(std::string& aOut, int32_t aLongitude, int32_t aLatitude, const char* aName, size_t aLength);

#endif
