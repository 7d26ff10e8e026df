// One capture as a journal line and back, and when two captures are one
// camera.
#include "app/CaptureRecord.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/Ov2PoiScan.h"
#include "lib/DecimalText.h"
#include "lib/NumberText.h"

// Written to the journal as the failure reason and compared by IsCapturePending. With a different
// text, captures given up in existing journals would count as pending again.
const char KCaptureGaveUp[] = "gave up";

const char KCaptureHeader[] =
    "capture,latitude,longitude,speed,heading,timestamp,type_value,type_label,speed_value,speed_label,"
    "direction_value,direction_label,kind,category,poi_name,confirmation,state,tries,peer,pid,map_folder";

namespace
{
const int KColumnCount = 21;
// Journals written before the map folder was kept have one column less.
const int KColumnCountWithoutMap = 20;
const char KStateKept[] = "kept";
const char KStateStored[] = "stored";
const char KStateFailed[] = "failed: ";
const char KStateMerged[] = "merged: ";
const char KKindStandard[] = "standard";
const char KKindCustom[] = "custom";

bool IsBlank(char aChar)
    {
    return aChar == ' ' || aChar == '\n' || aChar == '\r';
    }

// Appends to a line buffer; remembers when anything did not fit.
struct TLineWriter
    {
    char* iOut;
    int iSize;
    int iLength;
    bool iFull;

    void Put(char aChar)
        {
        // Leaves one byte for the closing NUL: a buffer of 10 takes 9 characters. iFull stays set,
        // so the caller can write all columns and test once at the end.
        if (iLength + 1 >= iSize)
            {
            iFull = true;
            return;
            }
        iOut[iLength++] = aChar;
        }

    void Text(const char* aText)
        {
        if (iLength > 0)
            {
            Put(',');
            }
        if (PlainText(aText))
            {
            return;
            }
        size_t tmpLength = 0;
        bool tmpSeparator = false;
        for (; aText[tmpLength] != '\0'; ++tmpLength)
            {
            tmpSeparator = tmpSeparator || aText[tmpLength] == ',' || aText[tmpLength] == '"';
            }
        // Line ends are written as blanks, so they count as blanks here.
        const bool tmpQuote = tmpSeparator || (tmpLength > 0 && (IsBlank(aText[0]) || IsBlank(aText[tmpLength - 1])));
        if (tmpQuote)
            {
            Put('"');
            }
        for (const char* tmpAt = aText; *tmpAt != '\0'; ++tmpAt)
            {
            const char tmpChar = (*tmpAt == '\n' || *tmpAt == '\r') ? ' ' : *tmpAt;
            if (tmpChar == '"')
                {
                Put('"');
                }
            Put(tmpChar);
            }
        if (tmpQuote)
            {
            Put('"');
            }
        }

    // Most texts need no quotes and hold no line end: such a text is copied
    // as it is scanned (true). On the first sign that it is not one of
    // them, nothing is kept and Text writes it the careful way (false).
    bool PlainText(const char* aText)
        {
        if (IsBlank(aText[0]))
            {
            return false;
            }
        char* tmpOut = iOut + iLength;
        char* const tmpLast = iOut + iSize - 1; // the NUL's place
        const char* tmpAt = aText;
        char tmpChar = '\0';
        // Every byte after ',' is plain: one comparison for most of them.
        while ((tmpChar = *tmpAt) > ',' || (tmpChar != '\0' && tmpChar != ',' && tmpChar != '"' && tmpChar != '\n'
                                          && tmpChar != '\r'))
            {
            if (tmpOut >= tmpLast)
                {
                iLength = static_cast<int>(tmpOut - iOut);
                iFull = true;
                return true;
                }
            *tmpOut++ = tmpChar;
            ++tmpAt;
            }
        if (tmpChar == '\0' && (tmpAt == aText || tmpAt[-1] != ' '))
            {
            iLength = static_cast<int>(tmpOut - iOut);
            return true;
            }
        return false;
        }

    // A number's digits, with the sign when aNegative.
    void Number(uint32_t aMagnitude, bool aNegative = false)
        {
        char tmpText[KDecimalTextSize + 1];
        tmpText[0] = '-';
        const int tmpStart = aNegative ? 1 : 0;
        tmpText[tmpStart + UnsignedDecimalText(aMagnitude, tmpText + tmpStart)] = '\0';
        Text(tmpText);
        }

    void Number(int32_t aValue)
        {
        Number(aValue < 0 ? 0u - static_cast<uint32_t>(aValue) : static_cast<uint32_t>(aValue), aValue < 0);
        }
    };

}

bool IsCaptureHeaderLine(const char* aLine, size_t aLength)
    {
    while (aLength > 0 && (aLine[aLength - 1] == '\n' || aLine[aLength - 1] == '\r'))
        {
        --aLength;
        }
    const size_t tmpWhole = sizeof(KCaptureHeader) - 1;
    const size_t tmpWithoutMap = tmpWhole - (sizeof(",map_folder") - 1);
    return (aLength == tmpWhole || aLength == tmpWithoutMap) && memcmp(aLine, KCaptureHeader, aLength) == 0;
    }

// A failure counts as pending for any reason other than KCaptureGaveUp, so a refused capture is
// tried again. Stored captures and those given up are finished.
bool IsCapturePending(const TCaptureRecord& aRecord)
    {
    if (aRecord.iState == ECaptureKept)
        {
        return true;
        }
    return aRecord.iState == ECaptureFailed && strcmp(aRecord.iReason, KCaptureGaveUp) != 0;
    }

namespace
{
// aCount digits of aText as a number; -1 when one is not a digit.
int32_t Digits(const char* aText, int aCount)
    {
    int32_t tmpValue = 0;
    for (int tmpAt = 0; tmpAt < aCount; ++tmpAt)
        {
        if (aText[tmpAt] < '0' || aText[tmpAt] > '9')
            {
            return -1;
            }
        tmpValue = tmpValue * 10 + (aText[tmpAt] - '0');
        }
    return tmpValue;
    }

// The second of the day of a fix's time "20yymmdd hhmmss"; -1 for any other
// text.
int32_t SecondOfDay(const char* aTimestamp)
    {
    if (strlen(aTimestamp) != 15 || aTimestamp[8] != ' ' || Digits(aTimestamp, 8) < 0)
        {
        return -1;
        }
    const int32_t tmpHours = Digits(aTimestamp + 9, 2);
    const int32_t tmpMinutes = Digits(aTimestamp + 11, 2);
    const int32_t tmpSeconds = Digits(aTimestamp + 13, 2);
    return tmpHours < 0 || tmpMinutes < 0 || tmpSeconds < 0 ? -1 : tmpHours * 3600 + tmpMinutes * 60 + tmpSeconds;
    }

// True when two fixes were taken on one day within KMergeCaptureSeconds of
// each other. (Two captures either side of midnight count as apart: rare
// enough that two POIs for one camera then are the lesser evil than date
// arithmetic on the device.)
bool FixesSoonAfter(const char* aFirst, const char* aNext)
    {
    const int32_t tmpFirst = SecondOfDay(aFirst);
    const int32_t tmpNext = SecondOfDay(aNext);
    const int32_t tmpApart = tmpNext - tmpFirst;
    return tmpFirst >= 0 && tmpNext >= 0 && memcmp(aFirst, aNext, 8) == 0 && tmpApart >= -KMergeCaptureSeconds
           && tmpApart <= KMergeCaptureSeconds;
    }

// cos of a latitude in whole degrees (-90 to 90), times 1000, by Bhaskara's
// approximation (within 0.002): no floating point, no maths library.
int32_t CosineThousandths(int32_t aDegrees)
    {
    const int32_t tmpSquare = aDegrees * aDegrees;
    return (32400 - 4 * tmpSquare) * 1000 / (32400 + tmpSquare);
    }

// True when two fixes lie within KMergeCaptureMetres of each other on the
// ground (flat within a few hundred metres); false when a fix does not read.
bool FixesNearby(const TCaptureRecord& aFirst, const TCaptureRecord& aNext)
    {
    int32_t tmpLatitudes[2];
    int32_t tmpLongitudes[2];
    if (!Ov2Coordinate(aFirst.iLatitude, tmpLatitudes[0]) || !Ov2Coordinate(aNext.iLatitude, tmpLatitudes[1])
        || !Ov2Coordinate(aFirst.iLongitude, tmpLongitudes[0]) || !Ov2Coordinate(aNext.iLongitude, tmpLongitudes[1])
        || tmpLatitudes[0] < -9000000 || tmpLatitudes[0] > 9000000)
        {
        return false;
        }
    // In decimetres: one unit (1e-5 degree) of latitude is 11.12 dm.
    const int32_t KLimit = KMergeCaptureMetres * 10;
    const int32_t tmpNorthUnits = tmpLatitudes[1] - tmpLatitudes[0];
    const int32_t tmpEastUnits = tmpLongitudes[1] - tmpLongitudes[0];
    if (tmpNorthUnits < -KLimit || tmpNorthUnits > KLimit || tmpEastUnits < -100 * KLimit || tmpEastUnits > 100 * KLimit)
        {
        return false;
        }
    const int32_t tmpNorth = tmpNorthUnits * 1112 / 100;
    const int32_t tmpEast = tmpEastUnits * 1112 / 100 * CosineThousandths(tmpLatitudes[0] / 100000) / 1000;
    if (tmpEast < -KLimit || tmpEast > KLimit)
        {
        return false;
        }
    return tmpNorth * tmpNorth + tmpEast * tmpEast <= KLimit * KLimit;
    }
}

bool IsSameCamera(const TCaptureRecord& aFirst, const TCaptureRecord& aNext)
    {
    if (aFirst.iKind != aNext.iKind || strcmp(aFirst.iCategory, aNext.iCategory) != 0
        || aFirst.iTypeValue != aNext.iTypeValue || aFirst.iSpeedValue != aNext.iSpeedValue
        || aFirst.iDirectionValue != aNext.iDirectionValue)
        {
        return false;
        }
    return FixesSoonAfter(aFirst.iTimestamp, aNext.iTimestamp) && FixesNearby(aFirst, aNext);
    }

int FormatCaptureLine(const TCaptureRecord& aRecord, char* aOut, int aSize)
    {
    if (aOut == nullptr || aSize <= 0)
        {
        return -1;
        }
    TLineWriter tmpLine = {aOut, aSize, 0, false};
    tmpLine.Number(aRecord.iId);
    tmpLine.Text(aRecord.iLatitude);
    tmpLine.Text(aRecord.iLongitude);
    tmpLine.Text(aRecord.iSpeed);
    tmpLine.Text(aRecord.iHeading);
    tmpLine.Text(aRecord.iTimestamp);
    tmpLine.Number(aRecord.iTypeValue);
    tmpLine.Text(aRecord.iTypeLabel);
    tmpLine.Number(aRecord.iSpeedValue);
    tmpLine.Text(aRecord.iSpeedLabel);
    tmpLine.Number(aRecord.iDirectionValue);
    tmpLine.Text(aRecord.iDirectionLabel);
    tmpLine.Text(aRecord.iKind == ECaptureCustom ? KKindCustom : KKindStandard);
    tmpLine.Text(aRecord.iCategory);
    tmpLine.Text(aRecord.iPoiName);
    tmpLine.Text(aRecord.iConfirmation);
    char tmpState[sizeof(KStateFailed) + KCaptureReasonSize];
    const char* tmpPrefix = aRecord.iState == ECaptureFailed   ? KStateFailed
                            : aRecord.iState == ECaptureMerged ? KStateMerged
                                                               : nullptr;
    if (tmpPrefix == nullptr)
        {
        tmpLine.Text(aRecord.iState == ECaptureStored ? KStateStored : KStateKept);
        }
    else
        {
        const char* tmpReason = aRecord.iReason[0] != '\0' ? aRecord.iReason : "?";
        const size_t tmpPrefixLength = strlen(tmpPrefix);
        const size_t tmpReasonLength = strnlen(tmpReason, sizeof(tmpState) - 1 - tmpPrefixLength);
        memcpy(tmpState, tmpPrefix, tmpPrefixLength);
        memcpy(tmpState + tmpPrefixLength, tmpReason, tmpReasonLength);
        tmpState[tmpPrefixLength + tmpReasonLength] = '\0';
        tmpLine.Text(tmpState);
        }
    tmpLine.Number(aRecord.iTries);
    tmpLine.Text(aRecord.iPeer);
    tmpLine.Number(aRecord.iPid);
    tmpLine.Text(aRecord.iMapFolder);
    tmpLine.Put('\n');
    if (tmpLine.iFull)
        {
        aOut[0] = '\0';
        return -1;
        }
    aOut[tmpLine.iLength] = '\0';
    return tmpLine.iLength;
    }

const char* DescribeCaptureLine(ECaptureLineResult aResult)
    {
    // In the order of ECaptureLineResult.
    static const char* const KTexts[] = {
        "read",
        "no line",
        "the header line",
        "an empty line",
        "a line longer than any record",
        "more columns than the header names",
        "fewer columns than the header names",
        "text after a closing quote",
        "a NUL byte in the line",
        "a quote that is never closed",
        "a text longer than its field",
        "a number column that holds no number",
        "a number column that holds no number in range",
        "a failure reason longer than its field",
        "an unknown state",
        "an unknown kind",
    };
    const unsigned int tmpIndex = static_cast<unsigned int>(aResult);
    return tmpIndex < sizeof(KTexts) / sizeof(KTexts[0]) ? KTexts[tmpIndex] : "an unknown outcome";
    }


namespace
{
// A line is scanned a word at a time, the first of a word's four bytes at
// the lowest address (the device and the host are little-endian).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the line scan reads words little-endian");
typedef uint32_t __attribute__((__may_alias__)) TLineWord;
const uint32_t KByteOnes = 0x01010101u;
const uint32_t KByteHighs = 0x80808080u;

// 0x80 in each byte of aWord that may be ',', a line feed or a NUL. Each of
// them is flagged; a few other bytes may be too (a control character
// below 0x0B, or the byte after a flagged one), so a flag is checked.
__attribute__((always_inline)) inline uint32_t StopFlags(uint32_t aWord)
    {
    const uint32_t tmpCommas = aWord ^ (KByteOnes * ',');
    return (((tmpCommas - KByteOnes) & ~tmpCommas) | ((aWord - KByteOnes * 0x0B) & ~aWord)) & KByteHighs;
    }

// The line feed at or after aAt (the line's buffer holds one).
__attribute__((noinline)) const char* LineFeedFrom(const char* aAt)
    {
    while (*aAt != '\n')
        {
        ++aAt;
        }
    return aAt;
    }

// The first word from aWord on that has a flagged byte, and its flags:
// a loop of its own, so that its constants stay in registers.
__attribute__((noinline)) const TLineWord* FlaggedWord(const TLineWord* aWord, uint32_t& aFlags)
    {
    uint32_t tmpFlags = 0;
    while ((tmpFlags = StopFlags(*aWord)) == 0)
        {
        ++aWord;
        }
    aFlags = tmpFlags;
    return aWord;
    }

// The words of a line from aAt on: the first one, and the flags of its
// bytes from aAt on.
__attribute__((always_inline)) inline const TLineWord* FirstWord(const char* aAt, uint32_t& aFlags)
    {
    const unsigned int tmpInWord = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(aAt) & 3);
    const TLineWord* const tmpWord = reinterpret_cast<const TLineWord*>(aAt - tmpInWord);
    aFlags = StopFlags(*tmpWord) & (~0u << (tmpInWord * 8));
    return tmpWord;
    }

// One column of a line, its quoting undone: iLength bytes from iText (in
// the line itself, or for a quoted column with doubled quotes in the
// line's copy of unquoted texts, which may hold only the start of a text
// too long for its field), without a NUL.
struct TColumn
    {
    const char* iText;
    size_t iLength;
    };

// A line's columns, found in one pass from its start to its line feed.
struct TLineColumns
    {
    TColumn iColumns[KColumnCount];
    int iCount;
    const char* iLineFeed;
    char iUnquoted[KCaptureLineSize];
    };

// The end of a line without the line feed at aLineFeed and the carriage
// returns before it (none before aLine).
__attribute__((noinline)) const char* TrimmedEnd(const char* aLine, const char* aLineFeed)
    {
    while (aLineFeed > aLine && aLineFeed[-1] == '\r')
        {
        --aLineFeed;
        }
    return aLineFeed;
    }

// 0x80 in each byte of aWord that may be '"', a line feed or a NUL (as
// StopFlags, with '"' for ',').
__attribute__((always_inline)) inline uint32_t QuoteFlags(uint32_t aWord)
    {
    const uint32_t tmpQuotes = aWord ^ (KByteOnes * '"');
    return (((tmpQuotes - KByteOnes) & ~tmpQuotes) | ((aWord - KByteOnes * 0x0B) & ~aWord)) & KByteHighs;
    }

// The first '"', line feed or NUL at or after aAt in a line's buffer,
// found a word at a time.
const char* QuoteStop(const char* aAt)
    {
    const unsigned int tmpInWord = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(aAt) & 3);
    const TLineWord* tmpWord = reinterpret_cast<const TLineWord*>(aAt - tmpInWord);
    uint32_t tmpFlags = QuoteFlags(*tmpWord) & (~0u << (tmpInWord * 8));
    for (;;)
        {
        while (tmpFlags == 0)
            {
            tmpFlags = QuoteFlags(*++tmpWord);
            }
        const uint32_t tmpLowest = tmpFlags & (0u - tmpFlags);
        tmpFlags ^= tmpLowest;
        // The lowest flag's byte, told by its bit's place.
        const char* const tmpStop = reinterpret_cast<const char*>(tmpWord)
                                    + ((tmpLowest & 0x8080u) != 0 ? ((tmpLowest & 0x80u) != 0 ? 0 : 1)
                                                                  : ((tmpLowest & 0x800000u) != 0 ? 2 : 3));
        const char tmpChar = *tmpStop;
        if (tmpChar == '"' || tmpChar == '\n' || tmpChar == '\0')
            {
            return tmpStop;
            }
        }
    }

// A quoted column at aQuote: up to the quote that is not doubled, its
// text in aColumn (copied to aCopy, up to aCopyEnd, once a doubled quote
// is met). Returns what follows the closing quote, or null with aReason.
const char* SplitQuoted(const char* aQuote, TColumn& aColumn, char*& aCopy, char* aCopyEnd,
                        ECaptureLineResult& aReason)
    {
    const char* const tmpText = aQuote + 1;
    // Most quoted texts hold no quote: they are taken in place.
    const char* tmpAt = QuoteStop(tmpText);
    if (*tmpAt == '"' && tmpAt[1] != '"')
        {
        aColumn.iText = tmpText;
        aColumn.iLength = static_cast<size_t>(tmpAt - tmpText);
        return tmpAt + 1;
        }
    tmpAt = tmpText;
    char* tmpCopy = nullptr;
    size_t tmpLength = 0;
    for (;; ++tmpAt, ++tmpLength)
        {
        char tmpChar = *tmpAt;
        if (tmpChar == '"')
            {
            if (tmpAt[1] != '"')
                {
                break;
                }
            if (tmpCopy == nullptr)
                {
                tmpCopy = aCopy;
                const size_t tmpSoFar = tmpLength < static_cast<size_t>(aCopyEnd - tmpCopy) ? tmpLength : static_cast<size_t>(aCopyEnd - tmpCopy);
                memcpy(tmpCopy, tmpText, tmpSoFar);
                }
            ++tmpAt;
            }
        else if (tmpChar == '\n' || tmpChar == '\0')
            {
            aReason = tmpChar == '\0' ? ECaptureLineNulByte : ECaptureLineOpenQuote;
            return nullptr;
            }
        if (tmpCopy != nullptr && tmpLength < static_cast<size_t>(aCopyEnd - tmpCopy))
            {
            tmpCopy[tmpLength] = tmpChar;
            }
        }
    aColumn.iText = tmpCopy != nullptr ? tmpCopy : tmpText;
    aColumn.iLength = tmpLength;
    if (tmpCopy != nullptr)
        {
        // The next copy goes after this one, or at the end when it was cut.
        aCopy += tmpLength < static_cast<size_t>(aCopyEnd - tmpCopy) ? tmpLength : static_cast<size_t>(aCopyEnd - tmpCopy);
        }
    return tmpAt + 1;
    }

// Splits the line at aLine into columns, undoing the quoting: an unquoted
// column runs up to its ',', a quoted one up to the quote that is not
// doubled, then only ',' may follow. The carriage returns before the line
// feed are no part of the line. False with aReason for the first fault in
// the line (aOut.iLineFeed is set all the same).
bool SplitLine(const char* aLine, TLineColumns& aOut, ECaptureLineResult& aReason)
    {
    // The stops (',', line feeds and NULs) are found a word at a time:
    // tmpFlags marks those of the word at tmpWord not yet passed.
    uint32_t tmpFlags = 0;
    const TLineWord* tmpWord = FirstWord(aLine, tmpFlags);
    const char* tmpAt = aLine;
    char* tmpCopy = aOut.iUnquoted;
    char* const tmpCopyEnd = aOut.iUnquoted + sizeof(aOut.iUnquoted);
    int tmpColumn = 0;
    for (;; ++tmpColumn)
        {
        if (tmpColumn >= KColumnCount)
            {
            aReason = ECaptureLineTooManyColumns;
            aOut.iLineFeed = LineFeedFrom(tmpAt);
            return false;
            }
        TColumn& tmpOut = aOut.iColumns[tmpColumn];
        if (*tmpAt == '"')
            {
            const char* const tmpAfter = SplitQuoted(tmpAt, tmpOut, tmpCopy, tmpCopyEnd, aReason);
            if (tmpAfter == nullptr)
                {
                aOut.iLineFeed = LineFeedFrom(tmpAt);
                return false;
                }
            if (*tmpAfter == ',')
                {
                tmpAt = tmpAfter + 1;
                tmpWord = FirstWord(tmpAt, tmpFlags);
                continue;
                }
            const char* const tmpLineFeed = LineFeedFrom(tmpAfter);
            aOut.iLineFeed = tmpLineFeed;
            if (TrimmedEnd(tmpAfter, tmpLineFeed) == tmpAfter)
                {
                break;
                }
            aReason = ECaptureLineTextAfterQuote;
            return false;
            }
        // The next stop: the lowest flag that is one (0x80 << 8 * N times
        // 0x00010203 has N in its top byte).
        const char* tmpStop = nullptr;
        char tmpChar = '\0';
        // One multiply, not the shifts and adds it would be made into.
        uint32_t tmpByteOf = 0x00010203u;
        __asm__("" : "+r"(tmpByteOf));
        do
            {
            if (tmpFlags == 0)
                {
                tmpWord = FlaggedWord(tmpWord + 1, tmpFlags);
                }
            const uint32_t tmpLowest = tmpFlags & (0u - tmpFlags);
            tmpFlags ^= tmpLowest;
            tmpStop = reinterpret_cast<const char*>(tmpWord) + (((tmpLowest >> 7) * tmpByteOf) >> 24);
            tmpChar = *tmpStop;
            } while (tmpChar != ',' && tmpChar != '\n' && tmpChar != '\0');
        tmpOut.iText = tmpAt;
        if (tmpChar == ',')
            {
            tmpOut.iLength = static_cast<size_t>(tmpStop - tmpAt);
            tmpAt = tmpStop + 1;
            continue;
            }
        if (tmpChar == '\0')
            {
            aReason = ECaptureLineNulByte;
            aOut.iLineFeed = LineFeedFrom(tmpStop);
            return false;
            }
        tmpOut.iLength = static_cast<size_t>(TrimmedEnd(tmpAt, tmpStop) - tmpAt);
        aOut.iLineFeed = tmpStop;
        break;
        }
    aOut.iCount = tmpColumn + 1;
    if (aOut.iCount != KColumnCount && aOut.iCount != KColumnCountWithoutMap)
        {
        aReason = ECaptureLineTooFewColumns;
        return false;
        }
    return true;
    }

// True when the column's first aLength bytes are aText's (short texts:
// compared in place, without a call).
bool StartsWith(const TColumn& aColumn, const char* aText, size_t aLength)
    {
    if (aColumn.iLength < aLength)
        {
        return false;
        }
    for (size_t tmpAt = 0; tmpAt < aLength; ++tmpAt)
        {
        if (aColumn.iText[tmpAt] != aText[tmpAt])
            {
            return false;
            }
        }
    return true;
    }

bool IsText(const TColumn& aColumn, const char* aText, size_t aLength)
    {
    return aColumn.iLength == aLength && StartsWith(aColumn, aText, aLength);
    }

// True when aCount digits are a number of at most UINT32_MAX.
__attribute__((noinline)) bool FitsInUint32(const char* aDigits, size_t aCount)
    {
    while (aCount > 10 && *aDigits == '0')
        {
        ++aDigits;
        --aCount;
        }
    return aCount < 10 || (aCount == 10 && memcmp(aDigits, "4294967295", 10) <= 0);
    }

// "-" and digits, nothing else, at most 20 characters, and at most
// aNegativeLimit below or aPositiveLimit above zero: its value (as the
// bits of a 32-bit integer).
bool TakeNumber(const TColumn& aColumn, uint32_t aNegativeLimit, uint32_t aPositiveLimit, uint32_t& aValue,
                ECaptureLineResult& aReason)
    {
    const char* tmpAt = aColumn.iText;
    const char* const tmpEnd = tmpAt + aColumn.iLength;
    const bool tmpNegative = tmpAt < tmpEnd && *tmpAt == '-';
    tmpAt += tmpNegative ? 1 : 0;
    if (tmpAt >= tmpEnd || static_cast<unsigned char>(*tmpAt - '0') > 9 || aColumn.iLength > 20)
        {
        aReason = ECaptureLineNoNumber;
        return false;
        }
    const char* const tmpDigits = tmpAt;
    uint32_t tmpValue = 0;
    for (uint32_t tmpDigit = 0; tmpAt < tmpEnd && (tmpDigit = static_cast<unsigned char>(*tmpAt - '0')) <= 9; ++tmpAt)
        {
        tmpValue = tmpValue * 10 + tmpDigit;
        }
    // Nine digits always fit; more are checked apart, as few numbers have them.
    const bool tmpFits = tmpAt - tmpDigits <= 9 || FitsInUint32(tmpDigits, static_cast<size_t>(tmpAt - tmpDigits));
    if (tmpAt != tmpEnd || !tmpFits || tmpValue > (tmpNegative ? aNegativeLimit : aPositiveLimit))
        {
        aReason = ECaptureLineNumberRange;
        return false;
        }
    aValue = tmpNegative ? 0u - tmpValue : tmpValue;
    return true;
    }

bool TakeState(const TColumn& aColumn, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    aRecord.iReason[0] = '\0';
    const size_t tmpPrefix = sizeof(KStateFailed) - 1;
    if (aColumn.iLength <= tmpPrefix)
        {
        // "stored" and "kept" are of different lengths.
        const bool tmpStored = aColumn.iLength == sizeof(KStateStored) - 1;
        aRecord.iState = tmpStored ? ECaptureStored : ECaptureKept;
        aReason = ECaptureLineUnknownState;
        return IsText(aColumn, tmpStored ? KStateStored : KStateKept, tmpStored ? sizeof(KStateStored) - 1 : sizeof(KStateKept) - 1);
        }
    const bool tmpMerged = StartsWith(aColumn, KStateMerged, tmpPrefix);
    if (!tmpMerged && !StartsWith(aColumn, KStateFailed, tmpPrefix))
        {
        aReason = ECaptureLineUnknownState;
        return false;
        }
    aRecord.iState = tmpMerged ? ECaptureMerged : ECaptureFailed;
    const size_t tmpLength = aColumn.iLength - tmpPrefix;
    if (tmpLength >= sizeof(aRecord.iReason))
        {
        aReason = ECaptureLineLongReason;
        return false;
        }
    memcpy(aRecord.iReason, aColumn.iText + tmpPrefix, tmpLength);
    aRecord.iReason[tmpLength] = '\0';
    return true;
    }

bool TakeKind(const TColumn& aColumn, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    // "standard" and "custom" are of different lengths.
    const bool tmpStandard = aColumn.iLength == sizeof(KKindStandard) - 1;
    aRecord.iKind = tmpStandard ? ECaptureStandard : ECaptureCustom;
    aReason = ECaptureLineUnknownKind;
    return IsText(aColumn, tmpStandard ? KKindStandard : KKindCustom,
                  tmpStandard ? sizeof(KKindStandard) - 1 : sizeof(KKindCustom) - 1);
    }

// What each column of a line holds, in the order of the header, and where
// in the record it goes: a text (of iLast + 1 bytes with its NUL), a
// number (iLast says which: one of the three below), the kind or the
// state.
enum EColumnField : uint8_t
    {
    EFieldText,
    EFieldNumber,
    EFieldKind,
    EFieldState
    };
const uint8_t KUnsignedNumber = 0; // 0 to UINT32_MAX
const uint8_t KSignedNumber = 1;   // INT32_MIN to INT32_MAX
const uint8_t KCountNumber = 2;    // 0 to INT32_MAX

struct TColumnField
    {
    EColumnField iField;
    uint8_t iLast;
    uint16_t iOffset;
    };

#define FM_TEXT_FIELD(aMember) {EFieldText, sizeof(TCaptureRecord::aMember) - 1, offsetof(TCaptureRecord, aMember)}
#define FM_NUMBER_FIELD(aMember, aNumber) {EFieldNumber, aNumber, offsetof(TCaptureRecord, aMember)}
constexpr TColumnField KColumnFields[KColumnCount] = {
    FM_NUMBER_FIELD(iId, KUnsignedNumber),
    FM_TEXT_FIELD(iLatitude),
    FM_TEXT_FIELD(iLongitude),
    FM_TEXT_FIELD(iSpeed),
    FM_TEXT_FIELD(iHeading),
    FM_TEXT_FIELD(iTimestamp),
    FM_NUMBER_FIELD(iTypeValue, KSignedNumber),
    FM_TEXT_FIELD(iTypeLabel),
    FM_NUMBER_FIELD(iSpeedValue, KSignedNumber),
    FM_TEXT_FIELD(iSpeedLabel),
    FM_NUMBER_FIELD(iDirectionValue, KSignedNumber),
    FM_TEXT_FIELD(iDirectionLabel),
    {EFieldKind, 0, offsetof(TCaptureRecord, iKind)},
    FM_TEXT_FIELD(iCategory),
    FM_TEXT_FIELD(iPoiName),
    FM_TEXT_FIELD(iConfirmation),
    {EFieldState, 0, offsetof(TCaptureRecord, iState)},
    FM_NUMBER_FIELD(iTries, KCountNumber),
    FM_TEXT_FIELD(iPeer),
    FM_NUMBER_FIELD(iPid, KUnsignedNumber),
    FM_TEXT_FIELD(iMapFolder),
};
#undef FM_TEXT_FIELD
#undef FM_NUMBER_FIELD
// The state's column, the one read with the id when only the state counts
// (a power of two: the id's and its are told by one test).
const int KStateColumn = 16;
static_assert(KColumnFields[KStateColumn].iField == EFieldState, "the state's column");
static_assert(sizeof(TCaptureRecord::iPoiName) <= 256 && sizeof(TCaptureRecord::iMapFolder) <= 256,
              "a text's last byte must fit iLast");

// Reads one column into the record, except a text, whose length alone is
// checked here.
bool TakeColumn(const TColumn& aColumn, const TColumnField& aField, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    switch (aField.iField)
        {
        case EFieldText:
            aReason = ECaptureLineLongText;
            return aColumn.iLength <= aField.iLast;
        case EFieldKind:
            return TakeKind(aColumn, aRecord, aReason);
        case EFieldState:
            return TakeState(aColumn, aRecord, aReason);
        default:
            return TakeNumber(aColumn, aField.iLast == KSignedNumber ? 0x80000000u : 0,
                              aField.iLast == KUnsignedNumber ? UINT32_MAX : INT32_MAX,
                              *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&aRecord) + aField.iOffset), aReason);
        }
    }

// Reads the split line into aRecord, every column checked in order; the
// texts are copied when the capture is pending or aWholeWhenDone, else
// left empty.
bool TakeColumns(const TLineColumns& aLine, TCaptureRecord& aRecord, bool aWholeWhenDone, ECaptureLineResult& aReason)
    {
    aRecord.iMapFolder[0] = '\0';
    for (int tmpColumn = 0; tmpColumn < aLine.iCount; ++tmpColumn)
        {
        if (!TakeColumn(aLine.iColumns[tmpColumn], KColumnFields[tmpColumn], aRecord, aReason))
            {
            return false;
            }
        }
    const bool tmpTexts = aWholeWhenDone || IsCapturePending(aRecord);
    for (int tmpColumn = 0; tmpColumn < aLine.iCount; ++tmpColumn)
        {
        const TColumnField& tmpField = KColumnFields[tmpColumn];
        if (tmpField.iField != EFieldText)
            {
            continue;
            }
        char* const tmpText = reinterpret_cast<char*>(&aRecord) + tmpField.iOffset;
        const TColumn& tmpColumnText = aLine.iColumns[tmpColumn];
        const size_t tmpLength = tmpTexts ? tmpColumnText.iLength : 0;
        if (tmpLength > 0)
            {
            memcpy(tmpText, tmpColumnText.iText, tmpLength);
            }
        tmpText[tmpLength] = '\0';
        }
    return true;
    }
}

namespace
{
// 0x80 in each byte of aWord that may be a stop: any byte below '-' (so
// ',', '"', a line feed, a NUL, and blanks and the like that are checked
// and passed over), or a '-' just after one. Cheaper than StopFlags, for a
// scan that looks at each flagged byte anyway.
__attribute__((always_inline)) inline uint32_t ShapeFlags(uint32_t aWord)
    {
    return (aWord - KByteOnes * '-') & ~aWord & KByteHighs;
    }

// The words of a line from aAt on, as FirstWord finds them, with
// ShapeFlags.
__attribute__((always_inline)) inline const TLineWord* FirstShapeWord(const char* aAt, uint32_t& aFlags)
    {
    const unsigned int tmpInWord = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(aAt) & 3);
    const TLineWord* const tmpWord = reinterpret_cast<const TLineWord*>(aAt - tmpInWord);
    aFlags = ShapeFlags(*tmpWord) & (~0u << (tmpInWord * 8));
    return tmpWord;
    }

// The first word from aWord on with a byte ShapeFlags flags, and its
// flags.
__attribute__((always_inline)) inline const TLineWord* ShapeWord(const TLineWord* aWord, uint32_t& aFlags)
    {
    uint32_t tmpWord = 0;
    uint32_t tmpFlags = 0;
    const uint32_t tmpBelow = 0u - KByteOnes * '-';
    for (;;)
        {
        tmpWord = *aWord;
        tmpFlags = (tmpWord + tmpBelow) & ~tmpWord;
        if ((tmpFlags & KByteHighs) != 0)
            {
            break;
            }
        ++aWord;
        }
    aFlags = tmpFlags & KByteHighs;
    return aWord;
    }

// A line's shape, for a reader of its id and state alone.
struct TLineShape
    {
    TColumn iId;
    TColumn iState;
    const char* iLineFeed;
    char iUnquoted[KCaptureLineSize];
    };

// A quoted column at aQuote, column aColumn of the line (see SplitQuoted):
// the id's or the state's text kept in aOut. Returns where the next column
// starts, or null when the line ends here (aEnd: true when it ends well)
// or is at fault (aReason).
const char* SplitShapeQuoted(const char* aQuote, int aColumn, TLineShape& aOut, char*& aCopy, bool& aEnd,
                             ECaptureLineResult& aReason)
    {
    TColumn tmpText = {nullptr, 0};
    const char* const tmpAfter = SplitQuoted(aQuote, tmpText, aCopy, aOut.iUnquoted + sizeof(aOut.iUnquoted), aReason);
    aEnd = false;
    if (tmpAfter == nullptr)
        {
        aOut.iLineFeed = LineFeedFrom(aQuote);
        return nullptr;
        }
    aOut.iId = aColumn == 0 ? tmpText : aOut.iId;
    aOut.iState = aColumn == KStateColumn ? tmpText : aOut.iState;
    if (*tmpAfter == ',')
        {
        return tmpAfter + 1;
        }
    aOut.iLineFeed = LineFeedFrom(tmpAfter);
    aEnd = TrimmedEnd(tmpAfter, aOut.iLineFeed) == tmpAfter;
    aReason = ECaptureLineTextAfterQuote;
    return nullptr;
    }

// Splits the line at aLine as SplitLine does, with the same outcome and
// line feed, keeping only the id's and the state's columns. A fault past
// the last column SplitLine reads is told as too many columns, as there.
bool SplitShape(const char* aLine, TLineShape& aOut, ECaptureLineResult& aReason)
    {
    uint32_t tmpFlags = 0;
    const TLineWord* tmpWord = FirstShapeWord(aLine, tmpFlags);
    char* tmpCopy = aOut.iUnquoted;
    const char* tmpStart = aLine; // the column's
    int tmpColumn = 0;
    uint32_t tmpByteOf = 0x00010203u;
    __asm__("" : "+r"(tmpByteOf));
    for (;;)
        {
        // The next flagged byte: a ',' ends the column; a quote that
        // starts it makes it a quoted one (a quote is flagged too, so the
        // column's first byte needs no look of its own); a line feed or a
        // NUL ends the line.
        if (tmpFlags == 0)
            {
            tmpWord = ShapeWord(tmpWord + 1, tmpFlags);
            }
        const uint32_t tmpLowest = tmpFlags & (0u - tmpFlags);
        tmpFlags ^= tmpLowest;
        const char* const tmpStop = reinterpret_cast<const char*>(tmpWord) + (((tmpLowest >> 7) * tmpByteOf) >> 24);
        const char tmpChar = *tmpStop;
        if (tmpChar == ',')
            {
            if ((tmpColumn & ~KStateColumn) == 0)
                {
                TColumn& tmpKept = tmpColumn == 0 ? aOut.iId : aOut.iState;
                tmpKept.iText = tmpStart;
                tmpKept.iLength = static_cast<size_t>(tmpStop - tmpStart);
                }
            tmpStart = tmpStop + 1;
            ++tmpColumn;
            continue;
            }
        if (tmpChar == '"' && tmpStop == tmpStart)
            {
            if (tmpColumn >= KColumnCount)
                {
                aOut.iLineFeed = LineFeedFrom(tmpStart);
                ++tmpColumn;
                break;
                }
            bool tmpEnd = false;
            tmpStart = SplitShapeQuoted(tmpStart, tmpColumn, aOut, tmpCopy, tmpEnd, aReason);
            if (tmpStart == nullptr && !tmpEnd)
                {
                return false;
                }
            ++tmpColumn;
            if (tmpStart == nullptr)
                {
                break;
                }
            tmpWord = FirstShapeWord(tmpStart, tmpFlags);
            continue;
            }
        if (tmpChar != '\n' && tmpChar != '\0')
            {
            continue;
            }
        aOut.iLineFeed = tmpChar == '\n' ? tmpStop : LineFeedFrom(tmpStop);
        if (tmpChar == '\0' && tmpColumn < KColumnCount)
            {
            aReason = ECaptureLineNulByte;
            return false;
            }
        ++tmpColumn;
        break;
        }
    // tmpColumn: the columns up to where the line ends or SplitLine stops.
    if (tmpColumn > KColumnCount)
        {
        aReason = ECaptureLineTooManyColumns;
        return false;
        }
    if (tmpColumn != KColumnCount && tmpColumn != KColumnCountWithoutMap)
        {
        aReason = ECaptureLineTooFewColumns;
        return false;
        }
    return true;
    }

// Why the line from aLine to aLineFeed is no record: a header or an empty
// line is told as such, any other line by aReason.
ECaptureLineResult NoRecord(const char* aLine, const char* aLineFeed, ECaptureLineResult aReason)
    {
    const size_t tmpLength = static_cast<size_t>(TrimmedEnd(aLine, aLineFeed) - aLine);
    return IsCaptureHeaderLine(aLine, tmpLength) ? ECaptureLineHeader : tmpLength == 0 ? ECaptureLineEmpty : aReason;
    }
}

ECaptureLineResult ParseCaptureLineInBlock(const char* aLine, const char*& aLineFeed, TCaptureRecord& aRecord,
                                           bool aWholeWhenDone)
    {
    TLineColumns tmpLine;
    ECaptureLineResult tmpReason = ECaptureLineRead;
    const bool tmpSplit = SplitLine(aLine, tmpLine, tmpReason);
    aLineFeed = tmpLine.iLineFeed;
    if (tmpSplit && TakeColumns(tmpLine, aRecord, aWholeWhenDone, tmpReason))
        {
        return ECaptureLineRead;
        }
    return NoRecord(aLine, aLineFeed, tmpReason);
    }

ECaptureLineResult ParseCaptureStateInBlock(const char* aLine, const char*& aLineFeed, TCaptureRecord& aRecord)
    {
    TLineShape tmpLine;
    ECaptureLineResult tmpReason = ECaptureLineRead;
    const bool tmpSplit = SplitShape(aLine, tmpLine, tmpReason);
    aLineFeed = tmpLine.iLineFeed;
    uint32_t tmpId = 0;
    if (tmpSplit && TakeNumber(tmpLine.iId, 0, UINT32_MAX, tmpId, tmpReason) && TakeState(tmpLine.iState, aRecord, tmpReason))
        {
        aRecord.iId = tmpId;
        return ECaptureLineRead;
        }
    return NoRecord(aLine, aLineFeed, tmpReason);
    }

ECaptureLineResult ParseCaptureLine(const char* aLine, size_t aLength, TCaptureRecord& aRecord)
    {
    if (aLine == nullptr)
        {
        return ECaptureLineMissing;
        }
    if (aLength >= static_cast<size_t>(KCaptureLineSize))
        {
        return ECaptureLineTooLong;
        }
    // A copy ending in a line feed, readable a word at a time.
    alignas(4) char tmpCopy[KCaptureLineSize + 4];
    memcpy(tmpCopy, aLine, aLength);
    tmpCopy[aLength] = '\n';
    const char* tmpLineFeed = nullptr;
    return ParseCaptureLineInBlock(tmpCopy, tmpLineFeed, aRecord, true);
    }
