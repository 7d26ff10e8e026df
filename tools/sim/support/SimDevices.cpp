#include "tools/sim/support/SimDevices.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/support/HostFiles.h"

const char KSimRmcWithFix[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*74\r\n";
const char KSimRmcWithoutFix[] = "$GPRMC,123519.000,V,4807.0380,N,01131.0000,E,,,230394,,*14\r\n";

namespace
{
// aDegrees (not negative) as NMEA's degrees and minutes, "ddmm.mmmm" with
// aDigits digits of degrees.
std::string DegreesMinutes(double aDegrees, int aDigits)
    {
    // In ten-thousandths of a minute, so that the minutes never round up to 60.
    const long long tmpUnits = llround(aDegrees * 600000.0);
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%0*lld%02lld.%04lld", aDigits, tmpUnits / 600000, tmpUnits % 600000 / 10000,
             tmpUnits % 10000);
    return tmpText;
    }

// A whole field of aText from aAt up to the next ',' or the end, as a
// finite number.
bool NextNumber(const char*& aAt, double& aValue)
    {
    char* tmpEnd = nullptr;
    if (*aAt == '\0' || *aAt == ',' || *aAt == ' ')
        {
        return false;
        }
    aValue = strtod(aAt, &tmpEnd);
    if (tmpEnd == aAt || (*tmpEnd != ',' && *tmpEnd != '\0') || !isfinite(aValue))
        {
        return false;
        }
    aAt = *tmpEnd == ',' ? tmpEnd + 1 : tmpEnd;
    return true;
    }

void PutLe16(unsigned char* aOut, int aValue)
    {
    // Only the low 16 bits are kept: -1 is stored as FF FF.
    const unsigned int tmpValue = static_cast<unsigned int>(aValue) & 0xFFFFu;
    aOut[0] = static_cast<unsigned char>(tmpValue & 0xFFu);
    aOut[1] = static_cast<unsigned char>(tmpValue >> 8);
    }
}

bool ParseSimFix(const char* aText, TSimFix& aFix, const char*& aProblem)
    {
    aFix = TSimFix();
    const char* tmpAt = aText;
    double tmpValues[4] = {0, 0, 0, 0};
    int tmpCount = 0;
    while (*tmpAt != '\0' && tmpCount < 4)
        {
        if (!NextNumber(tmpAt, tmpValues[tmpCount]))
            {
            aProblem = "--fix needs LAT,LON[,SPEED,HEADING] in plain numbers";
            return false;
            }
        ++tmpCount;
        }
    if (*tmpAt != '\0' || (tmpCount != 2 && tmpCount != 4) || aText[strlen(aText) - 1] == ',')
        {
        aProblem = "--fix needs LAT,LON or LAT,LON,SPEED,HEADING";
        return false;
        }
    if (tmpValues[0] < -90 || tmpValues[0] > 90 || tmpValues[1] < -180 || tmpValues[1] > 180)
        {
        aProblem = "--fix needs a latitude from -90 to 90 and a longitude from -180 to 180";
        return false;
        }
    if (tmpCount == 4 && (tmpValues[2] < 0 || tmpValues[2] >= 1000 || tmpValues[3] < 0 || tmpValues[3] >= 360))
        {
        aProblem = "--fix needs a speed from 0 to below 1000 knots and a heading from 0 to below 360 degrees";
        return false;
        }
    aFix.iLatitude = tmpValues[0];
    aFix.iLongitude = tmpValues[1];
    aFix.iHasMotion = tmpCount == 4;
    aFix.iSpeedKnots = tmpValues[2];
    aFix.iHeading = tmpValues[3];
    return true;
    }

std::string FormatRmcSentence(const TSimFix& aFix, time_t aTime)
    {
    struct tm tmpUtc;
    gmtime_r(&aTime, &tmpUtc);
    char tmpClock[32];
    snprintf(tmpClock, sizeof(tmpClock), "%02d%02d%02d.000", tmpUtc.tm_hour, tmpUtc.tm_min, tmpUtc.tm_sec);
    char tmpDate[40];
    snprintf(tmpDate, sizeof(tmpDate), "%02d%02d%02d", tmpUtc.tm_mday, tmpUtc.tm_mon + 1, tmpUtc.tm_year % 100);
    char tmpMotion[32] = ",";
    if (aFix.iHasMotion)
        {
        // A heading that rounds up to 360.0 is 000.0.
        const double tmpHeading = round(aFix.iHeading * 10) / 10 >= 360 ? 0 : aFix.iHeading;
        snprintf(tmpMotion, sizeof(tmpMotion), "%05.1f,%05.1f", aFix.iSpeedKnots, tmpHeading);
        }
    const std::string tmpBody = std::string("GPRMC,") + tmpClock + ",A," + DegreesMinutes(fabs(aFix.iLatitude), 2)
                                + (aFix.iLatitude < 0 ? ",S," : ",N,") + DegreesMinutes(fabs(aFix.iLongitude), 3)
                                + (aFix.iLongitude < 0 ? ",W," : ",E,") + tmpMotion + "," + tmpDate + ",,,A";
    unsigned int tmpSum = 0;
    for (char tmpChar : tmpBody)
        {
        tmpSum ^= static_cast<unsigned char>(tmpChar);
        }
    char tmpChecksum[8];
    snprintf(tmpChecksum, sizeof(tmpChecksum), "*%02X\r\n", tmpSum);
    return "$" + tmpBody + tmpChecksum;
    }

int WriteGpsSentence(bool aFix)
    {
    const TDevicePath tmpPath(KGpsPipeDevice);
    struct stat tmpStat;
    if (lstat(tmpPath.Ptr(), &tmpStat) == 0 && !S_ISREG(tmpStat.st_mode))
        {
        unlink(tmpPath.Ptr());
        }
    // Written aside and renamed, so a reader never sees half a sentence.
    const char* tmpSentence = aFix ? KSimRmcWithFix : KSimRmcWithoutFix;
    return ReplaceHostFile(tmpPath.Ptr(), tmpSentence, ".new") ? 0 : -1;
    }

int WriteTouchRecords(const TSimTouch* aTouches, int aCount)
    {
    if (aCount <= 0 || aCount > 64)
        {
        errno = EINVAL;
        return -1;
        }
    unsigned char tmpRecords[64 * 8];
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        unsigned char* tmpRecord = tmpRecords + 8 * tmpIndex;
        PutLe16(tmpRecord, aTouches[tmpIndex].iPressure);
        PutLe16(tmpRecord + 2, aTouches[tmpIndex].iX);
        PutLe16(tmpRecord + 4, aTouches[tmpIndex].iY);
        // The buffer is not initialised, so the last two bytes must be set as well.
        PutLe16(tmpRecord + 6, 0);
        }
    const int tmpDevice = open(TDevicePath(KTouchDevice).Ptr(), O_WRONLY | O_NONBLOCK | O_APPEND);
    if (tmpDevice < 0)
        {
        return -1;
        }
    // The largest batch is 64 * 8 = 512 bytes, the least that POSIX guarantees a pipe to take in
    // one piece, so records from two writers do not mix.
    const size_t tmpSize = static_cast<size_t>(aCount) * 8;
    ssize_t tmpWritten;
    do
        {
        tmpWritten = write(tmpDevice, tmpRecords, tmpSize);
        } while (tmpWritten < 0 && errno == EINTR);
    // close may change errno, so the write's own error is saved first.
    const int tmpError = errno;
    close(tmpDevice);
    if (tmpWritten != static_cast<ssize_t>(tmpSize))
        {
        // A short write sets no errno, so one is supplied.
        errno = tmpWritten < 0 ? tmpError : EAGAIN;
        return -1;
        }
    return 0;
    }
