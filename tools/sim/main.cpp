/*
 * Looks up the first argument in KCommands and returns what that command's function returns, after
 * giving --help its chance; no command or an unknown one ends in a usage error.
 */
#include <stdio.h>
#include <string.h>

#include "tools/sim/SimCommands.h"

namespace
{
struct TSimCommand
    {
    const char* iName;
    int (*iMain)(int, char**);
    };

const TSimCommand KCommands[] = {
    {"init", SimInit}, {"run", SimRun}, {"nav", SimNav}, {"tap", SimTap},
    {"shot", SimShot}, {"demo", SimDemo}, {"decode", SimDecode}, {"window", SimWindow},
};
}

int main(int aArgc, char** aArgv)
    {
    if (aArgc < 2)
        {
        SimPrintUsages(stderr);
        return SimUsageError("missing command");
        }
    if (strcmp(aArgv[1], "--help") == 0 || strcmp(aArgv[1], "-h") == 0)
        {
        SimPrintUsages(stdout);
        return KSimExitOk;
        }
    for (const TSimCommand& tmpCommand : KCommands)
        {
        if (strcmp(aArgv[1], tmpCommand.iName) == 0)
            {
            // nav explains its many options itself.
            if (strcmp(tmpCommand.iName, "nav") != 0 && SimPrintHelp(tmpCommand.iName, aArgc - 2, aArgv + 2))
                {
                return KSimExitOk;
                }
            // The program and command names are dropped: "fieldmark-sim tap --root d 5 6" has six
            // arguments, and SimTap gets four, starting at --root.
            return tmpCommand.iMain(aArgc - 2, aArgv + 2);
            }
        }
    // %.60s cuts a long word, so the closing quote still fits the buffer.
    char tmpMessage[128];
    snprintf(tmpMessage, sizeof(tmpMessage), "unknown command '%.60s'", aArgv[1]);
    return SimUsageError(tmpMessage);
    }
