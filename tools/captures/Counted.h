#ifndef FIELDMARK_TOOLS_COUNTED_H
#define FIELDMARK_TOOLS_COUNTED_H

#include <stddef.h>

#include <string>

// "1 POI", "2 POIs": a count with its word in the singular or the plural.
inline std::string Counted(size_t aCount, const char* aOne, const char* aMany)
    {
    return std::to_string(aCount) + " " + (aCount == 1 ? aOne : aMany);
    }

#endif
