#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "SendResults.h"
#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

// Large inputs of the link: a crowded message folder and a huge reply.
// (The cost of a poll over a crowded folder is measured in
// bench/bench_poll_load.cpp.)
namespace
{
int CountEntries(const std::string& aFolder)
    {
    int tmpCount = 0;
    DIR* tmpDir = opendir(aFolder.c_str());
    for (const dirent* tmpEntry = tmpDir != nullptr ? readdir(tmpDir) : nullptr; tmpEntry != nullptr;
         tmpEntry = readdir(tmpDir))
        {
        tmpCount += tmpEntry->d_name[0] != '.' ? 1 : 0;
        }
    if (tmpDir != nullptr)
        {
        closedir(tmpDir);
        }
    return tmpCount;
    }

void CreateEmpty(const std::string& aPath)
    {
    const int tmpFile = open(aPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(tmpFile, 0) << aPath;
    close(tmpFile);
    }
}

TEST(LoadMessageFolderTest, DropmarkAmongTenThousandUnrelatedFilesIsFoundAndHandled)
    {
    CNavigationLink tmpLink;
    TTempRoot tmpDevice;
    tmpDevice.MakeDir(KSdkMessageFolder);
    const std::string tmpRun = tmpDevice.HostPath(KSdkMessageFolder);
    const int KUnrelated = 10000;
    for (int tmpIndex = 0; tmpIndex < KUnrelated; ++tmpIndex)
        {
        // Other programs' exchanges, markers this program must leave alone,
        // and files of no exchange at all.
        static const char* const KForms[] = {"nav.Other.%d.1.finished", "nav.Other.%d.1.message",
                                             "Fieldmark.nav.%d.finished", "daemon%d.pid"};
        char tmpName[64];
        snprintf(tmpName, sizeof(tmpName), KForms[tmpIndex % 4], tmpIndex);
        ASSERT_NO_FATAL_FAILURE(CreateEmpty(tmpRun + tmpName));
        }
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.message", std::string("Dropmark|\0", 10));
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.finished", KMarkerBytes);
    TCommandRecorder tmpHandler;
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(std::vector<std::string>{"Dropmark"}, tmpHandler.iCommands);
    EXPECT_FALSE(tmpDevice.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.finished"));
    EXPECT_FALSE(tmpDevice.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.message"));
    EXPECT_EQ(KUnrelated, CountEntries(tmpRun));
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(1u, tmpHandler.iCommands.size());
    }

// A message is read up to its bound and no further: a larger reply or
// command is refused with one log line and removed, never read into memory.
TEST(LoadMessageFolderTest, MessagesPastTheirBoundAreRemovedUnread)
    {
    CNavigationLink tmpLink;
    const int KBound = CTomTomFileLayer::KMaxMessageSize;
    const std::string tmpLongest = "0|" + std::string(KBound - 4, 'x') + "|"; // with its NUL: the bound
    const struct
        {
        const char* iName;
        std::string iContent; // without the trailing NUL, written as the peer does
        long long iSparseSize; // > 0: a file of that size with nothing written
        bool iRefused;
        } KCases[] = {
        {"the longest message", tmpLongest, 0, false},
        {"one byte more", tmpLongest + "y", 0, true},
        {"1 MB without a line end", "0|" + std::string(1 << 20, 'x') + "|", 0, true},
        {"100 MB", "", 100LL << 20, true},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpDevice;
        tmpDevice.MakeDir(KSdkMessageFolder);
        std::vector<std::string> tmpLog;
        static std::vector<std::string>* sLog;
        sLog = &tmpLog;
        tmpLink.SetLogWriter([](const char* aLine, int) { sLog->push_back(aLine); });
        for (const bool tmpAsCommand : {false, true})
            {
            SCOPED_TRACE(tmpAsCommand ? "as a command" : "as a reply");
            tmpLog.clear();
            const std::string tmpStem = std::string(KSdkMessageFolder) + "nav.Fieldmark.77." + NextIdText();
            tmpDevice.WriteFile(tmpStem + ".message", tmpCase.iContent + std::string(1, '\0'));
            if (tmpCase.iSparseSize > 0)
                {
                ASSERT_EQ(0, truncate(tmpDevice.HostPath(tmpStem + ".message").c_str(), tmpCase.iSparseSize));
                }
            tmpDevice.WriteFile(tmpStem + ".finished", KMarkerBytes);
            bool tmpRead = false;
            if (tmpAsCommand)
                {
                TCommandRecorder tmpHandler;
                tmpLink.PollCommands("Fieldmark", &tmpHandler);
                tmpRead = tmpHandler.iCommands.size() == 1;
                }
            else
                {
                std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
                const TSendResult tmpResult = tmpLink.SendCommand("GetLocationInfoExV01|1|2", tmpLayer.get());
                tmpRead = tmpResult.IsSuccess();
                // A refused reply confirms nothing: no answer that was read.
                EXPECT_EQ(tmpRead ? ESendReplied : ESendReplyLost, tmpResult.iOutcome);
                EXPECT_EQ(tmpRead ? std::string(KReplyFieldSize - 1, 'x') : "", tmpLink.ReplyFields()[1]);
                }
            EXPECT_EQ(!tmpCase.iRefused, tmpRead);
            EXPECT_FALSE(tmpDevice.Exists(tmpStem + ".message"));
            EXPECT_FALSE(tmpDevice.Exists(tmpStem + ".finished"));
            int tmpRefusals = 0;
            for (const std::string& tmpLine : tmpLog)
                {
                tmpRefusals += tmpLine.find(" bytes refused unread\n") != std::string::npos ? 1 : 0;
                }
            EXPECT_EQ(tmpCase.iRefused ? 1 : 0, tmpRefusals);
            }
        tmpLink.SetLogWriter(nullptr);
        }
    }
