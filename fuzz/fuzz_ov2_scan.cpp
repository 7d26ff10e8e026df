// The read-only category-file scan before a resubmission: any bytes must be
// scanned to their end or to the first record that cannot be read, without
// reading past a buffer or looping; a POI appended whole after a file that
// scans to its end is found.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/Ov2PoiScan.h"

namespace
{
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }

bool Scan(const std::string& aBytes, const char* aName)
    {
    if (aBytes.empty())
        {
        return false;
        }
    FILE* tmpStream = fmemopen(const_cast<char*>(aBytes.data()), aBytes.size(), "rb");
    Require(tmpStream != nullptr);
    const bool tmpFound = Ov2StreamHoldsPoi(tmpStream, 1151667, 4811730, aName);
    fclose(tmpStream);
    return tmpFound;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const std::string tmpBytes(reinterpret_cast<const char*>(aData), aSize);
    Scan(tmpBytes, "Gatso 30 mph !01x!");
    // The same bytes followed by the POI: found unless a record before it
    // cannot be read (then the scan stops there, which is allowed).
    const std::string tmpName = "fuzz-probe";
    std::string tmpPoi(1, '\x02');
    const uint32_t tmpLength = static_cast<uint32_t>(13 + tmpName.size() + 1);
    const uint32_t tmpValues[3] = {tmpLength, 1151667u, 4811730u};
    for (uint32_t tmpValue : tmpValues)
        {
        for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
            {
            tmpPoi.push_back(static_cast<char>(tmpValue >> (8 * tmpAt)));
            }
        }
    tmpPoi += tmpName + std::string(1, '\0');
    Require(Scan(tmpPoi, tmpName.c_str()));
    Scan(tmpBytes + tmpPoi, tmpName.c_str());
    return 0;
    }
