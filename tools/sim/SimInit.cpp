#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tools/sim/support/InitDeviceRoot.h"
#include "tools/sim/SimCommands.h"

namespace
{
// A whole decimal number from 0 to 1000000.
bool ReadNumber(const char* aText, int& aValue)
    {
    char* tmpEnd = nullptr;
    const long tmpValue = strtol(aText, &tmpEnd, 10);
    if (aText[0] < '0' || aText[0] > '9' || *tmpEnd != '\0' || tmpValue > 1000000)
        {
        return false;
        }
    aValue = static_cast<int>(tmpValue);
    return true;
    }
}

// fieldmark-sim init --root DIR [--size 320x240|480x272] [--model N]
int SimInit(int aArgc, char** aArgv)
    {
    TInitOptions tmpOptions;
    for (int tmpIndex = 0; tmpIndex < aArgc; tmpIndex += 2)
        {
        const char* tmpOption = aArgv[tmpIndex];
        if (strcmp(tmpOption, "--root") != 0 && strcmp(tmpOption, "--size") != 0 && strcmp(tmpOption, "--model") != 0)
            {
            std::string tmpMessage = std::string("init: unknown option '") + tmpOption + "'";
            return SimUsageError(tmpMessage.substr(0, 120).c_str());
            }
        if (tmpIndex + 1 >= aArgc)
            {
            std::string tmpMessage = std::string("init: ") + tmpOption + " needs a value";
            return SimUsageError(tmpMessage.c_str());
            }
        const char* tmpValue = aArgv[tmpIndex + 1];
        if (strcmp(tmpOption, "--root") == 0)
            {
            tmpOptions.iRoot = tmpValue;
            }
        else if (strcmp(tmpOption, "--size") == 0)
            {
            if (strcmp(tmpValue, "320x240") == 0)
                {
                tmpOptions.iWidth = 320;
                tmpOptions.iHeight = 240;
                }
            else if (strcmp(tmpValue, "480x272") == 0)
                {
                tmpOptions.iWidth = 480;
                tmpOptions.iHeight = 272;
                }
            else
                {
                return SimUsageError("init: --size must be 320x240 or 480x272");
                }
            }
        else if (!ReadNumber(tmpValue, tmpOptions.iModel))
            {
            return SimUsageError("init: --model needs a whole number");
            }
        }
    if (tmpOptions.iRoot.empty())
        {
        return SimUsageError("init: --root DIR is required");
        }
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
