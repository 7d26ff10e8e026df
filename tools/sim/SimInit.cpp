/*
 * Builds the options for a new device root from the command line and hands them to InitDeviceRoot,
 * which lays the root out. Each pass of the loop takes one option, and a bad value is refused
 * through tmpArguments while the loop goes on to the next. Nothing is created until the loop has
 * ended and RequireRoot has agreed. The exit code tells whether the root was made.
 */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "tools/sim/SimCommands.h"
#include "tools/sim/support/InitDeviceRoot.h"
#include "tools/sim/support/SimArguments.h"
#include "tools/sim/support/SimDevices.h"

// fieldmark-sim init --root DIR [--size 320x240|480x272] [--model N]
//                   [--fix LAT,LON[,SPEED,HEADING]]
int SimInit(int aArgc, char** aArgv)
    {
    TInitOptions tmpOptions;
    CSimArguments tmpArguments("init", aArgc, aArgv);
    while (tmpArguments.More())
        {
        // Declared inside the loop so that no value from one option is left over for the next.
        const char* tmpSize = nullptr;
        long tmpModel = 0;
        if (tmpArguments.Root())
            {
            continue;
            }
        if (tmpArguments.Value("--size", tmpSize))
            {
            if (strcmp(tmpSize, "320x240") == 0)
                {
                tmpOptions.iWidth = 320;
                tmpOptions.iHeight = 240;
                }
            else if (strcmp(tmpSize, "480x272") == 0)
                {
                tmpOptions.iWidth = 480;
                tmpOptions.iHeight = 272;
                }
            else
                {
                tmpArguments.Refuse("--size must be 320x240 or 480x272");
                }
            continue;
            }
        const char* tmpFixText = nullptr;
        if (tmpArguments.Value("--fix", tmpFixText))
            {
            TSimFix tmpFix;
            const char* tmpProblem = nullptr;
            if (!ParseSimFix(tmpFixText, tmpFix, tmpProblem))
                {
                // ParseSimFix supplies the reason in tmpProblem, and at most 40 characters of the
                // text are quoted after it.
                tmpArguments.Refuse("%s, not '%.40s'", tmpProblem, tmpFixText);
                continue;
                }
            // The sentence carries the host's time at the moment the option is read.
            tmpOptions.iGpsStream = FormatRmcSentence(tmpFix, time(nullptr));
            continue;
            }
        if (tmpArguments.Number("--model", 0, 1000000, tmpModel))
            {
            tmpOptions.iModel = static_cast<int>(tmpModel);
            continue;
            }
        // Reached only when none of the options above took the argument.
        tmpArguments.RefuseUnknown();
        }
    if (!tmpArguments.RequireRoot())
        {
        return tmpArguments.Exit();
        }
    tmpOptions.iRoot = tmpArguments.RootPath();
    tmpOptions.iAppFolder = DefaultAppFolder();
    std::string tmpError;
    if (!InitDeviceRoot(tmpOptions, tmpError))
        {
        fprintf(stderr, "fieldmark-sim: init: %s\n", tmpError.c_str());
        return KSimExitFailure;
        }
    printf("fieldmark-sim: device root ready in %s (%dx%d, model %d)\n", tmpOptions.iRoot.c_str(), tmpOptions.iWidth,
           tmpOptions.iHeight, tmpOptions.iModel);
    return KSimExitOk;
    }
