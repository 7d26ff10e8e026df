// Base64 with the standard alphabet, as the capture names carry their
// metadata: the encoder for a new name, the decoder for reading one back.
#include "app/Base64.h"

#include <string.h>

namespace
{
const char KAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The longest input, 126 characters, makes 42 groups of three and so 168 characters plus the NUL,
// which fits.
char gEncoderOutput[KBase64OutputSize];

// The value of aChar in the alphabet, or -1.
int AlphabetValue(char aChar)
    {
    // Must stay the inverse of KAlphabet: 'a' gives 26, '0' gives 52.
    if (aChar >= 'A' && aChar <= 'Z')
        {
        return aChar - 'A';
        }
    if (aChar >= 'a' && aChar <= 'z')
        {
        return aChar - 'a' + 26;
        }
    if (aChar >= '0' && aChar <= '9')
        {
        return aChar - '0' + 52;
        }
    return aChar == '+' ? 62 : aChar == '/' ? 63 : -1;
    }
}

const char* DescribeBase64Result(EBase64Result aResult)
    {
    switch (aResult)
        {
        case EBase64Decoded:
            return "decoded";
        case EBase64NotBase64:
            return "not base64";
        case EBase64NoRoom:
            return "too long for its buffer";
        }
    return "unknown";
    }

// No NUL is appended to aOut. On a failure aDecoded still counts the bytes written before it.
EBase64Result Base64Decode(const char* aText, size_t aLength, char* aOut, size_t aSize, size_t& aDecoded)
    {
    unsigned int tmpBits = 0;
    int tmpBitCount = 0;
    aDecoded = 0;
    for (size_t tmpAt = 0; tmpAt < aLength && aText[tmpAt] != '='; ++tmpAt)
        {
        const int tmpValue = AlphabetValue(aText[tmpAt]);
        if (tmpValue < 0)
            {
            return EBase64NotBase64;
            }
        // At most 6 bits wait from earlier characters, so 12 are in use at once; the mask only
        // drops bits already written out. For "TW", 19 and 22 give 1238, whose upper 8 bits are
        // 77, 'M', with 4 bits left waiting.
        tmpBits = ((tmpBits << 6) | static_cast<unsigned int>(tmpValue)) & 0xFFFFFFu;
        tmpBitCount += 6;
        if (tmpBitCount >= 8)
            {
            tmpBitCount -= 8;
            if (aDecoded >= aSize)
                {
                return EBase64NoRoom;
                }
            aOut[aDecoded++] = static_cast<char>((tmpBits >> tmpBitCount) & 0xFF);
            }
        }
    // Leftover bits too few for a byte are dropped, so a single character decodes to nothing
    // without an error.
    return EBase64Decoded;
    }

char* Base64Encode(const char* aText)
    {
    char tmpWork[KBase64WorkSize];
    int tmpLength = 0;
    if (aText != nullptr)
        {
        // Cut so that the ';' padding still fits the work buffer.
        while (tmpLength < KBase64MaxInput && aText[tmpLength] != '\0')
            {
            tmpWork[tmpLength] = aText[tmpLength];
            ++tmpLength;
            }
        }
    // "ab" becomes "ab;", and decoding gives the ';' back as part of the text. An empty text needs
    // no padding and encodes as "".
    while (tmpLength % 3 != 0)
        {
        tmpWork[tmpLength++] = ';';
        }
    int tmpOut = 0;
    for (int tmpIndex = 0; tmpIndex < tmpLength; tmpIndex += 3)
        {
        // The unsigned casts keep a byte above 0x7F from sign-extending over its neighbours' bits.
        // "Man" gives 0x4D616E, split into 19, 22, 5 and 46: "TWFu".
        const unsigned int tmpGroup = (static_cast<unsigned char>(tmpWork[tmpIndex]) << 16)
            | (static_cast<unsigned char>(tmpWork[tmpIndex + 1]) << 8)
            | static_cast<unsigned char>(tmpWork[tmpIndex + 2]);
        gEncoderOutput[tmpOut++] = KAlphabet[(tmpGroup >> 18) & 0x3F];
        gEncoderOutput[tmpOut++] = KAlphabet[(tmpGroup >> 12) & 0x3F];
        gEncoderOutput[tmpOut++] = KAlphabet[(tmpGroup >> 6) & 0x3F];
        gEncoderOutput[tmpOut++] = KAlphabet[tmpGroup & 0x3F];
        }
    gEncoderOutput[tmpOut] = '\0';
    return gEncoderOutput;
    }
