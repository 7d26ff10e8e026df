#ifndef FIELDMARK_LIB_FORMATTEXT_H
#define FIELDMARK_LIB_FORMATTEXT_H

#include <stdarg.h>

// printf's format check on the library's formatting functions.
#if defined(__GNUC__)
#define FM_FORMAT_CHECK(aFormatIndex, aFirstArgument) \
    __attribute__((format(printf, aFormatIndex, aFirstArgument)))
#else
#define FM_FORMAT_CHECK(aFormatIndex, aFirstArgument)
#endif

// The library's own printf-like formatter: %d %u %x %X %c %s, '+', '0' and a
// one-digit width, h and l ignored, wide (">>") text understood. Writes at
// most aSize - 1 bytes and a zero byte; returns the bytes written.
int FormatText(char* aBuffer, int aSize, const char* aFormat, ...) FM_FORMAT_CHECK(3, 4);
int FormatTextV(char* aBuffer, int aSize, const char* aFormat, va_list aArguments);

// aValue in aRadix (2..36), digits 0-9 then A-Z, zero-terminated; returns aOut.
char* IntToText(int aValue, char* aOut, int aRadix);
char* UIntToText(unsigned int aValue, char* aOut, int aRadix);

#endif
