#ifndef FIELDMARK_TOOLS_SIMCOMMANDS_H
#define FIELDMARK_TOOLS_SIMCOMMANDS_H

// The subcommands of fieldmark-sim, one file each (Sim<Name>.cpp). Each takes
// the arguments after its name and returns the exit code: 0 success, 2 bad
// usage (after a one-line message naming the problem), 1 any other failure.

#include <stdio.h>

const int KSimExitOk = 0;
const int KSimExitFailure = 1;
const int KSimExitUsage = 2;

int SimInit(int aArgc, char** aArgv);
int SimRun(int aArgc, char** aArgv);
int SimNav(int aArgc, char** aArgv);
int SimTap(int aArgc, char** aArgv);
int SimShot(int aArgc, char** aArgv);
int SimDemo(int aArgc, char** aArgv);
int SimDecode(int aArgc, char** aArgv);
int SimWindow(int aArgc, char** aArgv);

// Prints "fieldmark-sim: <aText>" on standard error and returns KSimExitUsage.
int SimUsageError(const char* aText);

// The usage line of aCommand ("tap --root DIR X Y, ..."); null for a command
// there is none of.
const char* SimCommandUsage(const char* aCommand);
// Every command's usage line, for `fieldmark-sim --help`.
void SimPrintUsages(FILE* aStream);
// When aArgv (aArgc arguments after the command) asks for --help or -h:
// prints aCommand's usage on standard output and returns true.
bool SimPrintHelp(const char* aCommand, int aArgc, char** aArgv);

#endif
