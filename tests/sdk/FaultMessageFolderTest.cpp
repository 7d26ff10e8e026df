#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SendResults.h"
#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

// The message folder when it cannot be written, and replies or commands
// whose message is gone by the time their marker is seen.
namespace
{
bool AllReplyFieldsEmpty(const CNavigationLink& aLink)
    {
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        if (aLink.ReplyFields()[tmpIndex][0] != '\0')
            {
            return false;
            }
        }
    return true;
    }
}

TEST(FaultMessageFolderTest, FolderThatCannotBeWrittenFailsEveryRequestAtOnce)
    {
    CNavigationLink tmpLink;
    enum EKind
        {
        EReadOnlyMount, // root: a read-only tmpfs over the folder
        ENoWriteBits,   // not root: chmod 0555 (root ignores the bits)
        ERegularFile,
        EDanglingLink
        };
    const bool tmpRoot = geteuid() == 0;
    const struct
        {
        const char* iName;
        EKind iKind;
        } KCases[] = {
        {tmpRoot ? "read-only mount" : "folder without write permission", tmpRoot ? EReadOnlyMount : ENoWriteBits},
        {"a regular file in its place", ERegularFile},
        {"a dangling symbolic link in its place", EDanglingLink},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpDevice;
        std::string tmpRun = tmpDevice.HostPath(KSdkMessageFolder);
        tmpRun.pop_back(); // the folder entry itself, without its trailing '/'

        tmpDevice.MakeDir("/var");
        bool tmpMounted = false;
        switch (tmpCase.iKind)
            {
            case EReadOnlyMount:
                tmpDevice.MakeDir(KSdkMessageFolder);
                tmpMounted = mount("tmpfs", tmpRun.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
                if (!tmpMounted)
                    {
                    ADD_FAILURE() << "read-only tmpfs could not be mounted";
                    continue;
                    }
                break;
            case ENoWriteBits:
                tmpDevice.MakeDir(KSdkMessageFolder);
                chmod(tmpRun.c_str(), 0555);
                break;
            case ERegularFile:
                tmpDevice.WriteFile(KSdkMessageFolder, "not a folder");
                break;
            case EDanglingLink:
                ASSERT_EQ(0, symlink(tmpDevice.Join("gone").c_str(), tmpRun.c_str()));
                break;
            }
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        snprintf(tmpLink.ReplyFields()[0], KReplyFieldSize, "stale");
        const auto tmpStart = std::chrono::steady_clock::now();
        EXPECT_EQ(Unanswered(ESendNotWritten), tmpLink.SendCommand("FlashMessageV01|Reloading map... |3000", tmpLayer.get()));
        EXPECT_EQ(Unanswered(ESendNotWritten),
                  tmpLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|x|Roadwatchcameras", tmpLayer.get()));
        EXPECT_LT(std::chrono::steady_clock::now() - tmpStart, std::chrono::seconds(2)); // no wait for a reply
        EXPECT_TRUE(AllReplyFieldsEmpty(tmpLink));
        TCommandRecorder tmpHandler;
        tmpLink.PollCommands("Fieldmark", &tmpHandler);
        EXPECT_TRUE(tmpHandler.iCommands.empty());
        if (tmpCase.iKind == EReadOnlyMount || tmpCase.iKind == ENoWriteBits)
            {
            EXPECT_EQ(std::vector<std::string>{}, FolderNames(tmpRun));
            }
        if (tmpMounted)
            {
            umount2(tmpRun.c_str(), MNT_DETACH);
            }
        chmod(tmpRun.c_str(), 0755);
        }
    }

TEST(FaultMessageFolderTest, ReplyWhoseMessageVanishedIsAFailedRequest)
    {
    CNavigationLink tmpLink;
    const struct
        {
        const char* iName;
        bool iMessage; // the reply's message file is there
        std::string iContent;
        TSendResult iStatus;
        } KCases[] = {
        {"message gone before it was read", false, "", Unanswered(ESendReplyLost)},
        {"empty message", true, "", Unanswered(ESendNoStatus)},
        {"status 3", true, std::string("3|late|\0", 8), Replied(3)},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TTempRoot tmpDevice;
        tmpDevice.MakeDir(KSdkMessageFolder);
        // The reply is in place before the request goes out, so the wait ends
        // at its first look.
        const std::string tmpStem = std::string(KSdkMessageFolder) + "nav.Fieldmark.77." + NextIdText();
        if (tmpCase.iMessage)
            {
            tmpDevice.WriteFile(tmpStem + ".message", tmpCase.iContent);
            }
        tmpDevice.WriteFile(tmpStem + ".finished", KMarkerBytes);
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        EXPECT_EQ(tmpCase.iStatus, tmpLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|x|Roadwatchcameras", tmpLayer.get()));
        EXPECT_FALSE(tmpDevice.Exists(tmpStem + ".finished"));
        EXPECT_FALSE(tmpDevice.Exists(tmpStem + ".message"));
        // The next request of the same layer is judged by its own reply.
        const std::string tmpNext = std::string(KSdkMessageFolder) + "nav.Fieldmark.77." + NextIdText();
        tmpDevice.WriteFile(tmpNext + ".message", std::string("0|\0", 3));
        tmpDevice.WriteFile(tmpNext + ".finished", KMarkerBytes);
        EXPECT_EQ(Replied(0), tmpLink.SendCommand("FlashMessageV01|x|3000", tmpLayer.get()));
        }
    }

TEST(FaultMessageFolderTest, CommandWhoseMessageVanishedIsHandledOnceAndRemoved)
    {
    CNavigationLink tmpLink;
    TTempRoot tmpDevice;
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.812.3.finished", KMarkerBytes);
    TCommandRecorder tmpHandler;
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(std::vector<std::string>{"<empty>"}, tmpHandler.iCommands);
    EXPECT_EQ(std::vector<std::string>{}, ExchangeFilesIn(tmpDevice.HostPath(KSdkMessageFolder)));
    }

namespace
{
// A FIFO or a listening socket under aPath, made by anyone on the device.
void MakeFifo(const std::string& aPath)
    {
    // A failed ASSERT ends only this helper, not the test that called it.
    ASSERT_EQ(0, mkfifo(aPath.c_str(), 0666)) << aPath;
    }

// Returns the open descriptor, which the caller must close. The entry under aPath is made by bind.
int MakeSocket(const std::string& aPath)
    {
    const int tmpSocket = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un tmpAddress = {};
    tmpAddress.sun_family = AF_UNIX;
    // sun_path is a short fixed array, and snprintf would cut a longer path so that bind made a
    // different entry. The strict comparison leaves room for the NUL.
    EXPECT_LT(aPath.size(), sizeof(tmpAddress.sun_path)) << aPath;
    snprintf(tmpAddress.sun_path, sizeof(tmpAddress.sun_path), "%s", aPath.c_str());
    EXPECT_EQ(0, bind(tmpSocket, reinterpret_cast<sockaddr*>(&tmpAddress), sizeof(tmpAddress)));
    listen(tmpSocket, 1);
    return tmpSocket;
    }

// Ends the test program if a step blocks: a hang must fail, not stall.
struct TBlockGuard
    {
    // SIGALRM ends the process by default, so a block of 20 seconds kills the run. The destructor
    // cancels the alarm, or it would strike a later test. A process has just one such alarm, so
    // two guards must not overlap.
    TBlockGuard() { alarm(20); }
    ~TBlockGuard() { alarm(0); }
    };
}

TEST(FaultMessageFolderTest, MarkersAndMessagesThatAreNotRegularFilesAreSkippedWithoutBlocking)
    {
    CNavigationLink tmpLink;
    TBlockGuard tmpGuard;
    TTempRoot tmpDevice;
    tmpDevice.MakeDir(KSdkMessageFolder);
    const std::string tmpRun = tmpDevice.HostPath(KSdkMessageFolder);
    MakeFifo(tmpRun + "nav.Fieldmark.6.6.finished");
    const int tmpSocket = MakeSocket(tmpRun + "nav.Fieldmark.6.7.finished");
    // A real marker whose message is a FIFO.
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.6.8.finished", KMarkerBytes);
    MakeFifo(tmpRun + "nav.Fieldmark.6.8.message");
    // And a real command beside them all.
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.6.9.message", std::string("Dropmark|\0", 10));
    tmpDevice.WriteFile(std::string(KSdkMessageFolder) + "nav.Fieldmark.6.9.finished", KMarkerBytes);
    TCommandRecorder tmpHandler;
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    tmpLink.PollCommands("Fieldmark", &tmpHandler);
    std::vector<std::string> tmpCommands = tmpHandler.iCommands;
    std::sort(tmpCommands.begin(), tmpCommands.end());
    EXPECT_EQ((std::vector<std::string>{"<empty>", "Dropmark"}), tmpCommands);
    // Only the real files were taken; what is not a regular file stays.
    std::vector<std::string> tmpLeft = FolderNames(tmpRun);
    std::sort(tmpLeft.begin(), tmpLeft.end());
    EXPECT_EQ((std::vector<std::string>{"nav.Fieldmark.6.6.finished", "nav.Fieldmark.6.7.finished",
                                        "nav.Fieldmark.6.8.message"}),
              tmpLeft);
    close(tmpSocket);
    }

TEST(FaultMessageFolderTest, ReplyThatIsNotARegularFileIsNoAnswer)
    {
    CNavigationLink tmpLink;
    TBlockGuard tmpGuard;
    tmpLink.SetReplyTimeout(100);
    const struct
        {
        const char* iName;
        bool iFifoMarker; // else a real marker with a FIFO as its message
        } KCases[] = {
        {"FIFO as the reply's marker", true},
        {"FIFO as the reply's message", false},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        tmpLink.SetLinkUp();
        TTempRoot tmpDevice;
        tmpDevice.MakeDir(KSdkMessageFolder);
        const std::string tmpRun = tmpDevice.HostPath(KSdkMessageFolder);
        const std::string tmpStem = "nav.Fieldmark.77." + NextIdText();
        if (tmpCase.iFifoMarker)
            {
            MakeFifo(tmpRun + tmpStem + ".finished");
            tmpDevice.WriteFile(std::string(KSdkMessageFolder) + tmpStem + ".message", std::string("0|\0", 3));
            }
        else
            {
            tmpDevice.WriteFile(std::string(KSdkMessageFolder) + tmpStem + ".finished", KMarkerBytes);
            MakeFifo(tmpRun + tmpStem + ".message");
            }
        std::unique_ptr<CTomTomFileLayer> tmpLayer(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        const TSendResult tmpResult = tmpLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|x|Roadwatchcameras", tmpLayer.get());
        EXPECT_FALSE(tmpResult.IsAnswered());
        // A FIFO marker is no reply: the wait ends at its bound.
        EXPECT_EQ(tmpCase.iFifoMarker, tmpLink.IsLinkDown());
        }
    tmpLink.SetLinkUp();
    tmpLink.SetReplyTimeout(KReplyTimeoutMilliseconds);
    }
