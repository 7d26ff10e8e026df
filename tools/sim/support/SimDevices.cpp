/*
 * Feeds the simulated devices under the current device root. A GPS sentence replaces the whole
 * file by a rename, while touch records go in a single write to a device entry that must already
 * exist. Nothing is kept between calls.
 */
#include "tools/sim/support/SimDevices.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

const char KSimRmcWithFix[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const char KSimRmcWithoutFix[] = "$GPRMC,123519.000,V,4807.0380,N,01131.0000,E,,,230394,,*6A\r\n";

namespace
{
void PutLe16(unsigned char* aOut, int aValue)
    {
    // Only the low 16 bits are kept: -1 is stored as FF FF.
    const unsigned int tmpValue = static_cast<unsigned int>(aValue) & 0xFFFFu;
    aOut[0] = static_cast<unsigned char>(tmpValue & 0xFFu);
    aOut[1] = static_cast<unsigned char>(tmpValue >> 8);
    }
}

int WriteGpsSentence(bool aFix)
    {
    const TDevicePath tmpPath(KGpsPipeDevice);
    struct stat tmpStat;
    // lstat looks at the entry itself, so a symbolic link is removed and its target left alone.
    if (lstat(tmpPath.Ptr(), &tmpStat) == 0 && !S_ISREG(tmpStat.st_mode))
        {
        unlink(tmpPath.Ptr());
        }
    // Written aside and renamed, so a reader never sees half a sentence.
    char tmpTemporary[KMaxDevicePathSize + 8];
    // The temporary file sits in the same folder, because rename cannot cross file systems.
    snprintf(tmpTemporary, sizeof(tmpTemporary), "%s.new", tmpPath.Ptr());
    FILE* tmpFile = fopen(tmpTemporary, "wb");
    if (tmpFile == nullptr)
        {
        return -1;
        }
    const char* tmpSentence = aFix ? KSimRmcWithFix : KSimRmcWithoutFix;
    const bool tmpWritten = fputs(tmpSentence, tmpFile) >= 0;
    // The order matters: the file is closed in every case, and renamed only after a complete write
    // and close.
    if (fclose(tmpFile) != 0 || !tmpWritten || rename(tmpTemporary, tmpPath.Ptr()) != 0)
        {
        unlink(tmpTemporary);
        return -1;
        }
    return 0;
    }

int WriteTouchRecords(const TSimTouch* aTouches, int aCount)
    {
    if (aCount <= 0 || aCount > 64)
        {
        errno = EINVAL;
        return -1;
        }
    unsigned char tmpRecords[64 * 8];
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        unsigned char* tmpRecord = tmpRecords + 8 * tmpIndex;
        PutLe16(tmpRecord, aTouches[tmpIndex].iPressure);
        PutLe16(tmpRecord + 2, aTouches[tmpIndex].iX);
        PutLe16(tmpRecord + 4, aTouches[tmpIndex].iY);
        // The buffer is not initialised, so the last two bytes must be set as well.
        PutLe16(tmpRecord + 6, 0);
        }
    const int tmpDevice = open(TDevicePath(KTouchDevice).Ptr(), O_WRONLY | O_NONBLOCK | O_APPEND);
    if (tmpDevice < 0)
        {
        return -1;
        }
    // The largest batch is 64 * 8 = 512 bytes, the least that POSIX guarantees a pipe to take in
    // one piece, so records from two writers do not mix.
    const size_t tmpSize = static_cast<size_t>(aCount) * 8;
    ssize_t tmpWritten;
    do
        {
        tmpWritten = write(tmpDevice, tmpRecords, tmpSize);
        } while (tmpWritten < 0 && errno == EINTR);
    // close may change errno, so the write's own error is saved first.
    const int tmpError = errno;
    close(tmpDevice);
    if (tmpWritten != static_cast<ssize_t>(tmpSize))
        {
        // A short write sets no errno, so one is supplied.
        errno = tmpWritten < 0 ? tmpError : EAGAIN;
        return -1;
        }
    return 0;
    }
