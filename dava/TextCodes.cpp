// Character codes of typed names (TextCodes.h).
#include "dava/TextCodes.h"

namespace
{
// Windows-1252's codes 0x80-0x9F; the five it leaves unassigned stay as
// they are (control codes, drawn as blank).
const unsigned short KWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178};

// Plain char may be signed, and a byte such as 0xE9 would then be negative and fail the tests
// against 0x80 and above; the cast keeps every byte in 0-255.
inline unsigned char Byte(const char* aText, unsigned int aIndex)
    {
    return static_cast<unsigned char>(aText[aIndex]);
    }

// The length of the well-formed UTF-8 sequence at aText and its code, or 0
// when none starts there (a stray continuation byte, an overlong form, a
// surrogate, a code past U+10FFFF, a cut sequence).
unsigned int Utf8Sequence(const char* aText, unsigned int& aCode)
    {
    const unsigned char tmpLead = Byte(aText, 0);
    unsigned int tmpLength = 0;
    unsigned int tmpMinimum = 0;
    // The leads 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up only codes past
    // U+10FFFF, so they end in the last branch with the stray continuation bytes.
    if (tmpLead >= 0xC2 && tmpLead <= 0xDF)
        {
        tmpLength = 2;
        tmpMinimum = 0x80;
        aCode = tmpLead & 0x1Fu;
        }
    else if (tmpLead >= 0xE0 && tmpLead <= 0xEF)
        {
        tmpLength = 3;
        tmpMinimum = 0x800;
        aCode = tmpLead & 0x0Fu;
        }
    else if (tmpLead >= 0xF0 && tmpLead <= 0xF4)
        {
        tmpLength = 4;
        tmpMinimum = 0x10000;
        aCode = tmpLead & 0x07u;
        }
    else
        {
        return 0;
        }
    // The terminating 0 is no continuation byte, so a sequence cut by the end of the text stops
    // here and nothing past it is read. The bytes E2 82 AC give 0x02, then 0x82, then 0x20AC, the
    // euro sign.
    for (unsigned int tmpIndex = 1; tmpIndex < tmpLength; ++tmpIndex)
        {
        const unsigned char tmpNext = Byte(aText, tmpIndex);
        if ((tmpNext & 0xC0u) != 0x80u)
            {
            return 0;
            }
        aCode = (aCode << 6) | (tmpNext & 0x3Fu);
        }
    // The lead byte alone does not settle these: E0 80 80 decodes to 0, under its minimum of
    // 0x800, and F4 90 80 80 to 0x110000.
    if (aCode < tmpMinimum || aCode > 0x10FFFFu || (aCode >= 0xD800u && aCode <= 0xDFFFu))
        {
        return 0;
        }
    return tmpLength;
    }
}

bool NeedsDecoding(const char* aText)
    {
    for (unsigned int tmpIndex = 0; Byte(aText, tmpIndex) != 0; ++tmpIndex)
        {
        if (Byte(aText, tmpIndex) >= 0x80)
            {
            return true;
            }
        }
    return false;
    }

bool IsUtf8Text(const char* aText)
    {
    bool tmpMultiByte = false;
    unsigned int tmpIndex = 0;
    while (Byte(aText, tmpIndex) != 0)
        {
        if (Byte(aText, tmpIndex) < 0x80)
            {
            ++tmpIndex;
            continue;
            }
        unsigned int tmpCode = 0;
        const unsigned int tmpLength = Utf8Sequence(aText + tmpIndex, tmpCode);
        // One bad sequence settles the whole text as Windows-1252, however many good ones came
        // before it.
        if (tmpLength == 0)
            {
            return false;
            }
        tmpMultiByte = true;
        tmpIndex += tmpLength;
        }
    return tmpMultiByte;
    }

unsigned int NextTextCode(const char* aText, bool aUtf8, unsigned int& aCode)
    {
    const unsigned char tmpByte = Byte(aText, 0);
    aCode = tmpByte;
    if (tmpByte == 0)
        {
        return 0;
        }
    if (tmpByte < 0x80)
        {
        return 1;
        }
    if (aUtf8)
        {
        const unsigned int tmpLength = Utf8Sequence(aText, aCode);
        if (tmpLength != 0)
            {
            return tmpLength;
            }
        // The failed attempt may have left partial bits in aCode, so the raw byte is put back
        // before it is read as Windows-1252.
        aCode = tmpByte;
        }
    if (tmpByte < 0xA0)
        {
        aCode = KWindows1252[tmpByte - 0x80];
        }
    return 1;
    }

unsigned int DecodeText(const char* aText, unsigned int* aCodes, unsigned int aCapacity)
    {
    const bool tmpUtf8 = IsUtf8Text(aText);
    unsigned int tmpCount = 0;
    unsigned int tmpCode = 0;
    // One element is kept for the closing 0: with aCapacity 4 at most three codes are stored, with
    // 1 only the 0. A longer text is cut between characters.
    for (unsigned int tmpLength = NextTextCode(aText, tmpUtf8, tmpCode); tmpLength != 0 && tmpCount + 1 < aCapacity;
         tmpLength = NextTextCode(aText, tmpUtf8, tmpCode))
        {
        aCodes[tmpCount++] = tmpCode;
        aText += tmpLength;
        }
    aCodes[tmpCount] = 0;
    return tmpCount;
    }
