// The device build's fieldmark-sim: only `run --root DIR`, the capture
// application with every device path under DIR. The end-to-end captures run
// it under qemu-arm against the host's simulated navigation application.
#include <string.h>

#include "tools/sim/SimCommands.h"

int main(int aArgc, char** aArgv)
    {
    if (aArgc < 2 || strcmp(aArgv[1], "run") != 0)
        {
        return SimUsageError("this build has only: fieldmark-sim run --root DIR");
        }
    if (SimPrintHelp("run", aArgc - 2, aArgv + 2))
        {
        return KSimExitOk;
        }
    return SimRun(aArgc - 2, aArgv + 2);
    }
