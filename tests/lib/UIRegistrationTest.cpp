#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "dava/DAVAUtil.h"
#include "lib/UIRegistration.h"

namespace
{
std::string Word(int32_t aPid)
    {
    const uint32_t tmpValue = static_cast<uint32_t>(aPid);
    std::string tmpWord(4, '\0');
    for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
        {
        tmpWord[tmpByte] = static_cast<char>((tmpValue >> (8 * tmpByte)) & 0xFF);
        }
    return tmpWord;
    }

// Each test starts with the registration closed, in a root with /var/run/.
class UIRegistration : public testing::Test
    {
protected:
    void SetUp() override
        {
        CloseUIRegistration();
        iRoot.MakeDir(KSdkMessageFolder);
        }
    void TearDown() override { CloseUIRegistration(); }
    TTempRoot iRoot;
    };

TEST_F(UIRegistration, MasterModeCreatesAnEmptyRegistration)
    {
    int32_t tmpOwner = -1;
    EXPECT_EQ("Opening in MASTER mode\n", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(0, tmpOwner);
    EXPECT_EQ(Word(0), iRoot.ReadFile(KUIRegistrationFile));
    EXPECT_FALSE(IsUIOwner(true));
    EXPECT_TRUE(IsUIOwner(false));
    // Once open, it is never opened again.
    EXPECT_EQ("", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    }

TEST_F(UIRegistration, SlaveModeSeesOtherProcessesWrites)
    {
    const pid_t tmpParent = getppid();
    iRoot.WriteFile(KUIRegistrationFile, Word(tmpParent));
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
        FILE* tmpStream = fopen(tmpFile.c_str(), "r+b");
        const std::string tmpWord = Word(tmpSelf);
        const bool tmpDone = tmpStream != nullptr && fwrite(tmpWord.data(), 1, 4, tmpStream) == 4 && fclose(tmpStream) == 0;
        _exit(tmpDone ? 0 : 1);
        }
    int tmpStatus = -1;
    ASSERT_EQ(tmpChild, waitpid(tmpChild, &tmpStatus, 0));
    ASSERT_EQ(0, tmpStatus);
    EXPECT_EQ("", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(tmpSelf, tmpOwner);
    EXPECT_TRUE(IsUIOwner(true));

    // Handing the screen back writes 0 into the file itself.
    SetUIOwner(0);
    EXPECT_EQ(Word(0), iRoot.ReadFile(KUIRegistrationFile));
    EXPECT_FALSE(IsUIOwner(true));
    }

TEST_F(UIRegistration, SetWithoutRegistrationDoesNothing)
    {
    SetUIOwner(1234);
    EXPECT_FALSE(iRoot.Exists(KUIRegistrationFile));
    }

TEST_F(UIRegistration, ShortFileIsPaddedInsteadOfFaulting)
    {
    iRoot.WriteFile(KUIRegistrationFile, std::string("\x05\x01", 2));
    int32_t tmpOwner = 0;
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(0x0105, tmpOwner);
    EXPECT_EQ(std::string("\x05\x01\x00\x00", 4), iRoot.ReadFile(KUIRegistrationFile));
    }

TEST_F(UIRegistration, MasterModeRequestedExplicitly)
    {
    iRoot.WriteFile(KUIRegistrationFile, Word(getppid()));
    EXPECT_EQ("Opening in MASTER mode\n", PrintedBy([] { OpenUIRegistration(true); }));
    EXPECT_EQ(0, GetUIOwner());
    EXPECT_EQ(Word(0), iRoot.ReadFile(KUIRegistrationFile));
    }

TEST_F(UIRegistration, ReplacedFileIsMappedAgain)
    {
    iRoot.WriteFile(KUIRegistrationFile, Word(1111));
    PrintedBy([] { GetUIOwner(); });
    EXPECT_FALSE(RefreshUIRegistration()); // the same file
    const std::string tmpFile = iRoot.Join("var/run/uipidshm");
    ASSERT_EQ(0, unlink(tmpFile.c_str()));
    EXPECT_FALSE(RefreshUIRegistration()); // missing: the old mapping stays
    EXPECT_EQ(1111, GetUIOwner());
    iRoot.WriteFile(KUIRegistrationFile, Word(2222)); // a new file
    EXPECT_EQ(1111, GetUIOwner());                     // still the deleted one's word
    bool tmpRefreshed = false;
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpRefreshed = RefreshUIRegistration(); }));
    EXPECT_TRUE(tmpRefreshed);
    EXPECT_EQ(2222, GetUIOwner());
    SetUIOwner(0);
    EXPECT_EQ(Word(0), iRoot.ReadFile(KUIRegistrationFile));
    }

TEST_F(UIRegistration, WaitForOwnerSeesALateWordAndGivesUp)
    {
    iRoot.WriteFile(KUIRegistrationFile, Word(0));
    PrintedBy([] { GetUIOwner(); });
    const pid_t tmpSelf = getpid();
    EXPECT_FALSE(WaitForUIOwner(tmpSelf, 50));
    const std::string tmpFile = iRoot.Join("var/run/uipidshm");
    const pid_t tmpChild = fork();
    ASSERT_GE(tmpChild, 0);
    if (tmpChild == 0)
        {
        usleep(100000);
        // Written as a new file, as a navigation application that made
        // /var/run again would.
        unlink(tmpFile.c_str());
        FILE* tmpStream = fopen(tmpFile.c_str(), "wb");
        const std::string tmpWord = Word(tmpSelf);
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

TEST(UIRegistrationDeathTest, CannotCreateTheFile)
    {
    CloseUIRegistration();
    TTempRoot tmpRoot;  // no /var/run/ folder in it
    EXPECT_EXIT(
        {
        dup2(2, 1);
        GetUIOwner();
        },
        testing::ExitedWithCode(1), "Opening in MASTER mode\nError: cannot open uipid file\\.\n");
    }
}
