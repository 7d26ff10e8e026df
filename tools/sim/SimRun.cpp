#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "app/Application.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"

// fieldmark-sim run --root DIR: the capture application itself, in this
// process, with every device path under DIR, until "Exit program".
int SimRun(int aArgc, char** aArgv)
    {
    const char* tmpRoot = 0;
    for (int tmpIndex = 0; tmpIndex < aArgc; ++tmpIndex)
        {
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
    return RunApplication() == 0 ? KSimExitOk : KSimExitFailure;
    }
