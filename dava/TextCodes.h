#ifndef FIELDMARK_DAVA_TEXTCODES_H
#define FIELDMARK_DAVA_TEXTCODES_H

// Names that people type come as UTF-8 (Notepad's default) or as
// Windows-1252 bytes (older editors); the fonts take character codes. A
// text is read as UTF-8 when it is well-formed UTF-8 and holds a byte above
// 127, else byte by byte as Windows-1252 (0x80-0x9F its punctuation and
// letters, such as the euro sign and the dashes; the rest as Latin-1).

// Whether aText holds a byte above 127: only such a text needs decoding,
// an ASCII text reads the same either way.
bool NeedsDecoding(const char* aText);

// Whether aText is read as UTF-8.
bool IsUtf8Text(const char* aText);

// The character that starts at aText, read as UTF-8 when aUtf8 (else as one
// Windows-1252 byte): its code in aCode, and the bytes it takes (0 at the
// end of the text).
unsigned int NextTextCode(const char* aText, bool aUtf8, unsigned int& aCode);

// Decodes aText into aCodes: at most aCapacity - 1 codes and a 0 after them
// (aCapacity at least 1). Returns the count of codes.
unsigned int DecodeText(const char* aText, unsigned int* aCodes, unsigned int aCapacity);

// The code at aIndex of a string the fonts take: a narrow string's bytes
// are codes 0-255, a 32-bit string's elements are codes as they are.
inline unsigned int CharCode(const char* aString, unsigned int aIndex)
    {
    return static_cast<unsigned char>(aString[aIndex]);
    }

inline unsigned int CharCode(const unsigned int* aString, unsigned int aIndex)
    {
    return aString[aIndex];
    }

#endif
