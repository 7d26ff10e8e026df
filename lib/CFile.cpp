// The stdio file layer on device paths: opening (through the device root),
// line reads, writes that report short ones, and the path operations beside
// it (delete, directory checks).
#include "lib/CFile.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

// aPath is not const because the buffer case may store a terminator in it. A view of
// KMaxDevicePathSize bytes or more gives an empty aOut, which the system calls below then fail on.
const char* ResolvePath(TString& aPath, char* aOut, int aSize)
    {
    if ((aPath.Type() & TString::KViewBit) == 0)
        {
        return ResolveDevicePath(aPath.ZeroTerminatedPtr(), aOut, aSize);
        }
    // A view's text belongs to someone else (often a string literal): copy it
    // out rather than store a zero byte into it.
    char tmpText[KMaxDevicePathSize];
    const int tmpLength = aPath.ByteLength();
    if (tmpLength >= static_cast<int>(sizeof(tmpText)))
        {
        // Too long to be a path here; never cut it into a different one.
        if (aOut != nullptr && aSize > 0)
            {
            aOut[0] = 0;
            }
        return aOut;
        }
    memcpy(tmpText, aPath.Ptr(), static_cast<size_t>(tmpLength));
    tmpText[tmpLength] = 0;
    return ResolveDevicePath(tmpText, aOut, aSize);
    }

CFile::CFile()
    : iOpen(0), iSize(-2), iStream(nullptr), iWritten(0)
    {
    }

CFile::~CFile()
    {
    Close();
    }

const char* DescribeFileResult(EFileResult aResult)
    {
    switch (aResult)
        {
        case EFileOk:
            return "done";
        case EFileRefused:
            return "refused by the file system";
        case EFileBadCall:
            return "no open file or no room in the buffer";
        case EFileShortWrite:
            return "written short";
        case EFileEnd:
            return "end of file";
        }
    return "unknown file result";
    }

EFileResult CFile::OpenRead(TString& aPath)
    {
    return Open(aPath, "rb", 0, -1); // size measured once, on first use
    }

EFileResult CFile::OpenWrite(TString& aPath)
    {
    return Open(aPath, "wb", 1, -2); // size never cached while writing
    }

EFileResult CFile::Open(TString& aPath, const char* aMode, int aWritten, int aSizeState)
    {
    Close(); // an object holds one stream at a time
    char tmpPath[KMaxDevicePathSize];
    ResolvePath(aPath, tmpPath, sizeof(tmpPath));
    iWritten = aWritten;
    iStream = fopen(tmpPath, aMode);
    if (iStream == nullptr)
        {
        return EFileRefused;
        }
    iSize = aSizeState;
    iOpen = 1;
    return EFileOk;
    }

int CFile::ReadLine(char* aBuffer, int aSize)
    {
    if (iStream == nullptr || aBuffer == nullptr || aSize < 2)
        {
        return EFileBadCall; // no room for even one byte and the zero byte
        }
    int tmpCount = 0;
    while (tmpCount < aSize - 1)
        {
        const int tmpByte = getc(iStream);
        if (tmpByte == EOF)
            {
            break;
            }
        aBuffer[tmpCount++] = static_cast<char>(tmpByte);
        if (tmpByte == '\n')
            {
            break;
            }
        }
    if (tmpCount == 0)
        {
        return EFileEnd;
        }
    aBuffer[tmpCount] = 0;
    return tmpCount;
    }

EFileResult CFile::Write(const void* aData, int aLength)
    {
    if (aLength == 0)
        {
        return EFileOk;
        }
    if (iStream == nullptr || aData == nullptr || aLength < 0)
        {
        return EFileShortWrite;
        }
    const size_t tmpWritten = fwrite(aData, 1, static_cast<size_t>(aLength), iStream);
    return tmpWritten == static_cast<size_t>(aLength) ? EFileOk : EFileShortWrite;
    }

int CFile::Tell()
    {
    if (iStream == nullptr)
        {
        return KErrNoPosition;
        }
    const long tmpPosition = ftell(iStream);
    // Where long is wider than int, a larger position would be changed by the cast.
    if (tmpPosition < 0 || tmpPosition > INT_MAX)
        {
        return KErrNoPosition;
        }
    return static_cast<int>(tmpPosition);
    }

// Measures by seeking to the end. In state -1 the first good result replaces iSize and answers
// later calls; in state -2 it is measured each time, since writes can change it.
int CFile::Size()
    {
    if (iSize >= 0)
        {
        return iSize;
        }
    const int tmpPosition = Tell();
    if (tmpPosition < 0)
        {
        return KErrNoPosition;
        }
    if (fseek(iStream, 0, SEEK_END) != 0)
        {
        return KErrNoPosition;
        }
    const int tmpSize = Tell();
    // Puts the stream back so that the next read or write continues where it was.
    if (fseek(iStream, tmpPosition, SEEK_SET) != 0)
        {
        return KErrNoPosition;
        }
    if (tmpSize >= 0 && iSize == -1)
        {
        iSize = tmpSize;
        }
    return tmpSize;
    }

void CFile::Close()
    {
    if (iOpen != 1)
        {
        return;
        }
    iSize = -2;
    iOpen = 0;
    if (iStream == nullptr)
        {
        return;
        }
    if (iWritten == 1)
        {
        // fsync covers only what the kernel has, so stdio's buffer must be flushed first.
        fflush(iStream);
        fsync(fileno(iStream));
        }
    fclose(iStream);
    iStream = nullptr;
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
