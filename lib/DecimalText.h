#ifndef FIELDMARK_LIB_DECIMALTEXT_H
#define FIELDMARK_LIB_DECIMALTEXT_H

#include <stdint.h>

// Decimal digits of an integer without printf and without a division: the
// device's core has no divide instruction, and the library's division
// helper costs about a hundred instructions a digit. Used where numbers are
// written often (log line stamps, message names, journal lines), and for the
// rounded numbers of a GPS fix, so that the device's printf needs no
// floating-point conversions.

// Room for any 32-bit value with its sign.
const int KDecimalTextSize = 11;

// Writes aValue in decimal to aOut (at least KDecimalTextSize bytes, no NUL
// added) and returns the number of characters.
int UnsignedDecimalText(uint32_t aValue, char* aOut);
int SignedDecimalText(int32_t aValue, char* aOut);

// As "%*d" with aWidth: aValue right-aligned in aWidth characters (more when
// it needs more). aOut holds at least aWidth and KDecimalTextSize bytes.
int PaddedDecimalText(int32_t aValue, int aWidth, char* aOut);

// As snprintf(aOut, aSize, "%.0f", aValue): the nearest whole number (a
// half to the even one), "-" for a negative value or -0, "inf" or "nan";
// cut to aSize - 1 characters and zero-terminated when aSize > 0.
void RoundedDecimalText(double aValue, char* aOut, int aSize);

#endif
