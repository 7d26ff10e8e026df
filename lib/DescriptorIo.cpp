// Whole reads and writes on a file descriptor: short transfers continued,
// EINTR retried.
#include "lib/DescriptorIo.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

#include "lib/DeviceRoot.h"
#include "lib/NumberText.h"

namespace
{
// Reads with pread at aOffset + done when aOffset is not negative, else with
// read from the file position.
uint64_t ReadLoop(int aDescriptor, unsigned char* aBuffer, uint64_t aSize, int64_t aOffset)
    {
    uint64_t tmpDone = 0;
    while (tmpDone < aSize)
        {
        const size_t tmpWanted = static_cast<size_t>(aSize - tmpDone);
        const ssize_t tmpRead = aOffset < 0 ? read(aDescriptor, aBuffer + tmpDone, tmpWanted)
                                            : pread(aDescriptor, aBuffer + tmpDone, tmpWanted,
                                                    static_cast<off_t>(static_cast<uint64_t>(aOffset) + tmpDone));
        // An interrupted call moved no bytes, so the same request is repeated with tmpDone
        // unchanged.
        if (tmpRead < 0 && errno == EINTR)
            {
            continue;
            }
        if (tmpRead <= 0)
            {
            break;
            }
        tmpDone += static_cast<uint64_t>(tmpRead);
        }
    return tmpDone;
    }
}

bool WriteWhole(int aDescriptor, const void* aData, size_t aLength)
    {
    const char* tmpData = static_cast<const char*>(aData);
    while (aLength > 0)
        {
        const ssize_t tmpWritten = write(aDescriptor, tmpData, aLength);
        if (tmpWritten < 0 && errno == EINTR)
            {
            continue;
            }
        if (tmpWritten <= 0)
            {
            // Earlier rounds may already have written part of the data; false does not mean that
            // nothing went out.
            return false;
            }
        tmpData += tmpWritten;
        aLength -= static_cast<size_t>(tmpWritten);
        }
    return true;
    }

uint64_t ReadWhole(int aDescriptor, void* aBuffer, uint64_t aSize)
    {
    // The negative offset makes ReadLoop use read(), which advances the file position.
    return ReadLoop(aDescriptor, static_cast<unsigned char*>(aBuffer), aSize, -1);
    }

uint64_t ReadWholeAt(int aDescriptor, void* aBuffer, uint64_t aSize, uint64_t aOffset)
    {
    return ReadLoop(aDescriptor, static_cast<unsigned char*>(aBuffer), aSize, static_cast<int64_t>(aOffset));
    }

int ReadNumbersFile(const char* aDevicePath, char aSeparator, int* aValues, int aCount)
    {
    const int tmpDescriptor = open(TDevicePath(aDevicePath).Ptr(), O_RDONLY | O_NONBLOCK);
    if (tmpDescriptor < 0)
        {
        return -1;
        }
    char tmpText[64];
    const uint64_t tmpLength = ReadWhole(tmpDescriptor, tmpText, sizeof(tmpText) - 1);
    close(tmpDescriptor);
    tmpText[tmpLength] = '\0';
    const char* tmpAt = tmpText;
    int tmpRead = 0;
    while (tmpRead < aCount)
        {
        if (tmpRead > 0)
            {
            if (*tmpAt != aSeparator)
                {
                break;
                }
            ++tmpAt;
            }
        // Blanks and one sign before the digits, as "%d" takes them.
        const char* tmpEnd = nullptr;
        int64_t tmpValue = 0;
        if (!ReadInteger(tmpAt, tmpValue, &tmpEnd) || tmpValue > INT_MAX || tmpValue < INT_MIN)
            {
            break;
            }
        aValues[tmpRead++] = static_cast<int>(tmpValue);
        tmpAt = tmpEnd;
        }
    return tmpRead;
    }
