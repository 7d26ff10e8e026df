#include "tools/sim/support/InitDeviceRoot.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

#ifndef FIELDMARK_APPFOLDER_DIR
// Takes effect only when the build has not defined the macro; DefaultAppFolder falls back on it.
#define FIELDMARK_APPFOLDER_DIR ""
#endif

// The header's extern declarations give these two constants external linkage; without that
// include, const would make them local to this file. The trailing '/' matters because the category
// file name is appended directly to the map folder.
const char KInitMapFolder[] = "/mnt/sdcard/Map/";
// A GGA and an RMC sentence for the same time and position, each ended by CR LF. NMEA packs
// degrees and minutes together: 5127.0550,N is 51 degrees 27.0550 minutes, about 51.45092, and
// 00007.6470,W is about -0.12745. The two hex digits after '*' are an XOR over the characters
// between '$' and '*', so changing a field means recomputing them.
const char KInitGpsStream[] =
    "$GPGGA,123519.000,5127.0550,N,00007.6470,W,1,08,0.9,35.0,M,47.0,M,,*74\r\n"
    "$GPRMC,123519.000,A,5127.0550,N,00007.6470,W,030.5,271.3,220626,,,A*71\r\n";

namespace
{
// Reads errno, so it must be called right after the failing call, before any other call can change
// it. Callers that detect a problem without a failing system call set errno themselves first.
std::string Describe(const std::string& aWhat, const std::string& aPath)
    {
    return aWhat + " " + aPath + ": " + strerror(errno);
    }

bool MakeFolders(const std::string& aPath, std::string& aError)
    {
    // Makes each leading part in turn, parents first. For "/r/dev/x" the parts are "/", "/r" and
    // "/r/dev"; the full path is left to the mkdir after the loop. EEXIST is the normal result for
    // the parts already there.
    for (size_t tmpSlash = 1; tmpSlash != std::string::npos; tmpSlash = aPath.find('/', tmpSlash + 1))
        {
        const std::string tmpPart = aPath.substr(0, tmpSlash);
        if (!tmpPart.empty() && mkdir(tmpPart.c_str(), 0755) != 0 && errno != EEXIST)
            {
            aError = Describe("cannot create", tmpPart);
            return false;
            }
        }
    struct stat tmpStat;
    // An existing path is accepted only if it is a folder; stat follows links, so a link to a
    // folder counts as one.
    if (mkdir(aPath.c_str(), 0755) != 0 && (stat(aPath.c_str(), &tmpStat) != 0 || !S_ISDIR(tmpStat.st_mode)))
        {
        aError = Describe("cannot create the folder", aPath);
        return false;
        }
    return true;
    }

// Writes a regular file. A FIFO or device in its place is left alone when
// aKeepSpecial is set (writing to it could block), else it is an error.
bool WriteFile(const std::string& aPath, const std::string& aContent, bool aKeepSpecial, std::string& aError)
    {
    struct stat tmpStat;
    // lstat looks at the entry itself, so a symbolic link counts as not regular and is not written
    // through.
    if (lstat(aPath.c_str(), &tmpStat) == 0 && !S_ISREG(tmpStat.st_mode))
        {
        if (aKeepSpecial && !S_ISDIR(tmpStat.st_mode))
            {
            return true;
            }
        // The lstat above succeeded and left no useful errno, so one is set for Describe to print.
        errno = EEXIST;
        aError = Describe("not a regular file:", aPath);
        return false;
        }
    FILE* tmpFile = fopen(aPath.c_str(), "wb");
    if (tmpFile == nullptr)
        {
        aError = Describe("cannot write", aPath);
        return false;
        }
    const bool tmpWritten = fwrite(aContent.data(), 1, aContent.size(), tmpFile) == aContent.size();
    // Output is buffered, so a full disk may show up only at fclose. It stands first in the
    // condition so that the file is closed even after a short write.
    if (fclose(tmpFile) != 0 || !tmpWritten)
        {
        aError = Describe("cannot write", aPath);
        return false;
        }
    return true;
    }

// Succeeds without touching the entry when a FIFO, regular file or character device is already
// there; a folder, link or other type is an error.
bool MakeFifo(const std::string& aPath, std::string& aError)
    {
    struct stat tmpStat;
    if (lstat(aPath.c_str(), &tmpStat) == 0)
        {
        if (S_ISFIFO(tmpStat.st_mode) || S_ISREG(tmpStat.st_mode) || S_ISCHR(tmpStat.st_mode))
            {
            return true; // a stand-in is there already
            }
        errno = EEXIST;
        aError = Describe("not a FIFO:", aPath);
        return false;
        }
    if (mkfifo(aPath.c_str(), 0600) != 0)
        {
        aError = Describe("cannot create the FIFO", aPath);
        return false;
        }
    return true;
    }

// Replaces aTarget's content, as "wb" truncates it. On failure a partly written target stays
// behind.
bool CopyFile(const std::string& aSource, const std::string& aTarget, std::string& aError)
    {
    FILE* tmpIn = fopen(aSource.c_str(), "rb");
    if (tmpIn == nullptr)
        {
        aError = Describe("cannot read", aSource);
        return false;
        }
    FILE* tmpOut = fopen(aTarget.c_str(), "wb");
    if (tmpOut == nullptr)
        {
        // The message is built before fclose, which could overwrite the errno of the failed fopen.
        aError = Describe("cannot write", aTarget);
        fclose(tmpIn);
        return false;
        }
    char tmpChunk[65536];
    size_t tmpRead = 0;
    bool tmpOk = true;
    while (tmpOk && (tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpIn)) > 0)
        {
        tmpOk = fwrite(tmpChunk, 1, tmpRead, tmpOut) == tmpRead;
        }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    tmpOk = ferror(tmpIn) == 0 && tmpOk;
    fclose(tmpIn);
    if (fclose(tmpOut) != 0 || !tmpOk)
        {
        aError = Describe("cannot copy to", aTarget);
        return false;
        }
    return true;
    }

// Copies the files and folders of aSource into aTarget, replacing files of
// the same name and keeping any other file already there.
bool CopyTree(const std::string& aSource, const std::string& aTarget, std::string& aError)
    {
    if (!MakeFolders(aTarget, aError))
        {
        return false;
        }
    DIR* tmpDir = opendir(aSource.c_str());
    if (tmpDir == nullptr)
        {
        aError = Describe("cannot read the folder", aSource);
        return false;
        }
    bool tmpOk = true;
    for (dirent* tmpEntry = readdir(tmpDir); tmpOk && tmpEntry != nullptr; tmpEntry = readdir(tmpDir))
        {
        const std::string tmpName = tmpEntry->d_name;
        // Following these two entries would recurse into the same folder or its parent without
        // end.
        if (tmpName == "." || tmpName == "..")
            {
            continue;
            }
        const std::string tmpFrom = aSource + "/" + tmpName;
        const std::string tmpTo = aTarget + "/" + tmpName;
        struct stat tmpStat;
        // stat follows links, so linked files and folders are copied as their contents. Entries
        // that are neither file nor folder are passed over silently.
        if (stat(tmpFrom.c_str(), &tmpStat) != 0)
            {
            aError = Describe("cannot read", tmpFrom);
            tmpOk = false;
            }
        else if (S_ISDIR(tmpStat.st_mode))
            {
            tmpOk = CopyTree(tmpFrom, tmpTo, aError);
            }
        else if (S_ISREG(tmpStat.st_mode))
            {
            tmpOk = CopyFile(tmpFrom, tmpTo, aError);
            }
        }
    closedir(tmpDir);
    return tmpOk;
    }

// The host path of a device path under the current root, without a
// trailing '/'.
std::string HostPath(const char* aDevicePath)
    {
    // The text is copied into the string while the temporary TDevicePath still exists; keeping the
    // bare pointer would leave it dangling.
    std::string tmpPath = TDevicePath(aDevicePath).Ptr();
    while (tmpPath.size() > 1 && tmpPath.back() == '/')
        {
        tmpPath.pop_back();
        }
    return tmpPath;
    }

// The host path of the folder that holds aDevicePath.
std::string FolderOf(const char* aDevicePath)
    {
    const std::string tmpPath = HostPath(aDevicePath);
    return tmpPath.substr(0, tmpPath.rfind('/'));
    }

bool IsFile(const std::string& aPath)
    {
    struct stat tmpStat;
    return stat(aPath.c_str(), &tmpStat) == 0 && S_ISREG(tmpStat.st_mode);
    }
}

std::string DefaultAppFolder()
    {
    const char* tmpOverride = getenv("FIELDMARK_APPFOLDER");
    // A variable that is set but empty counts as unset.
    if (tmpOverride != nullptr && tmpOverride[0] != '\0')
        {
        return tmpOverride;
        }
    return FIELDMARK_APPFOLDER_DIR;
    }

bool InitDeviceRoot(const TInitOptions& aOptions, std::string& aError)
    {
    const std::string& tmpApp = aOptions.iAppFolder;
    if (tmpApp.empty() || !IsFile(tmpApp + "/Kestrel.ttf") || !IsFile(tmpApp + "/icons/Roadwatchcameras.bmp"))
        {
        aError = "no generated application folder at '" + tmpApp
            + "' (build the fieldmark-appfolder target, or set FIELDMARK_APPFOLDER)";
        return false;
        }
    const TDeviceRootScope tmpScope(aOptions.iRoot.c_str());
    if (!tmpScope.IsSet())
        {
        aError = "the device root path is too long: " + aOptions.iRoot;
        return false;
        }
    const std::string tmpSize = std::to_string(aOptions.iWidth) + "," + std::to_string(aOptions.iHeight) + "\n";
    const std::string tmpFrame(static_cast<size_t>(aOptions.iWidth) * aOptions.iHeight * 2, '\0');
    std::string tmpMapFile("\0\0\0\0", 4);
    tmpMapFile += KInitMapFolder;
    tmpMapFile += '\0';
    return MakeFolders(FolderOf(KFrameBufferDevice), aError) && MakeFolders(HostPath(KFrameBufferInfoFolder), aError)
        && MakeFolders(HostPath(KDeviceInfoFolder), aError) && MakeFolders(HostPath(KSdkMessageFolder), aError)
        && MakeFolders(HostPath(KInitMapFolder), aError)
        && WriteFile(HostPath(KFrameBufferDevice), tmpFrame, false, aError)
        && WriteFile(HostPath(KFrameBufferVirtualSizeFile), tmpSize, false, aError)
        && WriteFile(HostPath(KFrameBufferBitsPerPixelFile), "16\n", false, aError)
        && MakeFifo(HostPath(KTouchDevice), aError) && MakeFifo(HostPath(KRemoteDevice), aError)
        && WriteFile(HostPath(KGpsPipeDevice), aOptions.iGpsStream.empty() ? KInitGpsStream : aOptions.iGpsStream,
                     true, aError)
        && WriteFile(HostPath(KModelIdFile), std::to_string(aOptions.iModel) + "\n", false, aError)
        && CopyTree(tmpApp, HostPath(KAppFolder), aError)
        && WriteFile(HostPath(KCurrentMapFile), tmpMapFile, false, aError);
    }
