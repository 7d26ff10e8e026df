#ifndef FIELDMARK_LIB_NUMBERTEXT_H
#define FIELDMARK_LIB_NUMBERTEXT_H

#include <stdint.h>

// Decimal numbers read from text: the forms the GPS sentences, the capture
// journal and the system files use, without the C library's general
// scanner behind strtod and strtol.

// Reads "[blanks][+|-]digits[.digits][(e|E)[+|-]digits]" (a number needs a
// digit before or after the point) at aText. Numbers of up to 15 significant
// digits with a power of ten within 10^-22..10^22 come out exactly as strtod
// gives them; longer ones may differ in the last bit. On success aValue holds
// the number and *aEnd (when given) points past it. False, with *aEnd at
// aText, when no number starts there; false also when the number is too
// large or too small for a double (*aEnd then points past it).
bool ReadDecimal(const char* aText, double& aValue, const char** aEnd);

// Reads "[blanks][+|-]digits" at aText as a 64-bit integer. False, with
// *aEnd at aText, when no digit comes; false also when the value is out of
// range (*aEnd then points past the digits).
bool ReadInteger(const char* aText, int64_t& aValue, const char** aEnd);

// aValue rounded to the nearest integer, halves away from zero, as round()
// does. False when the result would be outside the range of int32_t.
bool RoundToInt32(double aValue, int32_t& aResult);

#endif
