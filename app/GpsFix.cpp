// Reads the GPS device up to one RMC sentence and turns its fields into
// the fix's texts (time, date, position, speed, heading).
#include "app/GpsFix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "app/RunLog.h"
#include "lib/DecimalText.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/NumberText.h"

namespace
{
const int KLineSize = 256;
const int KMaxFields = 12;
const int KNumberSize = 32;
const double KKnotsFactor = 1.855;
const int KStreamBufferSize = 4096; // as much as one stdio read
// A stream that keeps sending RMC sentences that cannot be used (about one a
// second) gives no fix after this many, rather than keeping the driver on
// the loading screen.
const int KMaxUnusableRmc = 5;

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

int TwoDigits(const char* aText)
    {
    return 10 * (aText[0] - '0') + (aText[1] - '0');
    }

// hhmmss: a time of day (a leap second allowed).
bool IsPossibleTime(const char* aTime)
    {
    return TwoDigits(aTime) <= 23 && TwoDigits(aTime + 2) <= 59 && TwoDigits(aTime + 4) <= 60;
    }

// ddmmyy: a day of the calendar, the year being 20yy.
bool IsPossibleDate(const char* aDate)
    {
    static const int KDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int tmpDay = TwoDigits(aDate);
    const int tmpMonth = TwoDigits(aDate + 2);
    const int tmpYear = TwoDigits(aDate + 4);
    if (tmpMonth < 1 || tmpMonth > 12 || tmpDay < 1 || tmpDay > KDaysInMonth[tmpMonth - 1])
        {
        return false;
        }
    return !(tmpMonth == 2 && tmpDay == 29 && tmpYear % 4 != 0);
    }

// A decimal number without sign: digits with at most one point, at least
// one digit. Speed and course must be such, since both end up in texts whose
// fields are split at ';' and whose payload ends at '!'.
bool IsUnsignedNumber(const TField& aField)
    {
    bool tmpPoint = false;
    bool tmpDigit = false;
    for (int tmpIndex = 0; tmpIndex < aField.iLength; ++tmpIndex)
        {
        const char tmpChar = aField.iText[tmpIndex];
        if (IsDigit(tmpChar))
            {
            tmpDigit = true;
            }
        else if (tmpChar == '.' && !tmpPoint)
            {
            tmpPoint = true;
            }
        else
            {
            return false;
            }
        }
    return tmpDigit;
    }

// "dddmm.mmmm" with one to three degree digits, two whole minute digits and
// any number of decimals (or none): degrees + minutes / 60.
// Minutes of 60 or more, or a value beyond aMaxDegrees, cannot be true.
bool ReadAngle(const TField& aField, int aMaxDegrees, double& aValue)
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
    double tmpMinuteValue = 0.0;
    ReadDecimal(tmpMinutes, tmpMinuteValue, nullptr); // digits and one point, checked above
    aValue = tmpDegrees + tmpMinuteValue / 60.0;
    return tmpMinuteValue < 60.0 && aValue <= aMaxDegrees;
    }

void CopyField(const TField& aField, char* aOut, int aSize)
    {
    const int tmpLength = aField.iLength < aSize - 1 ? aField.iLength : aSize - 1;
    memcpy(aOut, aField.iText, tmpLength);
    aOut[tmpLength] = '\0';
    }

void PrintScaled(double aValue, char* aOut, int aSize)
    {
    RoundedDecimalText(aValue * 100000.0, aOut, aSize);
    }
// The GPS stream, read without stdio so that every wait for more bytes is
// bounded: a FIFO without a writer, or a receiver that has stopped, would
// otherwise block the read for ever with the screen taken.
struct TGpsStream
    {
    int iDevice;
    char iBuffer[KStreamBufferSize];
    int iLength;
    int iNext;
    int iSilenceMilliseconds; // how long the stream may say nothing
    bool iSilent; // the stream said nothing for iSilenceMilliseconds
    bool iSpoken; // bytes have come: a read that finds none now would block
    };

bool WaitForBytes(TGpsStream& aStream)
    {
    struct pollfd tmpPoll;
    tmpPoll.fd = aStream.iDevice;
    tmpPoll.events = POLLIN;
    tmpPoll.revents = 0;
    int tmpReady;
    do
        {
        tmpReady = poll(&tmpPoll, 1, aStream.iSilenceMilliseconds);
        } while (tmpReady < 0 && errno == EINTR);
    if (tmpReady == 0)
        {
        aStream.iSilent = true;
        }
    return tmpReady > 0;
    }

// The next byte, or EOF when the stream ends, fails or stays silent. Before
// the first bytes the wait comes first: a FIFO that no writer has opened
// yet reads as ended.
int NextByte(TGpsStream& aStream)
    {
    if (aStream.iNext < aStream.iLength)
        {
        return static_cast<unsigned char>(aStream.iBuffer[aStream.iNext++]);
        }
    if (aStream.iSilent)
        {
        return EOF;
        }
    bool tmpWait = !aStream.iSpoken;
    for (;;)
        {
        if (tmpWait && !WaitForBytes(aStream))
            {
            return EOF;
            }
        const ssize_t tmpRead = read(aStream.iDevice, aStream.iBuffer, sizeof(aStream.iBuffer));
        if (tmpRead > 0)
            {
            aStream.iSpoken = true;
            aStream.iLength = static_cast<int>(tmpRead);
            aStream.iNext = 1;
            return static_cast<unsigned char>(aStream.iBuffer[0]);
            }
        if (tmpRead == 0 || (errno != EINTR && errno != EAGAIN))
            {
            return EOF;
            }
        tmpWait = errno == EAGAIN || !aStream.iSpoken;
        }
    }

// Reads up to the next line feed (kept) or until aSize - 1 bytes are in
// aBuffer, like fgets, but counts the bytes so that a NUL inside a line
// cannot hide where the line ends. A '$' starts a new piece: a sentence
// that follows other output on the same line (a receiver that mixes binary
// messages with NMEA) then starts a piece of its own, with the whole buffer
// for it. Returns the bytes read, 0 at the end.
int ReadPiece(TGpsStream& aStream, char* aBuffer, int aSize, bool& aEndsLine)
    {
    int tmpLength = 0;
    aEndsLine = false;
    while (tmpLength < aSize - 1)
        {
        const int tmpChar = NextByte(aStream);
        if (tmpChar == EOF)
            {
            break;
            }
        if (tmpChar == '$' && tmpLength > 0)
            {
            --aStream.iNext; // the byte just taken from the buffer is read again as the next piece's first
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

// Opened without blocking: opening a FIFO for reading would otherwise wait
// for a writer that may never come.
int OpenGpsDevice()
    {
    int tmpDevice = open(TDevicePath(KGpsPipeDevice).Ptr(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (tmpDevice < 0)
        {
        tmpDevice = open(TDevicePath(KGpsDataDevice).Ptr(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        }
    return tmpDevice;
    }
}

bool IsRmcTag(const char* aLine)
    {
    return aLine != nullptr && aLine[0] == '$' && aLine[1] >= 'A' && aLine[1] <= 'Z' && aLine[2] >= 'A'
           && aLine[2] <= 'Z' && strncmp(aLine + 3, "RMC", 3) == 0;
    }

void CGpsFixReader::SetSilenceMilliseconds(int aMilliseconds)
    {
    iSilenceMilliseconds = aMilliseconds;
    }

TRmcFix ParseRmcSentence(const char* aLine)
    {
    TRmcFix tmpFix;
    memset(&tmpFix, 0, sizeof(tmpFix));
    tmpFix.iResult = ERmcNotRmc;
    if (!IsRmcTag(aLine))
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
        || !LeadingDigits(tmpFields[9], 6) || !ReadAngle(tmpFields[3], 90, tmpLatitude)
        || !ReadAngle(tmpFields[5], 180, tmpLongitude) || !IsPossibleTime(tmpFields[1].iText)
        || !IsPossibleDate(tmpFields[9].iText))
        {
        return tmpFix;
        }
    if ((tmpFields[7].iLength > 0 && !IsUnsignedNumber(tmpFields[7]))
        || (tmpFields[8].iLength > 0 && !IsUnsignedNumber(tmpFields[8])))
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
        double tmpKnots = 0.0;
        ReadDecimal(tmpSpeed, tmpKnots, nullptr); // an unsigned number, checked above
        RoundedDecimalText(tmpKnots * KKnotsFactor, tmpFix.iSpeed, sizeof(tmpFix.iSpeed));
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

CGpsFixReader::CGpsFixReader() : iSilenceMilliseconds(KGpsSilenceMilliseconds)
    {
    memset(&iFix, 0, sizeof(iFix));
    strcpy(iFix.iSpeed, "0");
    strcpy(iFix.iHeading, "0");
    strcpy(iFix.iTimestamp, "20000000 000000");
    }

void CGpsFixReader::UseFix(const TRmcFix& aFix)
    {
    Apply(aFix);
    LogLine("%9d Latitude: %s  Longitude: %s\n", LogClock(), iFix.iLatitude, iFix.iLongitude);
    LogLine("%9d Speed: %s \n", LogClock(), iFix.iSpeed);
    LogLine("%9d Direction: %s \n", LogClock(), iFix.iHeading);
    LogLine("%9d GPS Timestamp: %s\n", LogClock(), iFix.iTimestamp);
    }

void CGpsFixReader::Apply(const TRmcFix& aFix)
    {
    memcpy(iFix.iLatitude, aFix.iLatitude, sizeof(iFix.iLatitude));
    memcpy(iFix.iLongitude, aFix.iLongitude, sizeof(iFix.iLongitude));
    if (aFix.iHasSpeed)
        {
        memcpy(iFix.iSpeed, aFix.iSpeed, sizeof(iFix.iSpeed));
        }
    if (aFix.iHasHeading)
        {
        memcpy(iFix.iHeading, aFix.iHeading, sizeof(iFix.iHeading));
        }
    memcpy(iFix.iTimestamp, aFix.iTimestamp, sizeof(iFix.iTimestamp));
    iFix.iHaveFix = true;
    }

bool CGpsFixReader::Read()
    {
    if (iFix.iHaveFix)
        {
        return true;
        }
    TGpsStream tmpStream;
    tmpStream.iDevice = OpenGpsDevice();
    tmpStream.iLength = 0;
    tmpStream.iNext = 0;
    tmpStream.iSilenceMilliseconds = iSilenceMilliseconds;
    tmpStream.iSilent = false;
    tmpStream.iSpoken = false;
    if (tmpStream.iDevice < 0)
        {
        LogLine("%9d cannot open pipe\n", LogClock());
        return false;
        }
    // A line arrives in pieces, each starting at a line start or a '$', so
    // an RMC sentence is found wherever it starts in a line. An RMC sentence
    // that cannot be read or cannot be true is passed over for the next one.
    char tmpLine[KLineSize];
    bool tmpEndsLine = false;
    bool tmpFix = false;
    bool tmpSeen = false;
    int tmpUnusable = 0;
    while (tmpUnusable < KMaxUnusableRmc && ReadPiece(tmpStream, tmpLine, sizeof(tmpLine), tmpEndsLine) > 0)
        {
        if (!IsRmcTag(tmpLine))
            {
            continue;
            }
        tmpSeen = true;
        LogLine("%9d Buffer: %s\n", LogClock(), tmpLine);
        const TRmcFix tmpParsed = ParseRmcSentence(tmpLine);
        if (tmpParsed.iResult == ERmcNoFix)
            {
            break;
            }
        if (tmpParsed.iResult == ERmcFix)
            {
            UseFix(tmpParsed);
            tmpFix = true;
            break;
            }
        LogLine("%9d Unusable RMC sentence\n", LogClock());
        ++tmpUnusable;
        }
    close(tmpStream.iDevice);
    if (tmpStream.iSilent)
        {
        LogLine("%9d The GPS stream sent nothing for %d ms\n", LogClock(), iSilenceMilliseconds);
        }
    else if (!tmpSeen)
        {
        LogLine("%9d No RMC sentence in the GPS stream\n", LogClock());
        }
    return tmpFix;
    }
