#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "lib/DeviceRoot.h"
#include "tools/sim/support/ShotImage.h"
#include "tools/sim/SimCommands.h"

// fieldmark-sim shot --root DIR OUT.png: the frame buffer of the root as an
// upright PNG.
int SimShot(int aArgc, char** aArgv)
    {
    const char* tmpRoot = nullptr;
    const char* tmpOut = nullptr;
    for (int tmpIndex = 0; tmpIndex < aArgc; ++tmpIndex)
        {
        const char* tmpArgument = aArgv[tmpIndex];
        if (strcmp(tmpArgument, "--root") == 0)
            {
            if (tmpIndex + 1 >= aArgc)
                {
                return SimUsageError("shot: --root needs a folder");
                }
            tmpRoot = aArgv[++tmpIndex];
            }
        else if (tmpArgument[0] == '-' && tmpArgument[1] != '\0')
            {
            char tmpMessage[128];
            snprintf(tmpMessage, sizeof(tmpMessage), "shot: unknown option '%.60s'", tmpArgument);
            return SimUsageError(tmpMessage);
            }
        else if (tmpOut == nullptr)
            {
            tmpOut = tmpArgument;
            }
        else
            {
            return SimUsageError("shot: only one output file is taken (usage: shot --root DIR OUT.png)");
            }
        }
    if (tmpRoot == nullptr || tmpRoot[0] == '\0')
        {
        return SimUsageError("shot: missing --root DIR (usage: shot --root DIR OUT.png)");
        }
    if (tmpOut == nullptr)
        {
        return SimUsageError("shot: missing OUT.png (usage: shot --root DIR OUT.png)");
        }
    struct stat tmpStat;
    if (stat(tmpRoot, &tmpStat) != 0 || !S_ISDIR(tmpStat.st_mode))
        {
        fprintf(stderr, "fieldmark-sim: shot: no device root folder at %s\n", tmpRoot);
        return KSimExitFailure;
        }
    char tmpError[512];
    bool tmpWritten = false;
        {
        const TDeviceRootScope tmpScope(tmpRoot);
        if (!tmpScope.IsSet())
            {
            return SimUsageError("shot: the --root path is too long");
            }
        tmpWritten = WriteScreenShot(tmpOut, tmpError, sizeof(tmpError));
        }
    if (!tmpWritten)
        {
        fprintf(stderr, "fieldmark-sim: shot: %s\n", tmpError);
        return KSimExitFailure;
        }
    return KSimExitOk;
    }
