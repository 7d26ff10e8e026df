// The process's device root and the resolver that puts it in front of
// every fixed device path; TDeviceRootScope sets it and puts the previous
// one back.
#include "lib/DeviceRoot.h"

#include <string.h>

namespace
{
char gDeviceRoot[KMaxDeviceRootSize] = "";
}

bool SetDeviceRoot(const char* aRoot)
    {
    if (aRoot == nullptr)
        {
        gDeviceRoot[0] = '\0';
        return true;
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
    memcpy(gDeviceRoot, aRoot, tmpLength);
    gDeviceRoot[tmpLength] = '\0';
    return true;
    }

const char* DeviceRoot()
    {
    return gDeviceRoot;
    }

const char* ResolveDevicePath(const char* aDevicePath, char* aOut, int aSize)
    {
    if (aOut == nullptr || aSize <= 0)
        {
        return aOut;
        }
    aOut[0] = '\0';
    if (aDevicePath == nullptr)
        {
        return aOut;
        }
    const size_t tmpRootLength = aDevicePath[0] == '/' ? strlen(gDeviceRoot) : 0;
    const size_t tmpPathLength = strlen(aDevicePath);
    if (tmpRootLength + tmpPathLength + 1 > static_cast<size_t>(aSize))
        {
        return aOut;
        }
    memcpy(aOut, gDeviceRoot, tmpRootLength);
    memcpy(aOut + tmpRootLength, aDevicePath, tmpPathLength + 1);
    return aOut;
    }

TDevicePath::TDevicePath(const char* aDevicePath)
    {
    ResolveDevicePath(aDevicePath, iPath, sizeof(iPath));
    }

TDeviceRootScope::TDeviceRootScope(const char* aRoot)
    {
    memcpy(iPrevious, gDeviceRoot, sizeof(iPrevious));
    iSet = SetDeviceRoot(aRoot);
    }

TDeviceRootScope::~TDeviceRootScope()
    {
    SetDeviceRoot(iPrevious);
    }
