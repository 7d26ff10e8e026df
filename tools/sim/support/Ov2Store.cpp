#include "tools/sim/support/Ov2Store.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/Ov2PoiScan.h"
#include "app/PoiSubmission.h"
#include "lib/DeviceFiles.h"
#include "lib/DeviceRoot.h"
#include "tools/captures/Ov2Record.h"

bool Ov2ParseCoordinate(const char* aText, int32_t* aValue)
    {
    return aValue != nullptr && Ov2Coordinate(aText, *aValue);
    }

int Ov2AppendPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    const size_t tmpNameLength = strlen(aName);
    std::string tmpRecord;
    if (tmpNameLength > KOv2MaxNameLength || !AppendOv2PoiRecord(tmpRecord, aLongitude, aLatitude, aName, tmpNameLength))
        {
        return -1;
        }
    const size_t tmpLength = tmpRecord.size();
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
    if (fstat(fileno(tmpFile), &tmpBefore) != 0)
        {
        fclose(tmpFile);
        return -1;
        }
    bool tmpOk = fwrite(tmpRecord.data(), 1, tmpLength, tmpFile) == tmpLength;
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
    return WriteEmptyCategoryFile(aDevicePath, true) == EFileOk ? 0 : -1;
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
