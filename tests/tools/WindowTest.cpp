#include <gtest/gtest.h>

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"

extern char** environ;

// The simulator window under a virtual X server: it shows the frame buffer
// scaled up, turns a mouse click into touch records, and takes its keys.

namespace
{
const std::string KSim = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim";
const unsigned int KWidth = 320;
const unsigned int KHeight = 240;
const int KScale = 2;

bool HaveTool(const char* aName)
    {
    return system((std::string("command -v ") + aName + " >/dev/null 2>&1").c_str()) == 0;
    }

pid_t Spawn(const std::vector<std::string>& aArguments, const std::string& aDisplay)
    {
    std::vector<char*> tmpArgv;
    for (const std::string& tmpArgument : aArguments)
        {
        tmpArgv.push_back(const_cast<char*>(tmpArgument.c_str()));
        }
    tmpArgv.push_back(nullptr);
    setenv("DISPLAY", aDisplay.c_str(), 1);
    pid_t tmpPid = -1;
    if (posix_spawnp(&tmpPid, tmpArgv[0], nullptr, nullptr, tmpArgv.data(), environ) != 0)
        {
        return -1;
        }
    return tmpPid;
    }

int WaitExit(pid_t aPid, int aSeconds)
    {
    for (int tmpTry = 0; tmpTry < aSeconds * 20; ++tmpTry)
        {
        int tmpStatus = 0;
        if (waitpid(aPid, &tmpStatus, WNOHANG) == aPid)
            {
            return WIFEXITED(tmpStatus) ? WEXITSTATUS(tmpStatus) : 128;
            }
        usleep(50000);
        }
    kill(aPid, SIGKILL);
    waitpid(aPid, nullptr, 0);
    return -1;
    }

struct TRgbImage
    {
    unsigned int iWidth = 0;
    unsigned int iHeight = 0;
    std::vector<unsigned char> iRgb;
    const unsigned char* At(unsigned int aX, unsigned int aY) const { return &iRgb[(aY * iWidth + aX) * 3]; }
    };

bool ReadPng(const std::string& aPath, TRgbImage& aImage)
    {
    png_image tmpPng;
    memset(&tmpPng, 0, sizeof(tmpPng));
    tmpPng.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&tmpPng, aPath.c_str()))
        {
        return false;
        }
    tmpPng.format = PNG_FORMAT_RGB;
    aImage.iWidth = tmpPng.width;
    aImage.iHeight = tmpPng.height;
    aImage.iRgb.resize(PNG_IMAGE_SIZE(tmpPng));
    return png_image_finish_read(&tmpPng, nullptr, aImage.iRgb.data(), 0, nullptr) != 0;
    }

// Red on the left half of the screen, blue on the right, in the device's
// column layout.
void PaintFrameBuffer(const std::string& aPath)
    {
    std::string tmpFrame(KWidth * KHeight * 2, '\0');
    for (unsigned int tmpX = 0; tmpX < KWidth; ++tmpX)
        {
        for (unsigned int tmpY = 0; tmpY < KHeight; ++tmpY)
            {
            const unsigned int tmpColour = tmpX < KWidth / 2 ? 0xF800u : 0x001Fu;
            const size_t tmpOffset = (tmpX * KHeight + (KHeight - 1 - tmpY)) * 2;
            tmpFrame[tmpOffset] = static_cast<char>(tmpColour & 0xFF);
            tmpFrame[tmpOffset + 1] = static_cast<char>(tmpColour >> 8);
            }
        }
    WriteWholeFile(aPath, tmpFrame);
    }

bool IsRed(const unsigned char* aRgb) { return aRgb[0] > 200 && aRgb[1] < 50 && aRgb[2] < 50; }
bool IsBlue(const unsigned char* aRgb) { return aRgb[0] < 50 && aRgb[1] < 50 && aRgb[2] > 200; }

struct TColourCount
    {
    unsigned int iRed = 0;
    unsigned int iBlue = 0;
    unsigned int iLeft = 0; // the top left red pixel: where the window's picture starts
    unsigned int iTop = 0;
    };

TColourCount CountColours(const TRgbImage& aImage)
    {
    TColourCount tmpCount;
    tmpCount.iLeft = aImage.iWidth;
    tmpCount.iTop = aImage.iHeight;
    for (unsigned int tmpY = 0; tmpY < aImage.iHeight; ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < aImage.iWidth; ++tmpX)
            {
            if (IsRed(aImage.At(tmpX, tmpY)))
                {
                ++tmpCount.iRed;
                tmpCount.iLeft = std::min(tmpCount.iLeft, tmpX);
                tmpCount.iTop = std::min(tmpCount.iTop, tmpY);
                }
            tmpCount.iBlue += IsBlue(aImage.At(tmpX, tmpY)) ? 1 : 0;
            }
        }
    return tmpCount;
    }

// The display number Xvfb writes to its -displayfd once it takes
// connections; empty when none comes within aSeconds.
std::string ReadDisplayNumber(int aPipe, int aSeconds)
    {
    std::string tmpNumber;
    struct pollfd tmpPoll = {aPipe, POLLIN, 0};
    char tmpChar = 0;
    while (poll(&tmpPoll, 1, aSeconds * 1000) == 1 && read(aPipe, &tmpChar, 1) == 1 && tmpChar != '\n')
        {
        tmpNumber += tmpChar;
        }
    return tmpChar == '\n' ? tmpNumber : "";
    }

TEST(SimWindow, ShowsTheFrameBufferAndTurnsClicksIntoTouches)
    {
    for (const char* tmpTool : {"Xvfb", "import", "xdotool"})
        {
        if (!HaveTool(tmpTool))
            {
            GTEST_SKIP() << tmpTool << " is missing (Debian packages xvfb, imagemagick, xdotool)";
            }
        }
    TTempDir tmpDir;
    const std::string tmpRoot = tmpDir.Join("root");
    ASSERT_EQ(0, system((KSim + " init --root " + tmpRoot + " --size 320x240 >/dev/null").c_str()));
    PaintFrameBuffer(HostPathUnder(tmpRoot, KFrameBufferDevice));
    // A regular file stands in for the touch screen, so the records stay readable.
    unlink((HostPathUnder(tmpRoot, KTouchDevice)).c_str());
    WriteWholeFile(HostPathUnder(tmpRoot, KTouchDevice), "");
    // The application (--app-pid 1) owns the screen: the window shows the
    // frame buffer.
    WriteWholeFile(HostPathUnder(tmpRoot, KUIRegistrationFile), std::string("\x01\0\0\0", 4));

    // A display of its own: a server that cannot take all of its listening
    // sockets (another server has that display) ends without naming it, and
    // the next number is tried. The server names its display once it takes
    // connections.
    std::string tmpDisplay;
    pid_t tmpServer = -1;
    for (int tmpTry = 0; tmpTry < 20 && tmpDisplay.empty(); ++tmpTry)
        {
        const std::string tmpNumber = std::to_string(50 + (getpid() + 37 * tmpTry) % 400);
        int tmpReady[2];
        ASSERT_EQ(0, pipe(tmpReady));
        tmpServer = Spawn({"Xvfb", ":" + tmpNumber, "-displayfd", std::to_string(tmpReady[1]), "-screen", "0",
                           "800x600x24", "-nolisten", "tcp"}, "");
        close(tmpReady[1]);
        ASSERT_GT(tmpServer, 0);
        if (ReadDisplayNumber(tmpReady[0], 20) == tmpNumber)
            {
            tmpDisplay = ":" + tmpNumber;
            }
        else
            {
            kill(tmpServer, SIGTERM);
            WaitExit(tmpServer, 5);
            }
        close(tmpReady[0]);
        }
    ASSERT_FALSE(tmpDisplay.empty()) << "Xvfb found no free display";
    // SDL's X11 and D-Bus libraries keep allocations until exit; the leak
    // check of a sanitizer build would count them against the window.
    const char* tmpAsan = getenv("ASAN_OPTIONS");
    const std::string tmpSaved = tmpAsan != nullptr ? tmpAsan : "";
    setenv("ASAN_OPTIONS", (tmpSaved + (tmpSaved.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const pid_t tmpWindow = Spawn({KSim, "window", "--root", tmpRoot, "--app-pid", "1", "--scale", "2",
                                   "--quit-after", "60"}, tmpDisplay);
    if (tmpAsan != nullptr)
        {
        setenv("ASAN_OPTIONS", tmpSaved.c_str(), 1);
        }
    else
        {
        unsetenv("ASAN_OPTIONS");
        }
    ASSERT_GT(tmpWindow, 0);
    const std::string tmpEnv = "DISPLAY=" + tmpDisplay + " ";
    // A search fails outright when a window goes away while it looks (SDL
    // makes and drops some of its own at start): it is tried again.
    int tmpFound = -1;
    const auto tmpSearchEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tmpFound != 0 && std::chrono::steady_clock::now() < tmpSearchEnd)
        {
        tmpFound = system((tmpEnv + "xdotool search --name Fieldmark >/dev/null 2>&1").c_str());
        if (tmpFound != 0)
            {
            usleep(100000);
            }
        }

    // Real screenshots of the X screen, until the window has drawn the frame
    // buffer (its first picture comes a little after the window itself).
    const std::string tmpShot = tmpDir.Join("x.png");
    const unsigned int KHalf = KWidth / 2 * KHeight * KScale * KScale;
    TRgbImage tmpImage;
    TColourCount tmpCount;
    bool tmpRead = false;
    const auto tmpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tmpFound == 0 && (tmpCount.iRed != KHalf || tmpCount.iBlue != KHalf) &&
           std::chrono::steady_clock::now() < tmpEnd)
        {
        tmpRead = system((tmpEnv + "import -window root " + tmpShot).c_str()) == 0 && ReadPng(tmpShot, tmpImage);
        tmpCount = CountColours(tmpImage);
        if (tmpCount.iRed != KHalf || tmpCount.iBlue != KHalf)
            {
            usleep(100000);
            }
        }
    const unsigned int tmpLeft = tmpCount.iLeft;
    const unsigned int tmpTop = tmpCount.iTop;

    // Click at screen point (100, 50): window point (200, 100).
    const std::string tmpClick = tmpEnv + "xdotool mousemove --sync " + std::to_string(tmpLeft + 200) + " " +
                                 std::to_string(tmpTop + 100) + " click 1";
    const int tmpClicked = tmpRead ? system(tmpClick.c_str()) : -1;
    const int tmpKeyed = system((tmpEnv + "xdotool key g").c_str());
    // The screen handed back and a message flashed: the window shows the
    // navigation application's map with the message's box.
    WriteWholeFile(HostPathUnder(tmpRoot, KUIRegistrationFile), std::string(4, '\0'));
    mkdir(HostPathUnder(tmpRoot, "/sim").c_str(), 0755);
    WriteWholeFile(HostPathUnder(tmpRoot, "/sim/requests.log"), "FlashMessageV01|'Gatso 30 mph' saved |3000\n");
    unsigned int tmpLand = 0;
    unsigned int tmpBox = 0;
    const auto tmpMapEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tmpRead && (tmpLand < KHalf || tmpBox == 0) && std::chrono::steady_clock::now() < tmpMapEnd)
        {
        TRgbImage tmpMap;
        tmpLand = 0;
        tmpBox = 0;
        if (system((tmpEnv + "import -window root " + tmpShot).c_str()) == 0 && ReadPng(tmpShot, tmpMap))
            {
            for (unsigned int tmpY = 0; tmpY < tmpMap.iHeight; ++tmpY)
                for (unsigned int tmpX = 0; tmpX < tmpMap.iWidth; ++tmpX)
                    {
                    const unsigned char* tmpPixel = tmpMap.At(tmpX, tmpY);
                    tmpLand += tmpPixel[0] == 239 && tmpPixel[1] == 235 && tmpPixel[2] == 214 ? 1 : 0;
                    tmpBox += tmpPixel[0] == 24 && tmpPixel[1] == 24 && tmpPixel[2] == 24 ? 1 : 0;
                    }
            }
        if (tmpLand < KHalf || tmpBox == 0)
            {
            usleep(100000);
            }
        }
    // The window takes its events in order: once "q" has ended it, the
    // click and the "g" before it have been handled.
    system((tmpEnv + "xdotool key q").c_str());
    const int tmpExit = WaitExit(tmpWindow, 10);
    const std::string tmpGps = ReadWholeFile(HostPathUnder(tmpRoot, KGpsPipeDevice));
    kill(tmpServer, SIGTERM);
    WaitExit(tmpServer, 5);

    ASSERT_TRUE(tmpRead) << "no window or no screenshot";
    EXPECT_EQ(KHalf, tmpCount.iRed);
    EXPECT_EQ(KHalf, tmpCount.iBlue);
    ASSERT_EQ(0, tmpClicked);
    const std::string tmpTouches = ReadWholeFile(HostPathUnder(tmpRoot, KTouchDevice));
    ASSERT_GE(tmpTouches.size(), 16u);
    ASSERT_EQ(0u, tmpTouches.size() % 8);
    const std::string tmpPress("\xff\x00\x64\x00\x32\x00\x00\x00", 8);
    const std::string tmpRelease("\x00\x00\x64\x00\x32\x00\x00\x00", 8);
    EXPECT_EQ(tmpPress, tmpTouches.substr(0, 8));
    EXPECT_EQ(tmpRelease, tmpTouches.substr(tmpTouches.size() - 8));
    EXPECT_EQ(0, tmpKeyed);
    EXPECT_GE(tmpLand, KHalf) << "the map's land";
    EXPECT_GT(tmpBox, 0u) << "the flashed message's box";
    EXPECT_NE(std::string::npos, tmpGps.find(",V,")) << tmpGps;
    EXPECT_EQ(0, tmpExit);
    }

// Without a display the window must say so and fail, not run unseen.
TEST(SimWindow, NoDisplayIsAFailure)
    {
    TTempDir tmpDir;
    const std::string tmpRoot = tmpDir.Join("root");
    ASSERT_EQ(0, system((KSim + " init --root " + tmpRoot + " >/dev/null").c_str()));
    const std::string tmpErrors = tmpDir.Join("errors.txt");
    const int tmpCode = system(("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= " + KSim + " window --root " +
                                tmpRoot + " --app-pid 1 --quit-after 2 2>" + tmpErrors).c_str());
    ASSERT_TRUE(WIFEXITED(tmpCode));
    EXPECT_EQ(1, WEXITSTATUS(tmpCode));
    EXPECT_NE(std::string::npos, ReadWholeFile(tmpErrors).find("fieldmark-sim: window: no display: "))
        << ReadWholeFile(tmpErrors);
    }
}
