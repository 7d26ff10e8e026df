#ifndef FIELDMARK_TESTS_MESSAGEEXCHANGE_H
#define FIELDMARK_TESTS_MESSAGEEXCHANGE_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"

// The other side of the message files for tests, fuzz targets and
// benchmarks.

// The 8 bytes of every marker file, as the link writes them.
inline const std::string KMarkerBytes(KMarkerText, sizeof(KMarkerText));

// A fresh folder named after aName, in memory where the machine has a tmpfs
// (as the message folder is on the device: syncs on a disk would swamp what
// is measured), else under /tmp. Its path, or "" when none can be made.
inline std::string MakeMemoryFolder(const char* aName)
    {
    for (const char* tmpBase : {"/dev/shm/", "/tmp/"})
        {
        std::string tmpTemplate = std::string(tmpBase) + aName + "-XXXXXX";
        if (mkdtemp(&tmpTemplate[0]) != nullptr)
            {
            return tmpTemplate;
            }
        }
    return "";
    }

// A device root for a whole run (fuzz targets, benchmarks): a memory folder
// with the message folder in it, set as the process's root. Its path, or ""
// when it cannot be made.
inline std::string MakeRunRoot(const char* aName)
    {
    const std::string tmpRoot = MakeMemoryFolder(aName);
    if (tmpRoot.empty() || !SetDeviceRoot(tmpRoot.c_str()))
        {
        return "";
        }
    mkdir(TDevicePath("/var").Ptr(), 0755);
    mkdir(TDevicePath(KSdkMessageFolder).Ptr(), 0755);
    return tmpRoot;
    }

// Writes the message of aStem ("nav.Fieldmark.7.1"), aSize bytes of aData,
// and then its marker into the message folder of the current root. False
// when either cannot be written whole.
inline bool WriteMessagePair(const std::string& aStem, const void* aData, size_t aSize)
    {
    const std::string tmpStem = std::string(KSdkMessageFolder) + aStem;
    const std::pair<std::string, std::string> tmpFiles[] = {
        {tmpStem + ".message", std::string(static_cast<const char*>(aData), aSize)},
        {tmpStem + ".finished", KMarkerBytes},
    };
    for (const auto& tmpFile : tmpFiles)
        {
        FILE* tmpOut = fopen(TDevicePath(tmpFile.first.c_str()).Ptr(), "wb");
        if (tmpOut == nullptr)
            {
            return false;
            }
        const bool tmpWritten = fwrite(tmpFile.second.data(), 1, tmpFile.second.size(), tmpOut) == tmpFile.second.size();
        if (fclose(tmpOut) != 0 || !tmpWritten)
            {
            return false;
            }
        }
    return true;
    }

#endif
