// Every fieldmark-sim subcommand answers --help (and -h) with its usage on
// standard output and exit code 0, wherever the option stands.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "TestSupport.h"

namespace
{
TEST(SimHelp, EverySubcommandPrintsItsUsage)
    {
    TTempDir tmpDir;
    const char* const KCommands[] = {"init", "run", "nav", "tap", "shot", "demo", "decode", "window"};
    for (const char* tmpCommand : KCommands)
        {
        // The last form puts the option behind a root that does not exist: help must be given
        // before the folder is looked at.
        for (const char* tmpArguments : {"--help", "-h", "--root /nonexistent --help"})
            {
            const std::string tmpRun = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim " + tmpCommand + " "
                                       + tmpArguments + " > " + tmpDir.Join("out") + " 2> " + tmpDir.Join("err");
            // The line goes through the shell, which splits the arguments and redirects both
            // streams. The result is a wait status, so a normal exit is checked before its code is
            // read.
            const int tmpStatus = system(tmpRun.c_str());
            EXPECT_TRUE(WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 0) << tmpCommand << " " << tmpArguments;
            // Position 0 means that the usage comes first, with nothing printed ahead of it.
            EXPECT_EQ(0u, ReadWholeFile(tmpDir.Join("out")).find(std::string("usage: fieldmark-sim ") + tmpCommand))
                << tmpCommand << " " << tmpArguments << ": " << ReadWholeFile(tmpDir.Join("out"));
            EXPECT_EQ("", ReadWholeFile(tmpDir.Join("err"))) << tmpCommand;
            }
        }
    }
}
