// A read-only scan of one OV2 category file for a POI of a given name at
// a given place, used before a kept capture is submitted again.
#include "app/Ov2PoiScan.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "lib/DeviceRoot.h"

namespace
{
const int KSkipperSize = 21;
const int KPoiHeaderSize = 13;
// Longest name compared; a longer record cannot match the names this
// program sends, which fit a 256-byte command.
const uint32_t KMaxName = 256;

uint32_t Little32(const unsigned char* aBytes)
    {
    return static_cast<uint32_t>(aBytes[0]) | (static_cast<uint32_t>(aBytes[1]) << 8)
           | (static_cast<uint32_t>(aBytes[2]) << 16) | (static_cast<uint32_t>(aBytes[3]) << 24);
    }

bool Skip(FILE* aStream, uint32_t aCount)
    {
    unsigned char tmpScratch[256];
    while (aCount > 0)
        {
        const size_t tmpChunk = aCount < sizeof(tmpScratch) ? aCount : sizeof(tmpScratch);
        if (fread(tmpScratch, 1, tmpChunk, aStream) != tmpChunk)
            {
            return false;
            }
        aCount -= static_cast<uint32_t>(tmpChunk);
        }
    return true;
    }

bool Near(int32_t aA, int32_t aB)
    {
    const int64_t tmpDifference = static_cast<int64_t>(aA) - static_cast<int64_t>(aB);
    return tmpDifference >= -1 && tmpDifference <= 1;
    }
}

bool Ov2StreamHoldsPoi(FILE* aStream, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    if (aStream == nullptr || aName == nullptr)
        {
        return false;
        }
    const size_t tmpNameLength = strlen(aName);
    unsigned char tmpHeader[KSkipperSize];
    char tmpName[KMaxName + 1];
    while (fread(tmpHeader, 1, 5, aStream) == 5)
        {
        const unsigned int tmpType = tmpHeader[0];
        if (tmpType == 1)
            {
            if (!Skip(aStream, KSkipperSize - 5))
                {
                return false;
                }
            continue;
            }
        const uint32_t tmpLength = Little32(tmpHeader + 1);
        if ((tmpType != 0 && tmpType != 2 && tmpType != 3) || tmpLength < 5)
            {
            return false;
            }
        if (tmpType != 2)
            {
            if (!Skip(aStream, tmpLength - 5))
                {
                return false;
                }
            continue;
            }
        if (tmpLength < KPoiHeaderSize + 1 || fread(tmpHeader + 5, 1, 8, aStream) != 8)
            {
            return false;
            }
        const uint32_t tmpNameBytes = tmpLength - KPoiHeaderSize;
        if (tmpNameBytes > KMaxName + 1)
            {
            if (!Skip(aStream, tmpNameBytes))
                {
                return false;
                }
            continue;
            }
        if (fread(tmpName, 1, tmpNameBytes, aStream) != tmpNameBytes)
            {
            return false;
            }
        // The name ends at its NUL (the record's last byte).
        const size_t tmpFound = strnlen(tmpName, tmpNameBytes);
        const int32_t tmpLongitude = static_cast<int32_t>(Little32(tmpHeader + 5));
        const int32_t tmpLatitude = static_cast<int32_t>(Little32(tmpHeader + 9));
        if (tmpFound == tmpNameLength && memcmp(tmpName, aName, tmpNameLength) == 0 && Near(tmpLongitude, aLongitude)
            && Near(tmpLatitude, aLatitude))
            {
            return true;
            }
        }
    return false;
    }

bool Ov2FileHoldsPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    // Only a regular file is read: a FIFO in its place would block the loop.
    const int tmpDescriptor = open(TDevicePath(aDevicePath).Ptr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    struct stat tmpInfo;
    FILE* tmpFile = nullptr;
    if (fstat(tmpDescriptor, &tmpInfo) != 0 || !S_ISREG(tmpInfo.st_mode)
        || (tmpFile = fdopen(tmpDescriptor, "rb")) == nullptr)
        {
        close(tmpDescriptor);
        return false;
        }
    const bool tmpFoundIt = Ov2StreamHoldsPoi(tmpFile, aLongitude, aLatitude, aName);
    fclose(tmpFile);
    return tmpFoundIt;
    }

bool Ov2Coordinate(const char* aText, int32_t& aValue)
    {
    if (aText == nullptr || aText[0] == '\0')
        {
        return false;
        }
    char* tmpEnd = nullptr;
    errno = 0;
    const double tmpValue = strtod(aText, &tmpEnd);
    if (errno != 0 || *tmpEnd != '\0' || !isfinite(tmpValue))
        {
        return false;
        }
    const double tmpRounded = round(tmpValue);
    if (tmpRounded < static_cast<double>(INT32_MIN) || tmpRounded > static_cast<double>(INT32_MAX))
        {
        return false;
        }
    aValue = static_cast<int32_t>(tmpRounded);
    return true;
    }
