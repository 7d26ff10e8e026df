/*
 * Tests the argument reader that the simulator's subcommands use, through a small loop shaped like
 * theirs. Read() offers every argument to the known options first, then takes it as a positional
 * value, and refuses whatever is left. Once the loop ends it checks the root and collects the exit
 * code and the captured message. The table then compares these with the expected outcome,
 * including the single-line form of an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/SimArguments.h"

namespace
{
// What one subcommand-like loop over aArguments ends with: the exit code,
// the message, --scale and the positional argument.
struct TRead
    {
    int iExit;
    std::string iError;
    long iScale;
    std::string iPositional;
    };

// Takes the arguments by value because argv needs pointers to writable characters. The strings
// must stay unchanged while tmpArguments is in use, since the pointers refer to their storage.
TRead Read(std::vector<std::string> aArguments)
    {
    std::vector<char*> tmpArgv;
    for (std::string& tmpArgument : aArguments)
        {
        tmpArgv.push_back(&tmpArgument[0]);
        }
    // The scale starts at 1, so a refused number shows up as an unchanged 1 in the table.
    TRead tmpRead = {KSimExitOk, "", 1, ""};
    testing::internal::CaptureStderr();
    CSimArguments tmpArguments("probe", static_cast<int>(tmpArgv.size()), tmpArgv.data());
    while (tmpArguments.More())
        {
        const char* tmpValue = nullptr;
        // The first reader that accepts the argument ends the chain. Positional values come after
        // the named options, and an argument that no reader takes is refused, as "--fast" is.
        if (tmpArguments.Root() || tmpArguments.Number("--scale", 1, 8, tmpRead.iScale) || tmpArguments.Flag("--gpx"))
            {
            continue;
            }
        if (tmpArguments.Positional(tmpValue))
            {
            // Copied into a string, because the argument storage ends with this call.
            tmpRead.iPositional = tmpValue;
            continue;
            }
        tmpArguments.RefuseUnknown();
        }
    // Must follow the loop, since "--root" may come after other options. That is why "--scale 2"
    // alone still yields a scale of 2 beside the missing root error.
    tmpArguments.CheckRoot();
    tmpRead.iExit = tmpArguments.Exit();
    tmpRead.iError = testing::internal::GetCapturedStderr();
    return tmpRead;
    }
}

TEST(SimArgumentsTest, ReadsOptionsNumbersAndTheRoot)
    {
    TTempDir tmpRoot;
    const std::string tmpFile = tmpRoot.Join("file");
    WriteWholeFile(tmpFile, "x");
    // A path of exactly KMaxDeviceRootSize characters is already too long.
    const std::string tmpLong(KMaxDeviceRootSize, 'r');
    const struct
        {
        std::vector<std::string> iArguments;
        int iExit;
        const char* iMessage; // "" when nothing is printed
        long iScale;
        } KCases[] = {
        {{"--root", tmpRoot.Path(), "--scale", "3", "--gpx", "-12"}, KSimExitOk, "", 3},
        {{"--scale", "8", "--root", tmpRoot.Path()}, KSimExitOk, "", 8},
        {{"--root", tmpRoot.Path(), "--scale", "9"}, KSimExitUsage, "--scale needs a whole number from 1 to 8, not '9'", 1},
        {{"--root", tmpRoot.Path(), "--scale", "2x"}, KSimExitUsage, "not '2x'", 1},
        {{"--root", tmpRoot.Path(), "--scale", "+2"}, KSimExitUsage, "not '+2'", 1},
        {{"--root", tmpRoot.Path(), "--scale"}, KSimExitUsage, "--scale needs a value", 1},
        {{"--root", tmpRoot.Path(), "--fast"}, KSimExitUsage, "unknown argument '--fast'", 1},
        {{"--root"}, KSimExitUsage, "--root needs a folder", 1},
        {{"--scale", "2"}, KSimExitUsage, "missing --root DIR", 2},
        {{"--root", tmpLong}, KSimExitUsage, "too long", 1},
        {{"--root", tmpFile}, KSimExitFailure, "is not a folder", 1},
        {{"--root", tmpRoot.Join("missing")}, KSimExitFailure, "is not a folder", 1},
    };
    for (const auto& tmpCase : KCases)
        {
        const TRead tmpRead = Read(tmpCase.iArguments);
        SCOPED_TRACE(tmpCase.iMessage);
        EXPECT_EQ(tmpCase.iExit, tmpRead.iExit);
        EXPECT_EQ(tmpCase.iScale, tmpRead.iScale);
        if (tmpCase.iMessage[0] == '\0')
            {
            EXPECT_EQ("", tmpRead.iError);
            continue;
            }
        EXPECT_EQ(0u, tmpRead.iError.find("fieldmark-sim: probe: ")) << tmpRead.iError;
        EXPECT_NE(std::string::npos, tmpRead.iError.find(tmpCase.iMessage)) << tmpRead.iError;
        // Exactly one line feed means that a single problem is reported once, not followed by a
        // second complaint.
        EXPECT_EQ(1, std::count(tmpRead.iError.begin(), tmpRead.iError.end(), '\n')) << tmpRead.iError;
        }
    EXPECT_EQ("-12", Read({"--root", tmpRoot.Path(), "-12"}).iPositional); // a negative number is a value
    }
