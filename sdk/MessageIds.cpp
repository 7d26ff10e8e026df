// The process-wide message id counter and its note in the message folder.
#include "sdk/MessageIds.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const uint32_t KMaxMessageId = INT32_MAX;
// 2024-01-01 00:00:00 UTC: seconds since then stay below INT32_MAX until 2092.
const int64_t KClockEpoch = 1704067200;
// The note holds one decimal number and a line feed.
const int KNoteSize = 16;
const char KNoteTemporarySuffix[] = ".part";

uint32_t gNextId = 0;       // 0 until the first block is taken
uint32_t gBlockEnd = 0;     // first id past the current block

uint32_t ClockFloor()
    {
    const int64_t tmpSeconds = static_cast<int64_t>(time(nullptr)) - KClockEpoch;
    if (tmpSeconds < 1)
        {
        return 1;
        }
    return tmpSeconds > static_cast<int64_t>(KMaxMessageId) ? KMaxMessageId : static_cast<uint32_t>(tmpSeconds);
    }

// The noted end of the last block any run took, or 0 when there is no note
// that is a regular file holding a plain number within range.
uint32_t ReadNote()
    {
    const int tmpFile = open(TDevicePath(KMessageIdMarkFile).Ptr(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (tmpFile < 0)
        {
        return 0;
        }
    struct stat tmpInfo;
    char tmpText[KNoteSize + 1];
    uint64_t tmpLength = 0;
    if (fstat(tmpFile, &tmpInfo) == 0 && S_ISREG(tmpInfo.st_mode) && tmpInfo.st_size <= KNoteSize)
        {
        tmpLength = ReadWhole(tmpFile, tmpText, KNoteSize);
        }
    close(tmpFile);
    uint64_t tmpValue = 0;
    uint64_t tmpAt = 0;
    for (; tmpAt < tmpLength && tmpText[tmpAt] >= '0' && tmpText[tmpAt] <= '9'; ++tmpAt)
        {
        tmpValue = tmpValue * 10 + static_cast<uint64_t>(tmpText[tmpAt] - '0');
        }
    if (tmpAt == 0 || tmpValue > KMaxMessageId)
        {
        return 0;
        }
    return static_cast<uint32_t>(tmpValue);
    }

// Notes aEnd: a new file under a temporary name, renamed over the note, so a
// link or anything else under either name is replaced, never written through.
void WriteNote(uint32_t aEnd)
    {
    char tmpTemporaryName[KMaxDevicePathSize];
    snprintf(tmpTemporaryName, sizeof(tmpTemporaryName), "%s%s", KMessageIdMarkFile, KNoteTemporarySuffix);
    const TDevicePath tmpTemporary(tmpTemporaryName);
    unlink(tmpTemporary.Ptr());
    const int tmpFile = open(tmpTemporary.Ptr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0644);
    if (tmpFile < 0)
        {
        return;
        }
    char tmpText[KNoteSize + 1];
    const int tmpLength = snprintf(tmpText, sizeof(tmpText), "%u\n", static_cast<unsigned int>(aEnd));
    const bool tmpWritten = WriteWhole(tmpFile, tmpText, static_cast<size_t>(tmpLength));
    close(tmpFile);
    if (!tmpWritten || rename(tmpTemporary.Ptr(), TDevicePath(KMessageIdMarkFile).Ptr()) != 0)
        {
        unlink(tmpTemporary.Ptr());
        }
    }

void StartBlock()
    {
    uint32_t tmpStart = gNextId;
    const uint32_t tmpNoted = ReadNote();
    const uint32_t tmpClock = ClockFloor();
    tmpStart = tmpNoted > tmpStart ? tmpNoted : tmpStart;
    tmpStart = tmpClock > tmpStart ? tmpClock : tmpStart;
    if (tmpStart > KMaxMessageId - KMessageIdBlock)
        {
        // Only a clock past 2092 gets here: start over rather than run past
        // what a signed reader can take.
        tmpStart = 1;
        }
    gNextId = tmpStart;
    gBlockEnd = tmpStart + KMessageIdBlock;
    WriteNote(gBlockEnd);
    }
}

uint32_t PeekNextMessageId()
    {
    if (gNextId == 0 || gNextId >= gBlockEnd)
        {
        StartBlock();
        }
    return gNextId;
    }

uint32_t NextMessageId()
    {
    const uint32_t tmpId = PeekNextMessageId();
    ++gNextId;
    return tmpId;
    }
