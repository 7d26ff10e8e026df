// Pins every frame the program draws: each page of the menu table, the
// loading screen and the "Clear cameras" dialog, at both screen sizes,
// landscape and portrait, drawn with the shipped application folder. Each
// frame's hash is checked against the table below, so a change to drawing,
// image or font code that moves a single pixel shows here. A change meant
// to change pixels records the new hashes with it.
//
// The flash messages themselves are drawn by the navigation application, not
// by this program; what the user sees of this program when one goes out is
// one of the frames pinned here.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/MenuPages.h"
#include "app/PoiSubmission.h"
#include "dava/CVirtualScreen.h"
#include "lib/UIRegistration.h"
#include "AppTestSupport.h"

namespace
{
// The frames of one screen size and rotation mode: pages 1 to 7, then the
// loading screen, then (rotation 0 only: it is always drawn unturned) the
// "Clear cameras" dialog.
const int KPages = 7;
const int KFrames = KPages + 2;

struct TFrameCase
    {
    int iWidth;
    int iHeight;
    uint32_t iRotation; // settings digit: 0 landscape, 1 portrait
    uint64_t iHashes[KFrames];
    };

// clang-format off
const TFrameCase KCases[] = {
    {320, 240, 0, {0x4d3331fe3a1c3ea1, 0x7174f0a133e5b1a9, 0x5bb78c74209d4542,
                   0x28012950db42bc8c, 0x3e3e7237940d6dab, 0x8303aa0c2ccb816b,
                   0x1acd06253e1a8b7e, 0x7588788868e9cf30, 0x937d4501cb99d45b}},
    {320, 240, 1, {0x9fab7778c0e2c6e1, 0x92cb306b7fadf2a5, 0x55834537b875d1ec,
                   0x42a0f6086ddb9f34, 0xceb7a1d384e44e7f, 0xe61961e0cdaaa820,
                   0x53c2036a9be02412, 0x49d84dab26e63cbd, 0x0000000000000000}},
    {480, 272, 0, {0x120f223daaefe68f, 0xa3e58dc9f2a0ae3c, 0xad0807fa8ec3af44,
                   0x3ef7a2bb538c7eb9, 0x72df0a63e01b8f43, 0x0ba41692b6f09f59,
                   0xbbdc43146ae631d0, 0x2464c310c54a98d7, 0x61640cf2aee8872f}},
    {480, 272, 1, {0x62c60d284287c6c7, 0xc2e5be8da7f1cc00, 0x221f1f0ef9ece894,
                   0x4bcfe95031d24339, 0x169bb0f4106c692b, 0xb168b069c47dd1ef,
                   0x5512722c486096a8, 0x1bff4c2a3d0800bd, 0x0000000000000000}},
};
// clang-format on

const char* const KFrameNames[KFrames] = {"page 1", "page 2", "page 3", "page 4", "page 5",
                                          "page 6", "page 7", "loading", "clear dialog"};

// FNV-1a, 64 bits, over the virtual screen's bytes.
uint64_t HashScreen()
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    const unsigned char* tmpBytes = reinterpret_cast<const unsigned char*>(tmpScreen.GetScreenBuffer());
    const size_t tmpSize = static_cast<size_t>(tmpScreen.GetWidth()) * tmpScreen.GetHeight() * 2;
    uint64_t tmpHash = 14695981039346656037ull;
    for (size_t tmpI = 0; tmpI < tmpSize; ++tmpI)
        {
        tmpHash = (tmpHash ^ tmpBytes[tmpI]) * 1099511628211ull;
        }
    return tmpHash;
    }

// A release at the dialog's left half: answers "NO".
void QueueNoTap(const TTempRoot& aRoot)
    {
    aRoot.WriteFile(KTouchDevice, std::string("\0\0\x28\0\x64\0\0\0", 8));
    }

// Lays out a device of the case's size with the shipped application folder,
// a settings file with the case's rotation, the timer and two custom
// categories (one with its own icon), starts the application and draws
// every frame. Runs in a child process: the frame buffer and virtual screen
// are made once a process. False, with the reason on standard error, when
// the device cannot be laid out.
bool DrawFrames(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase,
                uint64_t aHashes[KFrames])
    {
    WriteFrameBuffer(aRoot, aCase.iWidth, aCase.iHeight);
    aRoot.WriteFile(KModelIdFile, "7\n");
    aRoot.MakeDir(KSdkMessageFolder);
    aRoot.MakeDir("/mnt/sdcard/UK");
    std::error_code tmpError;
    std::filesystem::copy(aShipped, aRoot.HostPath(KAppFolder), std::filesystem::copy_options::recursive,
                          tmpError);
    if (tmpError)
        {
        fprintf(stderr, "cannot copy the application folder: %s\n", tmpError.message().c_str());
        return false;
        }
    aRoot.WriteFile(KSettingsFile,
                    std::to_string(aCase.iRotation) + "\r\n1\r\nSchool zones\r\nRoadworks\r\n");
    aRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/UK/\0", 20));
    aRoot.WriteFile("/mnt/sdcard/UK/School zones.bmp",
                    MakeBmp(22, 22, [](int aX, int aY) { return static_cast<uint32_t>(0x102030 + aX * 0x0A0000 + aY * 0x000A00); }));
    QueueNoTap(aRoot);
    const int32_t tmpPid = static_cast<int32_t>(getpid());
    aRoot.WriteFile(KUIRegistrationFile, std::string(reinterpret_cast<const char*>(&tmpPid), 4));

    StartApplication();
    strcpy(gSession.iTypeLabel, "Gatso");
    strcpy(gSession.iSpeedLabel, "30 mph");
    gSettings.iTimerRunning = true;
    gSession.iCountdown = KCountdownPasses;
    for (int tmpPage = 1; tmpPage <= KPages; ++tmpPage)
        {
        gSession.iPage = tmpPage;
        DrawPage(PageSurface());
        PresentPage(gSettings.iRotationMode);
        aHashes[tmpPage - 1] = HashScreen();
        }
    DrawLoadingScreen();
    aHashes[KPages] = HashScreen();
    aHashes[KPages + 1] = 0;
    if (aCase.iRotation == 0)
        {
        ConfirmDeleteAll();
        aHashes[KPages + 1] = HashScreen();
        }
    StopApplication();
    return true;
    }
}

TEST(PagePixelsTest, EveryFrameKeepsItsPixels)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    for (const TFrameCase& tmpCase : KCases)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation);
        TTempRoot tmpRoot;
        int tmpPipe[2];
        ASSERT_EQ(0, pipe(tmpPipe));
        fflush(stdout);
        const pid_t tmpChild = fork();
        ASSERT_GE(tmpChild, 0);
        if (tmpChild == 0)
            {
            close(tmpPipe[0]);
            // The run log's lines are not what this test looks at.
            freopen("/dev/null", "w", stdout);
            uint64_t tmpHashes[KFrames] = {};
            const bool tmpDrawn = DrawFrames(tmpRoot, tmpShipped, tmpCase, tmpHashes);
            const bool tmpWritten = write(tmpPipe[1], tmpHashes, sizeof(tmpHashes)) == sizeof(tmpHashes);
            _exit(tmpDrawn && tmpWritten ? 0 : 1);
            }
        close(tmpPipe[1]);
        uint64_t tmpHashes[KFrames] = {};
        const bool tmpRead = read(tmpPipe[0], tmpHashes, sizeof(tmpHashes)) == sizeof(tmpHashes);
        close(tmpPipe[0]);
        int tmpStatus = 0;
        ASSERT_EQ(tmpChild, waitpid(tmpChild, &tmpStatus, 0));
        ASSERT_TRUE(tmpRead && WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 0) << "the drawing child failed";
        std::string tmpRow;
        bool tmpSame = true;
        for (int tmpFrame = 0; tmpFrame < KFrames; ++tmpFrame)
            {
            char tmpHex[32];
            snprintf(tmpHex, sizeof(tmpHex), "0x%016llx", static_cast<unsigned long long>(tmpHashes[tmpFrame]));
            tmpRow += std::string(tmpFrame == 0 ? "" : ", ") + tmpHex;
            EXPECT_EQ(tmpCase.iHashes[tmpFrame], tmpHashes[tmpFrame]) << KFrameNames[tmpFrame];
            tmpSame = tmpSame && tmpCase.iHashes[tmpFrame] == tmpHashes[tmpFrame];
            }
        if (!tmpSame)
            {
            // The row to record when the pixels change on purpose (the table
            // shows it three hashes a line).
            printf("    {%d, %d, %u, {%s}},\n", tmpCase.iWidth, tmpCase.iHeight, tmpCase.iRotation, tmpRow.c_str());
            }
        }
    }
