#ifndef FIELDMARK_TOOLS_SIMPROCESS_H
#define FIELDMARK_TOOLS_SIMPROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

// Child processes of the host tool: another fieldmark-sim subcommand run as a
// process of its own, and its orderly end.

// Starts this very program (/proc/self/exe) with aArguments (without
// argv[0]). aOutput, when not empty, receives the child's standard output and
// error (appended). Returns the child's pid, or -1 with errno set.
pid_t StartSelf(const std::vector<std::string>& aArguments, const std::string& aOutput);

// The same for the program at aProgram (argv[0] is aProgram): how tests and
// benchmarks start the built fieldmark-sim.
pid_t StartProgram(const std::string& aProgram, const std::vector<std::string>& aArguments, const std::string& aOutput);

// Waits for aPid (a child) to end: its exit code, or -1 when it did not exit
// by itself (or is no child).
int WaitChild(pid_t aPid);

// Waits up to aMilliseconds for aPid to end by itself; then SIGTERM, then
// after another second SIGKILL. Returns the exit status (as waitpid gives
// it), or -1.
int StopChild(pid_t aPid, int aMilliseconds);

// True while aPid (a child) is still running; reaps it when it has ended and
// stores its waitpid status in aStatus.
bool ChildRunning(pid_t aPid, int* aStatus);

#endif
