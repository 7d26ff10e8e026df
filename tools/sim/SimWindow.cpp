#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'window' subcommand is built.
int SimWindow(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'window' is not available in this build\n");
    return KSimExitFailure;
    }
