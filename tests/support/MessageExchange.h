#ifndef FIELDMARK_TESTS_MESSAGEEXCHANGE_H
#define FIELDMARK_TESTS_MESSAGEEXCHANGE_H

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string.h>

#include <string>
#include <vector>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/MessageIds.h"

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

// The id the next request of this process will carry, as written in file
// names: a test places a reply under it before the request goes out.
inline std::string NextIdText()
    {
    return std::to_string(PeekNextMessageId());
    }

// The names in the message folder aHostFolder (a host path) that belong to
// exchanges: every name but the registration word and the note of ids.
inline std::vector<std::string> ExchangeFilesIn(const std::string& aHostFolder)
    {
    std::vector<std::string> tmpNames;
    DIR* tmpFolder = opendir(aHostFolder.c_str());
    while (const dirent* tmpEntry = tmpFolder != nullptr ? readdir(tmpFolder) : nullptr)
        {
        const std::string tmpName = tmpEntry->d_name;
        if (tmpName != "." && tmpName != ".." && tmpName != KUIRegistrationFile + strlen(KSdkMessageFolder)
            && tmpName != KMessageIdMarkFile + strlen(KSdkMessageFolder))
            {
            tmpNames.push_back(tmpName);
            }
        }
    if (tmpFolder != nullptr)
        {
        closedir(tmpFolder);
        }
    return tmpNames;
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
