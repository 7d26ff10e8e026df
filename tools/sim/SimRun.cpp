#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "app/Application.h"
#include "app/CKeptCaptures.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/SimCommands.h"

// fieldmark-sim run --root DIR [--first-retry-ms MS] [--reply-timeout-ms MS]:
// the capture application itself, in this process, with every device path
// under DIR, until "Exit program". --first-retry-ms shortens the wait before
// a kept capture goes out again (the longest wait stays 180 times that) and
// --reply-timeout-ms the wait for a reply, so that demos and soak runs need
// not wait the device's 10 and 30 seconds.
int SimRun(int aArgc, char** aArgv)
    {
    const char* tmpRoot = 0;
    CKeptCaptures::TTiming tmpTiming = KeptCaptures().Timing();
    unsigned int tmpReplyTimeout = ReplyTimeoutMilliseconds();
    for (int tmpIndex = 0; tmpIndex < aArgc; ++tmpIndex)
        {
        const bool tmpRetry = strcmp(aArgv[tmpIndex], "--first-retry-ms") == 0;
        if (tmpRetry || strcmp(aArgv[tmpIndex], "--reply-timeout-ms") == 0)
            {
            char* tmpEnd = 0;
            const long tmpMs = tmpIndex + 1 < aArgc ? strtol(aArgv[tmpIndex + 1], &tmpEnd, 10) : 0;
            if (tmpEnd == 0 || *tmpEnd != '\0' || tmpMs < 1 || tmpMs > 3600000)
                {
                char tmpMessage[128];
                snprintf(tmpMessage, sizeof(tmpMessage), "run: %s needs a number of milliseconds (1 to 3600000)",
                         aArgv[tmpIndex]);
                return SimUsageError(tmpMessage);
                }
            if (tmpRetry)
                {
                tmpTiming.iFirstRetryMs = tmpMs;
                tmpTiming.iLongestRetryMs = static_cast<int64_t>(tmpMs) * 180;
                }
            else
                {
                tmpReplyTimeout = static_cast<unsigned int>(tmpMs);
                }
            ++tmpIndex;
            continue;
            }
        if (strcmp(aArgv[tmpIndex], "--root") == 0)
            {
            if (tmpIndex + 1 >= aArgc)
                {
                return SimUsageError("run: --root needs a folder");
                }
            tmpRoot = aArgv[++tmpIndex];
            continue;
            }
        char tmpMessage[128];
        snprintf(tmpMessage, sizeof(tmpMessage), "run: unknown argument '%.60s'", aArgv[tmpIndex]);
        return SimUsageError(tmpMessage);
        }
    if (tmpRoot == 0 || tmpRoot[0] == '\0')
        {
        return SimUsageError("run: missing --root DIR");
        }
    struct stat tmpStat;
    if (stat(tmpRoot, &tmpStat) != 0 || !S_ISDIR(tmpStat.st_mode))
        {
        fprintf(stderr, "fieldmark-sim: run: device root '%s' is not a folder\n", tmpRoot);
        return KSimExitFailure;
        }
    const TDeviceRootScope tmpScope(tmpRoot);
    if (!tmpScope.IsSet())
        {
        fprintf(stderr, "fieldmark-sim: run: device root '%.60s...' is too long\n", tmpRoot);
        return KSimExitFailure;
        }
    // Without a frame buffer the display code would stop the program at its
    // first picture; say so plainly instead.
    struct stat tmpFrameBuffer;
    const TDevicePath tmpFrameBufferPath(KFrameBufferDevice);
    if (stat(tmpFrameBufferPath.Ptr(), &tmpFrameBuffer) != 0)
        {
        fprintf(stderr, "fieldmark-sim: run: no frame buffer at %s (lay out the root with 'fieldmark-sim init')\n",
                tmpFrameBufferPath.Ptr());
        return KSimExitFailure;
        }
    KeptCaptures().SetTiming(tmpTiming);
    SetReplyTimeout(tmpReplyTimeout);
    return RunApplication() == 0 ? KSimExitOk : KSimExitFailure;
    }
