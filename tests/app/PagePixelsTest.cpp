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
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/ClearDialog.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "app/PoiSubmission.h"
#include "dava/CGOInputReader.h"
#include "dava/CPageSurface.h"
#include "dava/CPictureStore.h"
#include "dava/CVirtualScreen.h"
#include "dava/PageTurn.h"
#include "lib/UIRegistration.h"
#include "AppTestSupport.h"

namespace
{
// The frames of one screen size and rotation mode: pages 1 to 7, then the
// loading screen, then the "Clear cameras" dialog.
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
    {320, 240, 0, {0x30a02f28da9cca20, 0x1ada81987b37c0ba, 0xae9c7b0e34b38e2e,
                   0xfecd2569fb964408, 0x64a15f7b96ede3a5, 0x9170f4bdd863734a,
                   0xb6a01683a59a1ec9, 0x8e02ec1a0e54ce49, 0xab1a4af18347a69e}},
    {320, 240, 1, {0x1262e2c1fac76808, 0x539ca59b506c6196, 0x12794f834b8a6b22,
                   0x504b3844a55dd1bc, 0x9f9101a18f2e4e7d, 0x3a3f9f8f96e1f752,
                   0x9b7ea8720bfcd20d, 0x3f3413d83784c8f6, 0x4af9e929e7888b4a}},
    {480, 272, 0, {0x67e966df511d5259, 0x24c5545da8a26845, 0xae9523f6d30f404e,
                   0xa26ec3e62b5a47be, 0x2464d9d7b3ed3488, 0x37f2822e513c3a50,
                   0xf57b62a132a52612, 0xd45bf504af0c0ca5, 0x11a3d00406114dc3}},
    {480, 272, 1, {0xb823123ee60238fd, 0x2918d62ad5798ba1, 0xb4a0eec1ec35ef3e,
                   0xac5ae7959ffd707a, 0xaca7e3e70a9decbc, 0x557779e235579774,
                   0x69076660b1fd8c8e, 0xa08f51176d8196cd, 0x07896e70823e5fe7}},
};
// clang-format on

const char* const KFrameNames[KFrames] = {"page 1", "page 2", "page 3", "page 4", "page 5",
                                          "page 6", "page 7", "loading", "clear dialog"};

// A tap (press and release) on the dialog's NO in the case's layout and turn.
void QueueNoTap(const TTempRoot& aRoot, const TFrameCase& aCase)
    {
    TLayout tmpLayout = {};
    tmpLayout.iLayoutWidth = IsQuarterTurn(aCase.iRotation) ? aCase.iHeight : aCase.iWidth;
    tmpLayout.iLayoutHeight = IsQuarterTurn(aCase.iRotation) ? aCase.iWidth : aCase.iHeight;
    const TDialogRect tmpNo = ClearDialogGeometry(tmpLayout).iNo;
    for (int tmpX = 0; tmpX < aCase.iWidth; ++tmpX)
        for (int tmpY = 0; tmpY < aCase.iHeight; ++tmpY)
            {
            int tmpLayoutX = 0;
            int tmpLayoutY = 0;
            ScreenToLayout(tmpLayout, aCase.iRotation, tmpX, tmpY, tmpLayoutX, tmpLayoutY);
            if (tmpLayoutX == (tmpNo.iXFrom + tmpNo.iXTo) / 2 && tmpLayoutY == (tmpNo.iYFrom + tmpNo.iYTo) / 2)
                {
                const int16_t tmpRecords[8] = {255, static_cast<int16_t>(tmpX), static_cast<int16_t>(tmpY), 0,
                                               0,   static_cast<int16_t>(tmpX), static_cast<int16_t>(tmpY), 0};
                aRoot.WriteFile(KTouchDevice, std::string(reinterpret_cast<const char*>(tmpRecords), 16));
                return;
                }
            }
    }

// Lays out a device of the case's size with the shipped application folder,
// a settings file with the case's rotation, the timer and two custom
// categories (one with its own icon), starts the application and draws
// every frame. Runs in a child process: the frame buffer and virtual screen
// are made once a process. False, with the reason on standard error, when
// the device cannot be laid out.
bool LayOutDevice(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase, int aModel = 7)
    {
    WriteFrameBuffer(aRoot, aCase.iWidth, aCase.iHeight);
    aRoot.WriteFile(KModelIdFile, std::to_string(aModel) + "\n");
    aRoot.MakeDir(KSdkMessageFolder);
    aRoot.MakeDir("/mnt/sdcard/UK");
    // A second start on the same card finds the folder, and the pictures
    // stored from it, as the first left them.
    std::error_code tmpError;
    if (!std::filesystem::exists(aRoot.HostPath(KAppFolder)))
        {
        std::filesystem::copy(aShipped, aRoot.HostPath(KAppFolder), std::filesystem::copy_options::recursive,
                              tmpError);
        }
    if (tmpError)
        {
        fprintf(stderr, "cannot copy the application folder: %s\n", tmpError.message().c_str());
        return false;
        }
    aRoot.WriteFile(KSettingsFile,
                    std::to_string(aCase.iRotation) + "\r\n1\r\nSchool zones\r\nRoadworks\r\n");
    aRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/UK/\0", 20));
    if (!std::filesystem::exists(aRoot.HostPath("/mnt/sdcard/UK/School zones.bmp")))
        aRoot.WriteFile("/mnt/sdcard/UK/School zones.bmp",
                    MakeBmp(22, 22, [](int aX, int aY) { return static_cast<uint32_t>(0x102030 + aX * 0x0A0000 + aY * 0x000A00); }));
    QueueNoTap(aRoot, aCase);
    const int32_t tmpPid = static_cast<int32_t>(getpid());
    aRoot.WriteFile(KUIRegistrationFile, std::string(reinterpret_cast<const char*>(&tmpPid), 4));
    return true;
    }

// The frames' hashes, then the pictures read from their stored files.
bool DrawFrames(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase, int aModel,
                uint64_t aHashes[KFrames + 1])
    {
    if (!LayOutDevice(aRoot, aShipped, aCase, aModel))
        {
        return false;
        }
    CApplication tmpApp;
    tmpApp.Start();
    strcpy(tmpApp.Session().State().iTypeLabel, "Gatso");
    strcpy(tmpApp.Session().State().iSpeedLabel, "30 mph");
    tmpApp.Settings().iTimerRunning = true;
    tmpApp.Session().State().iCountdown = KCountdownPasses;
    for (int tmpPage = 1; tmpPage <= KPages; ++tmpPage)
        {
        tmpApp.Session().State().iPage = tmpPage;
        DrawPage(tmpApp.Pages(), PageSurface(tmpApp.Pages(), tmpApp.Settings().iRotationMode), tmpApp.Session().State(), tmpApp.Settings(), tmpApp.MapFolder());
        PresentPage(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
        aHashes[tmpPage - 1] = HashScreen();
        }
    DrawLoadingScreen(tmpApp.Pages());
    aHashes[KPages] = HashScreen();
    // Answered NO by the queued tap; the screen keeps the dialog.
    tmpApp.Session().ConfirmDeleteAll();
    aHashes[KPages + 1] = HashScreen();
    tmpApp.Stop();
    aHashes[KFrames] = CPictureStore::Loads();
    return true;
    }
}

// A screen point of button aButton (1..6, or Cancel) in rotation mode
// aRotationMode; false when none hits it.
bool ScreenPointOf(const TLayout& aLayout, uint32_t aRotationMode, int aButton, int& aX, int& aY)
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    for (aX = 0; aX < static_cast<int>(tmpScreen.GetWidth()); aX += 3)
        for (aY = 0; aY < static_cast<int>(tmpScreen.GetHeight()); aY += 3)
            if (HitTest(aLayout, aX, aY, aRotationMode) == aButton)
                return true;
    return false;
    }

// Whether the frame after a pen move differs from what it should be.
typedef bool (*TFrameLook)(CMenuPages& aPages, CVirtualScreen& aScreen, uint32_t aRotationMode);

size_t ScreenBytes(CVirtualScreen& aScreen)
    {
    return static_cast<size_t>(aScreen.GetWidth()) * aScreen.GetHeight() * 2;
    }

// The screen is each time the whole page turned.
bool DiffersFromTheTurnedPage(CMenuPages& aPages, CVirtualScreen& aScreen, uint32_t aRotationMode)
    {
    CPageSurface tmpWhole(aScreen.GetWidth(), aScreen.GetHeight());
    TurnPage(aRotationMode, PageSurface(aPages, aRotationMode), tmpWhole);
    return memcmp(tmpWhole.GetScreenBuffer(), aScreen.GetScreenBuffer(), ScreenBytes(aScreen)) != 0;
    }

// The display, shown with only what changed, is each time what a whole copy
// of the screen makes it.
bool DiffersFromAWholeCopy(CMenuPages&, CVirtualScreen& aScreen, uint32_t)
    {
    const size_t tmpSize = ScreenBytes(aScreen);
    const std::vector<char> tmpShown(aScreen.GetDeviceBuffer(), aScreen.GetDeviceBuffer() + tmpSize);
    aScreen.UpdateScreen(true);
    return memcmp(tmpShown.data(), aScreen.GetDeviceBuffer(), tmpSize) != 0;
    }

// The pen moving over the buttons of every page on a device of model aModel
// (0: the layout's own), each move shown as the session shows it and then
// judged by aLook. Returns the number of frames that differ (-1: the device
// cannot be laid out).
int PenFramesThatDiffer(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase, int aModel,
                        TFrameLook aLook)
    {
    if (!LayOutDevice(aRoot, aShipped, aCase))
        {
        return -1;
        }
    if (aModel != 0)
        {
        aRoot.WriteFile(KModelIdFile, std::to_string(aModel) + "\n");
        }
    CApplication tmpApp;
    tmpApp.Start();
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    int tmpDiffer = 0;
    for (int tmpPage = 1; tmpPage <= KPages; ++tmpPage)
        {
        tmpApp.Session().State().iPage = tmpPage;
        tmpApp.Session().State().iSelection = 0;
        DrawPage(tmpApp.Pages(), PageSurface(tmpApp.Pages(), tmpApp.Settings().iRotationMode), tmpApp.Session().State(), tmpApp.Settings(), tmpApp.MapFolder());
        PresentPageChanges(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
        for (int tmpButton : {1, 2, 6, KCancelButton, 5, 4, 0, 3})
            {
            int tmpX = 0;
            int tmpY = 0;
            if (!ScreenPointOf(tmpApp.Pages().Layout(), tmpApp.Settings().iRotationMode, tmpButton, tmpX, tmpY))
                {
                continue;
                }
            TTouchEvent tmpEvent;
            tmpEvent.iX = tmpX;
            tmpEvent.iY = tmpY;
            tmpEvent.iPressure = 1;
            tmpApp.Session().HandleTouch(tmpEvent, nullptr);
            PresentPageChanges(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
            tmpDiffer += aLook(tmpApp.Pages(), tmpScreen, tmpApp.Settings().iRotationMode) ? 1 : 0;
            }
        }
    tmpApp.Stop();
    return tmpDiffer;
    }

// PenFramesThatDiffer in a child process (the application's globals and
// its output stay there): its count, at most 99 (100: no layout), or -1
// when the child did not end by itself.
int PenFramesThatDifferInAChild(const std::string& aShipped, const TFrameCase& aCase, int aModel, TFrameLook aLook)
    {
    TTempRoot tmpRoot;
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild < 0)
        {
        return -1;
        }
    if (tmpChild == 0)
        {
        freopen("/dev/null", "w", stdout);
        const int tmpDiffer = PenFramesThatDiffer(tmpRoot, aShipped, aCase, aModel, aLook);
        _exit(tmpDiffer < 0 ? 100 : tmpDiffer > 99 ? 99 : tmpDiffer);
        }
    int tmpStatus = 0;
    if (waitpid(tmpChild, &tmpStatus, 0) != tmpChild || !WIFEXITED(tmpStatus))
        {
        return -1;
        }
    return WEXITSTATUS(tmpStatus);
    }

TEST(PagePixelsTest, PenMovesShownInPartsLeaveTheDisplayAsAWholeCopy)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    for (const TFrameCase& tmpCase : KCases)
        {
        for (int tmpModel : {7, 121})
            {
            SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                            << tmpCase.iRotation << " model " << tmpModel);
            EXPECT_EQ(0, PenFramesThatDifferInAChild(tmpShipped, tmpCase, tmpModel, DiffersFromAWholeCopy))
                << "displays that are not a whole copy (100: no layout)";
            }
        }
    }

TEST(PagePixelsTest, PenFramesShowTheWholeTurnedPage)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    for (const TFrameCase& tmpCase : KCases)
        {
        if (tmpCase.iRotation != 0)
            {
            continue; // each size once, in every turn
            }
        for (uint32_t tmpRotation : {1u, 2u, 3u})
            {
            SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation " << tmpRotation);
            TFrameCase tmpTurned = tmpCase;
            tmpTurned.iRotation = tmpRotation;
            EXPECT_EQ(0, PenFramesThatDifferInAChild(tmpShipped, tmpTurned, 0, DiffersFromTheTurnedPage))
                << "frames that are not the whole turned page (100: no layout)";
            }
        }
    }

// The frames of one start on aRoot drawn in a child process (the program's
// state is process-wide), and the pictures read from their stored files.
bool DrawFramesInAChild(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase, int aModel,
                        uint64_t aHashes[KFrames + 1])
    {
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0)
        {
        return false;
        }
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        close(tmpPipe[0]);
        // The run log's lines are not what this test looks at.
        freopen("/dev/null", "w", stdout);
        uint64_t tmpHashes[KFrames + 1] = {};
        const bool tmpDrawn = DrawFrames(aRoot, aShipped, aCase, aModel, tmpHashes);
        const bool tmpWritten = write(tmpPipe[1], tmpHashes, sizeof(tmpHashes)) == sizeof(tmpHashes);
        _exit(tmpDrawn && tmpWritten ? 0 : 1);
        }
    close(tmpPipe[1]);
    const size_t tmpSize = (KFrames + 1) * sizeof(uint64_t);
    const bool tmpRead = tmpChild > 0 && read(tmpPipe[0], aHashes, tmpSize) == static_cast<ssize_t>(tmpSize);
    close(tmpPipe[0]);
    int tmpStatus = 0;
    return tmpRead && waitpid(tmpChild, &tmpStatus, 0) == tmpChild && WIFEXITED(tmpStatus) &&
           WEXITSTATUS(tmpStatus) == 0;
    }

size_t FilesIn(const std::string& aFolder)
    {
    std::error_code tmpError;
    size_t tmpCount = 0;
    for (std::filesystem::directory_iterator tmpAt(aFolder, tmpError), tmpEnd; !tmpError && tmpAt != tmpEnd;
         tmpAt.increment(tmpError))
        {
        ++tmpCount;
        }
    return tmpCount;
    }

// Each case starts twice on one card: the first start decodes the pictures
// and stores them, the second draws them from their stored files; both
// draw the same pixels, and the second adds no file.
TEST(PagePixelsTest, EveryFrameKeepsItsPixels)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    // A row-layout model keeps the screen row by row; its frames are the
    // same pixels.
    for (const TFrameCase& tmpCase : KCases)
        for (int tmpModel : {7, 121})
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation << " model " << tmpModel);
        TTempRoot tmpRoot;
        uint64_t tmpFirst[KFrames + 1] = {};
        ASSERT_TRUE(DrawFramesInAChild(tmpRoot, tmpShipped, tmpCase, tmpModel, tmpFirst)) << "the drawing child failed";
        const size_t tmpStored = FilesIn(tmpRoot.HostPath(KPictureStoreFolder));
        uint64_t tmpHashes[KFrames + 1] = {};
        ASSERT_TRUE(DrawFramesInAChild(tmpRoot, tmpShipped, tmpCase, tmpModel, tmpHashes)) << "the second start failed";
        EXPECT_GT(tmpHashes[KFrames], tmpFirst[KFrames] + KPages) << "the second start decoded its icons again";
        EXPECT_EQ(tmpStored, FilesIn(tmpRoot.HostPath(KPictureStoreFolder)));
        std::string tmpRow;
        bool tmpSame = true;
        for (int tmpFrame = 0; tmpFrame < KFrames; ++tmpFrame)
            {
            char tmpHex[32];
            snprintf(tmpHex, sizeof(tmpHex), "0x%016llx", static_cast<unsigned long long>(tmpHashes[tmpFrame]));
            tmpRow += std::string(tmpFrame == 0 ? "" : ", ") + tmpHex;
            EXPECT_EQ(tmpCase.iHashes[tmpFrame], tmpFirst[tmpFrame]) << KFrameNames[tmpFrame] << ", first start";
            EXPECT_EQ(tmpCase.iHashes[tmpFrame], tmpHashes[tmpFrame]) << KFrameNames[tmpFrame] << ", second start";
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

namespace
{
// One step of a session's page changes: the state the page is drawn in, and
// what happens on the screen first.
struct TPageStep
    {
    int iPage;
    const char* iType;
    const char* iSpeed;
    int32_t iTimer;   // the timer setting
    bool iRunning;    // its countdown running
    int32_t iCountdown;
    int iPen;         // the button under the pen before the page is drawn (0 none)
    const char* iBefore; // "dialog", "loading" (another program drew first), or ""
    };

// Longer and shorter titles and status lines, the timer's line gone and
// back (and its button's cross), pages of fewer buttons and of buttons
// alike, Cancel and buttons lit, a dialog and the loading screen between
// pages.
const TPageStep KPageSteps[] = {
    {1, "Gatso", "30 mph", 1, true, 200, 0, ""},
    {2, "Gatso", "30 mph", 1, true, 200, 1, ""},
    {2, "Unknown type", "Unknown speed", 1, true, 160, 0, ""},
    {5, "", "", 1, true, 120, KCancelButton, ""},
    {6, "School zones and a much longer name", "70 mph", 0, false, 120, 6, ""},
    {6, "School zones and a much longer name", "70 mph", 1, true, 40, 0, ""},
    {7, "Mobile", "70 mph", 1, false, 120, 2, ""},
    {3, "Mobile", "", 1, false, 120, 0, "dialog"},
    {4, "Roadworks", "50 mph", 1, true, 80, 3, ""},
    {1, "Roadworks", "50 mph", 1, true, 200, 0, "loading"},
    {5, "Truvelo", "60 mph", 1, true, 200, 4, ""},
    };
const int KPageStepCount = sizeof(KPageSteps) / sizeof(KPageSteps[0]);

uint64_t HashBytes(const char* aBytes, size_t aSize)
    {
    uint64_t tmpHash = 14695981039346656037ull;
    for (size_t tmpAt = 0; tmpAt < aSize; ++tmpAt)
        {
        tmpHash = (tmpHash ^ static_cast<unsigned char>(aBytes[tmpAt])) * 1099511628211ull;
        }
    return tmpHash;
    }

// Runs the steps as the session does (the pen's buttons shown in parts, each
// page drawn and shown with PresentPageChanges), or with aWhole every page
// drawn and shown whole; for each step the hashes of the page surface and
// of the display.
bool DrawPageSteps(const TTempRoot& aRoot, const std::string& aShipped, const TFrameCase& aCase, int aModel,
                   bool aWhole, uint64_t aHashes[2 * KPageStepCount])
    {
    if (!LayOutDevice(aRoot, aShipped, aCase, aModel))
        {
        return false;
        }
    CApplication tmpApp;
    tmpApp.Start();
    CMenuPages& tmpPages = tmpApp.Pages();
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    const uint32_t tmpRotation = tmpApp.Settings().iRotationMode;
    for (int tmpStep = 0; tmpStep < KPageStepCount; ++tmpStep)
        {
        const TPageStep& tmpAt = KPageSteps[tmpStep];
        TSessionState& tmpState = tmpApp.Session().State();
        if (tmpAt.iPen != 0)
            {
            int tmpX = 0;
            int tmpY = 0;
            if (ScreenPointOf(tmpPages.Layout(), tmpRotation, tmpAt.iPen, tmpX, tmpY))
                {
                TTouchEvent tmpEvent;
                tmpEvent.iX = tmpX;
                tmpEvent.iY = tmpY;
                tmpEvent.iPressure = 1;
                tmpApp.Session().HandleTouch(tmpEvent, nullptr);
                PresentPageChanges(tmpPages, tmpRotation);
                }
            }
        if (strcmp(tmpAt.iBefore, "dialog") == 0)
            {
            tmpApp.Session().ConfirmDeleteAll();
            }
        if (strcmp(tmpAt.iBefore, "loading") == 0)
            {
            // The navigation application drew between the sessions.
            memset(tmpScreen.GetDeviceBuffer(), 0x5A, ScreenBytes(tmpScreen));
            DrawLoadingScreen(tmpPages);
            }
        tmpState.iPage = tmpAt.iPage;
        tmpState.iSelection = 0;
        tmpState.iCountdown = tmpAt.iCountdown;
        strcpy(tmpState.iTypeLabel, tmpAt.iType);
        strcpy(tmpState.iSpeedLabel, tmpAt.iSpeed);
        tmpApp.Settings().iTimerSetting = tmpAt.iTimer;
        tmpApp.Settings().iTimerRunning = tmpAt.iRunning;
        if (aWhole)
            {
            tmpPages.Presenter().ForgetShown();
            }
        MFrameBuffer& tmpPage = PageSurface(tmpPages, tmpRotation);
        DrawPage(tmpPages, tmpPage, tmpState, tmpApp.Settings(), tmpApp.MapFolder());
        PresentPageChanges(tmpPages, tmpRotation);
        aHashes[2 * tmpStep] = HashBytes(tmpPage.GetScreenBuffer(), static_cast<size_t>(tmpPage.GetWidth()) * tmpPage.GetHeight() * 2);
        aHashes[2 * tmpStep + 1] = HashBytes(tmpScreen.GetDeviceBuffer(), ScreenBytes(tmpScreen));
        }
    tmpApp.Stop();
    return true;
    }

bool DrawPageStepsInAChild(const std::string& aShipped, const TFrameCase& aCase, int aModel, bool aWhole,
                           uint64_t aHashes[2 * KPageStepCount])
    {
    TTempRoot tmpRoot;
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0)
        {
        return false;
        }
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        close(tmpPipe[0]);
        freopen("/dev/null", "w", stdout);
        uint64_t tmpHashes[2 * KPageStepCount] = {};
        const bool tmpDrawn = DrawPageSteps(tmpRoot, aShipped, aCase, aModel, aWhole, tmpHashes);
        const bool tmpWritten = write(tmpPipe[1], tmpHashes, sizeof(tmpHashes)) == sizeof(tmpHashes);
        _exit(tmpDrawn && tmpWritten ? 0 : 1);
        }
    close(tmpPipe[1]);
    const size_t tmpSize = 2 * KPageStepCount * sizeof(uint64_t);
    const bool tmpRead = tmpChild > 0 && read(tmpPipe[0], aHashes, tmpSize) == static_cast<ssize_t>(tmpSize);
    close(tmpPipe[0]);
    int tmpStatus = 0;
    return tmpRead && waitpid(tmpChild, &tmpStatus, 0) == tmpChild && WIFEXITED(tmpStatus) &&
           WEXITSTATUS(tmpStatus) == 0;
    }
}

// A page drawn over the one before it draws and shows, step by step, the
// pixels that the page drawn and shown whole has, on the page surface and on
// the display.
TEST(PagePixelsTest, PageChangesDrawAndShowWhatTheWholePageDoes)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    const struct
        {
        int iCase;
        int iModel;
        } KRuns[] = {{0, 7}, {0, 121}, {2, 7}, {2, 121}, {1, 7}};
    for (const auto& tmpRun : KRuns)
        {
        const TFrameCase& tmpCase = KCases[tmpRun.iCase];
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight << " rotation "
                                        << tmpCase.iRotation << " model " << tmpRun.iModel);
        uint64_t tmpChanged[2 * KPageStepCount] = {};
        uint64_t tmpWhole[2 * KPageStepCount] = {};
        ASSERT_TRUE(DrawPageStepsInAChild(tmpShipped, tmpCase, tmpRun.iModel, false, tmpChanged));
        ASSERT_TRUE(DrawPageStepsInAChild(tmpShipped, tmpCase, tmpRun.iModel, true, tmpWhole));
        for (int tmpStep = 0; tmpStep < KPageStepCount; ++tmpStep)
            {
            EXPECT_EQ(tmpWhole[2 * tmpStep], tmpChanged[2 * tmpStep]) << "page of step " << tmpStep;
            EXPECT_EQ(tmpWhole[2 * tmpStep + 1], tmpChanged[2 * tmpStep + 1]) << "display of step " << tmpStep;
            }
        }
    }

namespace
{
// Page 1 shown, the display then overwritten, and a tap on the first button
// taken as the session takes it: what of the display is shown again, as bits
// of the child's exit status (1: Cancel, 2: the title band's right end,
// 4: the first button not shown, 8: no layout).
int ShownAfterATap(const TFrameCase& aCase, int aModel)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    TTempRoot tmpRoot;
    if (!LayOutDevice(tmpRoot, tmpShipped, aCase, aModel))
        {
        return 8;
        }
    CApplication tmpApp;
    tmpApp.Start();
    CMenuPages& tmpPages = tmpApp.Pages();
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    TSessionState& tmpState = tmpApp.Session().State();
    tmpState.iPage = 1;
    DrawPage(tmpPages, PageSurface(tmpPages, 0), tmpState, tmpApp.Settings(), tmpApp.MapFolder());
    PresentPageChanges(tmpPages, 0);
    memset(tmpScreen.GetDeviceBuffer(), 0x5A, ScreenBytes(tmpScreen));
    int tmpX = 0;
    int tmpY = 0;
    ScreenPointOf(tmpPages.Layout(), 0, 1, tmpX, tmpY);
    TTouchEvent tmpEvent;
    tmpEvent.iX = tmpX;
    tmpEvent.iY = tmpY;
    for (int tmpPressure : {1, 0})
        {
        tmpEvent.iPressure = tmpPressure;
        tmpApp.Session().HandleTouch(tmpEvent, nullptr);
        if (tmpState.iRedraw)
            {
            DrawPage(tmpPages, PageSurface(tmpPages, 0), tmpState, tmpApp.Settings(), tmpApp.MapFolder());
            }
        PresentPageChanges(tmpPages, 0);
        }
    const unsigned short* tmpShown = reinterpret_cast<const unsigned short*>(tmpScreen.GetDeviceBuffer());
    const auto tmpIsShown = [&](int aX, int aY) {
        const unsigned int tmpOffset = tmpScreen.GetPixelOffset(static_cast<unsigned int>(aX), static_cast<unsigned int>(aY));
        return tmpShown[tmpOffset / 2] != 0x5A5Au;
    };
    int tmpCancelX = 0;
    int tmpCancelY = 0;
    ButtonCentre(tmpPages.Layout(), KCancelButton, tmpCancelX, tmpCancelY);
    ButtonCentre(tmpPages.Layout(), 1, tmpX, tmpY);
    const int tmpResult = (tmpIsShown(tmpCancelX, tmpCancelY) ? 1 : 0) |
                          (tmpIsShown(aCase.iWidth - 2, 2) ? 2 : 0) | (tmpIsShown(tmpX, tmpY) ? 0 : 4) |
                          (tmpState.iPage == 1 ? 8 : 0);
    tmpApp.Stop();
    return tmpResult;
    }
}

// A tap that changes the page shows its buttons and lines, not the bands
// and Cancel that stay.
TEST(PagePixelsTest, APageChangeDoesNotShowTheBandsAndCancelAgain)
    {
    const std::string tmpShipped = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";
    if (ReadWholeFile(tmpShipped + "/icons/gatso.bmp").empty())
        {
        GTEST_SKIP() << "no application folder in " << tmpShipped;
        }
    // On the row layout (model 121) the bands' rows are left alone; on the
    // column layout the buttons' columns are copied whole, in one piece.
    for (const TFrameCase& tmpCase : {KCases[0], KCases[2]})
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iWidth << "x" << tmpCase.iHeight);
        fflush(stdout);
        const pid_t tmpChild = fork();
        if (tmpChild == 0)
            {
            freopen("/dev/null", "w", stdout);
            _exit(ShownAfterATap(tmpCase, 121));
            }
        int tmpStatus = 0;
        ASSERT_EQ(tmpChild, waitpid(tmpChild, &tmpStatus, 0));
        ASSERT_TRUE(WIFEXITED(tmpStatus));
        EXPECT_EQ(0, WEXITSTATUS(tmpStatus)) << "1: Cancel shown, 2: the title band shown, 4: the button not shown, 8: no page change";
        }
    }
