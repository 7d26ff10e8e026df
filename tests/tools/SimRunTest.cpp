/*
 * Calls SimRun with arguments and device roots it must refuse, and checks the exit code and the
 * message. Refusals that return to the caller are read from captured standard error; the missing
 * frame buffer is tried in a death test, whose child process may end inside the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "tools/sim/SimCommands.h"

// The arguments of fieldmark-sim run; every case here ends before the
// application starts.
TEST(SimRunTest, BadArgumentsAreRefusedWithOneLine)
    {
    TTempDir tmpEmptyRoot; // a folder without a device tree
    const struct
        {
        std::vector<std::string> iArguments;
        int iExit;
        std::string iMessage;
        } KCases[] = {
        {{}, KSimExitUsage, "missing --root"},
        {{"--root"}, KSimExitUsage, "--root needs a folder"},
        {{"--root", "/tmp", "--fast"}, KSimExitUsage, "unknown argument '--fast'"},
        {{"--root", "/no/such/folder"}, KSimExitFailure,
         "there is no folder '/no/such/folder': lay out a device root there with 'fieldmark-sim init --root "
         "/no/such/folder'"},
        {{"--root", tmpEmptyRoot.Path()}, KSimExitFailure,
         ("'" + tmpEmptyRoot.Path() + "' is not a device root: lay one out with 'fieldmark-sim init --root "
          + tmpEmptyRoot.Path() + "'")},
    };
    for (const auto& tmpCase : KCases)
        {
        testing::internal::CaptureStderr();
        const int tmpExit = RunWithArguments(SimRun, tmpCase.iArguments);
        const std::string tmpError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tmpCase.iExit, tmpExit) << tmpCase.iMessage;
        EXPECT_NE(std::string::npos, tmpError.find(tmpCase.iMessage)) << tmpError;
        // Exactly one newline: the message must not be followed by a usage text.
        EXPECT_EQ(1, std::count(tmpError.begin(), tmpError.end(), '\n')) << tmpError;
        }
    }

TEST(SimRunDeathTest, NoFrameBufferStandInIsRefusedWithAClearMessage)
    {
    // These two folders are enough to get past the "is not a device root" refusal that an empty
    // folder meets above.
    TTempRoot tmpRoot;
    tmpRoot.MakeDir(KSdkMessageFolder);
    tmpRoot.MakeDir(KAppFolder);
    std::string tmpPath = tmpRoot.Path();
    // The arguments are writable char pointers, so the option is an array and the path a local
    // string, both alive through the call.
    char tmpOption[] = "--root";
    char* tmpArgs[] = {tmpOption, &tmpPath[0], nullptr};
    // Passing the result to exit makes a returned 1 and an exit inside SimRun look the same here.
    EXPECT_EXIT(exit(SimRun(2, tmpArgs)), ::testing::ExitedWithCode(1), "no frame buffer at .*/dev/fb");
    }
