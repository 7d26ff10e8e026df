/*
 * Builds a POI record byte by byte with shifts, so the bytes come out the same whatever the host's
 * byte order.
 */
#include "tools/captures/Ov2Record.h"

#include <string.h>

namespace
{
void PutLittle32(std::string& aOut, uint32_t aValue)
    {
    for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
        {
        aOut += static_cast<char>((aValue >> (8 * tmpByte)) & 0xFFu);
        }
    }
}

bool AppendOv2PoiRecord(std::string& aOut, int32_t aLongitude, int32_t aLatitude, const char* aName, size_t aLength)
    {
    if (memchr(aName, '\0', aLength) != nullptr || aLength > UINT32_MAX - KOv2PoiHeaderSize - 1)
        {
        return false;
        }
    aOut += static_cast<char>(KOv2SimplePoiType);
    // The length counts the type byte and the NUL too: an 11-byte name gives 13 + 11 + 1 = 25.
    PutLittle32(aOut, static_cast<uint32_t>(KOv2PoiHeaderSize + aLength + 1));
    PutLittle32(aOut, static_cast<uint32_t>(aLongitude));
    PutLittle32(aOut, static_cast<uint32_t>(aLatitude));
    aOut.append(aName, aLength);
    aOut += '\0';
    return true;
    }
