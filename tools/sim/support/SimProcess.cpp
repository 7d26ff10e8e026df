/*
 * Starts, watches and ends child processes. Both start functions share one fork and exec routine,
 * which returns the pid in the parent and never returns in the child. Each child should then be
 * reaped once, after which its pid must not be used again. WaitChild gives a plain exit code,
 * while ChildRunning and StopChild give the raw waitpid status.
 */
#include "tools/sim/support/SimProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "lib/MonotonicClock.h"

namespace
{
pid_t Start(const char* aPath, const char* aName, const std::vector<std::string>& aArguments, const std::string& aOutput)
    {
    // The array only borrows the strings' memory and must end in a null pointer for execv.
    std::vector<char*> tmpArgv;
    tmpArgv.push_back(const_cast<char*>(aName));
    for (const std::string& tmpArgument : aArguments)
        {
        tmpArgv.push_back(const_cast<char*>(tmpArgument.c_str()));
        }
    tmpArgv.push_back(nullptr);

    // Text still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    const pid_t tmpPid = fork();
    // A failed fork leaves here too, with -1.
    if (tmpPid != 0)
        {
        return tmpPid;
        }
    // Child: no standard input; output where asked.
    const int tmpNull = open("/dev/null", O_RDONLY);
    if (tmpNull >= 0)
        {
        dup2(tmpNull, 0);
        close(tmpNull);
        }
    if (!aOutput.empty())
        {
        const int tmpLog = open(aOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (tmpLog >= 0)
            {
            dup2(tmpLog, 1);
            dup2(tmpLog, 2);
            close(tmpLog);
            }
        }
    execv(aPath, tmpArgv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and WaitChild reports 127.
    _exit(127);
    }
}

pid_t StartSelf(const std::vector<std::string>& aArguments, const std::string& aOutput)
    {
    return Start("/proc/self/exe", "fieldmark-sim", aArguments, aOutput);
    }

pid_t StartProgram(const std::string& aProgram, const std::vector<std::string>& aArguments, const std::string& aOutput)
    {
    return Start(aProgram.c_str(), aProgram.c_str(), aArguments, aOutput);
    }

int WaitChild(pid_t aPid)
    {
    int tmpStatus = 0;
    // waitpid takes zero or a negative pid as a group or any child, so these are refused first.
    if (aPid <= 0 || waitpid(aPid, &tmpStatus, 0) != aPid || !WIFEXITED(tmpStatus))
        {
        return -1;
        }
    return WEXITSTATUS(tmpStatus);
    }

bool ChildRunning(pid_t aPid, int* aStatus)
    {
    int tmpStatus = 0;
    // The result is 0 while the child runs and -1 on error; an error counts as not running, with
    // status -1.
    const pid_t tmpDone = waitpid(aPid, &tmpStatus, WNOHANG);
    if (tmpDone == 0)
        {
        return true;
        }
    if (aStatus != nullptr)
        {
        *aStatus = tmpDone == aPid ? tmpStatus : -1;
        }
    return false;
    }

int StopChild(pid_t aPid, int aMilliseconds)
    {
    if (aPid <= 0)
        {
        return -1;
        }
    int tmpStatus = -1;
    // With a wait of 0 the loop is skipped and SIGTERM goes out at once.
    const TMonotonicTime tmpDeadline = MonotonicClock() + aMilliseconds;
    while (MonotonicClock() < tmpDeadline)
        {
        if (!ChildRunning(aPid, &tmpStatus))
            {
            // The child is reaped by now, so no signal may follow: its pid could already belong to
            // another process.
            return tmpStatus;
            }
        usleep(10000);
        }
    kill(aPid, SIGTERM);
    const TMonotonicTime tmpKillAt = MonotonicClock() + 1000;
    while (MonotonicClock() < tmpKillAt)
        {
        if (!ChildRunning(aPid, &tmpStatus))
            {
            return tmpStatus;
            }
        usleep(10000);
        }
    // SIGKILL cannot be caught or ignored, so the wait below may block.
    kill(aPid, SIGKILL);
    if (waitpid(aPid, &tmpStatus, 0) != aPid)
        {
        return -1;
        }
    return tmpStatus;
    }
