#ifndef FIELDMARK_TOOLS_SIMARGUMENTS_H
#define FIELDMARK_TOOLS_SIMARGUMENTS_H

#include <stdarg.h>

// The one argument reader of fieldmark-sim's subcommands. A subcommand takes
// its arguments in a loop:
//
//   CSimArguments tmpArguments("tap", aArgc, aArgv);
//   while (tmpArguments.More())
//       {
//       if (tmpArguments.Root() || tmpArguments.Number("--scale", 1, 8, tmpScale) || ...)
//           continue;
//       tmpArguments.RefuseUnknown();
//       }
//   if (!tmpArguments.CheckRoot())
//       return tmpArguments.Exit();
//
// Every refusal prints one line, "fieldmark-sim: <command>: <problem>", on
// standard error and ends the loop; Exit() is then the exit code:
// KSimExitUsage for bad usage, KSimExitFailure for a root that is not there.
class CSimArguments
    {
public:
    CSimArguments(const char* aCommand, int aArgc, char** aArgv);
    CSimArguments(const CSimArguments&) = delete;
    CSimArguments& operator=(const CSimArguments&) = delete;

    // True while arguments are left and nothing has been refused.
    bool More() const;
    // The argument that comes next (null at the end).
    const char* Peek() const;

    // Takes the next argument when it is the flag aName.
    bool Flag(const char* aName);
    // Takes the option aName and its value; a missing value is refused.
    bool Value(const char* aName, const char*& aValue);
    // Takes the option aName and a whole decimal number from aMin to aMax;
    // anything else as its value is refused.
    bool Number(const char* aName, long aMin, long aMax, long& aValue);
    // Takes "--root DIR".
    bool Root();
    // Takes the next argument when it is not an option ("-" and negative
    // numbers count as values).
    bool Positional(const char*& aValue);
    // Refuses the next argument as unknown.
    void RefuseUnknown();

    // Refuses with a one-line problem (printf-style, no line end); returns
    // Exit().
    int Refuse(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    // Refuses with a problem that is not bad usage (exit code 1).
    int Fail(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    bool Refused() const { return iExit >= 0; }
    int Exit() const;

    // After the loop: nothing refused, --root given and short enough to be a
    // device root. Refuses otherwise.
    bool RequireRoot();
    // As RequireRoot, and the root is an existing folder.
    bool CheckRoot();
    // The --root value (null when not given).
    const char* RootPath() const { return iRoot; }

private:
    bool IsNamed(const char* aName) const;
    int Report(int aExit, const char* aFormat, va_list aArguments);

    const char* iCommand;
    int iArgc;
    char** iArgv;
    int iAt;
    const char* iRoot;
    int iExit; // -1 while nothing has been refused
    };

// A whole decimal number from aMin to aMax, all of aText; false otherwise.
bool ReadWholeNumber(const char* aText, long aMin, long aMax, long& aValue);

#endif
