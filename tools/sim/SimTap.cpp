#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'tap' subcommand is built.
int SimTap(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'tap' is not available in this build\n");
    return KSimExitFailure;
    }
