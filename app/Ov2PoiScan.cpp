// A read-only scan of one OV2 category file for a POI of a given name at
// a given place, used before a kept capture is submitted again.
#include "app/Ov2PoiScan.h"

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string.h>

#include "lib/DeviceRoot.h"
#include "lib/NumberText.h"

namespace
{
const int KSkipperSize = 21;
const int KPoiHeaderSize = 13;
// Longest name compared; a longer record cannot match the names this
// program sends, which fit a 256-byte command.
const uint32_t KMaxName = 256;

inline __attribute__((always_inline)) uint32_t Little32(const unsigned char* aBytes)
    {
    return static_cast<uint32_t>(aBytes[0]) | (static_cast<uint32_t>(aBytes[1]) << 8)
           | (static_cast<uint32_t>(aBytes[2]) << 16) | (static_cast<uint32_t>(aBytes[3]) << 24);
    }

// The file read through one fixed block: records are looked at where they
// lie in it, and a record cut by the block's end is moved to its start.
class TBlockReader
    {
public:
    explicit TBlockReader(FILE* aStream) : iStream(aStream), iAt(0), iEnd(0) {}

    // Have and Skip are kept inline (the device build is made for size and
    // would call them): their common case is a compare in the record loop.
    // True when aCount unread bytes (at most a block) are at Bytes().
    __attribute__((always_inline)) bool Have(size_t aCount)
        {
        return iEnd - iAt >= aCount || Fill(aCount);
        }

    const unsigned char* Bytes() const { return iBlock + iAt; }

    // True when every byte of the stream has been passed over.
    bool AtEnd() const { return iAt == iEnd && feof(iStream) != 0; }

    // Passes over aCount bytes; false when the file ends first.
    __attribute__((always_inline)) bool Skip(uint32_t aCount)
        {
        if (iEnd - iAt >= aCount)
            {
            iAt += aCount;
            return true;
            }
        return SkipBeyond(aCount);
        }

private:
    bool SkipBeyond(uint32_t aCount)
        {
        while (iEnd - iAt < aCount)
            {
            aCount -= static_cast<uint32_t>(iEnd - iAt);
            iAt = 0;
            iEnd = fread(iBlock, 1, sizeof(iBlock), iStream);
            if (iEnd == 0)
                {
                return false;
                }
            }
        iAt += aCount;
        return true;
        }

    bool Fill(size_t aCount)
        {
        iEnd -= iAt;
        memmove(iBlock, iBlock + iAt, iEnd);
        iAt = 0;
        while (iEnd < aCount)
            {
            const size_t tmpRead = fread(iBlock + iEnd, 1, sizeof(iBlock) - iEnd, iStream);
            if (tmpRead == 0)
                {
                return false;
                }
            iEnd += tmpRead;
            }
        return true;
        }

    FILE* iStream;
    size_t iAt;
    size_t iEnd;
    unsigned char iBlock[4096];
    };

// The coordinates within one unit of a given one, as one unsigned compare:
// a value v is near when v - iLow, wrapped, is at most iSpan.
struct TNear
    {
    explicit TNear(int32_t aValue)
        {
        const int64_t tmpLow = aValue == INT32_MIN ? aValue : static_cast<int64_t>(aValue) - 1;
        const int64_t tmpHigh = aValue == INT32_MAX ? aValue : static_cast<int64_t>(aValue) + 1;
        iLow = static_cast<uint32_t>(tmpLow);
        iSpan = static_cast<uint32_t>(tmpHigh - tmpLow);
        }

    bool Holds(uint32_t aValue) const { return aValue - iLow <= iSpan; }

    uint32_t iLow;
    uint32_t iSpan;
    };
}

namespace
{
// What a scan of a stream came to.
enum EOv2Scan
    {
    EOv2Found,
    EOv2NotFound,  // every record read, up to the end
    EOv2Unreadable // stopped at a record that cannot be read
    };

EOv2Scan ScanStream(FILE* aStream, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    const size_t tmpNameLength = strlen(aName);
    const TNear tmpLongitude(aLongitude);
    const TNear tmpLatitude(aLatitude);
    TBlockReader tmpReader(aStream);
    // A simple POI's header is there at once for all but the last records.
    while (tmpReader.Have(KPoiHeaderSize) || tmpReader.Have(5))
        {
        const unsigned int tmpType = tmpReader.Bytes()[0];
        const uint32_t tmpLength = Little32(tmpReader.Bytes() + 1);
        if (tmpType == 2)
            {
            if (tmpLength < KPoiHeaderSize + 1 || !tmpReader.Have(KPoiHeaderSize))
                {
                return EOv2Unreadable;
                }
            // The coordinates first: they rule out nearly every record. A
            // name longer than any this program sends is passed over.
            const uint32_t tmpNameBytes = tmpLength - KPoiHeaderSize;
            if (tmpLongitude.Holds(Little32(tmpReader.Bytes() + 5)) && tmpLatitude.Holds(Little32(tmpReader.Bytes() + 9))
                && tmpNameBytes <= KMaxName + 1)
                {
                if (!tmpReader.Have(tmpLength))
                    {
                    return EOv2Unreadable;
                    }
                // The name ends at its NUL (the record's last byte).
                const char* tmpName = reinterpret_cast<const char*>(tmpReader.Bytes() + KPoiHeaderSize);
                if (strnlen(tmpName, tmpNameBytes) == tmpNameLength && memcmp(tmpName, aName, tmpNameLength) == 0)
                    {
                    return EOv2Found;
                    }
                }
            }
        else if (tmpType == 1)
            {
            if (!tmpReader.Skip(KSkipperSize))
                {
                return EOv2Unreadable;
                }
            continue;
            }
        else if ((tmpType != 0 && tmpType != 3) || tmpLength < 5)
            {
            return EOv2Unreadable;
            }
        if (!tmpReader.Skip(tmpLength))
            {
            return EOv2Unreadable;
            }
        }
    return tmpReader.AtEnd() ? EOv2NotFound : EOv2Unreadable;
    }

// The category file aDevicePath opened for a scan: a regular file only (a
// FIFO in its place would block the loop), unbuffered (the scan reads
// whole blocks of its own; a second buffer would only copy them again).
// Null when there is none; aInfo gets its status.
FILE* OpenCategoryFile(const char* aDevicePath, struct stat& aInfo)
    {
    const int tmpDescriptor = open(TDevicePath(aDevicePath).Ptr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (tmpDescriptor < 0)
        {
        return nullptr;
        }
    FILE* tmpFile = nullptr;
    if (fstat(tmpDescriptor, &aInfo) != 0 || !S_ISREG(aInfo.st_mode)
        || (tmpFile = fdopen(tmpDescriptor, "rb")) == nullptr)
        {
        close(tmpDescriptor);
        return nullptr;
        }
    setvbuf(tmpFile, nullptr, _IONBF, 0);
    return tmpFile;
    }

// True when the file of aInfo is the marked one, grown or as it was.
bool GrewSince(const struct stat& aInfo, const TOv2Mark& aMark)
    {
    return static_cast<uint64_t>(aInfo.st_dev) == aMark.iDevice && static_cast<uint64_t>(aInfo.st_ino) == aMark.iInode
           && static_cast<int64_t>(aInfo.st_size) >= aMark.iSize;
    }
}

bool Ov2StreamHoldsPoi(FILE* aStream, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    return aStream != nullptr && aName != nullptr && ScanStream(aStream, aLongitude, aLatitude, aName) == EOv2Found;
    }


bool Ov2FileHoldsPoi(const char* aDevicePath, int32_t aLongitude, int32_t aLatitude, const char* aName)
    {
    return Ov2FileHoldsPoiSince(aDevicePath, nullptr, aLongitude, aLatitude, aName);
    }

bool Ov2FileMark(const char* aDevicePath, TOv2Mark& aMark)
    {
    struct stat tmpInfo;
    if (stat(TDevicePath(aDevicePath).Ptr(), &tmpInfo) != 0 || !S_ISREG(tmpInfo.st_mode))
        {
        return false;
        }
    aMark.iDevice = static_cast<uint64_t>(tmpInfo.st_dev);
    aMark.iInode = static_cast<uint64_t>(tmpInfo.st_ino);
    aMark.iSize = static_cast<int64_t>(tmpInfo.st_size);
    return true;
    }

bool Ov2FileHoldsPoiSince(const char* aDevicePath, const TOv2Mark* aMark, int32_t aLongitude, int32_t aLatitude,
                          const char* aName)
    {
    struct stat tmpInfo;
    FILE* tmpFile = aName != nullptr ? OpenCategoryFile(aDevicePath, tmpInfo) : nullptr;
    if (tmpFile == nullptr)
        {
        return false;
        }
    EOv2Scan tmpScan = EOv2Unreadable;
    if (aMark != nullptr && GrewSince(tmpInfo, *aMark) && fseeko(tmpFile, static_cast<off_t>(aMark->iSize), SEEK_SET) == 0)
        {
        tmpScan = ScanStream(tmpFile, aLongitude, aLatitude, aName);
        }
    if (tmpScan == EOv2Unreadable && fseeko(tmpFile, 0, SEEK_SET) == 0)
        {
        // From the start: a scan after the mark that met no record
        // boundary did not start at one.
        tmpScan = ScanStream(tmpFile, aLongitude, aLatitude, aName);
        }
    fclose(tmpFile);
    return tmpScan == EOv2Found;
    }

bool Ov2Coordinate(const char* aText, int32_t& aValue)
    {
    if (aText == nullptr || aText[0] == '\0')
        {
        return false;
        }
    const char* tmpEnd = nullptr;
    double tmpValue = 0.0;
    return ReadDecimal(aText, tmpValue, &tmpEnd) && *tmpEnd == '\0' && RoundToInt32(tmpValue, aValue);
    }
