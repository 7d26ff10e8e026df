/*
 * Plays three capture sessions against two child processes and follows them through what they
 * leave in a shared device root: frame buffer, logs, message folder and category file. SimDemo
 * parses the options and lays out the root before Story starts the children; StopAll then ends
 * them whether Story succeeded or not. TDemo carries the process ids, the counters and the last
 * accepted frame from step to step. Progress is seen by polling files up to a timeout, and the
 * first step that fails ends the story.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"
#include "tools/sim/SimCommands.h"
#include "tools/captures/CaptureDecoder.h"
#include "tools/captures/Counted.h"
#include "tools/sim/support/HostFiles.h"
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/support/ShotImage.h"
#include "tools/sim/support/SimArguments.h"
#include "tools/sim/support/SimButtons.h"
#include "tools/sim/support/SimDevices.h"
#include "tools/sim/support/SimProcess.h"

// fieldmark-sim demo [--out DIR]
//
// The whole story on a fresh temporary root: lays out the root, starts the
// application (fieldmark-sim run) and the simulated navigation application
// (fieldmark-sim nav --serve) as processes of their own, sends "Dropmark",
// taps through the pages, writes a PNG of every page shown, and reads the
// category file back with each POI's metadata decoded.
//
// Three sessions: the first capture on a fresh map folder creates the
// category and reloads the map, and is kept and stored by itself right
// after; the second stores its POI at once; the third leaves through the
// preferences page with "Exit program".

namespace
{
// Upper limit of a single wait for a page, a log text or a quiet message folder; each wait starts
// its own count.
const int KPageTimeoutMs = 8000;
const int KSettleMs = 250;
// The device submits a kept capture again after about 10 s; the demo's
// application does so after this much.
const char KDemoRetryMs[] = "1000";

// State of one demo run. A process id of -1 means not started or already stopped, and StopAll
// leaves such a child alone.
struct TDemo
    {
    int iWidth = 320;
    int iHeight = 240;
    int iRotation = 0; // the settings file's rotation digit; 0 writes no settings file
    std::string iRoot;
    std::string iShots;
    pid_t iApp = -1;
    pid_t iNav = -1;
    int iShotCount = 0;
    int iCommands = 0;
    // The frame WaitForNewPage accepted last, which the next page must differ from; Story seeds it
    // before the first session.
    std::vector<unsigned char> iLastFrame;
    };

std::vector<unsigned char> ReadFrame()
    {
    const std::string tmpFrame = ReadHostFile(TDevicePath(KFrameBufferDevice).Ptr());
    return std::vector<unsigned char>(tmpFrame.begin(), tmpFrame.end());
    }

// Searches the whole file on each poll, so a text left by an earlier step matches at once. Callers
// need a text that has not yet appeared in that file during the run.
bool WaitFor(const char* aDevicePath, const char* aText, int aTimeoutMs)
    {
    const TMonotonicTime tmpEnd = MonotonicClock() + aTimeoutMs;
    while (MonotonicClock() < tmpEnd)
        {
        if (ReadHostFile(TDevicePath(aDevicePath).Ptr()).find(aText) != std::string::npos)
            {
            return true;
            }
        usleep(20000);
        }
    return false;
    }

// Waits until the frame differs from the last one shown and then stays the
// same for a while: the application has drawn and presented a page.
bool WaitForNewPage(TDemo& aDemo)
    {
    const TMonotonicTime tmpEnd = MonotonicClock() + KPageTimeoutMs;
    // Starting from the last accepted frame means an unchanged screen runs into the timeout
    // instead of passing for a page.
    std::vector<unsigned char> tmpSeen = aDemo.iLastFrame;
    TMonotonicTime tmpStableSince = KNoDeadline; // the frame has not settled yet
    while (MonotonicClock() < tmpEnd)
        {
        std::vector<unsigned char> tmpFrame = ReadFrame();
        if (tmpFrame != tmpSeen)
            {
            tmpSeen.swap(tmpFrame);
            // Any change restarts the settle time, so a half-drawn page is not taken. With changes
            // seen at 100 ms and 180 ms, the frame is accepted from 430 ms on.
            tmpStableSince = MonotonicClock();
            }
        else if (tmpStableSince != KNoDeadline && tmpSeen != aDemo.iLastFrame &&
                 MonotonicClock() - tmpStableSince >= KSettleMs)
            {
            // A screen that changed and then went back to the old picture does not get here, since
            // tmpSeen must differ from iLastFrame.
            aDemo.iLastFrame.swap(tmpSeen);
            return true;
            }
        usleep(20000);
        }
    return false;
    }

// Needs a page change since the previous shot: a second call on the same page times out and
// returns false.
bool Shot(TDemo& aDemo, const char* aWhat)
    {
    if (!WaitForNewPage(aDemo))
        {
        fprintf(stderr, "fieldmark-sim: demo: the application showed no new page for %s\n", aWhat);
        return false;
        }
    char tmpName[64];
    // The counter is raised before use and runs on across the sessions, so the first picture is
    // 01-page1-type.png.
    snprintf(tmpName, sizeof(tmpName), "%02d-%s.png", ++aDemo.iShotCount, aWhat);
    const std::string tmpPath = aDemo.iShots + "/" + tmpName;
    char tmpError[256];
    if (!WriteScreenShot(tmpPath.c_str(), tmpError, sizeof(tmpError)))
        {
        fprintf(stderr, "fieldmark-sim: demo: %s\n", tmpError);
        return false;
        }
    printf("demo:   page shown, saved %s\n", tmpPath.c_str());
    return true;
    }

// Taps button 1..6, or KCancelButton, where the application's own layout
// and the root's rotation put it on the screen.
bool TapButton(int aButton, const char* aLabel)
    {
    int tmpX = 0;
    int tmpY = 0;
    if (!SimButtonPoint(aButton, tmpX, tmpY))
        {
        fprintf(stderr, "fieldmark-sim: demo: no screen point shows button %d\n", aButton);
        return false;
        }
    printf("demo: tap \"%s\" at (%d, %d)\n", aLabel, tmpX, tmpY);
    const TSimTouch tmpTap[2] = {{255, tmpX, tmpY}, {0, tmpX, tmpY}};
    if (WriteTouchRecords(tmpTap, 2) != 0)
        {
        fprintf(stderr, "fieldmark-sim: demo: the touch screen took no tap\n");
        return false;
        }
    return true;
    }

// True once the message folder holds nothing but the registration word: the
// application has read every reply and is back in its polling loop.
bool WaitForQuietMessageFolder(int aTimeoutMs)
    {
    const TMonotonicTime tmpEnd = MonotonicClock() + aTimeoutMs;
    while (MonotonicClock() < tmpEnd)
        {
        bool tmpQuiet = true;
        DIR* tmpFolder = opendir(TDevicePath(KSdkMessageFolder).Ptr());
        if (tmpFolder == nullptr)
            {
            // Without the folder there is nothing to wait for, so this fails at once instead of at
            // the timeout.
            return false;
            }
        // KUIRegistrationFile is a full path; skipping the length of KSdkMessageFolder leaves the
        // bare name that readdir's entries can be compared with.
        while (struct dirent* tmpEntry = readdir(tmpFolder))
            {
            // The registration word stays; anything else is a message in flight.
            if (tmpEntry->d_name[0] != '.' && strcmp(tmpEntry->d_name, KUIRegistrationFile + strlen(KSdkMessageFolder)) != 0)
                {
                tmpQuiet = false;
                }
            }
        closedir(tmpFolder);
        if (tmpQuiet)
            {
            // An empty folder shows that the messages were taken, not that the application has
            // finished handling them, hence the pause.
            usleep(200000);
            return true;
            }
        usleep(20000);
        }
    return false;
    }

// Opens a session. The order matters: the message folder must be quiet, then the application's pid
// is written as screen owner, then the command goes out. The || chain stops at the first step that
// fails.
bool Dropmark(TDemo& aDemo)
    {
    printf("demo: the navigation application hands over the screen and sends \"Dropmark\"\n");
    // Each command gets a pid part of its own, so that the application's
    // requests in that session (same pid, ids from 1) never share a name
    // with a later command.
    ++aDemo.iCommands;
    // With pid 1000 the first command carries 16001 and the second 16002. The factor 16 leaves
    // room for 15 commands before the numbers reach those of pid 1001.
    if (!WaitForQuietMessageFolder(KPageTimeoutMs) || WriteUIOwnerWord(static_cast<int32_t>(aDemo.iApp)) != 0 ||
        SendDropmark("nav", "Fieldmark", static_cast<uint32_t>(getpid()) * 16u + static_cast<uint32_t>(aDemo.iCommands)) != 0)
        {
        fprintf(stderr, "fieldmark-sim: demo: cannot send \"Dropmark\"\n");
        return false;
        }
    return true;
    }

// The trailing blank in the texts passed here is part of the match.
bool WaitForFlash(const char* aText)
    {
    if (!WaitFor(KNavFlashLog, aText, KPageTimeoutMs))
        {
        fprintf(stderr, "fieldmark-sim: demo: the navigation application never showed \"%s\"\n", aText);
        return false;
        }
    printf("demo:   the navigation application shows \"%s\"\n", aText);
    return true;
    }

// One tap and the page it should lead to. iButton alone decides where the tap lands; iLabel is
// just printed.
struct TStep
    {
    int iButton;      // 0: no tap, just the page shown after "Dropmark"
    const char* iLabel;
    const char* iShotName; // page expected after the tap; null when the session ends
    };

// Each page must appear before the next tap goes out, or the tap would land on the old page. A
// last step without a page returns straight after its tap, so the caller confirms the outcome by a
// flash text.
bool RunSession(TDemo& aDemo, const TStep* aSteps, int aCount)
    {
    if (!Dropmark(aDemo) || !Shot(aDemo, "page1-type"))
        {
        return false;
        }
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        if (!TapButton(aSteps[tmpIndex].iButton, aSteps[tmpIndex].iLabel))
            {
            return false;
            }
        if (aSteps[tmpIndex].iShotName != nullptr && !Shot(aDemo, aSteps[tmpIndex].iShotName))
            {
            return false;
            }
        }
    return true;
    }

// Gives a device path, which still has to go through TDevicePath. It must end in a slash, as the
// caller appends the file name directly.
std::string MapFolder()
    {
    std::string tmpFolder;
    ReadNavMapFolder(tmpFolder);
    return tmpFolder;
    }

void PrintCategoryFile()
    {
    const std::string tmpDevicePath = MapFolder() + "Roadwatchcameras.ov2";
    const std::string tmpBytes = ReadHostFile(TDevicePath(tmpDevicePath.c_str()).Ptr());
    printf("\ndemo: the category file %s (%s) read back:\n", tmpDevicePath.c_str(),
           Counted(tmpBytes.size(), "byte", "bytes").c_str());
    const TOv2Contents tmpContents =
        DecodeOv2(reinterpret_cast<const unsigned char*>(tmpBytes.data()), tmpBytes.size());
    for (const TOv2Poi& tmpPoi : tmpContents.iPois)
        {
        // Coordinates are whole numbers of 1/100000 degree: 5212345 prints as 52.12345.
        printf("  POI at latitude %.5f, longitude %.5f\n", tmpPoi.iLatitude / 100000.0, tmpPoi.iLongitude / 100000.0);
        printf("    name:         %s\n", tmpPoi.iName.c_str());
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpPoi.iName);
        if (!tmpMeta.iValid)
            {
            printf("    (%s)\n", tmpMeta.iProblem.c_str());
            // The fields below mean something only with iValid set, so such a POI shows its reason
            // and the listing goes on.
            continue;
            }
        printf("    camera type:  %s\n", CameraTypeName(tmpMeta.iType));
        printf("    speed limit:  %s\n", SpeedLimitName(tmpMeta.iSpeedCode));
        printf("    direction:    %s\n", DirectionName(tmpMeta.iDirection));
        printf("    car speed:    %s km/h\n", tmpMeta.iSpeed.c_str());
        printf("    heading:      %s degrees\n", tmpMeta.iHeading.c_str());
        printf("    device id:    %s\n", tmpMeta.iDeviceId.c_str());
        printf("    GPS time:     %s %s UTC\n", tmpMeta.iDate.c_str(), tmpMeta.iTime.c_str());
        }
    for (const TOv2Problem& tmpProblem : tmpContents.iProblems)
        {
        printf("  problem at offset %u: %s\n", tmpProblem.iOffset, tmpProblem.iText.c_str());
        }
    }

// The settings file turning the pages aRotation (timer off); none for 0.
bool WriteRotation(int aRotation)
    {
    if (aRotation == 0)
        {
        return true;
        }
    return WriteHostFile(TDevicePath(KSettingsFile).Ptr(), std::to_string(aRotation) + "\r\n0\r\n");
    }

// Runs SimInit inside this process with a hand-made argument list, so the root is laid out just as
// by the init subcommand.
int InitRoot(const TDemo& aDemo)
    {
    std::vector<std::string> tmpArguments = {"--root", aDemo.iRoot, "--size",
                                            std::to_string(aDemo.iWidth) + "x" + std::to_string(aDemo.iHeight)};
    std::vector<char*> tmpArgv;
    for (std::string& tmpArgument : tmpArguments)
        {
        // These pointers lead into tmpArguments, which must stay unchanged until SimInit returns.
        tmpArgv.push_back(&tmpArgument[0]);
        }
    // The closing null follows the argv convention and is not counted: SimInit gets a count of 4.
    tmpArgv.push_back(nullptr);
    return SimInit(static_cast<int>(tmpArguments.size()), tmpArgv.data());
    }

// Runs the sessions in order, each building on what the one before left in the root. On failure it
// returns with the children possibly still running; ending them is left to StopAll.
bool Story(TDemo& aDemo)
    {
    printf("demo: starting the simulated navigation application and Fieldmark\n");
    mkdir(TDevicePath(KNavFolder).Ptr(), 0755);
    aDemo.iNav = StartSelf({"nav", "--root", aDemo.iRoot, "--serve"}, TDevicePath("/sim/nav.out").Ptr());
    const TDevicePath tmpAppOutput("/sim/fieldmark.out");
    aDemo.iApp = StartSelf({"run", "--root", aDemo.iRoot, "--first-retry-ms", KDemoRetryMs}, tmpAppOutput.Ptr());
    // A negative pid is a failed start, tested first so that no timeout is spent waiting for its
    // log.
    if (aDemo.iNav < 0 || aDemo.iApp < 0 ||
        !WaitFor(KRunLogFile, "Menus loaded", KPageTimeoutMs))
        {
        fprintf(stderr, "fieldmark-sim: demo: the application did not start (see %s)\n", tmpAppOutput.Ptr());
        return false;
        }
    usleep(300000);
    // Page 1 has to differ from this frame. Taken while the screen was still changing, it could
    // let a start-up picture pass for page 1.
    aDemo.iLastFrame = ReadFrame();

    printf("\ndemo: session 1, the first capture on a fresh map folder\n");
    // The first two taps each lead to a new page; the third ends the session, which the map reload
    // then confirms.
    const TStep KFirst[] = {{1, "Gatso", "page3-speed"}, {1, "30 mph", "page5-direction"}, {1, "This side", nullptr}};
    if (!RunSession(aDemo, KFirst, 3) || !WaitForFlash("Reloading map... "))
        {
        return false;
        }
    printf("demo:   the category file and its icon now exist and the map was reloaded; the capture was kept\n");
    printf("demo:   in the journal and goes out again by itself (after %s ms here, about 10 s on the device)\n",
           KDemoRetryMs);
    // No tap or command is sent for this one: the application submits the kept capture itself, and
    // 1000 ms lies well inside the 8000 ms allowed.
    if (!WaitForFlash("'Gatso 30 mph' saved "))
        {
        return false;
        }

    printf("\ndemo: session 2, the capture that stores the POI\n");
    // 70 mph is on the second speed page, so button 6 turns the page first. Four steps give four
    // pictures, page 1 included.
    const TStep KSecond[] = {{2, "Mobile", "page3-speed"}, {6, "next page", "page4-speed"},
                             {2, "70 mph", "page5-direction"}, {2, "Other side", nullptr}};
    if (!RunSession(aDemo, KSecond, 4) || !WaitForFlash("'Mobile 70 mph' saved "))
        {
        return false;
        }

    printf("\ndemo: session 3, leaving through the preferences\n");
    // Preferences is opened from the direction page, so a type and a speed have to be chosen on
    // the way there.
    const TStep KThird[] = {{1, "Gatso", "page3-speed"}, {1, "30 mph", "page5-direction"},
                            {5, "Preferences", "page6-preferences"}, {3, "Exit program", nullptr}};
    if (!RunSession(aDemo, KThird, 4) || !WaitForFlash("Fieldmark terminated. "))
        {
        return false;
        }
    int tmpStatus = -1;
    tmpStatus = StopChild(aDemo.iApp, 5000);
    // Cleared so that StopAll does not signal a process id that may no longer belong to this
    // child.
    aDemo.iApp = -1;
    // A child ended by a signal has no exit code and is shown as -1.
    printf("demo: Fieldmark ended with exit status %d\n", WIFEXITED(tmpStatus) ? WEXITSTATUS(tmpStatus) : -1);
    return true;
    }

// Copes with any point Story reached, even when neither child was started. The application is
// stopped first, while its peer still runs.
void StopAll(TDemo& aDemo)
    {
    if (aDemo.iApp > 0)
        {
        kill(aDemo.iApp, SIGTERM);
        StopChild(aDemo.iApp, 1000);
        }
    if (aDemo.iNav > 0)
        {
        // A second, short-lived nav process passes on the request to stop, and is waited for
        // before the serving one.
        StopChild(StartSelf({"nav", "--root", aDemo.iRoot, "--stop"}, ""), 3000);
        StopChild(aDemo.iNav, 2000);
        }
    }
}

int SimDemo(int aArgc, char** aArgv)
    {
    // Progress and errors in the order they happen, also through a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TDemo tmpDemo;
    std::string tmpOut;
    CSimArguments tmpArguments("demo", aArgc, aArgv);
    while (tmpArguments.More())
        {
        const char* tmpValue = nullptr;
        long tmpRotation = 0;
        if (tmpArguments.Value("--out", tmpValue))
            {
            tmpOut = tmpValue;
            }
        else if (tmpArguments.Value("--size", tmpValue))
            {
            if (strcmp(tmpValue, "320x240") == 0 || strcmp(tmpValue, "480x272") == 0)
                {
                // Only the two sizes checked above get here, so the first character is enough to
                // tell them apart.
                tmpDemo.iWidth = tmpValue[0] == '3' ? 320 : 480;
                tmpDemo.iHeight = tmpValue[0] == '3' ? 240 : 272;
                }
            else
                {
                tmpArguments.Refuse("--size must be 320x240 or 480x272");
                }
            }
        else if (tmpArguments.Number("--rotation", 0, 3, tmpRotation))
            {
            tmpDemo.iRotation = static_cast<int>(tmpRotation);
            }
        else if (!tmpArguments.Refused())
            {
            // Reached when no option took the argument and none refused its value, so a more exact
            // message is not followed by the usage line.
            return tmpArguments.Refuse("usage: fieldmark-sim %s", SimCommandUsage("demo"));
            }
        }
    if (tmpArguments.Refused())
        {
        return tmpArguments.Exit();
        }
    const char* tmpBase = getenv("TMPDIR");
    std::string tmpTemplate = std::string(tmpBase != nullptr && tmpBase[0] != '\0' ? tmpBase : "/tmp") +
                              "/fieldmark-demo-XXXXXX";
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real path
    // afterwards.
    if (mkdtemp(&tmpTemplate[0]) == nullptr)
        {
        fprintf(stderr, "fieldmark-sim: demo: cannot make a temporary folder\n");
        return KSimExitFailure;
        }
    tmpDemo.iRoot = tmpTemplate;
    tmpDemo.iShots = tmpOut.empty() ? tmpDemo.iRoot + "/shots" : tmpOut;
    // A folder that already exists is accepted. Just one level is made, so the parent of --out
    // must exist.
    if (mkdir(tmpDemo.iShots.c_str(), 0755) != 0 && errno != EEXIST)
        {
        fprintf(stderr, "fieldmark-sim: demo: cannot make %s\n", tmpDemo.iShots.c_str());
        return KSimExitFailure;
        }
    printf("demo: laying out a device root in %s (%d x %d, pages turned %d)\n", tmpDemo.iRoot.c_str(), tmpDemo.iWidth,
           tmpDemo.iHeight, tmpDemo.iRotation);
    printf("demo: screenshots go to %s\n", tmpDemo.iShots.c_str());
    if (InitRoot(tmpDemo) != KSimExitOk)
        {
        fprintf(stderr, "fieldmark-sim: demo: cannot lay out the device root\n");
        return KSimExitFailure;
        }
    // Must stay in scope to the end: Story and the listings after it reach the root's files
    // through TDevicePath.
    const TDeviceRootScope tmpScope(tmpDemo.iRoot.c_str());
    if (!tmpScope.IsSet() || WriteGpsSentence(true) != 0 || !WriteRotation(tmpDemo.iRotation))
        {
        fprintf(stderr, "fieldmark-sim: demo: cannot lay out the device root\n");
        return KSimExitFailure;
        }
    printf("demo: the GPS reports %s", KSimRmcWithFix);

    const bool tmpDone = Story(tmpDemo);
    // Comes before the result is tested, so a failed run leaves no children behind, and before the
    // files are read back, so the children are no longer writing them.
    StopAll(tmpDemo);
    if (!tmpDone)
        {
        fprintf(stderr, "fieldmark-sim: demo: failed; the root with its logs stays in %s\n", tmpDemo.iRoot.c_str());
        return KSimExitFailure;
        }
    printf("\ndemo: messages the navigation application showed:\n%s", ReadHostFile(TDevicePath(KNavFlashLog).Ptr()).c_str());
    PrintCategoryFile();
    printf("\ndemo: the capture journal %s:\n%s", KCaptureJournalFile,
           ReadHostFile(TDevicePath(KCaptureJournalFile).Ptr()).c_str());
    // The temporary root is kept after a success too; without --out the screenshots are inside it.
    printf("\ndemo: done; %s in %s\n", Counted(static_cast<size_t>(tmpDemo.iShotCount), "screenshot", "screenshots").c_str(),
           tmpDemo.iShots.c_str());
    return KSimExitOk;
    }
