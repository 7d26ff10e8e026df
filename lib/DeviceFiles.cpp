// File operations on device paths: the path resolved through the device
// root, deleting, the directory check, a new file written whole, and the
// outcomes described.
#include "lib/DeviceFiles.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

const char* ResolvePath(TString& aPath, char* aOut, int aSize)
    {
    // The string's own bytes, buffer or view, are never written: a view's
    // text often is a string literal.
    return ResolveDevicePath(aPath.Ptr(), aPath.ByteLength(), aOut, aSize);
    }

const char* DescribeFileResult(EFileResult aResult)
    {
    switch (aResult)
        {
        case EFileOk:
            return "done";
        case EFileRefused:
            return "refused by the file system";
        case EFileShortWrite:
            return "written short";
        }
    return "unknown file result";
    }

EFileResult DeleteFile(TString& aPath)
    {
    char tmpPath[KMaxDevicePathSize];
    ResolvePath(aPath, tmpPath, sizeof(tmpPath));
    return unlink(tmpPath) == 0 ? EFileOk : EFileRefused;
    }

int IsReadableDirectory(TString& aPath)
    {
    char tmpPath[KMaxDevicePathSize];
    ResolvePath(aPath, tmpPath, sizeof(tmpPath));
    struct stat tmpInfo;
    if (stat(tmpPath, &tmpInfo) != 0 || !S_ISDIR(tmpInfo.st_mode))
        {
        return 0;
        }
    return access(tmpPath, R_OK) == 0 ? 1 : 0;
    }

EFileResult WriteNewFile(TString& aPath, const void* aData, int aLength)
    {
    char tmpPath[KMaxDevicePathSize];
    ResolvePath(aPath, tmpPath, sizeof(tmpPath));
    // A name that cannot be removed (a folder, say) makes the exclusive
    // create fail: nothing else is ever written.
    unlink(tmpPath);
    const int tmpFile = open(tmpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
    if (tmpFile < 0)
        {
        return EFileRefused;
        }
    const bool tmpWhole = aLength >= 0 && WriteWhole(tmpFile, aData, static_cast<size_t>(aLength))
                          && fsync(tmpFile) == 0;
    if (close(tmpFile) != 0 || !tmpWhole)
        {
        unlink(tmpPath);
        return EFileShortWrite;
        }
    return EFileOk;
    }
