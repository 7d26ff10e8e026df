/*
 * Keeps the help texts in one table and serves them as a single usage line, as the full list, or
 * as the help of one command. The lookups compare the command's name exactly, so a name spelled
 * differently in the table and in the caller finds nothing. SimUsageError stands apart from the
 * table: it prints a given text and returns the usage exit code for the caller to pass on.
 */
#include <stdio.h>
#include <string.h>

#include "tools/sim/SimCommands.h"

// The usage of every subcommand, written once: `fieldmark-sim --help`
// lists them, `fieldmark-sim COMMAND --help` prints one.

namespace
{
// iUsage is printed behind "fieldmark-sim " and so begins with the command's name; iAbout appears
// only in the help of that one command.
struct TSimUsage
    {
    const char* iCommand;
    const char* iUsage;
    const char* iAbout;
    };

const TSimUsage KUsages[] = {
    {"init", "init --root DIR [--size 320x240|480x272] [--model N] [--fix LAT,LON[,SPEED,HEADING]]",
     "lays out a ready device tree in DIR; --fix puts an RMC sentence with that fix on the GPS\n"
     "(degrees, negative south and west; speed in knots, heading in degrees)"},
    {"run", "run --root DIR [--first-retry-ms MS] [--reply-timeout-ms MS]",
     "runs Fieldmark in this process with every device path under DIR, until \"Exit program\""},
    {"nav", "nav --root DIR ... (see fieldmark-sim nav --help)", "the simulated navigation application"},
    {"tap", "tap --root DIR X Y, or tap --root DIR --button N|LABEL",
     "a press and a release at X, Y (screen pixels), or on button N (1 to 6, 7 Cancel) or the\n"
     "button with that label, where the root's layout and rotation put it"},
    {"shot", "shot --root DIR OUT.png, or shot --all OUTDIR",
     "the screen as the user sees it, as a PNG; --all: every page, the dialog and the loading\n"
     "screen in every layout, and contact-sheet.png of them all"},
    {"demo", "demo [--out DIR] [--size 320x240|480x272] [--rotation 0..3]",
     "the whole story on a fresh temporary root: a PNG of every page shown, the POIs read back"},
    {"decode", "decode FILE... [--format csv|gpx|geojson|osm|ov2] [--no-merge] [--out FILE]",
     "reads category files and capture journals, merges the captures of one camera, and writes\n"
     "them for map tools (CSV by default)"},
    {"window", "window --root DIR [--scale N] [--app-pid PID] [--quit-after SECONDS]",
     "the screen in a desktop window; clicks are taps"},
};
}

// Returns null for a name without a row, so a caller that prints the result with %s must pass a
// listed name.
const char* SimCommandUsage(const char* aCommand)
    {
    for (const TSimUsage& tmpUsage : KUsages)
        {
        if (strcmp(tmpUsage.iCommand, aCommand) == 0)
            {
            return tmpUsage.iUsage;
            }
        }
    return nullptr;
    }

void SimPrintUsages(FILE* aStream)
    {
    fprintf(aStream, "usage: fieldmark-sim COMMAND [OPTIONS]   (fieldmark-sim COMMAND --help for one)\n");
    for (const TSimUsage& tmpUsage : KUsages)
        {
        fprintf(aStream, "  fieldmark-sim %s\n", tmpUsage.iUsage);
        }
    }

// True means that the help was printed and the command must not run. The word counts at any
// position, even where an option expects its value: "shot --all --help" prints the help.
bool SimPrintHelp(const char* aCommand, int aArgc, char** aArgv)
    {
    bool tmpAsked = false;
    for (int tmpIndex = 0; tmpIndex < aArgc; ++tmpIndex)
        {
        tmpAsked = tmpAsked || strcmp(aArgv[tmpIndex], "--help") == 0 || strcmp(aArgv[tmpIndex], "-h") == 0;
        }
    if (!tmpAsked)
        {
        return false;
        }
    for (const TSimUsage& tmpUsage : KUsages)
        {
        if (strcmp(tmpUsage.iCommand, aCommand) == 0)
            {
            printf("usage: fieldmark-sim %s\n%s\n", tmpUsage.iUsage, tmpUsage.iAbout);
            return true;
            }
        }
    // Help was asked for a command without a row: nothing is printed, and the caller goes on as if
    // it had not been asked.
    return false;
    }

int SimUsageError(const char* aText)
    {
    fprintf(stderr, "fieldmark-sim: %s\n", aText);
    return KSimExitUsage;
    }
