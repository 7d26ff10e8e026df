#include <stdio.h>
#include <string.h>

#include "tools/sim/SimCommands.h"

namespace
{
struct TSimCommand
    {
    const char* iName;
    int (*iMain)(int, char**);
    const char* iUsage;
    };

const TSimCommand KCommands[] = {
    {"init", SimInit, "init --root DIR [--size 320x240|480x272] [--model N]"},
    {"run", SimRun, "run --root DIR [--first-retry-ms MS] [--reply-timeout-ms MS]"},
    {"nav", SimNav, "nav --root DIR ... (see fieldmark-sim nav --help)"},
    {"tap", SimTap, "tap --root DIR X Y"},
    {"shot", SimShot, "shot --root DIR OUT.png"},
    {"demo", SimDemo, "demo [--out DIR]"},
    {"decode", SimDecode, "decode FILE... [--format csv|gpx|geojson|osm|ov2] [--no-merge] [--out FILE]"},
    {"window", SimWindow, "window --root DIR [--scale N] [--app-pid PID] [--quit-after SECONDS]"},
};

void PrintUsage(FILE* aStream)
    {
    fprintf(aStream, "usage: fieldmark-sim COMMAND [OPTIONS]\n");
    for (const TSimCommand& tmpCommand : KCommands)
        {
        fprintf(aStream, "  fieldmark-sim %s\n", tmpCommand.iUsage);
        }
    }
}

int main(int aArgc, char** aArgv)
    {
    if (aArgc < 2)
        {
        PrintUsage(stderr);
        return SimUsageError("missing command");
        }
    if (strcmp(aArgv[1], "--help") == 0 || strcmp(aArgv[1], "-h") == 0)
        {
        PrintUsage(stdout);
        return KSimExitOk;
        }
    for (const TSimCommand& tmpCommand : KCommands)
        {
        if (strcmp(aArgv[1], tmpCommand.iName) == 0)
            {
            return tmpCommand.iMain(aArgc - 2, aArgv + 2);
            }
        }
    char tmpMessage[128];
    snprintf(tmpMessage, sizeof(tmpMessage), "unknown command '%.60s'", aArgv[1]);
    return SimUsageError(tmpMessage);
    }
