/*
 * Prints one prefixed line to stderr and returns the usage exit code.
 */
#include <stdio.h>

#include "tools/sim/SimCommands.h"

int SimUsageError(const char* aText)
    {
    fprintf(stderr, "fieldmark-sim: %s\n", aText);
    return KSimExitUsage;
    }
