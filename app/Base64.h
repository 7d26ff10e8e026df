// Base64 with the standard alphabet for the capture names' metadata.
#ifndef FIELDMARK_APP_BASE64_H
#define FIELDMARK_APP_BASE64_H

#include <stddef.h>

// Size of the encoder's work buffer: texts longer than
// KBase64MaxInput characters are cut there before they are encoded.
const int KBase64WorkSize = 128;
const int KBase64MaxInput = 126;
const int KBase64OutputSize = 256;

// Encodes aText with the standard base64 alphabet after padding it with ';'
// to a multiple of three characters, so no '=' is ever produced. Returns a
// process-wide buffer of KBase64OutputSize bytes that the next call
// overwrites. A null text encodes as "".
char* Base64Encode(const char* aText);

// Decodes standard base64 from aText (aLength bytes) into aOut (aSize bytes,
// at least aLength * 3 / 4). Decoding ends at the first '='; padding is not
// required. Returns the number of bytes decoded, or -1 for a character that
// is not of the alphabet (a NUL included) or an aOut that is too small.
int Base64Decode(const char* aText, size_t aLength, char* aOut, size_t aSize);

#endif
