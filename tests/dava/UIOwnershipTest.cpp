/*
 * Checks that the process id in the UI registration word decides who owns the screen, and that
 * this process notices when others change it. A test writes the registration file or leaves it
 * out, and the first GetUIOwner call then opens it and prints the mode. The file must therefore be
 * prepared before that call, since later calls go on using the open registration. Where a second
 * process is needed, a forked child writes the word and reports success through its exit status.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "dava/DAVAUtil.h"
#include "lib/UIRegistration.h"

// The screen-ownership test of the display and input code over the UI
// registration word.
namespace
{
using UIOwnership = TRegistrationTest;

TEST_F(UIOwnership, MasterModeCreatesAnEmptyRegistration)
    {
    int32_t tmpOwner = -1;
    EXPECT_EQ("Opening in MASTER mode\n", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(0, tmpOwner);
    EXPECT_EQ(RegistrationWord(0), iRoot.ReadFile(KUIRegistrationFile));
    EXPECT_FALSE(IsUIOwner(true));
    // With false the ownership check is skipped, so the answer is true even though the owner is 0.
    EXPECT_TRUE(IsUIOwner(false));
    // Once open, it is never opened again.
    EXPECT_EQ("", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    }

TEST_F(UIOwnership, SlaveModeSeesOtherProcessesWrites)
    {
    const pid_t tmpParent = getppid();
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(tmpParent));
    int32_t tmpOwner = 0;
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(tmpParent, tmpOwner);
    EXPECT_FALSE(IsUIOwner(true));

    // Another process hands the screen to this one through the file.
    const pid_t tmpSelf = getpid();
    const std::string tmpFile = iRoot.HostPath(KUIRegistrationFile);
    const pid_t tmpChild = fork();
    ASSERT_GE(tmpChild, 0);
    if (tmpChild == 0)
        {
        // Opened with r+b to overwrite the four bytes in place. The file stays the same one, so
        // the registration already open in the parent shows the new word.
        FILE* tmpStream = fopen(tmpFile.c_str(), "r+b");
        const std::string tmpWord = RegistrationWord(tmpSelf);
        const bool tmpDone = tmpStream != nullptr && fwrite(tmpWord.data(), 1, 4, tmpStream) == 4 && fclose(tmpStream) == 0;
        // Leaves by _exit so that the child neither runs the test program's cleanup nor flushes
        // output buffers copied from the parent.
        _exit(tmpDone ? 0 : 1);
        }
    int tmpStatus = -1;
    ASSERT_EQ(tmpChild, waitpid(tmpChild, &tmpStatus, 0));
    ASSERT_EQ(0, tmpStatus);
    // Nothing printed means that the new owner was seen without opening the registration again.
    EXPECT_EQ("", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(tmpSelf, tmpOwner);
    EXPECT_TRUE(IsUIOwner(true));

    // Handing the screen back writes 0 into the file itself.
    SetUIOwner(0);
    EXPECT_EQ(RegistrationWord(0), iRoot.ReadFile(KUIRegistrationFile));
    EXPECT_FALSE(IsUIOwner(true));
    }

TEST_F(UIOwnership, WaitForOwnerSeesALateWordAndGivesUp)
    {
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(0));
    PrintedBy([] { GetUIOwner(); });
    const pid_t tmpSelf = getpid();
    // The word stays 0, so this wait runs out its 50 ms and returns false.
    EXPECT_FALSE(WaitForUIOwner(tmpSelf, 50));
    const std::string tmpFile = iRoot.HostPath(KUIRegistrationFile);
    const pid_t tmpChild = fork();
    ASSERT_GE(tmpChild, 0);
    if (tmpChild == 0)
        {
        // Gives the parent time to be waiting already when the word appears.
        usleep(100000);
        // Written as a new file, as a navigation application that made
        // /var/run again would.
        unlink(tmpFile.c_str());
        // After the unlink this is another file under the old name. A registration opened earlier
        // still refers to the removed one and would go on showing 0, so the wait succeeds only if
        // it looks at the path again.
        FILE* tmpStream = fopen(tmpFile.c_str(), "wb");
        const std::string tmpWord = RegistrationWord(tmpSelf);
        const bool tmpDone = tmpStream != nullptr && fwrite(tmpWord.data(), 1, 4, tmpStream) == 4 && fclose(tmpStream) == 0;
        _exit(tmpDone ? 0 : 1);
        }
    bool tmpOwned = false;
    PrintedBy([&] { tmpOwned = WaitForUIOwner(tmpSelf, 5000); });
    int tmpStatus = -1;
    ASSERT_EQ(tmpChild, waitpid(tmpChild, &tmpStatus, 0));
    EXPECT_TRUE(tmpOwned);
    EXPECT_TRUE(IsUIOwner(true));
    }
}
