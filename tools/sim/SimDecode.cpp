#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'decode' subcommand is built.
int SimDecode(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'decode' is not available in this build\n");
    return KSimExitFailure;
    }
