// bench_app: the capture application's costs, each as a ratio measured in
// one run.
//
//  1. One full DrawPage plus PresentPage of page 1 (icons and background read
//     from a root that sits in the page cache) against a memcpy of the frame,
//     at 320 x 240 and 480 x 272; and pages 1 and 3 drawn over each other
//     and shown in parts, as a tap changes the page.
//  2. The processor time of the idle polling loop with an empty message
//     folder, measured over 5 s and scaled to a minute.
//  3. The resident memory of the idle program.
//
// Every measurement runs in a child process of its own, so that each gets a
// fresh frame buffer of its size. The icons come from the application folder
// that the build draws (../appfolder/Fieldmark beside the bench folder).

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MenuPages.h"
#include "dava/CVirtualScreen.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tests/support/DeviceTree.h"
#include "bench/BenchSupport.h"

namespace
{
using BenchSupport::Now;
using BenchSupport::WakeIdleLoop;
using BenchSupport::ReadFile;
using BenchSupport::WriteFile;

std::string AppFolderSource()
    {
    char tmpExe[PATH_MAX];
    const ssize_t tmpLength = readlink("/proc/self/exe", tmpExe, sizeof(tmpExe) - 1);
    if (tmpLength <= 0)
        {
        return "";
        }
    tmpExe[tmpLength] = '\0';
    std::string tmpPath(tmpExe);
    tmpPath = tmpPath.substr(0, tmpPath.rfind('/')); // bench/
    tmpPath = tmpPath.substr(0, tmpPath.rfind('/')); // build folder
    return tmpPath + "/appfolder/Fieldmark";
    }

void CopyFolder(const std::string& aFrom, const std::string& aTo)
    {
    mkdir(aTo.c_str(), 0755);
    DIR* tmpDir = opendir(aFrom.c_str());
    if (tmpDir == nullptr)
        {
        return;
        }
    while (const dirent* tmpEntry = readdir(tmpDir))
        {
        const std::string tmpName = tmpEntry->d_name;
        if (tmpName == "." || tmpName == "..")
            {
            continue;
            }
        struct stat tmpStat;
        const std::string tmpFrom = aFrom + "/" + tmpName;
        if (stat(tmpFrom.c_str(), &tmpStat) != 0)
            {
            continue;
            }
        if (S_ISDIR(tmpStat.st_mode))
            {
            CopyFolder(tmpFrom, aTo + "/" + tmpName);
            }
        else
            {
            WriteFile(aTo + "/" + tmpName, ReadFile(tmpFrom));
            }
        }
    closedir(tmpDir);
    }

// A ready device root of aWidth x aHeight whose screen this process owns.
std::string MakeRoot(int aWidth, int aHeight, bool& aHaveIcons)
    {
    char tmpTemplate[] = "/tmp/fieldmark-bench-XXXXXX";
    const std::string tmpRoot = mkdtemp(tmpTemplate);
    const TDeviceRootScope tmpScope(tmpRoot.c_str());
    for (const char* tmpFolder : {"/var", KSdkMessageFolder, "/proc", KDeviceInfoFolder, "/mnt", KSdCardFolder})
        {
        mkdir(TDevicePath(tmpFolder).Ptr(), 0755);
        }
    WriteFrameBufferStandIn(tmpRoot, static_cast<unsigned int>(aWidth), static_cast<unsigned int>(aHeight));
    WriteFile(TDevicePath(KModelIdFile).Ptr(), "7\n");
    const int32_t tmpPid = getpid();
    WriteFile(TDevicePath(KUIRegistrationFile).Ptr(), std::string(reinterpret_cast<const char*>(&tmpPid), 4));
    const std::string tmpSource = AppFolderSource();
    struct stat tmpStat;
    aHaveIcons = stat((tmpSource + "/icons").c_str(), &tmpStat) == 0;
    CopyFolder(tmpSource, TDevicePath(KAppFolder).Ptr());
    mkdir(TDevicePath(KAppFolder).Ptr(), 0755);
    return tmpRoot;
    }

int RemoveEntry(const char* aPath, const struct stat*, int, struct FTW*)
    {
    remove(aPath);
    return 0;
    }

void RemoveRoot(const std::string& aRoot)
    {
    nftw(aRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

// Kept out of line, so that callgrind can count exactly these
// (--toggle-collect=*MeasuredPages* and *MeasuredCopies*).
// The whole page each time: the page drawn before is forgotten, as after a
// dialog or the first page of a session.
__attribute__((noinline)) void MeasuredPages(MFrameBuffer& aScreen, CApplication& aApp, int aCount)
    {
    for (int tmpRound = 0; tmpRound < aCount; ++tmpRound)
        {
        aApp.Pages().Presenter().ForgetShown();
        DrawPage(aApp.Pages(), aScreen, aApp.Session().State(), aApp.Settings(), aApp.MapFolder());
        PresentPage(aApp.Pages(), 0);
        }
    }

// Pages 1 and 3 in turn, each drawn over the other and shown as the
// session shows a tap's page.
__attribute__((noinline)) void MeasuredPageChanges(MFrameBuffer& aScreen, CApplication& aApp, int aCount)
    {
    for (int tmpRound = 0; tmpRound < aCount; ++tmpRound)
        {
        aApp.Session().State().iPage = tmpRound % 2 == 0 ? 3 : 1;
        DrawPage(aApp.Pages(), aScreen, aApp.Session().State(), aApp.Settings(), aApp.MapFolder());
        PresentPageChanges(aApp.Pages(), 0);
        }
    }

__attribute__((noinline)) void MeasuredCopies(std::vector<char>& aFrom, std::vector<char>& aTo, int aCount)
    {
    for (int tmpRound = 0; tmpRound < aCount; ++tmpRound)
        {
        aFrom[static_cast<size_t>(tmpRound) % aFrom.size()] = static_cast<char>(tmpRound);
        memcpy(aTo.data(), aFrom.data(), aTo.size());
        __asm__ __volatile__("" : : "r"(aTo.data()) : "memory");
        }
    }

// Page 1 drawn and presented against a memcpy of the frame: rounds of each
// alternated, the best round of each kept, so that a noisy moment of the
// machine hits both alike. With aCallgrindPages, only that many pages and
// as many copies, for callgrind to count.
void BenchDrawPage(FILE* aReport, int aWidth, int aHeight, int aCallgrindPages)
    {
    bool tmpHaveIcons = false;
    const std::string tmpRoot = MakeRoot(aWidth, aHeight, tmpHaveIcons);
    SetDeviceRoot(tmpRoot.c_str());
    CApplication tmpApp;
    tmpApp.Start();
    tmpApp.Session().State().iPage = 1;
    MFrameBuffer& tmpScreen = GetVirtualScreen();
    const size_t tmpFrame = static_cast<size_t>(aWidth) * aHeight * 2;
    std::vector<char> tmpFrom(tmpFrame, 1);
    std::vector<char> tmpTo(tmpFrame, 0);

    // Warm the page cache, the picture cache and the glyph caches.
    for (int tmpRound = 0; tmpRound < 5; ++tmpRound)
        {
        DrawPage(tmpApp.Pages(), tmpScreen, tmpApp.Session().State(), tmpApp.Settings(), tmpApp.MapFolder());
        PresentPage(tmpApp.Pages(), 0);
        }
    if (aCallgrindPages > 0)
        {
        MeasuredPages(tmpScreen, tmpApp, aCallgrindPages);
        MeasuredCopies(tmpFrom, tmpTo, aCallgrindPages);
        tmpApp.Stop();
        RemoveRoot(tmpRoot);
        return;
        }
    const int KRounds = 15;
    const int KPages = 40;
    const int KCopies = 400;
    double tmpPage = 1e9;
    double tmpChange = 1e9;
    double tmpCopy = 1e9;
    for (int tmpRound = 0; tmpRound < KRounds; ++tmpRound)
        {
        double tmpStart = Now(CLOCK_MONOTONIC);
        MeasuredPages(tmpScreen, tmpApp, KPages);
        tmpPage = std::min(tmpPage, (Now(CLOCK_MONOTONIC) - tmpStart) / KPages);
        tmpStart = Now(CLOCK_MONOTONIC);
        MeasuredPageChanges(tmpScreen, tmpApp, KPages);
        tmpChange = std::min(tmpChange, (Now(CLOCK_MONOTONIC) - tmpStart) / KPages);
        tmpApp.Session().State().iPage = 1;
        tmpStart = Now(CLOCK_MONOTONIC);
        MeasuredCopies(tmpFrom, tmpTo, KCopies);
        tmpCopy = std::min(tmpCopy, (Now(CLOCK_MONOTONIC) - tmpStart) / KCopies);
        }
    fprintf(aReport, "page 1 draw+present %dx%d%s: %.3f ms, frame memcpy %.4f ms, ratio %.1f (pictures kept: %zu bytes)\n",
            aWidth, aHeight, tmpHaveIcons ? "" : " (no icons found)", tmpPage * 1e3, tmpCopy * 1e3, tmpPage / tmpCopy,
            PageImageBytes(tmpApp.Pages()));
    fprintf(aReport, "page 1 <-> 3 drawn over each other and shown in parts %dx%d: %.3f ms, ratio %.1f\n", aWidth,
            aHeight, tmpChange * 1e3, tmpChange / tmpCopy);
    tmpApp.Stop();
    RemoveRoot(tmpRoot);
    }

long ResidentKilobytes(const char* aField)
    {
    FILE* tmpStatus = fopen("/proc/self/status", "r");
    if (tmpStatus == nullptr)
        {
        return -1;
        }
    char tmpLine[256];
    long tmpValue = -1;
    const size_t tmpFieldLength = strlen(aField);
    while (fgets(tmpLine, sizeof(tmpLine), tmpStatus) != nullptr)
        {
        if (strncmp(tmpLine, aField, tmpFieldLength) == 0)
            {
            tmpValue = strtol(tmpLine + tmpFieldLength, nullptr, 10);
            }
        }
    fclose(tmpStatus);
    return tmpValue;
    }

void BenchIdleLoop(FILE* aReport)
    {
    bool tmpHaveIcons = false;
    const std::string tmpRoot = MakeRoot(320, 240, tmpHaveIcons);
    SetDeviceRoot(tmpRoot.c_str());
    CApplication tmpApp;
    tmpApp.Start();
    const double KSeconds = 5.0;
    // The loop runs on this thread as in the program; a timer thread ends it.
    std::thread tmpTimer([KSeconds, &tmpApp, &tmpRoot] {
        usleep(static_cast<useconds_t>(KSeconds * 1e6));
        tmpApp.EndLoop();
        WakeIdleLoop(tmpRoot, KSdkMessageFolder);
    });
    const double tmpCpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
    const double tmpWallStart = Now(CLOCK_MONOTONIC);
    tmpApp.RunPollingLoop();
    const double tmpCpu = Now(CLOCK_PROCESS_CPUTIME_ID) - tmpCpuStart;
    const double tmpWall = Now(CLOCK_MONOTONIC) - tmpWallStart;
    tmpTimer.join();
    fprintf(aReport, "idle polling loop: %.1f ms CPU per minute (%.3f%% of one core over %.1f s)\n", tmpCpu / tmpWall * 60e3,
           100.0 * tmpCpu / tmpWall, tmpWall);
    fprintf(aReport, "idle program resident memory: %ld kB (peak %ld kB)\n", ResidentKilobytes("VmRSS:"),
           ResidentKilobytes("VmHWM:"));
    tmpApp.Stop();
    RemoveRoot(tmpRoot);
    }

template <typename TBody>
void InChild(TBody aBody)
    {
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        // The run log also goes to standard output: keep it out of the
        // figures.
        const int tmpNull = open("/dev/null", O_WRONLY);
        const int tmpOut = dup(1);
        dup2(tmpNull, 1);
        FILE* tmpReport = fdopen(tmpOut, "w");
        aBody(tmpReport);
        fclose(tmpReport);
        _exit(0);
        }
    int tmpStatus = 0;
    waitpid(tmpChild, &tmpStatus, 0);
    }
}

// bench_app               every measurement
// bench_app --callgrind-pages W H N   N pages of W x H and N frame copies only,
//                         for bench/callgrind_pages.sh
int main(int aArgc, char** aArgv)
    {
    if (aArgc == 5 && strcmp(aArgv[1], "--callgrind-pages") == 0)
        {
        const int tmpWidth = atoi(aArgv[2]);
        const int tmpHeight = atoi(aArgv[3]);
        const int tmpPages = atoi(aArgv[4]);
        InChild([=](FILE* aReport) { BenchDrawPage(aReport, tmpWidth, tmpHeight, tmpPages > 0 ? tmpPages : 1); });
        return 0;
        }
    InChild([](FILE* aReport) { BenchDrawPage(aReport, 320, 240, 0); });
    InChild([](FILE* aReport) { BenchDrawPage(aReport, 480, 272, 0); });
    InChild([](FILE* aReport) { BenchIdleLoop(aReport); });
    return 0;
    }
