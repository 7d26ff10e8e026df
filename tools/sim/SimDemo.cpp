#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'demo' subcommand is built.
int SimDemo(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'demo' is not available in this build\n");
    return KSimExitFailure;
    }
