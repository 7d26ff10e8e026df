/*
 * Walks a subcommand's arguments with one cursor, iAt, and reports only the first problem. A match
 * moves the cursor past the option and its value. A refusal sets iExit; from then on More() is
 * false, the taking methods match nothing, and further refusals neither print nor change the exit
 * code. The root is only stored during the loop and is checked afterwards.
 */
#include "tools/sim/support/SimArguments.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"

namespace
{
// Longest part of an argument quoted in a message.
const int KQuotedSize = 60;

bool IsOption(const char* aText)
    {
    // A dash followed by anything but a digit makes an option: "-x" and "-.5" are options, "-5" is
    // a value.
    return aText[0] == '-' && aText[1] != '\0' && (aText[1] < '0' || aText[1] > '9');
    }
}

bool ReadWholeNumber(const char* aText, long aMin, long aMax, long& aValue)
    {
    // strtol would skip a leading space and accept a plus sign, so both are turned away first. A
    // minus passes, for ranges that reach below zero.
    if (aText == nullptr || aText[0] == '\0' || aText[0] == ' ' || aText[0] == '+')
        {
        return false;
        }
    char* tmpEnd = nullptr;
    errno = 0;
    const long tmpValue = strtol(aText, &tmpEnd, 10);
    // Text without digits leaves tmpEnd at its start and fails the end check. An overflow shows in
    // errno, which strtol sets but never clears, hence the reset above. On failure aValue keeps
    // its old value.
    if (errno != 0 || *tmpEnd != '\0' || tmpValue < aMin || tmpValue > aMax)
        {
        return false;
        }
    aValue = tmpValue;
    return true;
    }

CSimArguments::CSimArguments(const char* aCommand, int aArgc, char** aArgv)
    : iCommand(aCommand), iArgc(aArgc), iArgv(aArgv), iAt(0), iRoot(nullptr), iExit(-1)
    {
    }

bool CSimArguments::More() const
    {
    return !Refused() && iAt < iArgc;
    }

const char* CSimArguments::Peek() const
    {
    // Unlike More(), this still returns the current argument after a refusal.
    return iAt < iArgc ? iArgv[iAt] : nullptr;
    }

bool CSimArguments::IsNamed(const char* aName) const
    {
    return More() && strcmp(iArgv[iAt], aName) == 0;
    }

bool CSimArguments::Flag(const char* aName)
    {
    if (!IsNamed(aName))
        {
        return false;
        }
    ++iAt;
    return true;
    }

bool CSimArguments::Value(const char* aName, const char*& aValue)
    {
    if (!IsNamed(aName))
        {
        return false;
        }
    // Whatever follows is taken as the value, even if it looks like an option: "--name --root"
    // yields "--root".
    if (iAt + 1 >= iArgc)
        {
        Refuse("%s needs a value", aName);
        return false;
        }
    aValue = iArgv[iAt + 1];
    iAt += 2;
    return true;
    }

bool CSimArguments::Number(const char* aName, long aMin, long aMax, long& aValue)
    {
    const char* tmpText = nullptr;
    if (!Value(aName, tmpText))
        {
        return false;
        }
    // The cursor is already past the bad value here. The false result looks like a mismatch to the
    // caller, but the refusal keeps later calls in the same chain from matching.
    if (!ReadWholeNumber(tmpText, aMin, aMax, aValue))
        {
        Refuse("%s needs a whole number from %ld to %ld, not '%.*s'", aName, aMin, aMax, KQuotedSize, tmpText);
        return false;
        }
    return true;
    }

bool CSimArguments::Root()
    {
    if (!IsNamed("--root"))
        {
        return false;
        }
    if (iAt + 1 >= iArgc)
        {
        Refuse("--root needs a folder");
        return false;
        }
    iRoot = iArgv[iAt + 1];
    iAt += 2;
    return true;
    }

bool CSimArguments::Positional(const char*& aValue)
    {
    if (!More() || IsOption(iArgv[iAt]))
        {
        return false;
        }
    aValue = iArgv[iAt++];
    return true;
    }

void CSimArguments::RefuseUnknown()
    {
    if (More())
        {
        // The cursor stays where it is; it is the refusal that ends the caller's loop.
        Refuse("unknown argument '%.*s'", KQuotedSize, iArgv[iAt]);
        }
    }

int CSimArguments::Report(int aExit, const char* aFormat, va_list aArguments)
    {
    if (Refused())
        {
        return Exit();
        }
    fprintf(stderr, "fieldmark-sim: %s: ", iCommand);
    vfprintf(stderr, aFormat, aArguments);
    fputc('\n', stderr);
    iExit = aExit;
    return iExit;
    }

int CSimArguments::Refuse(const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpExit = Report(KSimExitUsage, aFormat, tmpArguments);
    va_end(tmpArguments);
    return tmpExit;
    }

int CSimArguments::Fail(const char* aFormat, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpExit = Report(KSimExitFailure, aFormat, tmpArguments);
    va_end(tmpArguments);
    return tmpExit;
    }

int CSimArguments::Exit() const
    {
    return Refused() ? iExit : KSimExitOk;
    }

bool CSimArguments::RequireRoot()
    {
    if (Refused())
        {
        return false;
        }
    // An empty --root value counts as missing.
    if (iRoot == nullptr || iRoot[0] == '\0')
        {
        Refuse("missing --root DIR");
        return false;
        }
    if (strlen(iRoot) >= static_cast<size_t>(KMaxDeviceRootSize))
        {
        Refuse("the --root path is too long for a device root");
        return false;
        }
    return true;
    }

bool CSimArguments::CheckRoot()
    {
    if (!RequireRoot())
        {
        return false;
        }
    struct stat tmpStat;
    // stat follows symbolic links, so a link to a folder is accepted.
    if (stat(iRoot, &tmpStat) != 0 || !S_ISDIR(tmpStat.st_mode))
        {
        Fail("device root '%s' is not a folder", iRoot);
        return false;
        }
    return true;
    }
