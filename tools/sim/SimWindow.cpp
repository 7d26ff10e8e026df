/*
 * Shows a device root in a desktop window and feeds mouse and keys back into it. SimWindow parses
 * the options, puts the root in force and, in a build with SDL2, hands over to RunWindow, which
 * opens the window, starts the child processes if needed and loops until it is told to quit. Each
 * round takes the waiting events, picks the map or the frame buffer by who owns the screen, draws
 * it and checks the reasons to end. Paths and devices are reached through the root in force, so
 * the scope has to outlast the loop.
 */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dava/CPageSurface.h"
#include "dava/MFont.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/NavPeer.h"
#include "tools/sim/support/ShotImage.h"
#include "tools/sim/support/SimArguments.h"
#include "tools/sim/support/SimDevices.h"
#include "tools/sim/support/SimMapScreen.h"
#include "tools/sim/support/SimProcess.h"

#if defined(FIELDMARK_HAVE_SDL2)
#include <SDL.h>
#endif

// fieldmark-sim window --root DIR [--scale N] [--app-pid PID] [--quit-after SECONDS]
//
// A desktop window on a device root: shows the frame buffer live, scaled up,
// and turns mouse presses, drags and releases into touch records. Unless
// --app-pid names an application already running in the root, it starts the
// application (fieldmark-sim run) and the simulated navigation application
// (fieldmark-sim nav --serve) itself and ends them when it closes. While
// the screen is not the application's (before "Dropmark", after it hands
// the screen back) the window shows what the navigation application would:
// a plain map with each flashed message for as long as it was asked to last.
//   D  send "Dropmark" (hands the screen to the application first)
//   G  give or take away the GPS fix
//   Q  or Escape, or closing the window: quit

namespace
{
// The defaults are what a bare "window --root DIR" gets. An iAppPid of 0 means that the window
// starts the application itself; --app-pid takes numbers from 1, so 0 cannot be typed.
struct TWindowOptions
    {
    std::string iRoot;
    int iScale = 2;
    long iAppPid = 0;
    int iQuitAfter = 0; // seconds; 0 = until the user quits
    };

// Fills aOut and returns KSimExitOk, or returns the exit code to end with; in that case iRoot has
// not been set.
int ParseWindowOptions(int aArgc, char** aArgv, TWindowOptions& aOut)
    {
    CSimArguments tmpArguments("window", aArgc, aArgv);
    while (tmpArguments.More())
        {
        long tmpNumber = 0;
        if (tmpArguments.Root())
            {
            continue;
            }
        if (tmpArguments.Number("--scale", 1, 8, tmpNumber))
            {
            aOut.iScale = static_cast<int>(tmpNumber);
            }
        else if (tmpArguments.Number("--app-pid", 1, INT32_MAX, tmpNumber))
            {
            aOut.iAppPid = tmpNumber;
            }
        else if (tmpArguments.Number("--quit-after", 1, 86400, tmpNumber))
            {
            aOut.iQuitAfter = static_cast<int>(tmpNumber);
            }
        else
            {
            tmpArguments.RefuseUnknown();
            }
        }
    // The root is checked before it is copied: a std::string must not be built from a null
    // RootPath().
    if (!tmpArguments.CheckRoot())
        {
        return tmpArguments.Exit();
        }
    aOut.iRoot = tmpArguments.RootPath();
    return KSimExitOk;
    }

#if defined(FIELDMARK_HAVE_SDL2)
// The application and the navigation peer the window started, if any.
struct TChildren
    {
    // -1 means not started, or already over. StopChildren leaves such an entry alone.
    pid_t iApp = -1;
    pid_t iNav = -1;
    };

// Stops what StartChildren started and sets the entries back to -1, so a second call does nothing.
// It also copes with only one of the two running.
void StopChildren(TChildren& aChildren, const std::string& aRoot)
    {
    if (aChildren.iNav > 0)
        {
        // The navigation peer is first asked to end, by a second short-lived "nav --stop" process
        // on the same root, and then its own process is dealt with.
        std::vector<std::string> tmpStop = {"nav", "--root", aRoot, "--stop"};
        StopChild(StartSelf(tmpStop, ""), 3000);
        StopChild(aChildren.iNav, 2000);
        aChildren.iNav = -1;
        }
    // The test matters beyond tidiness: kill with a pid of -1 would signal every process this user
    // may signal.
    if (aChildren.iApp > 0)
        {
        // The application ends through "Exit program"; from outside it is stopped.
        kill(aChildren.iApp, SIGTERM);
        StopChild(aChildren.iApp, 1000);
        aChildren.iApp = -1;
        }
    }

// Returns true only with both processes started. If one fails, the other is stopped again, so the
// caller has no children to clean up after a false.
bool StartChildren(const TWindowOptions& aOptions, TChildren& aChildren)
    {
    const std::string tmpLog = TDevicePath("/sim/window.log").Ptr();
    aChildren.iNav = StartSelf({"nav", "--root", aOptions.iRoot, "--serve"}, tmpLog);
    aChildren.iApp = StartSelf({"run", "--root", aOptions.iRoot}, tmpLog);
    if (aChildren.iNav < 0 || aChildren.iApp < 0)
        {
        // Reported before StopChildren, whose own calls may change errno.
        fprintf(stderr, "fieldmark-sim: window: cannot start the application: %s\n", strerror(errno));
        StopChildren(aChildren, aOptions.iRoot);
        return false;
        }
    return true;
    }

// Sends one touch record in screen pixels: pressure 255 while the button is held, 0 on release.
// ENXIO (no reader) and EAGAIN (no room) stay silent, as they can occur while the application is
// not taking touches; that touch is lost and the window goes on.
void SendTouch(int aPressure, int aX, int aY)
    {
    const TSimTouch tmpTouch = {aPressure, aX, aY};
    if (WriteTouchRecords(&tmpTouch, 1) != 0 && errno != ENXIO && errno != EAGAIN)
        {
        fprintf(stderr, "fieldmark-sim: window: touch not delivered: %s\n", strerror(errno));
        }
    }

// The map screen's pixels as the window's picture.
void MapToRgb(CPageSurface& aMap, std::vector<unsigned char>& aRgb)
    {
    const unsigned int tmpWidth = aMap.GetWidth();
    for (unsigned int tmpY = 0; tmpY < aMap.GetHeight(); ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < tmpWidth; ++tmpX)
            {
            // aRgb must already have its full size, as nothing is resized here. With three bytes a
            // pixel, pixel (2, 1) of a map 320 wide is number 322 and starts at byte 966.
            ExpandRGB565(aMap.GetPixel(tmpX, tmpY),
                         &aRgb[(static_cast<size_t>(tmpY) * tmpWidth + tmpX) * KShotBytesPerPixel]);
            }
        }
    }

// aStatus is a short note on the last key, or "" for none, which also drops the dash before it. It
// must not be null, since its first character is read.
void UpdateTitle(SDL_Window* aWindow, bool aFix, const char* aStatus)
    {
    char tmpTitle[256];
    snprintf(tmpTitle, sizeof(tmpTitle), "Fieldmark - GPS %s - D: Dropmark  G: GPS fix  Q: quit%s%s",
             aFix ? "fix" : "no fix", aStatus[0] != '\0' ? " - " : "", aStatus);
    SDL_SetWindowTitle(aWindow, tmpTitle);
    }

// Opens things in the order size, SDL, window, children, so that a bad root or a missing display
// ends the command before any process is started.
int RunWindow(const TWindowOptions& aOptions)
    {
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    char tmpError[256];
    // Without a buffer this call serves to learn the size of the screen, which the window, the
    // texture and the pixel buffer below are built from.
    if (!ReadScreenShot(nullptr, 0, tmpWidth, tmpHeight, tmpError, sizeof(tmpError)))
        {
        fprintf(stderr, "fieldmark-sim: window: %s\n", tmpError);
        return KSimExitFailure;
        }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        {
        fprintf(stderr, "fieldmark-sim: window: no display: %s\n", SDL_GetError());
        return KSimExitFailure;
        }
    // Without a display SDL falls back to a driver that draws nowhere: the
    // window would run unseen and end as a success. Only when asked for.
    const char* tmpDriver = SDL_GetCurrentVideoDriver();
    // The variable has to name the very driver that started: "dummy" asked for and "dummy" running
    // goes on, while an unset variable with "dummy" running is refused.
    const char* tmpAsked = getenv("SDL_VIDEODRIVER");
    if (tmpDriver == nullptr ||
        ((strcmp(tmpDriver, "offscreen") == 0 || strcmp(tmpDriver, "dummy") == 0) &&
         (tmpAsked == nullptr || strcmp(tmpAsked, tmpDriver) != 0)))
        {
        fprintf(stderr, "fieldmark-sim: window: no display: only the %s video driver started\n",
                tmpDriver != nullptr ? tmpDriver : "(no)");
        SDL_Quit();
        return KSimExitFailure;
        }
    // The window has the scaled size and the texture the plain one; SDL_RenderCopy stretches
    // between them. A 320 x 240 screen at scale 2 gives a window of 640 x 480.
    SDL_Window* tmpWindow = SDL_CreateWindow("Fieldmark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             static_cast<int>(tmpWidth) * aOptions.iScale,
                                             static_cast<int>(tmpHeight) * aOptions.iScale, 0);
    SDL_Renderer* tmpRenderer = tmpWindow != nullptr ? SDL_CreateRenderer(tmpWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* tmpTexture = tmpRenderer != nullptr
        ? SDL_CreateTexture(tmpRenderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                            static_cast<int>(tmpWidth), static_cast<int>(tmpHeight))
        : nullptr;
    // Each step above yields null when the one before it failed, so this one test covers window,
    // renderer and texture. What was made is destroyed in reverse order.
    if (tmpTexture == nullptr)
        {
        fprintf(stderr, "fieldmark-sim: window: cannot open a window: %s\n", SDL_GetError());
        if (tmpRenderer != nullptr) SDL_DestroyRenderer(tmpRenderer);
        if (tmpWindow != nullptr) SDL_DestroyWindow(tmpWindow);
        SDL_Quit();
        return KSimExitFailure;
        }

    TChildren tmpChildren;
    long tmpAppPid = aOptions.iAppPid;
    // With --app-pid both children stay at -1, and neither a navigation peer nor an application is
    // started or stopped from here.
    if (tmpAppPid == 0)
        {
        if (!StartChildren(aOptions, tmpChildren))
            {
            SDL_Quit();
            return KSimExitFailure;
            }
        tmpAppPid = tmpChildren.iApp;
        }

    // The fix is written at once, so the title and the first press of G start from a known state.
    bool tmpFix = true;
    WriteGpsSentence(tmpFix);
    UpdateTitle(tmpWindow, tmpFix, "");
    // Sized for the texture's RGB24 format, three bytes a pixel: 320 x 240 takes 230400 bytes.
    // Both picture sources below write into this one buffer.
    std::vector<unsigned char> tmpRgb(static_cast<size_t>(tmpWidth) * tmpHeight * KShotBytesPerPixel);
    CPageSurface tmpMap(tmpWidth, tmpHeight);
    MFont* tmpFont = MFont::CreateTrueTypeFont(KFontFile, 14);
    CFlashFeed tmpFlashes;
    bool tmpPenDown = false;
    bool tmpQuit = false;
    // The clock counts milliseconds: --quit-after 5 ends 5000 after now. 0 stands for no end and
    // is tested for in the loop.
    const TMonotonicTime tmpEnd = aOptions.iQuitAfter > 0 ? MonotonicClock() + aOptions.iQuitAfter * 1000ULL : 0;
    while (!tmpQuit)
        {
        SDL_Event tmpEvent;
        // Takes all waiting events before drawing, so a fast drag does not lag one picture behind
        // for each movement.
        while (SDL_PollEvent(&tmpEvent))
            {
            // From window pixels back to screen pixels, rounding down: at scale 2 a click at (101,
            // 40) is a touch at (50, 20). Only the button cases use these two; motion events have
            // their own fields.
            const int tmpX = tmpEvent.button.x / aOptions.iScale;
            const int tmpY = tmpEvent.button.y / aOptions.iScale;
            switch (tmpEvent.type)
                {
                case SDL_QUIT:
                    tmpQuit = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    tmpPenDown = true;
                    SendTouch(255, tmpX, tmpY);
                    break;
                case SDL_MOUSEMOTION:
                    // Movement counts only with the button held, as a touch screen reports nothing
                    // for a hovering pen.
                    if (tmpPenDown)
                        {
                        SendTouch(255, tmpEvent.motion.x / aOptions.iScale, tmpEvent.motion.y / aOptions.iScale);
                        }
                    break;
                case SDL_MOUSEBUTTONUP:
                    tmpPenDown = false;
                    SendTouch(0, tmpX, tmpY);
                    break;
                case SDL_KEYDOWN:
                    if (tmpEvent.key.keysym.sym == SDLK_q || tmpEvent.key.keysym.sym == SDLK_ESCAPE)
                        {
                        tmpQuit = true;
                        }
                    else if (tmpEvent.key.keysym.sym == SDLK_d)
                        {
                        // The owner word goes first, and if it cannot be written the && keeps the
                        // message from being sent. The sender is given as this process's pid.
                        const bool tmpSent = WriteUIOwnerWord(static_cast<int32_t>(tmpAppPid)) == 0 &&
                                             SendDropmark("nav", "Fieldmark", static_cast<uint32_t>(getpid())) == 0;
                        UpdateTitle(tmpWindow, tmpFix, tmpSent ? "Dropmark sent" : "Dropmark failed");
                        }
                    else if (tmpEvent.key.keysym.sym == SDLK_g)
                        {
                        tmpFix = !tmpFix;
                        WriteGpsSentence(tmpFix);
                        UpdateTitle(tmpWindow, tmpFix, "");
                        }
                    break;
                default:
                    break;
                }
            }
        const TMonotonicTime tmpNow = MonotonicClock();
        tmpFlashes.Poll(tmpNow);
        // Another owner than the application means the map is shown. If the application owns the
        // screen but the frame buffer cannot be read, the texture is left as it is and the last
        // picture stays up.
        if (ReadScreenOwner() != static_cast<int32_t>(tmpAppPid))
            {
            DrawMapScreen(tmpMap, tmpFont, tmpFlashes.Current(tmpNow));
            MapToRgb(tmpMap, tmpRgb);
            SDL_UpdateTexture(tmpTexture, nullptr, tmpRgb.data(), static_cast<int>(tmpWidth) * KShotBytesPerPixel);
            }
        else if (ReadScreenShot(tmpRgb.data(), tmpRgb.size(), tmpWidth, tmpHeight, tmpError, sizeof(tmpError)))
            {
            SDL_UpdateTexture(tmpTexture, nullptr, tmpRgb.data(), static_cast<int>(tmpWidth) * KShotBytesPerPixel);
            }
        SDL_RenderClear(tmpRenderer);
        SDL_RenderCopy(tmpRenderer, tmpTexture, nullptr, nullptr);
        SDL_RenderPresent(tmpRenderer);
        // Only an application started here is watched; one given by --app-pid may end without
        // closing the window.
        if (tmpChildren.iApp > 0 && !ChildRunning(tmpChildren.iApp, nullptr))
            {
            // Clearing the pid keeps StopChildren from signalling a process that has ended, whose
            // number the system may give to another.
            tmpChildren.iApp = -1; // "Exit program" was chosen
            tmpQuit = true;
            }
        if (tmpEnd != 0 && MonotonicClock() >= tmpEnd)
            {
            tmpQuit = true;
            }
        // Holds the loop to about 33 rounds a second at most, which leaves the processor to the
        // application.
        SDL_Delay(30);
        }
    StopChildren(tmpChildren, aOptions.iRoot);
    delete tmpFont;
    SDL_DestroyTexture(tmpTexture);
    SDL_DestroyRenderer(tmpRenderer);
    SDL_DestroyWindow(tmpWindow);
    SDL_Quit();
    return KSimExitOk;
    }
#endif
}

int SimWindow(int aArgc, char** aArgv)
    {
    TWindowOptions tmpOptions;
    const int tmpParsed = ParseWindowOptions(aArgc, aArgv, tmpOptions);
    if (tmpParsed != KSimExitOk)
        {
        return tmpParsed;
        }
    // tmpOptions is declared first and so outlives the scope, which keeps the characters behind
    // c_str() valid.
    const TDeviceRootScope tmpScope(tmpOptions.iRoot.c_str());
#if defined(FIELDMARK_HAVE_SDL2)
    return RunWindow(tmpOptions);
#else
    fprintf(stderr, "fieldmark-sim: window: this build has no SDL2 (install libsdl2-dev and rebuild)\n");
    return KSimExitFailure;
#endif
    }
