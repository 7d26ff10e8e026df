#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "lib/UIRegistration.h"

namespace
{
using UIRegistration = TRegistrationTest;

TEST_F(UIRegistration, SetWithoutRegistrationDoesNothing)
    {
    SetUIOwner(1234);
    EXPECT_FALSE(iRoot.Exists(KUIRegistrationFile));
    }

// Only a regular file of exactly the word's 4 bytes is mapped. Anything else
// under the name is left as it is, logged once, and looked at again at the
// next ownership test; a link is never followed, so the 0 of a hand-back
// can never land in the file it points at.
TEST_F(UIRegistration, OnlyARegularFileOfFourBytesIsUsed)
    {
    iRoot.WriteFile("/elsewhere", RegistrationWord(getpid()));
    const struct
        {
        const char* iName;
        const char* iLine;
        } KCases[] = {
        {"2 bytes", "uipid file left alone: not a regular file of 4 bytes\n"},
        {"8 bytes", "uipid file left alone: not a regular file of 4 bytes\n"},
        {"a link to a word", "uipid file left alone: a link, not followed\n"},
        {"a dangling link", "uipid file left alone: a link, not followed\n"},
        {"a folder", "uipid file left alone: not a regular file of 4 bytes\n"},
    };
    const std::string tmpWord = iRoot.HostPath(KUIRegistrationFile);
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        CloseUIRegistration();
        const std::string tmpName = tmpCase.iName;
        if (tmpName == "2 bytes" || tmpName == "8 bytes")
            {
            iRoot.WriteFile(KUIRegistrationFile, std::string(tmpName == "2 bytes" ? 2 : 8, '\x05'));
            }
        else if (tmpName == "a folder")
            {
            ASSERT_EQ(0, mkdir(tmpWord.c_str(), 0755));
            }
        else
            {
            const std::string tmpTarget = iRoot.HostPath(tmpName == "a link to a word" ? "/elsewhere" : "/gone");
            ASSERT_EQ(0, symlink(tmpTarget.c_str(), tmpWord.c_str()));
            }
        struct stat tmpBefore;
        ASSERT_EQ(0, lstat(tmpWord.c_str(), &tmpBefore));
        int32_t tmpOwner = -1;
        EXPECT_EQ(tmpCase.iLine, PrintedBy([&] {
                      tmpOwner = GetUIOwner();
                      GetUIOwner();
                      SetUIOwner(0);
                  }));
        EXPECT_EQ(0, tmpOwner);
        struct stat tmpAfter;
        ASSERT_EQ(0, lstat(tmpWord.c_str(), &tmpAfter));
        EXPECT_EQ(tmpBefore.st_ino, tmpAfter.st_ino);
        EXPECT_EQ(tmpBefore.st_size, tmpAfter.st_size);
        EXPECT_EQ(RegistrationWord(getpid()), iRoot.ReadFile("/elsewhere"));
        EXPECT_FALSE(iRoot.Exists("/gone"));
        if (S_ISDIR(tmpAfter.st_mode))
            {
            rmdir(tmpWord.c_str());
            }
        else
            {
            unlink(tmpWord.c_str());
            }
        }
    // A whole word in its place is used at the next look.
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(4321));
    int32_t tmpOwner = 0;
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpOwner = GetUIOwner(); }));
    EXPECT_EQ(4321, tmpOwner);
    }

TEST_F(UIRegistration, MasterModeRequestedExplicitly)
    {
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(getppid()));
    EXPECT_EQ("Opening in MASTER mode\n", PrintedBy([] { OpenUIRegistration(true); }));
    EXPECT_EQ(0, GetUIOwner());
    EXPECT_EQ(RegistrationWord(0), iRoot.ReadFile(KUIRegistrationFile));
    }

TEST_F(UIRegistration, ReplacedFileIsMappedAgain)
    {
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(1111));
    PrintedBy([] { GetUIOwner(); });
    EXPECT_FALSE(RefreshUIRegistration()); // the same file
    const std::string tmpFile = iRoot.HostPath(KUIRegistrationFile);
    ASSERT_EQ(0, unlink(tmpFile.c_str()));
    EXPECT_FALSE(RefreshUIRegistration()); // missing: the old mapping stays
    EXPECT_EQ(1111, GetUIOwner());
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(2222)); // a new file
    EXPECT_EQ(1111, GetUIOwner());                     // still the deleted one's word
    bool tmpRefreshed = false;
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpRefreshed = RefreshUIRegistration(); }));
    EXPECT_TRUE(tmpRefreshed);
    EXPECT_EQ(2222, GetUIOwner());
    SetUIOwner(0);
    EXPECT_EQ(RegistrationWord(0), iRoot.ReadFile(KUIRegistrationFile));
    }

// A creator's "wb" empties the file before it writes the word again: the
// mapped word must not fault meanwhile (SIGBUS would end the program).
// A creator's "wb" empties the file before it writes the word again: the
// word reads as no owner meanwhile, and as written once whole again.
TEST_F(UIRegistration, FileEmptiedWhileOpenReadsAsNoOwner)
    {
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(1111));
    PrintedBy([] { GetUIOwner(); });
    const std::string tmpFile = iRoot.HostPath(KUIRegistrationFile);
    ASSERT_EQ(0, truncate(tmpFile.c_str(), 0));
    EXPECT_EQ(0, GetUIOwner());
    const int tmpDevice = open(tmpFile.c_str(), O_WRONLY);
    ASSERT_GE(tmpDevice, 0);
    const std::string tmpWord = RegistrationWord(2222);
    EXPECT_EQ(4, pwrite(tmpDevice, tmpWord.data(), 4, 0));
    close(tmpDevice);
    EXPECT_EQ(2222, GetUIOwner()); // the same open file, whole again
    SetUIOwner(0);
    EXPECT_EQ(RegistrationWord(0), iRoot.ReadFile(KUIRegistrationFile));
    }

// The word is never mapped, so the program takes no SIGBUS for itself: a
// fault anywhere, or a SIGBUS sent by a process, goes to the action set
// before.
void ExitOnBus(int)
    {
    _exit(42);
    }

void WithEarlierBusAction(const TTempRoot& aRoot)
    {
    struct sigaction tmpAction;
    memset(&tmpAction, 0, sizeof(tmpAction));
    tmpAction.sa_handler = &ExitOnBus;
    sigaction(SIGBUS, &tmpAction, nullptr);
    dup2(2, 1);
    if (GetUIOwner() != 1111)
        {
        _exit(3);
        }
    // The word itself is still guarded.
    if (truncate(aRoot.HostPath(KUIRegistrationFile).c_str(), 0) != 0 || GetUIOwner() != 0)
        {
        _exit(4);
        }
    }

TEST_F(UIRegistration, FaultsOutsideTheWordGoToTheEarlierAction)
    {
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(1111));
    iRoot.WriteFile("/other", "four");
    const std::string tmpOther = iRoot.HostPath("/other");
    EXPECT_EXIT(
        {
        WithEarlierBusAction(iRoot);
        const int tmpFile = open(tmpOther.c_str(), O_RDWR);
        volatile char* tmpBytes =
            static_cast<volatile char*>(mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, tmpFile, 0));
        if (ftruncate(tmpFile, 0) != 0 || tmpBytes == MAP_FAILED)
            {
            _exit(5);
            }
        tmpBytes[0] = 'x';
        _exit(0);
        },
        testing::ExitedWithCode(42), "");
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(1111));
    EXPECT_EXIT(
        {
        WithEarlierBusAction(iRoot);
        kill(getpid(), SIGBUS);
        _exit(0);
        },
        testing::ExitedWithCode(42), "");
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
