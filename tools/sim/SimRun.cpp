#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'run' subcommand is built.
int SimRun(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'run' is not available in this build\n");
    return KSimExitFailure;
    }
