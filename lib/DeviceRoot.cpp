// The process's device root and the resolver that puts it in front of
// every fixed device path; TDeviceRootScope sets it and puts the previous
// one back.
#include "lib/DeviceRoot.h"

#include <string.h>

namespace
{
char gDeviceRoot[KMaxDeviceRootSize] = "";
// Kept with the root, so that a path is not preceded by a measuring of it.
size_t gDeviceRootLength = 0;
unsigned int gDeviceRootGeneration = 1;
}

bool SetDeviceRoot(const char* aRoot)
    {
    if (aRoot == nullptr)
        {
        aRoot = "";
        }
    size_t tmpLength = strlen(aRoot);
    while (tmpLength > 0 && aRoot[tmpLength - 1] == '/')
        {
        --tmpLength;
        }
    if (tmpLength >= sizeof(gDeviceRoot))
        {
        return false;
        }
    if (tmpLength == gDeviceRootLength && memcmp(gDeviceRoot, aRoot, tmpLength) == 0)
        {
        return true; // the same root: paths resolved under it still hold
        }
    memcpy(gDeviceRoot, aRoot, tmpLength);
    gDeviceRoot[tmpLength] = '\0';
    gDeviceRootLength = tmpLength;
    ++gDeviceRootGeneration;
    return true;
    }

const char* DeviceRoot()
    {
    return gDeviceRoot;
    }

unsigned int DeviceRootGeneration()
    {
    return gDeviceRootGeneration;
    }

const char* ResolveDevicePath(const char* aDevicePath, char* aOut, int aSize)
    {
    return ResolveDevicePath(aDevicePath, aDevicePath != nullptr ? static_cast<int>(strlen(aDevicePath)) : 0, aOut,
                             aSize);
    }

const char* ResolveDevicePath(const char* aDevicePath, int aLength, char* aOut, int aSize)
    {
    if (aOut == nullptr || aSize <= 0)
        {
        return aOut;
        }
    aOut[0] = '\0';
    if (aDevicePath == nullptr || aLength <= 0)
        {
        return aOut;
        }
    const size_t tmpRootLength = aDevicePath[0] == '/' ? gDeviceRootLength : 0;
    const size_t tmpPathLength = static_cast<size_t>(aLength);
    if (tmpRootLength + tmpPathLength + 1 > static_cast<size_t>(aSize))
        {
        return aOut;
        }
    memcpy(aOut, gDeviceRoot, tmpRootLength);
    memcpy(aOut + tmpRootLength, aDevicePath, tmpPathLength);
    aOut[tmpRootLength + tmpPathLength] = '\0';
    return aOut;
    }

TDevicePath::TDevicePath(const char* aDevicePath)
    {
    ResolveDevicePath(aDevicePath, iPath, sizeof(iPath));
    }

TDeviceRootScope::TDeviceRootScope(const char* aRoot)
    {
    // The old root must be saved before SetDeviceRoot overwrites it.
    memcpy(iPrevious, gDeviceRoot, sizeof(iPrevious));
    iSet = SetDeviceRoot(aRoot);
    }

TDeviceRootScope::~TDeviceRootScope()
    {
    SetDeviceRoot(iPrevious);
    }
