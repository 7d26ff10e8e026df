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
    PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(std::vector<std::string>{"Dropmark"}, tmpHandler.iCommands);
    EXPECT_FALSE(tmpDevice.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.finished"));
    EXPECT_FALSE(tmpDevice.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.message"));
    EXPECT_EQ(KUnrelated, CountEntries(tmpRun));
    PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(1u, tmpHandler.iCommands.size());
    }

TEST(LoadMessageFolderTest, ReplyOfOneMegabyteIsReadWholeOrCutAtItsLineFeed)
    {
    const std::string tmpHuge(1 << 20, 'x');
    const struct
        {
        const char* iName;
        std::string iReply;
        TSendResult iStatus;
        std::string iField1; // reply fields 1 and 2 as kept
        const char* iField2;
        } KCases[] = {
        {"one line of 1 MB", "0|" + tmpHuge + "|tail|", Replied(0), std::string(KReplyFieldSize - 1, 'x'), "tail"},
        // Read up to the line feed; the piece before it has no closing
        // separator, so only the status is a field.
        {"line feed in the middle", "7|" + tmpHuge.substr(0, 1 << 19) + "\n|after|" + tmpHuge.substr(1 << 19), Replied(7), "",
         ""},
        // Field 0 is empty: a reply that confirms nothing.
        {"1 MB of separators", std::string(1 << 20, '|'), Unanswered(ESendNoStatus), "", ""},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpDevice;
        tmpDevice.MakeDir(KSdkMessageFolder);
        tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.77.1.message", tmpCase.iReply);
        tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.77.1.finished", KMarkerBytes);
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        testing::internal::CaptureStdout(); // the field lines of the log
        const TSendResult tmpStatus = SendCommand("GetLocationInfoExV01|1|2", tmpLayer.get());
        const std::string tmpLog = testing::internal::GetCapturedStdout();
        EXPECT_EQ(tmpCase.iStatus, tmpStatus);
        EXPECT_EQ(tmpCase.iField1, ReplyFields[1]) << tmpLog.substr(0, 400);
        EXPECT_STREQ(tmpCase.iField2, ReplyFields[2]);
        EXPECT_FALSE(tmpDevice.Exists(std::string(KSdkMessageFolder) + "nav.Fieldmark.77.1.message"));
        }
    }
