// The library's printf-like formatter: a small subset of conversions into a
// fixed buffer, always terminated, never past its size.
#include "lib/FormatText.h"

#include <stdint.h>

#include "lib/WideText.h"

namespace
{
const unsigned char KPairTag = static_cast<unsigned char>(KWidePairTag);

// The output side: never writes at or past iLimit; stops for good once the
// limit is reached.
struct TFormatOutput
    {
    char* iBuffer;
    int iSize;
    // One below iSize to leave room for the zero byte, and rounded down to even in wide output so
    // that reaching it does not split a pair. A size of 10 gives 9 narrow or 8 wide.
    int iLimit;
    int iCount;
    bool iWide;
    bool iFull;

    void Put(unsigned char aByte)
        {
        if (iFull)
            {
            return;
            }
        // The limit is tested after the byte is stored, so iFull must already be true when there
        // is no room at all.
        iBuffer[iCount++] = static_cast<char>(aByte);
        if (iCount >= iLimit)
            {
            iFull = true;
            }
        }

    // A narrow character: one byte, or the pair (byte, '!') in wide output.
    void PutChar(unsigned char aByte)
        {
        Put(aByte);
        if (iWide)
            {
            Put(KPairTag);
            }
        }

    void PutPair(unsigned char aLow, unsigned char aHigh)
        {
        Put(aLow);
        Put(aHigh);
        }

    // Turns the narrow output written so far into wide output.
    void MakeWide()
        {
        const int tmpNarrowLimit = iSize - 1;
        iWide = true;
        iLimit = tmpNarrowLimit - tmpNarrowLimit % 2;
        if (tmpNarrowLimit < 2)
            {
            iCount = 0; // not even the marker fits
            iFull = true;
            return;
            }
        // With a size of 10, "abcde" keeps three characters and becomes ">>a!b!c!"; those 8 bytes
        // reach the wide limit, so the output is full.
        iCount = WidenText(iBuffer, iCount, tmpNarrowLimit);
        iFull = iCount >= iLimit;
        }
    };

// One format character: a byte, or a pair while the format is read wide.
struct TFormatChar
    {
    int iCode;
    unsigned char iLow;
    unsigned char iHigh;
    bool iPair;
    };

// The format side: never reads past the terminating zero.
struct TFormatReader
    {
    const unsigned char* iText;
    int iPosition;
    bool iWide;

    bool ReadChar(TFormatChar& aChar)
        {
        const unsigned char tmpLow = iText[iPosition];
        if (tmpLow == 0)
            {
            return false;
            }
        if (iWide)
            {
            const unsigned char tmpHigh = iText[iPosition + 1];
            if (tmpHigh != 0)
                {
                iPosition += 2;
                aChar.iLow = tmpLow;
                aChar.iHigh = tmpHigh;
                aChar.iPair = true;
                aChar.iCode = tmpHigh == KPairTag ? tmpLow : tmpLow + 256 * tmpHigh;
                return true;
                }
            // A pair with a zero second byte: read byte by byte from here on.
            iWide = false;
            }
        iPosition += 1;
        aChar.iLow = tmpLow;
        aChar.iHigh = 0;
        aChar.iPair = false;
        aChar.iCode = tmpLow;
        return true;
        }

    bool PeekDigit(int& aDigit)
        {
        TFormatReader tmpCopy = *this;
        TFormatChar tmpChar;
        if (!tmpCopy.ReadChar(tmpChar) || tmpChar.iCode < '0' || tmpChar.iCode > '9')
            {
            return false;
            }
        *this = tmpCopy;
        aDigit = tmpChar.iCode - '0';
        return true;
        }
    };

// Format text is copied as it stands: a pair keeps both bytes, while a single byte gains the tag
// in wide output, as happens after a wide %s in a narrow format.
void PutLiteral(TFormatOutput& aOutput, const TFormatChar& aChar)
    {
    if (aChar.iPair && aOutput.iWide)
        {
        aOutput.PutPair(aChar.iLow, aChar.iHigh);
        return;
        }
    aOutput.PutChar(aChar.iLow);
    }

bool StartsWithMarker(const char* aText)
    {
    return aText[0] == KWideMarker && aText[1] == KWideMarker;
    }

void PutString(TFormatOutput& aOutput, const char* aText)
    {
    if (aText == nullptr)
        {
        return; // a missing string writes nothing
        }
    const unsigned char* tmpText = reinterpret_cast<const unsigned char*>(aText);
    if (!StartsWithMarker(aText))
        {
        for (int tmpIndex = 0; tmpText[tmpIndex] != 0 && !aOutput.iFull; ++tmpIndex)
            {
            aOutput.PutChar(tmpText[tmpIndex]);
            }
        return;
        }
    if (!aOutput.iWide)
        {
        aOutput.MakeWide();
        }
    // Starts after the argument's own marker, because the output already has one. A zero in either
    // byte of a pair ends the string.
    for (int tmpIndex = 2; !aOutput.iFull; tmpIndex += 2)
        {
        const unsigned char tmpLow = tmpText[tmpIndex];
        if (tmpLow == 0)
            {
            return;
            }
        const unsigned char tmpHigh = tmpText[tmpIndex + 1];
        if (tmpHigh == 0)
            {
            return;
            }
        aOutput.PutPair(tmpLow, tmpHigh);
        }
    }

// The sign comes before the padding and does not count towards the width: -42 with width 5 gives
// "-00042" with zero padding and "-   42" with spaces.
void PutNumber(TFormatOutput& aOutput, uint32_t aMagnitude, bool aNegative, bool aPlus,
               int aWidth, unsigned char aPad, int aRadix)
    {
    if (aNegative)
        {
        aOutput.PutChar('-');
        }
    else if (aPlus)
        {
        aOutput.PutChar('+');
        }
    // The callers here pass radix 10 or 16, so a 32-bit value needs at most 10 digits and the zero
    // byte.
    char tmpDigits[20];
    UIntToText(aMagnitude, tmpDigits, aRadix);
    int tmpDigitCount = 0;
    while (tmpDigits[tmpDigitCount] != 0)
        {
        ++tmpDigitCount;
        }
    for (int tmpPad = aWidth - tmpDigitCount; tmpPad > 0 && !aOutput.iFull; --tmpPad)
        {
        aOutput.PutChar(aPad);
        }
    for (int tmpIndex = 0; tmpIndex < tmpDigitCount && !aOutput.iFull; ++tmpIndex)
        {
        aOutput.PutChar(static_cast<unsigned char>(tmpDigits[tmpIndex]));
        }
    }

void PutSigned(TFormatOutput& aOutput, int aValue, bool aPlus, int aWidth, unsigned char aPad, int aRadix)
    {
    const bool tmpNegative = aValue < 0;
    // Subtracting in unsigned arithmetic also works for the lowest int, whose magnitude 2147483648
    // does not fit an int. Hexadecimal goes the same way, so -255 is written "-FF".
    const uint32_t tmpMagnitude = tmpNegative ? 0u - static_cast<uint32_t>(aValue) : static_cast<uint32_t>(aValue);
    PutNumber(aOutput, tmpMagnitude, tmpNegative, aPlus, aWidth, aPad, aRadix);
    }

// Reads one directive after its '%'. Returns false when the format ended
// inside it (nothing is written for such a directive).
bool FormatDirective(TFormatOutput& aOutput, TFormatReader& aReader, va_list* aArguments)
    {
    int tmpWidth = 0;
    unsigned char tmpPad = ' ';
    bool tmpPlus = false;
    bool tmpWidthMayFollow = true;
    TFormatChar tmpChar;
    for (;;)
        {
        if (!aReader.ReadChar(tmpChar))
            {
            return false;
            }
        const int tmpCode = tmpChar.iCode;
        if (tmpCode == '+')
            {
            tmpPlus = true;
            continue;
            }
        if (tmpCode == 'h' || tmpCode == 'l')
            {
            continue;
            }
        if (tmpCode == '0' && tmpWidthMayFollow)
            {
            TFormatChar tmpWidthChar;
            if (!aReader.ReadChar(tmpWidthChar))
                {
                return false;
                }
            const int tmpWidthCode = tmpWidthChar.iCode;
            tmpWidth = (tmpWidthCode >= '0' && tmpWidthCode <= '9') ? tmpWidthCode - '0' : 0;
            tmpPad = '0';
            tmpWidthMayFollow = false;
            continue;
            }
        if (tmpCode >= '1' && tmpCode <= '9' && tmpWidthMayFollow)
            {
            tmpWidth = tmpCode - '0';
            int tmpDigit = 0;
            if (aReader.PeekDigit(tmpDigit))
                {
                tmpWidth = tmpWidth * 10 + tmpDigit;
                }
            tmpPad = ' ';
            tmpWidthMayFollow = false;
            continue;
            }
        switch (tmpCode)
            {
            case '%':
                aOutput.PutChar('%');
                return true;
            case 's':
                PutString(aOutput, va_arg(*aArguments, const char*));
                return true;
            case 'c':
                aOutput.PutChar(static_cast<unsigned char>(va_arg(*aArguments, int) & 0xff));
                return true;
            case 'd':
                PutSigned(aOutput, va_arg(*aArguments, int), tmpPlus, tmpWidth, tmpPad, 10);
                return true;
            case 'x':
            case 'X':
                PutSigned(aOutput, va_arg(*aArguments, int), tmpPlus, tmpWidth, tmpPad, 16);
                return true;
            case 'u':
                PutNumber(aOutput, va_arg(*aArguments, unsigned int), false, false, tmpWidth, tmpPad, 10);
                return true;
            default:
                // Unknown: the character itself is written, the directive dropped.
                PutLiteral(aOutput, tmpChar);
                return true;
            }
        }
    }

bool IsValidRadix(int aRadix)
    {
    return aRadix >= 2 && aRadix <= 36;
    }

// Collects digits from the lowest up and then reverses them: 26 in radix 16 yields 'A', then '1',
// and ends as "1A". A radix outside 2 to 36 counts as 10. aOut needs up to 33 bytes, for 32 binary
// digits and the zero.
char* DigitsOf(uint32_t aValue, char* aOut, int aRadix)
    {
    const uint32_t tmpRadix = static_cast<uint32_t>(IsValidRadix(aRadix) ? aRadix : 10);
    // Zero needs its own case because the loop below would produce no digit for it.
    if (aValue == 0)
        {
        aOut[0] = '0';
        aOut[1] = 0;
        return aOut;
        }
    int tmpCount = 0;
    while (aValue != 0)
        {
        const uint32_t tmpDigit = aValue % tmpRadix;
        aOut[tmpCount++] = static_cast<char>(tmpDigit < 10 ? '0' + tmpDigit : 'A' + tmpDigit - 10);
        aValue /= tmpRadix;
        }
    for (int tmpLow = 0, tmpHigh = tmpCount - 1; tmpLow < tmpHigh; ++tmpLow, --tmpHigh)
        {
        const char tmpSwap = aOut[tmpLow];
        aOut[tmpLow] = aOut[tmpHigh];
        aOut[tmpHigh] = tmpSwap;
        }
    aOut[tmpCount] = 0;
    return aOut;
    }
}

int FormatTextV(char* aBuffer, int aSize, const char* aFormat, va_list aArguments)
    {
    if (aBuffer == nullptr || aSize <= 0)
        {
        return 0; // no room even for the zero byte: nothing is written
        }
    if (aFormat == nullptr)
        {
        aBuffer[0] = 0;
        return 0;
        }
    TFormatOutput tmpOutput = {aBuffer, aSize, aSize - 1, 0, false, false};
    TFormatReader tmpReader = {reinterpret_cast<const unsigned char*>(aFormat), 0, false};
    if (StartsWithMarker(aFormat))
        {
        tmpOutput.iWide = true;
        tmpReader.iWide = true;
        tmpOutput.iLimit -= tmpOutput.iLimit % 2;
        }
    tmpOutput.iFull = tmpOutput.iCount >= tmpOutput.iLimit;

    va_list tmpArguments;
    va_copy(tmpArguments, aArguments);
    TFormatChar tmpChar;
    while (!tmpOutput.iFull && tmpReader.ReadChar(tmpChar))
        {
        if (tmpChar.iCode != '%')
            {
            PutLiteral(tmpOutput, tmpChar);
            continue;
            }
        if (!FormatDirective(tmpOutput, tmpReader, &tmpArguments))
            {
            break;
            }
        }
    va_end(tmpArguments);

    if (tmpOutput.iWide && tmpOutput.iCount % 2 != 0)
        {
        tmpOutput.iCount -= 1;
        }
    aBuffer[tmpOutput.iCount] = 0;
    return tmpOutput.iCount;
    }

int FormatText(char* aBuffer, int aSize, const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpCount = FormatTextV(aBuffer, aSize, aFormat, tmpArguments);
    va_end(tmpArguments);
    return tmpCount;
    }

// aOut needs up to 34 bytes: the lowest int in radix 2 takes a sign, 32 digits and the zero.
char* IntToText(int aValue, char* aOut, int aRadix)
    {
    if (aOut == nullptr)
        {
        return aOut;
        }
    if (aValue >= 0)
        {
        return DigitsOf(static_cast<uint32_t>(aValue), aOut, aRadix);
        }
    aOut[0] = '-';
    DigitsOf(0u - static_cast<uint32_t>(aValue), aOut + 1, aRadix);
    return aOut;
    }

char* UIntToText(unsigned int aValue, char* aOut, int aRadix)
    {
    if (aOut == nullptr)
        {
        return aOut;
        }
    return DigitsOf(aValue, aOut, aRadix);
    }
