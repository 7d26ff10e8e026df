// bench_link: how long the program waits on the link and the pen, against
// baselines measured in the same run. Each figure runs twice, with the
// message folder watched by inotify and with the 100 ms poll the program
// falls back to (which is how it always waited before), on a device root
// laid out by `fieldmark-sim init` and served by `fieldmark-sim nav --serve`
// (the simulated navigation application, which looks at the folder every
// 20 ms). The root lies in /dev/shm when there is one, as "/var/run/" lies
// in memory on the device.
//
//  1. Idle: processor time and wake-ups of the polling loop with an empty
//     message folder.
//  2. Last tap -> "AddPoiV01" written: the submission up to its fifth
//     request's reply, against five of the peer's own reply times (a round
//     trip whose reply is looked for every 0.1 ms).
//  3. "Dropmark" -> first page shown, and tap -> next page shown: the frame
//     buffer watched from outside while the application runs in a process of
//     its own, against one draw and present of that page.
//
//   bench_link [ROUNDS]            (default 5 rounds of each)
//   bench_link --idle SECONDS [--fallback]
//                                   only the idle loop, for callgrind (see
//                                   bench/idle_callgrind.sh)

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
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
#include "app/CaptureSession.h"
#include "app/PoiSubmission.h"
#include "dava/CVirtualScreen.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CMessageFolderWatch.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"
#include "tools/sim/support/SimProcess.h"
#include "tests/support/MessageExchange.h"
#include "tools/sim/support/InitDeviceRoot.h"
#include "tests/support/DeviceTree.h"
#include "tools/sim/support/NavPeer.h"
#include "bench/BenchSupport.h"

namespace
{
using BenchSupport::Now;
using BenchSupport::WakeIdleLoop;
using BenchSupport::WriteFile;

const char* const KModeNames[2] = {"inotify", "100 ms poll"};

double Median(std::vector<double> aValues)
    {
    if (aValues.empty())
        {
        return 0;
        }
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
    }

std::string BuildFolder()
    {
    char tmpExe[PATH_MAX];
    const ssize_t tmpLength = readlink("/proc/self/exe", tmpExe, sizeof(tmpExe) - 1);
    if (tmpLength <= 0)
        {
        return ".";
        }
    tmpExe[tmpLength] = '\0';
    std::string tmpPath(tmpExe);
    tmpPath = tmpPath.substr(0, tmpPath.rfind('/')); // bench/
    return tmpPath.substr(0, tmpPath.rfind('/'));
    }

std::string Tool()
    {
    return BuildFolder() + "/tools/fieldmark-sim";
    }

// Starts the simulator tool with aArguments, its output thrown away.
pid_t StartTool(const std::vector<std::string>& aArguments)
    {
    return StartProgram(Tool(), aArguments, "/dev/null");
    }

bool RunTool(const std::vector<std::string>& aArguments)
    {
    return WaitChild(StartTool(aArguments)) == 0;
    }

void StopChild(pid_t aChild)
    {
    kill(aChild, SIGKILL);
    waitpid(aChild, nullptr, 0);
    }

bool Exists(const std::string& aPath)
    {
    return access(aPath.c_str(), F_OK) == 0;
    }

void SetOwner(const std::string& aRoot, int32_t aPid)
    {
    WriteFile(HostPathUnder(aRoot, KUIRegistrationFile), std::string(reinterpret_cast<const char*>(&aPid), 4));
    }

int RemoveEntry(const char* aPath, const struct stat*, int, struct FTW*)
    {
    remove(aPath);
    return 0;
    }

// A device root laid out by the simulator, with the screen's registration
// word and a map folder whose category exists (so that a capture adds a POI
// rather than reloading the map).
class TLinkRoot
    {
public:
    TLinkRoot()
        {
        iRoot = MakeMemoryFolder("fieldmark-bench-link");
        iReady = RunTool({"init", "--root", iRoot});
        SetOwner(iRoot, 0);
        // The map folder already has its category: captures add POIs.
        const TDeviceRootScope tmpScope(iRoot.c_str());
        const std::string tmpCategory = std::string(KInitMapFolder) + KCategoryName;
        WriteFile(TDevicePath((tmpCategory + ".ov2").c_str()).Ptr(),
                  std::string(reinterpret_cast<const char*>(KEmptyCategoryFile), KEmptyCategoryFileSize));
        WriteFile(TDevicePath((tmpCategory + ".bmp").c_str()).Ptr(), "BM");
        }
    ~TLinkRoot()
        {
        nftw(iRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    const std::string& Path() const { return iRoot; }
    bool Ready() const { return iReady; }

private:
    std::string iRoot;
    bool iReady;
    };

// The serving simulated navigation application, until destroyed.
class TNavPeer
    {
public:
    explicit TNavPeer(const std::string& aRoot) : iRoot(aRoot)
        {
        iPid = StartTool({"nav", "--root", aRoot, "--serve"});
        const double tmpEnd = Now() + 10;
        while (!Exists(HostPathUnder(aRoot, KNavPidFile)) && Now() < tmpEnd)
            {
            usleep(1000);
            }
        }
    ~TNavPeer()
        {
        kill(iPid, SIGTERM);
        waitpid(iPid, nullptr, 0);
        }

private:
    std::string iRoot;
    pid_t iPid;
    };

// Runs aBody in a child process whose standard output (the run log) goes
// nowhere; aBody reports doubles through a pipe.
template <typename TBody>
std::vector<double> InChild(TBody aBody)
    {
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0)
        {
        return {};
        }
    fflush(nullptr);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        close(tmpPipe[0]);
        const int tmpNull = open("/dev/null", O_WRONLY);
        dup2(tmpNull, 1);
        const std::vector<double> tmpValues = aBody();
        if (write(tmpPipe[1], tmpValues.data(), tmpValues.size() * sizeof(double)) < 0)
            {
            _exit(1);
            }
        _exit(0);
        }
    close(tmpPipe[1]);
    std::vector<double> tmpValues;
    double tmpValue = 0;
    while (read(tmpPipe[0], &tmpValue, sizeof(tmpValue)) == static_cast<ssize_t>(sizeof(tmpValue)))
        {
        tmpValues.push_back(tmpValue);
        }
    close(tmpPipe[0]);
    waitpid(tmpChild, nullptr, 0);
    return tmpValues;
    }

void SetMode(int aMode)
    {
    MessageFolderWatch().SetTiming(aMode == 0, KSafetyNetMilliseconds);
    }

long VoluntarySwitches()
    {
    struct rusage tmpUsage;
    getrusage(RUSAGE_SELF, &tmpUsage);
    return tmpUsage.ru_nvcsw;
    }

// 1. The idle loop for aSeconds: CPU seconds and wake-ups per second.
std::vector<double> IdleLoop(const std::string& aRoot, int aMode, double aSeconds)
    {
    SetDeviceRoot(aRoot.c_str());
    CApplication tmpApp;
    tmpApp.Start();
    SetMode(aMode);
    std::thread tmpTimer([aSeconds, &tmpApp, &aRoot] {
        usleep(static_cast<useconds_t>(aSeconds * 1e6));
        tmpApp.EndLoop();
        WakeIdleLoop(aRoot, KSdkMessageFolder);
    });
    const long tmpSwitches = VoluntarySwitches();
    const double tmpCpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    const double tmpWall = Now();
    tmpApp.RunPollingLoop();
    const double tmpCpuUsed = Now(CLOCK_PROCESS_CPUTIME_ID) - tmpCpu;
    const double tmpWallUsed = Now() - tmpWall;
    const double tmpWakes = static_cast<double>(VoluntarySwitches() - tmpSwitches) / tmpWallUsed;
    tmpTimer.join();
    tmpApp.Stop();
    return {tmpCpuUsed / tmpWallUsed, tmpWakes};
    }

// 2. Times of the "Send Command" lines of a submission.
std::vector<std::string> gCommands;
std::vector<double> gCommandTimes;

void StampLine(const char* aLine, int)
    {
    const char* tmpSend = strstr(aLine, " Send Command ");
    if (tmpSend != nullptr)
        {
        gCommandTimes.push_back(Now());
        gCommands.push_back(tmpSend + 14);
        }
    }

// The peer's own reply time: one round trip whose reply is looked for
// every 0.1 ms.
double PeerReplyTime(CTomTomFileLayer* aLayer)
    {
    const double tmpStart = Now();
    aLayer->BeginRequest();
    aLayer->AddArgument("GetSDKVersionInfoV01");
    MTomTomSession* tmpSession = aLayer->Send();
    while (tmpSession != nullptr && aLayer->HasMessage(tmpSession) == 0 && Now() - tmpStart < 5)
        {
        usleep(100);
        }
    const double tmpTime = Now() - tmpStart;
    aLayer->BeginRequest();
    aLayer->Receive(tmpSession);
    return tmpTime;
    }

// Median seconds from the start of a submission to its "AddPoiV01" line, the
// median peer reply time, and the median "AddPoiV01" time over the
// submissions.
std::vector<double> Submissions(const std::string& aRoot, int aMode, int aRounds)
    {
    SetDeviceRoot(aRoot.c_str());
    CApplication tmpApp;
    tmpApp.Start();
    SetMode(aMode);
    SetOwner(aRoot, 0);
    TRmcFix tmpFix = {ERmcFix, "5145092", "-12745", true, "30.5", true, "271.3", "20000000 000000"};
    tmpApp.GpsFix().Apply(tmpFix);
    tmpApp.Session().State().iPage = 1;
    tmpApp.Session().State().iSelection = 1;
    tmpApp.Link().SetLogWriter(&StampLine);
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", static_cast<int>(getpid()));
    std::vector<double> tmpToAdd;
    std::vector<double> tmpPeer;
    for (int tmpRound = 0; tmpRound < aRounds + 1; ++tmpRound)
        {
        for (int tmpTrip = 0; tmpTrip < 10; ++tmpTrip)
            {
            tmpPeer.push_back(PeerReplyTime(tmpLayer));
            }
        gCommands.clear();
        gCommandTimes.clear();
        const double tmpStart = Now();
        tmpApp.Session().SubmitPoi(tmpLayer);
        for (size_t tmpAt = 0; tmpAt < gCommands.size(); ++tmpAt)
            {
            if (gCommands[tmpAt].compare(0, 9, "AddPoiV01") == 0 && tmpRound > 0)
                {
                tmpToAdd.push_back(gCommandTimes[tmpAt] - tmpStart);
                }
            }
        }
    delete tmpLayer;
    tmpApp.Link().SetLogWriter(nullptr);
    tmpApp.Stop();
    return {Median(tmpToAdd), Median(tmpPeer), static_cast<double>(tmpToAdd.size())};
    }

// 3. The frame buffer seen from outside.
uint64_t FrameHash(const volatile uint64_t* aWords, size_t aCount)
    {
    uint64_t tmpHash = 1469598103934665603ull;
    for (size_t tmpAt = 0; tmpAt < aCount; ++tmpAt)
        {
        tmpHash = (tmpHash ^ aWords[tmpAt]) * 1099511628211ull;
        }
    return tmpHash;
    }

// Watches the frame until it has not changed for aQuiet seconds; the time
// (after aStart) at which it first showed its final picture, or -1.
double TimeToSettledFrame(const volatile uint64_t* aWords, size_t aCount, double aStart, double aQuiet)
    {
    std::vector<std::pair<double, uint64_t>> tmpSeen;
    uint64_t tmpLast = FrameHash(aWords, aCount);
    tmpSeen.push_back({Now(), tmpLast});
    double tmpChanged = Now();
    while (Now() - tmpChanged < aQuiet && Now() - aStart < 10)
        {
        const uint64_t tmpHash = FrameHash(aWords, aCount);
        if (tmpHash != tmpLast)
            {
            tmpChanged = Now();
            tmpSeen.push_back({tmpChanged, tmpHash});
            tmpLast = tmpHash;
            }
        usleep(50);
        }
    if (tmpSeen.size() < 2)
        {
        return -1;
        }
    for (const auto& tmpSample : tmpSeen)
        {
        if (tmpSample.second == tmpLast)
            {
            return tmpSample.first - aStart;
            }
        }
    return -1;
    }

void WriteTap(const std::string& aRoot, int aX, int aY)
    {
    unsigned char tmpRecords[16] = {};
    const int tmpValues[2][3] = {{255, aX, aY}, {0, aX, aY}};
    for (int tmpRecord = 0; tmpRecord < 2; ++tmpRecord)
        {
        for (int tmpField = 0; tmpField < 3; ++tmpField)
            {
            tmpRecords[tmpRecord * 8 + tmpField * 2] = static_cast<unsigned char>(tmpValues[tmpRecord][tmpField]);
            tmpRecords[tmpRecord * 8 + tmpField * 2 + 1] =
                static_cast<unsigned char>(tmpValues[tmpRecord][tmpField] >> 8);
            }
        }
    const int tmpTouch = open(HostPathUnder(aRoot, KTouchDevice).c_str(), O_WRONLY | O_NONBLOCK);
    if (tmpTouch >= 0)
        {
        if (write(tmpTouch, tmpRecords, sizeof(tmpRecords)) != static_cast<ssize_t>(sizeof(tmpRecords)))
            {
            fprintf(stderr, "bench_link: short tap write\n");
            }
        close(tmpTouch);
        }
    }

// One session of a fresh application process: seconds from the Dropmark's
// marker to the first page, and from a tap on "Gatso" to the next page.
std::vector<double> OneSession(const std::string& aRoot, int aMode, uint32_t aCommandId)
    {
    const pid_t tmpApp = fork();
    if (tmpApp == 0)
        {
        const int tmpNull = open("/dev/null", O_WRONLY);
        dup2(tmpNull, 1);
        SetDeviceRoot(aRoot.c_str());
        SetMode(aMode);
        _exit(RunApplication());
        }
    // Let it reach its idle wait, then hand it the screen. The extra delay
    // spreads the commands over the phase of a polling loop.
    usleep(300000 + (aCommandId * 37 % 100) * 1000);
    SetOwner(aRoot, tmpApp);
    const int tmpFrame = open(HostPathUnder(aRoot, KFrameBufferDevice).c_str(), O_RDONLY);
    struct stat tmpInfo;
    fstat(tmpFrame, &tmpInfo);
    void* tmpMap = mmap(nullptr, static_cast<size_t>(tmpInfo.st_size), PROT_READ, MAP_SHARED, tmpFrame, 0);
    close(tmpFrame);
    const volatile uint64_t* tmpWords = static_cast<const volatile uint64_t*>(tmpMap);
    const size_t tmpCount = static_cast<size_t>(tmpInfo.st_size) / 8;
    const std::string tmpStem =
        HostPathUnder(aRoot, std::string(KSdkMessageFolder) + "nav.Fieldmark.4242." + std::to_string(aCommandId));
    WriteFile(tmpStem + ".message", std::string("Dropmark|\0", 10));
    const double tmpDropmark = Now();
    WriteFile(tmpStem + ".finished", KMarkerBytes);
    const double tmpFirstPage = TimeToSettledFrame(tmpWords, tmpCount, tmpDropmark, 0.3);
    const double tmpTap = Now();
    WriteTap(aRoot, 53, 65);
    const double tmpNextPage = TimeToSettledFrame(tmpWords, tmpCount, tmpTap, 0.3);
    munmap(tmpMap, static_cast<size_t>(tmpInfo.st_size));
    StopChild(tmpApp);
    SetOwner(aRoot, 0);
    return {tmpFirstPage, tmpNextPage};
    }

// One draw and present of pages 1 and 2 in this process: the baseline.
std::vector<double> DrawTimes(const std::string& aRoot)
    {
    SetDeviceRoot(aRoot.c_str());
    CApplication tmpApp;
    tmpApp.Start();
    SetOwner(aRoot, getpid());
    std::vector<double> tmpResult;
    for (int tmpPage = 1; tmpPage <= 2; ++tmpPage)
        {
        tmpApp.Session().State().iPage = tmpPage;
        std::vector<double> tmpTimes;
        for (int tmpRound = 0; tmpRound < 21; ++tmpRound)
            {
            const double tmpStart = Now();
            DrawPage(tmpApp.Pages(), PageSurface(tmpApp.Pages(), tmpApp.Settings().iRotationMode), tmpApp.Session().State(), tmpApp.Settings(), tmpApp.MapFolder());
            PresentPage(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
            tmpTimes.push_back(Now() - tmpStart);
            }
        tmpResult.push_back(Median(tmpTimes));
        }
    SetOwner(aRoot, 0);
    tmpApp.Stop();
    return tmpResult;
    }

int IdleOnly(int aArgc, char** aArgv)
    {
    const double tmpSeconds = atof(aArgv[2]);
    const int tmpMode = aArgc > 3 && strcmp(aArgv[3], "--fallback") == 0 ? 1 : 0;
    TLinkRoot tmpRoot;
    if (!tmpRoot.Ready() || tmpSeconds <= 0)
        {
        fprintf(stderr, "bench_link: no device root, or no time given\n");
        return 1;
        }
    const std::vector<double> tmpIdle = IdleLoop(tmpRoot.Path(), tmpMode, tmpSeconds);
    fprintf(stderr, "idle %s: %.4f %% of a core, %.2f wake-ups a second\n", KModeNames[tmpMode], tmpIdle[0] * 100,
            tmpIdle[1]);
    return 0;
    }
}

int main(int aArgc, char** aArgv)
    {
    if (aArgc > 2 && strcmp(aArgv[1], "--idle") == 0)
        {
        return IdleOnly(aArgc, aArgv);
        }
    const int tmpRounds = aArgc > 1 ? atoi(aArgv[1]) : 5;
    TLinkRoot tmpRoot;
    if (!tmpRoot.Ready() || tmpRounds <= 0)
        {
        fprintf(stderr, "bench_link: cannot lay out a device root with %s (build it first)\n", Tool().c_str());
        return 1;
        }
    const std::string tmpPath = tmpRoot.Path();
    setvbuf(stdout, nullptr, _IONBF, 0);

    printf("1. idle loop, empty message folder, 6 s each\n");
    double tmpIdleCpu[2] = {0, 0};
    for (int tmpMode = 0; tmpMode < 2; ++tmpMode)
        {
        const std::vector<double> tmpIdle = InChild([&]() { return IdleLoop(tmpPath, tmpMode, 6.0); });
        tmpIdleCpu[tmpMode] = tmpIdle.size() == 2 ? tmpIdle[0] : 0;
        printf("   %-12s %.4f %% of a core (%.1f ms a minute), %.2f wake-ups a second\n", KModeNames[tmpMode],
               tmpIdleCpu[tmpMode] * 100, tmpIdleCpu[tmpMode] * 60e3, tmpIdle.size() == 2 ? tmpIdle[1] : 0);
        }
    printf("   inotify / 100 ms poll: %.3f\n", tmpIdleCpu[1] > 0 ? tmpIdleCpu[0] / tmpIdleCpu[1] : 0);

    double tmpDraw[2] = {0, 0};
    {
    const std::vector<double> tmpTimes = InChild([&]() { return DrawTimes(tmpPath); });
    if (tmpTimes.size() == 2)
        {
        tmpDraw[0] = tmpTimes[0];
        tmpDraw[1] = tmpTimes[1];
        }
    }

    TNavPeer tmpPeer(tmpPath);
    printf("2. last tap -> \"AddPoiV01\" written (five round trips first), median of %d\n", tmpRounds);
    for (int tmpMode = 0; tmpMode < 2; ++tmpMode)
        {
        const std::vector<double> tmpTimes = InChild([&]() { return Submissions(tmpPath, tmpMode, tmpRounds); });
        if (tmpTimes.size() != 3 || tmpTimes[2] < 1)
            {
            printf("   %-12s no \"AddPoiV01\" seen\n", KModeNames[tmpMode]);
            continue;
            }
        printf("   %-12s %7.1f ms; the peer's own reply time %.1f ms, ratio %.2f to five of them\n",
               KModeNames[tmpMode], tmpTimes[0] * 1e3, tmpTimes[1] * 1e3, tmpTimes[0] / (5 * tmpTimes[1]));
        }

    printf("3. sessions, each in a fresh application process, median of %d; page 1 draws in %.2f ms, page 2 in "
           "%.2f ms here\n",
           tmpRounds, tmpDraw[0] * 1e3, tmpDraw[1] * 1e3);
    uint32_t tmpCommandId = 1;
    for (int tmpMode = 0; tmpMode < 2; ++tmpMode)
        {
        std::vector<double> tmpFirst;
        std::vector<double> tmpNext;
        for (int tmpRound = 0; tmpRound < tmpRounds; ++tmpRound)
            {
            const std::vector<double> tmpTimes = OneSession(tmpPath, tmpMode, tmpCommandId++);
            if (tmpTimes[0] >= 0)
                {
                tmpFirst.push_back(tmpTimes[0]);
                }
            if (tmpTimes[1] >= 0)
                {
                tmpNext.push_back(tmpTimes[1]);
                }
            }
        printf("   %-12s \"Dropmark\" -> first page %6.1f ms (%zu seen); tap -> next page %6.1f ms = draw + %.1f ms "
               "(%zu seen)\n",
               KModeNames[tmpMode], Median(tmpFirst) * 1e3, tmpFirst.size(), Median(tmpNext) * 1e3,
               (Median(tmpNext) - tmpDraw[1]) * 1e3, tmpNext.size());
        }
    return 0;
    }
