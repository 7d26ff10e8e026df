#ifndef FIELDMARK_TESTS_DEVICETREE_H
#define FIELDMARK_TESTS_DEVICETREE_H

#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

// A device tree under a root folder as tests, fuzz targets and benchmarks
// lay it out and read it, whatever root is set at the time.

// The host path of aDevicePath under the device root aRoot, as the
// program's file-system calls would see it.
inline std::string HostPathUnder(const std::string& aRoot, const std::string& aDevicePath)
    {
    const TDeviceRootScope tmpScope(aRoot.c_str());
    return TDevicePath(aDevicePath.c_str()).Ptr();
    }

// The frame buffer's stand-in under aRoot: aMemory as the device and the geometry
// files holding aVirtualSize ("xres,yres\n") and aBitsPerPixel, as Linux
// writes them; folders are made as needed. False when a file cannot be
// written.
inline bool WriteFrameBufferStandIn(const std::string& aRoot, const std::string& aMemory,
                                    const std::string& aVirtualSize, const std::string& aBitsPerPixel = "16\n")
    {
    const TDeviceRootScope tmpScope(aRoot.c_str());
    const std::pair<const char*, const std::string*> tmpFiles[] = {
        {KFrameBufferDevice, &aMemory},
        {KFrameBufferVirtualSizeFile, &aVirtualSize},
        {KFrameBufferBitsPerPixelFile, &aBitsPerPixel},
    };
    for (const auto& tmpFile : tmpFiles)
        {
        const std::string tmpPath = TDevicePath(tmpFile.first).Ptr();
        for (size_t tmpSlash = tmpPath.find('/', 1); tmpSlash != std::string::npos;
             tmpSlash = tmpPath.find('/', tmpSlash + 1))
            {
            mkdir(tmpPath.substr(0, tmpSlash).c_str(), 0755);
            }
        FILE* tmpOut = fopen(tmpPath.c_str(), "wb");
        if (tmpOut == nullptr)
            {
            return false;
            }
        const bool tmpWritten = fwrite(tmpFile.second->data(), 1, tmpFile.second->size(), tmpOut) == tmpFile.second->size();
        if (fclose(tmpOut) != 0 || !tmpWritten)
            {
            return false;
            }
        }
    return true;
    }

// A black aWidth x aHeight screen of 16 bits a pixel.
inline bool WriteFrameBufferStandIn(const std::string& aRoot, unsigned int aWidth, unsigned int aHeight)
    {
    return WriteFrameBufferStandIn(aRoot, std::string(static_cast<size_t>(aWidth) * aHeight * 2, '\0'),
                                   std::to_string(aWidth) + "," + std::to_string(aHeight) + "\n");
    }

#endif
