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

// What a decoding came to.
enum EBase64Result
    {
    EBase64Decoded,   // every byte decoded into the output
    EBase64NotBase64, // a character that is not of the alphabet (a NUL included)
    EBase64NoRoom     // the output was too small for the decoded bytes
    };

// The result in a few words for a log line.
const char* DescribeBase64Result(EBase64Result aResult);

// Decodes standard base64 from aText (aLength bytes) into aOut (aSize bytes,
// at least aLength * 3 / 4), the count of bytes written into aDecoded.
// Decoding ends at the first '='; padding is not required.
EBase64Result Base64Decode(const char* aText, size_t aLength, char* aOut, size_t aSize, size_t& aDecoded);

#endif
