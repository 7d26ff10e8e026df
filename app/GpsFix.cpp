#include "app/GpsFix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/RunLog.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KLineSize = 256;
const int KMaxFields = 12;
const int KNumberSize = 32;
const double KKnotsFactor = 1.855;

struct TField
    {
    const char* iText;
    int iLength;
    };

// Splits the sentence at its commas; the fields end at the checksum marker
// or the line end. Returns the number of fields found.
int SplitFields(const char* aLine, TField* aFields, int aMax)
    {
    int tmpCount = 0;
    const char* tmpStart = aLine;
    const char* tmpCursor = aLine;
    for (;;)
        {
        const char tmpChar = *tmpCursor;
        const bool tmpEnd = tmpChar == '\0' || tmpChar == '*' || tmpChar == '\r' || tmpChar == '\n';
        if (tmpChar == ',' || tmpEnd)
            {
            if (tmpCount < aMax)
                {
                aFields[tmpCount].iText = tmpStart;
                aFields[tmpCount].iLength = static_cast<int>(tmpCursor - tmpStart);
                ++tmpCount;
                }
            if (tmpEnd)
                {
                return tmpCount;
                }
            tmpStart = tmpCursor + 1;
            }
        ++tmpCursor;
        }
    }

bool IsDigit(char aChar)
    {
    return aChar >= '0' && aChar <= '9';
    }

bool LeadingDigits(const TField& aField, int aCount)
    {
    if (aField.iLength < aCount)
        {
        return false;
        }
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        if (!IsDigit(aField.iText[tmpIndex]))
            {
            return false;
            }
        }
    return true;
    }

// "dddmm.mmmm" with one to three degree digits, two whole minute digits and
// any number of decimals (or none): degrees + minutes / 60.
bool ReadAngle(const TField& aField, double& aValue)
    {
    int tmpWhole = 0;
    while (tmpWhole < aField.iLength && IsDigit(aField.iText[tmpWhole]))
        {
        ++tmpWhole;
        }
    if (tmpWhole < 3 || tmpWhole > 5)
        {
        return false;
        }
    if (tmpWhole < aField.iLength)
        {
        if (aField.iText[tmpWhole] != '.')
            {
            return false;
            }
        for (int tmpIndex = tmpWhole + 1; tmpIndex < aField.iLength; ++tmpIndex)
            {
            if (!IsDigit(aField.iText[tmpIndex]))
                {
                return false;
                }
            }
        }
    const int tmpMinutesStart = tmpWhole - 2;
    const int tmpMinutesLength = aField.iLength - tmpMinutesStart;
    if (tmpMinutesLength >= KNumberSize)
        {
        return false;
        }
    int tmpDegrees = 0;
    for (int tmpIndex = 0; tmpIndex < tmpMinutesStart; ++tmpIndex)
        {
        tmpDegrees = 10 * tmpDegrees + (aField.iText[tmpIndex] - '0');
        }
    char tmpMinutes[KNumberSize];
    memcpy(tmpMinutes, aField.iText + tmpMinutesStart, tmpMinutesLength);
    tmpMinutes[tmpMinutesLength] = '\0';
    aValue = tmpDegrees + strtod(tmpMinutes, nullptr) / 60.0;
    return true;
    }

void CopyField(const TField& aField, char* aOut, int aSize)
    {
    const int tmpLength = aField.iLength < aSize - 1 ? aField.iLength : aSize - 1;
    memcpy(aOut, aField.iText, tmpLength);
    aOut[tmpLength] = '\0';
    }

void PrintScaled(double aValue, char* aOut, int aSize)
    {
    snprintf(aOut, aSize, "%.0f", aValue * 100000.0);
    }
// Reads up to the next line feed (kept) or until aSize - 1 bytes are in
// aBuffer, like fgets, but counts the bytes so that a NUL inside a line
// cannot hide where the line ends. Returns the bytes read, 0 at the end.
int ReadPiece(FILE* aStream, char* aBuffer, int aSize, bool& aEndsLine)
    {
    int tmpLength = 0;
    aEndsLine = false;
    while (tmpLength < aSize - 1)
        {
        const int tmpChar = getc(aStream);
        if (tmpChar == EOF)
            {
            break;
            }
        aBuffer[tmpLength++] = static_cast<char>(tmpChar);
        if (tmpChar == '\n')
            {
            aEndsLine = true;
            break;
            }
        }
    aBuffer[tmpLength] = '\0';
    return tmpLength;
    }
}

TRmcFix ParseRmcSentence(const char* aLine)
    {
    TRmcFix tmpFix;
    memset(&tmpFix, 0, sizeof(tmpFix));
    tmpFix.iResult = ERmcNotRmc;
    if (aLine == nullptr || strncmp(aLine, "$GPRMC", 6) != 0)
        {
        return tmpFix;
        }
    TField tmpFields[KMaxFields];
    const int tmpCount = SplitFields(aLine, tmpFields, KMaxFields);
    if (tmpCount > 2 && tmpFields[2].iLength > 0 && tmpFields[2].iText[0] == 'V')
        {
        tmpFix.iResult = ERmcNoFix;
        return tmpFix;
        }
    tmpFix.iResult = ERmcMalformed;
    double tmpLatitude = 0.0;
    double tmpLongitude = 0.0;
    if (tmpCount < 10 || tmpFields[2].iLength == 0 || !LeadingDigits(tmpFields[1], 6)
        || !LeadingDigits(tmpFields[9], 6) || !ReadAngle(tmpFields[3], tmpLatitude)
        || !ReadAngle(tmpFields[5], tmpLongitude))
        {
        return tmpFix;
        }
    if (tmpFields[4].iLength > 0 && tmpFields[4].iText[0] == 'S')
        {
        tmpLatitude = -tmpLatitude;
        }
    if (tmpFields[6].iLength > 0 && tmpFields[6].iText[0] == 'W')
        {
        tmpLongitude = -tmpLongitude;
        }
    PrintScaled(tmpLatitude, tmpFix.iLatitude, sizeof(tmpFix.iLatitude));
    PrintScaled(tmpLongitude, tmpFix.iLongitude, sizeof(tmpFix.iLongitude));
    if (tmpFields[7].iLength > 0)
        {
        char tmpSpeed[KNumberSize];
        CopyField(tmpFields[7], tmpSpeed, sizeof(tmpSpeed));
        snprintf(tmpFix.iSpeed, sizeof(tmpFix.iSpeed), "%.0f", strtod(tmpSpeed, nullptr) * KKnotsFactor);
        tmpFix.iHasSpeed = true;
        }
    if (tmpFields[8].iLength > 0)
        {
        CopyField(tmpFields[8], tmpFix.iHeading, sizeof(tmpFix.iHeading));
        tmpFix.iHasHeading = true;
        }
    const char* tmpTime = tmpFields[1].iText;
    const char* tmpDate = tmpFields[9].iText;
    const char tmpStamp[KTimestampSize] = {'2', '0', tmpDate[4], tmpDate[5], tmpDate[2], tmpDate[3],
        tmpDate[0], tmpDate[1], ' ', tmpTime[0], tmpTime[1], tmpTime[2], tmpTime[3], tmpTime[4],
        tmpTime[5], '\0'};
    memcpy(tmpFix.iTimestamp, tmpStamp, sizeof(tmpStamp));
    tmpFix.iResult = ERmcFix;
    return tmpFix;
    }

void ApplyRmcFix(const TRmcFix& aFix)
    {
    memcpy(gGpsFix.iLatitude, aFix.iLatitude, sizeof(gGpsFix.iLatitude));
    memcpy(gGpsFix.iLongitude, aFix.iLongitude, sizeof(gGpsFix.iLongitude));
    if (aFix.iHasSpeed)
        {
        memcpy(gGpsFix.iSpeed, aFix.iSpeed, sizeof(gGpsFix.iSpeed));
        }
    if (aFix.iHasHeading)
        {
        memcpy(gGpsFix.iHeading, aFix.iHeading, sizeof(gGpsFix.iHeading));
        }
    memcpy(gGpsFix.iTimestamp, aFix.iTimestamp, sizeof(gGpsFix.iTimestamp));
    gGpsFix.iHaveFix = true;
    }

bool ReadGpsFix()
    {
    if (gGpsFix.iHaveFix)
        {
        return true;
        }
    FILE* tmpStream = fopen(TDevicePath(KGpsPipeDevice).Ptr(), "rb");
    if (tmpStream == nullptr)
        {
        tmpStream = fopen(TDevicePath(KGpsDataDevice).Ptr(), "rb");
        }
    if (tmpStream == nullptr)
        {
        LogLine("%9d cannot open pipe\n", LogClock());
        return false;
        }
    // A line longer than the buffer arrives in pieces; only a piece that
    // starts a line can be the start of a sentence.
    char tmpLine[KLineSize];
    bool tmpAtLineStart = true;
    bool tmpFound = false;
    bool tmpEndsLine = false;
    while (ReadPiece(tmpStream, tmpLine, sizeof(tmpLine), tmpEndsLine) > 0)
        {
        if (tmpAtLineStart && strncmp(tmpLine, "$GPRMC", 6) == 0)
            {
            tmpFound = true;
            break;
            }
        tmpAtLineStart = tmpEndsLine;
        }
    fclose(tmpStream);
    if (!tmpFound)
        {
        LogLine("%9d No RMC sentence in the GPS stream\n", LogClock());
        return false;
        }
    LogLine("%9d Buffer: %s\n", LogClock(), tmpLine);
    const TRmcFix tmpFix = ParseRmcSentence(tmpLine);
    if (tmpFix.iResult == ERmcMalformed)
        {
        LogLine("%9d Unreadable RMC sentence\n", LogClock());
        }
    if (tmpFix.iResult != ERmcFix)
        {
        return false;
        }
    ApplyRmcFix(tmpFix);
    LogLine("%9d Latitude: %s  Longitude: %s\n", LogClock(), gGpsFix.iLatitude, gGpsFix.iLongitude);
    LogLine("%9d Speed: %s \n", LogClock(), gGpsFix.iSpeed);
    LogLine("%9d Direction: %s \n", LogClock(), gGpsFix.iHeading);
    LogLine("%9d GPS Timestamp: %s\n", LogClock(), gGpsFix.iTimestamp);
    return true;
    }
