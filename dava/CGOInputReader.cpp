// The touch screen and the remote control: 8-byte records read without
// blocking, jitter of a held pen suppressed, nothing delivered while another
// process owns the screen; WaitForInput waits with poll where it can.
#include "dava/CGOInputReader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dava/DAVAUtil.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"

namespace
{
const char KInputPrefix[] = "IN";
const int KJitter = 4;
const int KRemoteKeyByte = 5;
const int KRemoteKeys[] = {8, 5, 1, 4, 9, 7, 3, 2, 10, 6};

int OpenDevice(const char* aDeviceName, int aFlags)
    {
    if (aDeviceName == nullptr)
        {
        return -1;
        }
    return open(TDevicePath(aDeviceName).Ptr(), aFlags);
    }

int ReadSigned16(const unsigned char* aBytes)
    {
    // The low byte comes first, and the 16-bit cast restores the sign: bytes 0xFE 0xFF make
    // 0xFFFE, which is -2.
    return static_cast<int16_t>(static_cast<uint16_t>(aBytes[0] | (aBytes[1] << 8)));
    }

int Distance(int aFirst, int aSecond)
    {
    return aFirst > aSecond ? aFirst - aSecond : aSecond - aFirst;
    }

// True for a descriptor that poll can wait on: a regular file always reads
// as ready, even at its end.
bool IsWaitable(int aDevice)
    {
    struct stat tmpInfo;
    return aDevice >= 0 && fstat(aDevice, &tmpInfo) == 0 && (S_ISCHR(tmpInfo.st_mode) || S_ISFIFO(tmpInfo.st_mode));
    }

// Milliseconds from now until aEnd on the program's clock; 0 once it is past.
int64_t MillisecondsUntil(TMonotonicTime aEnd)
    {
    const TMonotonicTime tmpNow = MonotonicClock();
    return tmpNow >= aEnd ? 0 : static_cast<int64_t>(aEnd - tmpNow);
    }

void SleepMilliseconds(int64_t aMilliseconds)
    {
    // A deadline already passed gives a negative value, which the unsigned cast would turn into a
    // very long sleep.
    if (aMilliseconds > 0)
        {
        usleep(static_cast<useconds_t>(aMilliseconds * 1000));
        }
    }

// One whole record, or false: a short or failed read is no event.
bool ReadRecord(int aDevice, unsigned char* aRecord)
    {
    if (aDevice < 0)
        {
        return false;
        }
    ssize_t tmpRead = read(aDevice, aRecord, KInputRecordSize);
    return tmpRead == KInputRecordSize;
    }
}

CGOInputReader::CGOInputReader(const char* aTouchDeviceName, const char* aRemoteDeviceName)
    : iTouchDevice(-1), iRemoteDevice(-1), iWaitable(0), iOwnedAtWait(true)
    {
    memset(iLastTouch, 0, sizeof(iLastTouch));
    iTouchDevice = OpenDevice(aTouchDeviceName, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (iTouchDevice < 0)
        {
        iTouchDevice = OpenDevice(aTouchDeviceName, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        }
    if (iTouchDevice < 0)
        {
        PrintOSMessage(KInputPrefix, "Error opening touchscreen device", aTouchDeviceName, errno);
        }
    else
        {
        PrintOSMessage(KInputPrefix, "Touchscreen device opened successfully", aTouchDeviceName, 0);
        }
    iRemoteDevice = OpenDevice(aRemoteDeviceName, O_RDONLY | O_NONBLOCK);
    if (iRemoteDevice < 0)
        {
        PrintOSMessage(KInputPrefix, "Warning: Unable to open remote control device", aRemoteDeviceName, errno);
        }
    else
        {
        PrintOSMessage(KInputPrefix, "Initialized remote control", aRemoteDeviceName, 0);
        }
    iWaitable = (IsWaitable(iTouchDevice) ? KTouchDevice : 0u) | (IsWaitable(iRemoteDevice) ? KRemoteDevice : 0u);
    }

CGOInputReader::~CGOInputReader()
    {
    if (iRemoteDevice >= 0)
        {
        close(iRemoteDevice);
        }
    if (iTouchDevice >= 0)
        {
        close(iTouchDevice);
        }
    }

// False can also mean that a record was read and filtered out, so it does not prove the queue
// empty.
bool CGOInputReader::ReadTouch(TTouchEvent& aEvent)
    {
    if (!IsUIOwner(true))
        {
        return false;
        }
    unsigned char tmpRecord[KInputRecordSize];
    if (!ReadRecord(iTouchDevice, tmpRecord))
        {
        return false;
        }
    const int tmpPressure = ReadSigned16(tmpRecord);
    const int tmpX = ReadSigned16(tmpRecord + 2);
    const int tmpY = ReadSigned16(tmpRecord + 4);
    // Any change of pressure is reported, however small; movement alone must exceed 4 on at least
    // one axis.
    if (tmpPressure == ReadSigned16(iLastTouch) && Distance(tmpX, ReadSigned16(iLastTouch + 2)) <= KJitter &&
        Distance(tmpY, ReadSigned16(iLastTouch + 4)) <= KJitter)
        {
        return false;
        }
    // Only a reported touch becomes the new reference, so slow drift adds up: after 100 is
    // reported, 103 is dropped but 105 is passed on. Updating on each record would hide a slow
    // drag altogether.
    memcpy(iLastTouch, tmpRecord, sizeof(iLastTouch));
    aEvent.iX = tmpX;
    aEvent.iY = tmpY;
    aEvent.iPressure = tmpPressure;
    return true;
    }

bool CGOInputReader::ReadRemote(int& aKey)
    {
    aKey = 0;
    if (!IsUIOwner(true))
        {
        return false;
        }
    unsigned char tmpRecord[KInputRecordSize];
    if (!ReadRecord(iRemoteDevice, tmpRecord))
        {
        return false;
        }
    // A key code outside the table still returns true, with aKey 0, because a record was consumed.
    aKey = MapRemoteKey(tmpRecord[KRemoteKeyByte]);
    return true;
    }

unsigned int CGOInputReader::WaitForInput(unsigned int aDevices, unsigned int aTimeoutMilliseconds)
    {
    const TMonotonicTime tmpEnd = MonotonicClock() + aTimeoutMilliseconds;
    struct pollfd tmpPoll[2];
    unsigned int tmpBits[2];
    int tmpCount = 0;
    iOwnedAtWait = IsUIOwner(true);
    if (iOwnedAtWait)
        {
        const unsigned int tmpWanted = aDevices & iWaitable;
        if ((tmpWanted & KTouchDevice) != 0)
            {
            tmpPoll[tmpCount].fd = iTouchDevice;
            tmpBits[tmpCount++] = KTouchDevice;
            }
        if ((tmpWanted & KRemoteDevice) != 0)
            {
            tmpPoll[tmpCount].fd = iRemoteDevice;
            tmpBits[tmpCount++] = KRemoteDevice;
            }
        }
    while (tmpCount > 0)
        {
        const int64_t tmpLeft = MillisecondsUntil(tmpEnd);
        if (tmpLeft <= 0)
            {
            return 0;
            }
        for (int tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            tmpPoll[tmpAt].events = POLLIN;
            tmpPoll[tmpAt].revents = 0;
            }
        const int tmpReady = poll(tmpPoll, static_cast<nfds_t>(tmpCount), static_cast<int>(tmpLeft));
        if (tmpReady == 0)
            {
            return 0;
            }
        if (tmpReady < 0)
            {
            if (errno == EINTR)
                {
                continue;
                }
            break;
            }
        unsigned int tmpResult = 0;
        int tmpKept = 0;
        for (int tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            if ((tmpPoll[tmpAt].revents & POLLIN) != 0)
                {
                tmpResult |= tmpBits[tmpAt];
                }
            if ((tmpPoll[tmpAt].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
                {
                // Still quiet: keep waiting on it. A hang-up without data (a
                // FIFO whose writer went) would end every wait at once.
                tmpPoll[tmpKept] = tmpPoll[tmpAt];
                tmpBits[tmpKept++] = tmpBits[tmpAt];
                }
            }
        if (tmpResult != 0)
            {
            return tmpResult;
            }
        tmpCount = tmpKept;
        }
    SleepMilliseconds(MillisecondsUntil(tmpEnd));
    return 0;
    }

namespace
{
// One pipe's capacity on Linux: more than a burst of taps can queue.
const int KMaxDiscardBytes = 65536;

void DiscardRecords(int aDevice)
    {
    unsigned char tmpChunk[64 * KInputRecordSize];
    // Stops when the queue is empty, since a non-blocking read then fails, or once the limit is
    // reached, so that a source which never runs dry cannot hold the caller.
    for (int tmpDiscarded = 0; aDevice >= 0 && tmpDiscarded < KMaxDiscardBytes;)
        {
        const ssize_t tmpRead = read(aDevice, tmpChunk, sizeof(tmpChunk));
        if (tmpRead <= 0)
            {
            return;
            }
        tmpDiscarded += static_cast<int>(tmpRead);
        }
    }
}

// Works without asking IsUIOwner and leaves the last reported touch as it is, so the next touch is
// still compared with it.
void CGOInputReader::DiscardQueued()
    {
    DiscardRecords(iTouchDevice);
    DiscardRecords(iRemoteDevice);
    }

// Codes count from 1, so code 3 takes index 2; 0 and 11 lie outside the ten entries and give 0.
int CGOInputReader::MapRemoteKey(unsigned int aKeyCode)
    {
    const unsigned int tmpCount = sizeof(KRemoteKeys) / sizeof(KRemoteKeys[0]);
    if (aKeyCode < 1 || aKeyCode > tmpCount)
        {
        return 0;
        }
    return KRemoteKeys[aKeyCode - 1];
    }

CGOInputReader& GetInputReader()
    {
    // Outside the class these two names are the device paths, not the bit values that the member
    // functions use under the same names.
    static CGOInputReader tmpReader(KTouchDevice, KRemoteDevice);
    return tmpReader;
    }
