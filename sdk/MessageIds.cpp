// The process-wide message id counter and its note in the message folder.
#include "sdk/MessageIds.h"

#include <fcntl.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "lib/CDurableFile.h"
#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{
const uint32_t KMaxMessageId = INT32_MAX;
// 2024-01-01 00:00:00 UTC: seconds since then stay below INT32_MAX until 2092.
const int64_t KClockEpoch = 1704067200;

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
// of 4 bytes within range. Whatever else stands there (a FIFO, a device)
// gives no note: a read without blocking of at most 4 bytes, no link followed.
uint32_t ReadNote()
    {
    const int tmpFile = open(TDevicePath(KMessageIdMarkFile).Ptr(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    uint32_t tmpEnd = 0;
    if (tmpFile >= 0 && ReadWhole(tmpFile, &tmpEnd, sizeof(tmpEnd)) != sizeof(tmpEnd))
        {
        tmpEnd = 0;
        }
    if (tmpFile >= 0)
        {
        close(tmpFile);
        }
    return tmpEnd <= KMaxMessageId ? tmpEnd : 0;
    }

// Notes aEnd as a new file under a temporary name, renamed over the note
// (lib/CDurableFile), so a link or anything else under either name is
// replaced, never written through. A note that cannot be written leaves the
// clock to keep a restart's ids apart.
void WriteNote(uint32_t aEnd)
    {
    WriteFileDurably(KMessageIdMarkFile, &aEnd, sizeof(aEnd), true);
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
