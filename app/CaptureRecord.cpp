// One capture as a journal line and back, and when two captures are one
// camera.
#include "app/CaptureRecord.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/Ov2PoiScan.h"
#include "lib/DecimalText.h"
#include "lib/NumberText.h"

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
        const int tmpStart = iLength;
        const char* tmpAt = aText;
        char tmpChar = '\0';
        while ((tmpChar = *tmpAt) != '\0' && tmpChar != ',' && tmpChar != '"' && tmpChar != '\n' && tmpChar != '\r')
            {
            if (iLength + 1 >= iSize)
                {
                iFull = true;
                return true;
                }
            iOut[iLength++] = tmpChar;
            ++tmpAt;
            }
        if (tmpChar == '\0' && (tmpAt == aText || tmpAt[-1] != ' '))
            {
            return true;
            }
        iLength = tmpStart;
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

// One column of a line, its quoting undone: iLength bytes from iText (in
// the line itself, or for a quoted column in the splitter's own copy, of
// which only the first KColumnStore bytes are kept), without a NUL.
struct TColumn
    {
    const char* iText;
    size_t iLength;
    };

// A quoted column's text with its quotes undone: as much as the longest
// field takes and one more byte, so that a longer one is seen as too long
// (its length is counted in full).
const size_t KColumnStore = KCaptureTextSize + 1;
char gUnquoted[KColumnCount][KColumnStore];

// Splits a CSV line into KColumnCount columns (or one less), undoing the
// quoting; aCount is how many. One pass over the line: an unquoted column
// is a plain run up to its ',', a quoted one is copied with its quotes
// undone.
bool SplitColumns(const char* aLine, size_t aLength, TColumn* aColumns, int& aCount, ECaptureLineResult& aReason)
    {
    const char* tmpAt = aLine;
    const char* const tmpEnd = aLine + aLength;
    int tmpColumn = 0;
    for (;;)
        {
        if (tmpColumn >= KColumnCount)
            {
            aReason = ECaptureLineTooManyColumns;
            return false;
            }
        TColumn& tmpOut = aColumns[tmpColumn];
        if (tmpAt < tmpEnd && *tmpAt == '"')
            {
            // Quoted: up to the quote that is not doubled, then only ','.
            char* const tmpText = gUnquoted[tmpColumn];
            size_t tmpLength = 0;
            bool tmpClosed = false;
            for (++tmpAt; tmpAt < tmpEnd && !tmpClosed; ++tmpAt)
                {
                if (*tmpAt == '"' && (tmpAt + 1 >= tmpEnd || tmpAt[1] != '"'))
                    {
                    tmpClosed = true;
                    continue;
                    }
                tmpAt += *tmpAt == '"' ? 1 : 0;
                if (*tmpAt == '\0')
                    {
                    aReason = ECaptureLineNulByte;
                    return false;
                    }
                if (tmpLength < KColumnStore)
                    {
                    tmpText[tmpLength] = *tmpAt;
                    }
                ++tmpLength;
                }
            if (!tmpClosed)
                {
                aReason = ECaptureLineOpenQuote;
                return false;
                }
            if (tmpAt < tmpEnd && *tmpAt != ',')
                {
                aReason = ECaptureLineTextAfterQuote;
                return false;
                }
            tmpOut.iText = tmpText;
            tmpOut.iLength = tmpLength;
            }
        else
            {
            const char* const tmpStart = tmpAt;
            while (tmpAt < tmpEnd && *tmpAt != ',')
                {
                if (*tmpAt == '\0')
                    {
                    aReason = ECaptureLineNulByte;
                    return false;
                    }
                ++tmpAt;
                }
            tmpOut.iText = tmpStart;
            tmpOut.iLength = static_cast<size_t>(tmpAt - tmpStart);
            }
        ++tmpColumn;
        if (tmpAt >= tmpEnd)
            {
            break;
            }
        ++tmpAt; // the ',' (a trailing one opens one more, empty column)
        }
    if (tmpColumn != KColumnCount && tmpColumn != KColumnCountWithoutMap)
        {
        aReason = ECaptureLineTooFewColumns;
        return false;
        }
    aCount = tmpColumn;
    return true;
    }

bool IsText(const TColumn& aColumn, const char* aText, size_t aLength)
    {
    return aColumn.iLength == aLength && memcmp(aColumn.iText, aText, aLength) == 0;
    }

bool TakeText(const TColumn& aColumn, char* aTarget, size_t aSize, ECaptureLineResult& aReason)
    {
    if (aColumn.iLength >= aSize)
        {
        aReason = ECaptureLineLongText;
        return false;
        }
    memcpy(aTarget, aColumn.iText, aColumn.iLength);
    aTarget[aColumn.iLength] = '\0';
    return true;
    }

// "-" and digits, nothing else, at most 20 characters, and at most
// aNegativeLimit below or aPositiveLimit above zero: its magnitude and sign.
bool TakeNumber(const TColumn& aColumn, uint32_t aNegativeLimit, uint32_t aPositiveLimit, uint32_t& aMagnitude,
                bool& aNegative, ECaptureLineResult& aReason)
    {
    const char* tmpAt = aColumn.iText;
    const char* const tmpEnd = tmpAt + aColumn.iLength;
    aNegative = tmpAt < tmpEnd && *tmpAt == '-';
    tmpAt += aNegative ? 1 : 0;
    if (tmpAt >= tmpEnd || *tmpAt < '0' || *tmpAt > '9' || aColumn.iLength > 20)
        {
        aReason = ECaptureLineNoNumber;
        return false;
        }
    uint32_t tmpValue = 0;
    bool tmpFits = true;
    for (; tmpAt < tmpEnd && *tmpAt >= '0' && *tmpAt <= '9'; ++tmpAt)
        {
        const uint32_t tmpDigit = static_cast<uint32_t>(*tmpAt - '0');
        tmpFits = tmpFits && (tmpValue < UINT32_MAX / 10 || (tmpValue == UINT32_MAX / 10 && tmpDigit <= UINT32_MAX % 10));
        tmpValue = tmpValue * 10 + tmpDigit;
        }
    if (tmpAt != tmpEnd || !tmpFits || tmpValue > (aNegative ? aNegativeLimit : aPositiveLimit))
        {
        aReason = ECaptureLineNumberRange;
        return false;
        }
    aMagnitude = tmpValue;
    return true;
    }

// A number within -aNegativeLimit..aPositiveLimit, as a 32-bit integer.
bool TakeInt32Within(const TColumn& aColumn, uint32_t aNegativeLimit, uint32_t aPositiveLimit, int32_t& aValue,
                     ECaptureLineResult& aReason)
    {
    uint32_t tmpMagnitude = 0;
    bool tmpNegative = false;
    if (!TakeNumber(aColumn, aNegativeLimit, aPositiveLimit, tmpMagnitude, tmpNegative, aReason))
        {
        return false;
        }
    aValue = static_cast<int32_t>(tmpNegative ? 0u - tmpMagnitude : tmpMagnitude);
    return true;
    }

bool TakeInt32(const TColumn& aColumn, int32_t& aValue, ECaptureLineResult& aReason)
    {
    return TakeInt32Within(aColumn, 0x80000000u, INT32_MAX, aValue, aReason);
    }

bool TakeUint32(const TColumn& aColumn, uint32_t& aValue, ECaptureLineResult& aReason)
    {
    bool tmpNegative = false;
    return TakeNumber(aColumn, 0, UINT32_MAX, aValue, tmpNegative, aReason);
    }

bool TakeTries(const TColumn& aColumn, int32_t& aValue, ECaptureLineResult& aReason)
    {
    return TakeInt32Within(aColumn, 0, INT32_MAX, aValue, aReason);
    }

bool TakeState(const TColumn& aColumn, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    aRecord.iReason[0] = '\0';
    if (IsText(aColumn, KStateStored, sizeof(KStateStored) - 1))
        {
        aRecord.iState = ECaptureStored;
        return true;
        }
    if (IsText(aColumn, KStateKept, sizeof(KStateKept) - 1))
        {
        aRecord.iState = ECaptureKept;
        return true;
        }
    const size_t tmpPrefix = sizeof(KStateFailed) - 1;
    const bool tmpLong = aColumn.iLength > tmpPrefix;
    const bool tmpMerged = tmpLong && memcmp(aColumn.iText, KStateMerged, tmpPrefix) == 0;
    if (tmpLong && (tmpMerged || memcmp(aColumn.iText, KStateFailed, tmpPrefix) == 0))
        {
        aRecord.iState = tmpMerged ? ECaptureMerged : ECaptureFailed;
        const TColumn tmpReason = {aColumn.iText + tmpPrefix, aColumn.iLength - tmpPrefix};
        if (tmpReason.iLength >= sizeof(aRecord.iReason))
            {
            aReason = ECaptureLineLongReason;
            return false;
            }
        return TakeText(tmpReason, aRecord.iReason, sizeof(aRecord.iReason), aReason);
        }
    aReason = ECaptureLineUnknownState;
    return false;
    }

bool TakeKind(const TColumn& aColumn, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    if (IsText(aColumn, KKindStandard, sizeof(KKindStandard) - 1))
        {
        aRecord.iKind = ECaptureStandard;
        return true;
        }
    if (IsText(aColumn, KKindCustom, sizeof(KKindCustom) - 1))
        {
        aRecord.iKind = ECaptureCustom;
        return true;
        }
    aReason = ECaptureLineUnknownKind;
    return false;
    }
}

bool IsCaptureHeaderLine(const char* aLine, size_t aLength)
    {
    while (aLength > 0 && (aLine[aLength - 1] == '\n' || aLine[aLength - 1] == '\r'))
        {
        --aLength;
        }
    const size_t tmpWithoutMap = strlen(KCaptureHeader) - strlen(",map_folder");
    return (aLength == strlen(KCaptureHeader) || aLength == tmpWithoutMap) && memcmp(aLine, KCaptureHeader, aLength) == 0;
    }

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
bool ReadCaptureLine(const char* aLine, size_t aLength, TCaptureRecord& aRecord, ECaptureLineResult& aReason)
    {
    if (aLine == nullptr)
        {
        aReason = ECaptureLineMissing;
        return false;
        }
    while (aLength > 0 && (aLine[aLength - 1] == '\n' || aLine[aLength - 1] == '\r'))
        {
        --aLength;
        }
    if (IsCaptureHeaderLine(aLine, aLength))
        {
        aReason = ECaptureLineHeader;
        return false;
        }
    if (aLength == 0)
        {
        aReason = ECaptureLineEmpty;
        return false;
        }
    TColumn tmpColumns[KColumnCount];
    int tmpCount = 0;
    if (!SplitColumns(aLine, aLength, tmpColumns, tmpCount, aReason))
        {
        return false;
        }
    // Every field is set below (the map folder of a line without it here).
    aRecord.iMapFolder[0] = '\0';
    return TakeUint32(tmpColumns[0], aRecord.iId, aReason)
           && TakeText(tmpColumns[1], aRecord.iLatitude, sizeof(aRecord.iLatitude), aReason)
           && TakeText(tmpColumns[2], aRecord.iLongitude, sizeof(aRecord.iLongitude), aReason)
           && TakeText(tmpColumns[3], aRecord.iSpeed, sizeof(aRecord.iSpeed), aReason)
           && TakeText(tmpColumns[4], aRecord.iHeading, sizeof(aRecord.iHeading), aReason)
           && TakeText(tmpColumns[5], aRecord.iTimestamp, sizeof(aRecord.iTimestamp), aReason)
           && TakeInt32(tmpColumns[6], aRecord.iTypeValue, aReason)
           && TakeText(tmpColumns[7], aRecord.iTypeLabel, sizeof(aRecord.iTypeLabel), aReason)
           && TakeInt32(tmpColumns[8], aRecord.iSpeedValue, aReason)
           && TakeText(tmpColumns[9], aRecord.iSpeedLabel, sizeof(aRecord.iSpeedLabel), aReason)
           && TakeInt32(tmpColumns[10], aRecord.iDirectionValue, aReason)
           && TakeText(tmpColumns[11], aRecord.iDirectionLabel, sizeof(aRecord.iDirectionLabel), aReason)
           && TakeKind(tmpColumns[12], aRecord, aReason)
           && TakeText(tmpColumns[13], aRecord.iCategory, sizeof(aRecord.iCategory), aReason)
           && TakeText(tmpColumns[14], aRecord.iPoiName, sizeof(aRecord.iPoiName), aReason)
           && TakeText(tmpColumns[15], aRecord.iConfirmation, sizeof(aRecord.iConfirmation), aReason)
           && TakeState(tmpColumns[16], aRecord, aReason)
           && TakeTries(tmpColumns[17], aRecord.iTries, aReason)
           && TakeText(tmpColumns[18], aRecord.iPeer, sizeof(aRecord.iPeer), aReason)
           && TakeUint32(tmpColumns[19], aRecord.iPid, aReason)
           && (tmpCount == KColumnCountWithoutMap
               || TakeText(tmpColumns[20], aRecord.iMapFolder, sizeof(aRecord.iMapFolder), aReason));
    }
}

ECaptureLineResult ParseCaptureLine(const char* aLine, size_t aLength, TCaptureRecord& aRecord)
    {
    ECaptureLineResult tmpReason = ECaptureLineRead;
    return ReadCaptureLine(aLine, aLength, aRecord, tmpReason) ? ECaptureLineRead : tmpReason;
    }
