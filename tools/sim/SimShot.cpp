#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'shot' subcommand is built.
int SimShot(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'shot' is not available in this build\n");
    return KSimExitFailure;
    }
