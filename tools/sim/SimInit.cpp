#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'init' subcommand is built.
int SimInit(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'init' is not available in this build\n");
    return KSimExitFailure;
    }
