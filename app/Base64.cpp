#include "app/Base64.h"

#include <string.h>

namespace
{
const char KAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char gEncoderOutput[KBase64OutputSize];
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
    while (tmpLength % 3 != 0)
        {
        tmpWork[tmpLength++] = ';';
        }
    int tmpOut = 0;
    for (int tmpIndex = 0; tmpIndex < tmpLength; tmpIndex += 3)
        {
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
