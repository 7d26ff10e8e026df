#include "dava/CGOInputReader.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "dava/DAVAUtil.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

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
    return static_cast<int16_t>(static_cast<uint16_t>(aBytes[0] | (aBytes[1] << 8)));
    }

int Distance(int aFirst, int aSecond)
    {
    return aFirst > aSecond ? aFirst - aSecond : aSecond - aFirst;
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
    : iTouchDevice(-1), iRemoteDevice(-1)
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
    if (tmpPressure == ReadSigned16(iLastTouch) && Distance(tmpX, ReadSigned16(iLastTouch + 2)) <= KJitter &&
        Distance(tmpY, ReadSigned16(iLastTouch + 4)) <= KJitter)
        {
        return false;
        }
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
    aKey = MapRemoteKey(tmpRecord[KRemoteKeyByte]);
    return true;
    }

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
    static CGOInputReader tmpReader(KTouchDevice, KRemoteDevice);
    return tmpReader;
    }
