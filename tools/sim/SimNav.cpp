#include <stdio.h>

#include "tools/sim/SimCommands.h"

// Placeholder until the 'nav' subcommand is built.
int SimNav(int, char**)
    {
    fprintf(stderr, "fieldmark-sim: 'nav' is not available in this build\n");
    return KSimExitFailure;
    }
