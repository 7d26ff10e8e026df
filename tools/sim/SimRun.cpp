#include <stdio.h>
#include <sys/stat.h>

#include "app/Application.h"
#include "app/CKeptCaptures.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/SimArguments.h"

// fieldmark-sim run --root DIR [--first-retry-ms MS] [--reply-timeout-ms MS]:
// the capture application itself, in this process, with every device path
// under DIR, until "Exit program". --first-retry-ms shortens the wait before
// a kept capture goes out again (the longest wait stays 180 times that) and
// --reply-timeout-ms the wait for a reply, so that demos and soak runs need
// not wait the device's 10 and 30 seconds.
int SimRun(int aArgc, char** aArgv)
    {
    CKeptCaptures::TTiming tmpTiming = CKeptCaptures::KProductTiming;
    unsigned int tmpReplyTimeout = KReplyTimeoutMilliseconds;
    CSimArguments tmpArguments("run", aArgc, aArgv);
    while (tmpArguments.More())
        {
        long tmpMs = 0;
        if (tmpArguments.Number("--first-retry-ms", 1, 3600000, tmpMs))
            {
            tmpTiming.iFirstRetryMs = tmpMs;
            tmpTiming.iLongestRetryMs = static_cast<int64_t>(tmpMs) * 180;
            continue;
            }
        if (tmpArguments.Number("--reply-timeout-ms", 1, 3600000, tmpMs))
            {
            tmpReplyTimeout = static_cast<unsigned int>(tmpMs);
            continue;
            }
        if (!tmpArguments.Root())
            {
            tmpArguments.RefuseUnknown();
            }
        }
    if (!tmpArguments.RequireRoot())
        {
        return tmpArguments.Exit();
        }
    // A folder that holds none of the device tree was never laid out.
    const char* tmpRoot = tmpArguments.RootPath();
    struct stat tmpFolder;
    if (stat(tmpRoot, &tmpFolder) != 0 || !S_ISDIR(tmpFolder.st_mode))
        {
        return tmpArguments.Fail("there is no folder '%s': lay out a device root there with 'fieldmark-sim init --root %s'",
                                 tmpRoot, tmpRoot);
        }
    const TDeviceRootScope tmpScope(tmpRoot);
    struct stat tmpPart;
    if (stat(TDevicePath("/dev").Ptr(), &tmpPart) != 0 && stat(TDevicePath(KSdkMessageFolder).Ptr(), &tmpPart) != 0
        && stat(TDevicePath(KAppFolder).Ptr(), &tmpPart) != 0)
        {
        return tmpArguments.Fail("'%s' is not a device root: lay one out with 'fieldmark-sim init --root %s'", tmpRoot,
                                 tmpRoot);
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
    return RunApplication(tmpTiming, tmpReplyTimeout) == 0 ? KSimExitOk : KSimExitFailure;
    }
