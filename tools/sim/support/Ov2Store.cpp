/*
 * Builds, extends and resets OV2 point-of-interest files under the device root. An append encodes
 * the whole record in memory, then makes sure the file exists and only then writes, so a name that
 * is too long never touches the disk. Creating and emptying a file go through the same call. No
 * state is kept between calls.
 */
#include "tools/sim/support/Ov2Store.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Ov2PoiScan.h"
#include "app/PoiSubmission.h"
#include "lib/CFile.h"
#include "lib/DeviceRoot.h"

namespace
{
void PutLittle32(unsigned char* aOut, uint32_t aValue)
    {
    aOut[0] = static_cast<unsigned char>(aValue);
    aOut[1] = static_cast<unsigned char>(aValue >> 8);
    aOut[2] = static_cast<unsigned char>(aValue >> 16);
    aOut[3] = static_cast<unsigned char>(aValue >> 24);
    }
}

bool Ov2ParseCoordinate(const char* aText, int32_t* aValue)
    {
    return aValue != nullptr && Ov2Coordinate(aText, *aValue);
    }

int Ov2AppendPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    const size_t tmpNameLength = strlen(aName);
    unsigned char tmpRecord[KOv2PoiHeaderSize + 1024];
    // The closing NUL is stored too, so the longest name that fits is 1023 bytes.
    if (tmpNameLength + 1 > sizeof(tmpRecord) - KOv2PoiHeaderSize)
        {
        return -1;
        }
    // The length covers the whole record, type byte and length field included: a 4-byte name gives
    // 13 + 4 + 1 = 18.
    const uint32_t tmpLength = static_cast<uint32_t>(KOv2PoiHeaderSize + tmpNameLength + 1);
    tmpRecord[0] = 2;
    PutLittle32(tmpRecord + 1, tmpLength);
    PutLittle32(tmpRecord + 5, static_cast<uint32_t>(aLongitude));
    PutLittle32(tmpRecord + 9, static_cast<uint32_t>(aLatitude));
    memcpy(tmpRecord + KOv2PoiHeaderSize, aName, tmpNameLength + 1);
    // A new file starts in the same 8-byte form the application creates.
    if (access(TDevicePath(aDevicePath).Ptr(), F_OK) != 0 && Ov2Clear(aDevicePath) != 0)
        {
        return -1;
        }
    FILE* tmpFile = fopen(TDevicePath(aDevicePath).Ptr(), "ab");
    if (tmpFile == nullptr)
        {
        return -1;
        }
    // A record cut by a full card would break every later read of the file
    // (GPSBabel refuses it whole): a failed append is cut off again.
    struct stat tmpBefore;
    // The size before the write is the point a failed append is cut back to.
    if (fstat(fileno(tmpFile), &tmpBefore) != 0)
        {
        fclose(tmpFile);
        return -1;
        }
    bool tmpOk = fwrite(tmpRecord, 1, tmpLength, tmpFile) == tmpLength;
    // A full card may show only here, since fwrite can leave the bytes in the stdio buffer.
    tmpOk = fflush(tmpFile) == 0 && tmpOk;
    tmpOk = fsync(fileno(tmpFile)) == 0 && tmpOk;
    if (!tmpOk)
        {
        if (ftruncate(fileno(tmpFile), tmpBefore.st_size) == 0)
            {
            fsync(fileno(tmpFile));
            }
        }
    tmpOk = fclose(tmpFile) == 0 && tmpOk;
    return tmpOk ? 0 : -1;
    }

int Ov2Clear(const char* aDevicePath)
    {
    return WriteEmptyCategoryFile(aDevicePath, true) == KErrNone ? 0 : -1;
    }

bool Ov2CategoryPath(const char* aMapFolder, const char* aCategory, char* aOut, int aSize)
    {
    if (aSize <= 0)
        {
        return false;
        }
    // Every refusal below leaves an empty string, not a stale path.
    aOut[0] = '\0';
    // A folder that is not absolute (an empty one included) would put the
    // file beside the caller's working folder.
    if (aMapFolder[0] != '/')
        {
        return false;
        }
    if (aCategory[0] == '\0' || strchr(aCategory, '/') != nullptr || strcmp(aCategory, ".") == 0
        || strcmp(aCategory, "..") == 0)
        {
        return false;
        }
    // No slash is added between the parts, so the folder must end in one: "/maps/" and "Cafe" give
    // "/maps/Cafe.ov2".
    const int tmpLength = snprintf(aOut, static_cast<size_t>(aSize), "%s%s.ov2", aMapFolder, aCategory);
    // snprintf returns the length it needed without the NUL, so a result equal to aSize was
    // already cut.
    if (tmpLength < 0 || tmpLength >= aSize)
        {
        aOut[0] = '\0';
        return false;
        }
    return true;
    }
