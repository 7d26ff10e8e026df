/*
 * Collects one root and one output path from the command line, then has WriteScreenShot turn the
 * frame buffer under that root into the file. Missing or surplus paths end the command before the
 * device root is switched. Failures while drawing or saving come back as text in a caller's buffer
 * and are printed here.
 */
#include <stdio.h>

#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/ShotImage.h"
#include "tools/sim/support/SimArguments.h"

// fieldmark-sim shot --root DIR OUT.png: the frame buffer of the root as an
// upright PNG.
int SimShot(int aArgc, char** aArgv)
    {
    CSimArguments tmpArguments("shot", aArgc, aArgv);
    const char* tmpOut = nullptr;
    while (tmpArguments.More())
        {
        const char* tmpFile = nullptr;
        if (tmpArguments.Root())
            {
            continue;
            }
        if (tmpArguments.Positional(tmpFile))
            {
            // A second file name is refused at once, so it never quietly replaces the first.
            if (tmpOut != nullptr)
                {
                return tmpArguments.Refuse("only one output file is taken (usage: shot --root DIR OUT.png)");
                }
            tmpOut = tmpFile;
            continue;
            }
        tmpArguments.RefuseUnknown();
        }
    if (tmpArguments.RootPath() == nullptr)
        {
        return tmpArguments.Refuse("missing --root DIR (usage: shot --root DIR OUT.png)");
        }
    if (tmpOut == nullptr)
        {
        return tmpArguments.Refuse("missing OUT.png (usage: shot --root DIR OUT.png)");
        }
    if (!tmpArguments.CheckRoot())
        {
        return tmpArguments.Exit();
        }
    char tmpError[512];
    // Declared outside the block so that the result outlasts tmpScope, which covers just the one
    // call that needs the root.
    bool tmpWritten = false;
        {
        const TDeviceRootScope tmpScope(tmpArguments.RootPath());
        tmpWritten = WriteScreenShot(tmpOut, tmpError, sizeof(tmpError));
        }
    if (!tmpWritten)
        {
        fprintf(stderr, "fieldmark-sim: shot: %s\n", tmpError);
        return KSimExitFailure;
        }
    return KSimExitOk;
    }
