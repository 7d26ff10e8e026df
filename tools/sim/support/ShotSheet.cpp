// Screenshots of every screen in every layout, and their contact sheet.
#include "tools/sim/support/ShotSheet.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptureSession.h"
#include "app/ClearDialog.h"
#include "app/MenuGeometry.h"
#include "app/MenuPages.h"
#include "dava/CDesktop.h"
#include "dava/CPageSurface.h"
#include "dava/MFont.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/support/HostFiles.h"
#include "tools/sim/support/InitDeviceRoot.h"
#include "tools/sim/support/ShotImage.h"

// The order matters: DrawAllFrames appends its frames in this order, and ContactSheet makes one
// row of each layout by position alone.
const TShotLayout KShotLayouts[KShotLayoutCount] = {{320, 240, 0}, {320, 240, 1}, {480, 272, 0}, {480, 272, 1}};

namespace
{
// Numbered pages drawn for each layout. The loading screen and the dialog come on top, so a
// complete layout yields 7 + 2 = 9 frames.
const int KPages = 7;
// Begins with the line end of the rotation digit that DrawLayout puts in front; with rotation 1
// the file starts "1\r\n1\r\n".
const char KSheetSettings[] = "\r\n1\r\nSchool zones\r\nRoadworks\r\n"; // after the rotation digit: timer on, two categories

// Serves as the folder name of the layout's root and as the prefix of its frame names, so it must
// differ between layouts. Width and height stay those of the panel even when turned: {480, 272, 1}
// gives "480x272-portrait".
std::string LayoutName(const TShotLayout& aLayout)
    {
    return std::to_string(aLayout.iWidth) + "x" + std::to_string(aLayout.iHeight) +
           (aLayout.iRotation == 0 ? "-landscape" : "-portrait");
    }

// A pipe may take only part of a large buffer, so the rest is offered again until nothing is left;
// an error or a write of no bytes ends it with false.
bool WriteAll(int aFd, const void* aData, size_t aSize)
    {
    const char* tmpData = static_cast<const char*>(aData);
    while (aSize > 0)
        {
        const ssize_t tmpDone = write(aFd, tmpData, aSize);
        if (tmpDone <= 0)
            {
            return false;
            }
        tmpData += tmpDone;
        aSize -= static_cast<size_t>(tmpDone);
        }
    return true;
    }

// The counterpart of WriteAll. An end of data before aSize bytes gives false too, so a finished
// sender and one that broke off in mid-frame look the same here; DrawAllFrames tells them apart by
// the frame count and the exit code.
bool ReadAll(int aFd, void* aData, size_t aSize)
    {
    char* tmpData = static_cast<char*>(aData);
    while (aSize > 0)
        {
        const ssize_t tmpDone = read(aFd, tmpData, aSize);
        if (tmpDone <= 0)
            {
            return false;
            }
        tmpData += tmpDone;
        aSize -= static_cast<size_t>(tmpDone);
        }
    return true;
    }

// The screen as the driver sees it: the frame buffer upright, then for a
// quarter-turned layout turned back so the page stands upright.
bool TakeFrame(const TLayout& aPageLayout, const TShotLayout& aLayout, const char* aWhat, TShotFrame& aFrame)
    {
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    char tmpError[256];
    if (!ReadScreenShot(nullptr, 0, tmpWidth, tmpHeight, tmpError, sizeof(tmpError)))
        {
        return false;
        }
    std::vector<unsigned char> tmpScreen(static_cast<size_t>(tmpWidth) * tmpHeight * KShotBytesPerPixel);
    if (!ReadScreenShot(tmpScreen.data(), tmpScreen.size(), tmpWidth, tmpHeight, tmpError, sizeof(tmpError)))
        {
        return false;
        }
    aFrame.iName = LayoutName(aLayout) + "-" + aWhat;
    aFrame.iWidth = static_cast<unsigned int>(aPageLayout.iLayoutWidth);
    aFrame.iHeight = static_cast<unsigned int>(aPageLayout.iLayoutHeight);
    // Starts all black, so a page pixel that no screen pixel maps to stays black.
    aFrame.iRgb.assign(static_cast<size_t>(aFrame.iWidth) * aFrame.iHeight * KShotBytesPerPixel, 0);
    for (unsigned int tmpY = 0; tmpY < tmpHeight; ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < tmpWidth; ++tmpX)
            {
            int tmpLayoutX = 0;
            int tmpLayoutY = 0;
            // The mapping runs from screen to page, the direction a touch would take, and each
            // screen pixel is copied to the place it lands on.
            ScreenToLayout(aPageLayout, aLayout.iRotation, static_cast<int>(tmpX), static_cast<int>(tmpY), tmpLayoutX, tmpLayoutY);
            // Screen pixels that fall outside the page are dropped; without this check the copy
            // would write outside iRgb.
            if (tmpLayoutX < 0 || tmpLayoutY < 0 || tmpLayoutX >= aPageLayout.iLayoutWidth ||
                tmpLayoutY >= aPageLayout.iLayoutHeight)
                {
                continue;
                }
            memcpy(&aFrame.iRgb[(static_cast<size_t>(tmpLayoutY) * aFrame.iWidth + tmpLayoutX) * KShotBytesPerPixel],
                   &tmpScreen[(static_cast<size_t>(tmpY) * tmpWidth + tmpX) * KShotBytesPerPixel], KShotBytesPerPixel);
            }
        }
    return true;
    }

// A frame travels as three 32-bit numbers (name length, width, height), then the name, then the
// pixels. The numbers keep the host's byte order, as both ends are the same program on either side
// of a fork.
bool SendFrame(int aFd, const TShotFrame& aFrame)
    {
    const uint32_t tmpHeader[3] = {static_cast<uint32_t>(aFrame.iName.size()), aFrame.iWidth, aFrame.iHeight};
    return WriteAll(aFd, tmpHeader, sizeof(tmpHeader)) && WriteAll(aFd, aFrame.iName.data(), aFrame.iName.size()) &&
           WriteAll(aFd, aFrame.iRgb.data(), aFrame.iRgb.size());
    }

bool ReceiveFrame(int aFd, TShotFrame& aFrame)
    {
    // The limits are checked before anything is allocated, so a garbled header can ask for at most
    // 4096 * 4096 * 3 bytes of pixels. A frame over a limit ends the transfer, so larger screens
    // or longer names need these raised.
    uint32_t tmpHeader[3] = {0, 0, 0};
    if (!ReadAll(aFd, tmpHeader, sizeof(tmpHeader)) || tmpHeader[0] > 256 || tmpHeader[1] > 4096 ||
        tmpHeader[2] > 4096)
        {
        return false;
        }
    // Name and pixels are given their full size first because ReadAll fills existing memory. After
    // a false return aFrame may be partly overwritten.
    aFrame.iName.assign(tmpHeader[0], '\0');
    aFrame.iWidth = tmpHeader[1];
    aFrame.iHeight = tmpHeader[2];
    aFrame.iRgb.assign(static_cast<size_t>(aFrame.iWidth) * aFrame.iHeight * KShotBytesPerPixel, 0);
    return ReadAll(aFd, &aFrame.iName[0], aFrame.iName.size()) &&
           ReadAll(aFd, aFrame.iRgb.data(), aFrame.iRgb.size());
    }

// In the child: the application started on a root of the layout, every
// screen drawn as a session draws it and sent down aFd. The exit code.
int DrawLayout(const std::string& aRoot, const TShotLayout& aLayout, int aFd)
    {
    // The run log's lines are not what the pictures show.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        {
        return 1;
        }
    // Must come before the device paths below, which are resolved through the current root; it
    // lasts until this function returns.
    const TDeviceRootScope tmpScope(aRoot.c_str());
    const int32_t tmpPid = static_cast<int32_t>(getpid());
    // Both files are in place before the application starts. The registration file receives this
    // process's id as four raw bytes, not as text.
    if (!WriteHostFile(TDevicePath(KSettingsFile).Ptr(), std::to_string(aLayout.iRotation) + KSheetSettings) ||
        !WriteHostFile(TDevicePath(KUIRegistrationFile).Ptr(), std::string(reinterpret_cast<const char*>(&tmpPid), 4)))
        {
        return 1;
        }
    CApplication tmpApp;
    tmpApp.Start();
    // A session of a run whose timer is on, after a Gatso at 30 mph.
    snprintf(tmpApp.Session().State().iTypeLabel, sizeof(tmpApp.Session().State().iTypeLabel), "%s", "Gatso");
    snprintf(tmpApp.Session().State().iSpeedLabel, sizeof(tmpApp.Session().State().iSpeedLabel), "%s", "30 mph");
    // Set after Start, together with the labels and the countdown, so that the drawing below finds
    // these values.
    tmpApp.Settings().iTimerRunning = true;
    tmpApp.Session().State().iCountdown = KCountdownPasses;
    bool tmpSent = true;
    TShotFrame tmpFrame;
    DrawLoadingScreen(tmpApp.Pages());
    // Once a frame fails, tmpSent stays false and the later ones are neither taken nor sent, yet
    // control still reaches Stop.
    tmpSent = tmpSent && TakeFrame(tmpApp.Pages().Layout(), aLayout, "loading", tmpFrame) && SendFrame(aFd, tmpFrame);
    for (int tmpPage = 1; tmpPage <= KPages && tmpSent; ++tmpPage)
        {
        tmpApp.Session().State().iPage = tmpPage;
        DrawPage(tmpApp.Pages(), PageSurface(tmpApp.Pages(), tmpApp.Settings().iRotationMode), tmpApp.Session().State(), tmpApp.Settings(), tmpApp.MapFolder());
        // The page is drawn on a surface first; TakeFrame reads the frame buffer, so it has to
        // follow the presenting.
        PresentPage(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
        const std::string tmpName = "page" + std::to_string(tmpPage);
        tmpSent = TakeFrame(tmpApp.Pages().Layout(), aLayout, tmpName.c_str(), tmpFrame) && SendFrame(aFd, tmpFrame);
        }
    tmpApp.Session().State().iPage = 6; // the dialog opens from the preferences page
    DrawClearDialog(PageSurface(tmpApp.Pages(), tmpApp.Settings().iRotationMode), tmpApp.Pages().Layout(), tmpApp.Pages().Fonts(), KCategoryName);
    PresentPage(tmpApp.Pages(), tmpApp.Settings().iRotationMode);
    tmpSent = tmpSent && TakeFrame(tmpApp.Pages().Layout(), aLayout, "dialog", tmpFrame) && SendFrame(aFd, tmpFrame);
    tmpApp.Stop();
    return tmpSent ? 0 : 1;
    }

// Copies the frame pixel by pixel with its top left corner at aLeft, aTop; whatever would pass the
// right or bottom edge of the sheet is cut off.
void Blit(CPageSurface& aSheet, const TShotFrame& aFrame, unsigned int aLeft, unsigned int aTop)
    {
    for (unsigned int tmpY = 0; tmpY < aFrame.iHeight && aTop + tmpY < aSheet.GetHeight(); ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < aFrame.iWidth && aLeft + tmpX < aSheet.GetWidth(); ++tmpX)
            {
            const unsigned char* tmpRgb = &aFrame.iRgb[(static_cast<size_t>(tmpY) * aFrame.iWidth + tmpX) * 3];
            aSheet.SetPixel(aLeft + tmpX, aTop + tmpY, MakeRGB565(tmpRgb[0], tmpRgb[1], tmpRgb[2]));
            }
        }
    }
}

// Each layout gets a fresh root, a child process that draws on it and a pipe that brings the
// frames back. The first layout that fails ends the run with false, and aFrames may then still
// hold frames of the earlier ones.
bool DrawAllFrames(const std::string& aWork, const std::string& aAppFolder, std::vector<TShotFrame>& aFrames,
                   std::string& aError)
    {
    aFrames.clear();
    for (const TShotLayout& tmpLayout : KShotLayouts)
        {
        TInitOptions tmpOptions;
        tmpOptions.iRoot = aWork + "/" + LayoutName(tmpLayout);
        tmpOptions.iWidth = static_cast<int>(tmpLayout.iWidth);
        tmpOptions.iHeight = static_cast<int>(tmpLayout.iHeight);
        tmpOptions.iAppFolder = aAppFolder;
        if (!InitDeviceRoot(tmpOptions, aError))
            {
            return false;
            }
        int tmpPipe[2];
        if (pipe(tmpPipe) != 0)
            {
            aError = std::string("cannot make a pipe: ") + strerror(errno);
            return false;
            }
        // Text still buffered at the fork would be copied into the child and could be printed
        // twice.
        fflush(stdout);
        fflush(stderr);
        const pid_t tmpChild = fork();
        if (tmpChild < 0)
            {
            aError = std::string("cannot start the drawing: ") + strerror(errno);
            close(tmpPipe[0]);
            close(tmpPipe[1]);
            return false;
            }
        if (tmpChild == 0)
            {
            // Frame buffer and virtual screen are made once a process: each
            // layout draws in a process of its own.
            close(tmpPipe[0]);
            // Leaves without running the exit handlers or flushing the stdio buffers inherited
            // from the parent.
            _exit(DrawLayout(tmpOptions.iRoot, tmpLayout, tmpPipe[1]));
            }
        // While the parent held a write end of its own, the reading loop below would wait forever
        // instead of seeing the end of the data.
        close(tmpPipe[1]);
        TShotFrame tmpFrame;
        size_t tmpReceived = 0;
        // The pipe is emptied before the child is waited for. One 320x240 frame is 230400 bytes,
        // more than a pipe usually holds, so waiting first could leave both processes blocked.
        while (ReceiveFrame(tmpPipe[0], tmpFrame))
            {
            aFrames.push_back(tmpFrame);
            ++tmpReceived;
            }
        // Closed before the wait: a child still sending after a refused frame then fails on its
        // write instead of blocking.
        close(tmpPipe[0]);
        int tmpStatus = 0;
        const bool tmpEnded = waitpid(tmpChild, &tmpStatus, 0) == tmpChild && WIFEXITED(tmpStatus) &&
                              WEXITSTATUS(tmpStatus) == 0;
        // The root is removed whether or not the drawing worked, and a failure to remove it is
        // ignored.
        std::error_code tmpIgnored;
        std::filesystem::remove_all(tmpOptions.iRoot, tmpIgnored);
        if (!tmpEnded || tmpReceived != KPages + 2)
            {
            aError = "the screens of " + LayoutName(tmpLayout) + " could not be drawn";
            return false;
            }
        }
    return true;
    }

// Lays the frames out as a grid, one row a layout and one column a screen, relying on the order
// DrawAllFrames produces. If the surface cannot be made, the result carries the name but no
// pixels.
TShotFrame ContactSheet(const std::vector<TShotFrame>& aFrames, const std::string& aFontPath)
    {
    const unsigned int tmpMargin = 8;
    const unsigned int tmpCaption = 18;
    // 36 frames over 4 layouts give 9 columns. Fewer than 4 frames give 0, and the sheet is then
    // empty but for its background.
    const size_t tmpColumns = aFrames.size() / KShotLayoutCount;
    unsigned int tmpCell = 0;
    for (const TShotFrame& tmpFrame : aFrames)
        {
        tmpCell = tmpFrame.iWidth > tmpCell ? tmpFrame.iWidth : tmpCell;
        }
    std::vector<unsigned int> tmpRowHeights(KShotLayoutCount, 0);
    for (size_t tmpIndex = 0; tmpIndex < aFrames.size() && tmpColumns > 0; ++tmpIndex)
        {
        // Row heights follow the tallest frame of each row. With a count that does not divide
        // evenly, the leftover frames are measured into row 0 and not drawn.
        unsigned int& tmpRow = tmpRowHeights[tmpIndex / tmpColumns < KShotLayoutCount ? tmpIndex / tmpColumns : 0];
        tmpRow = aFrames[tmpIndex].iHeight > tmpRow ? aFrames[tmpIndex].iHeight : tmpRow;
        }
    unsigned int tmpSheetHeight = tmpMargin;
    for (unsigned int tmpHeight : tmpRowHeights)
        {
        tmpSheetHeight += tmpCaption + tmpHeight + tmpMargin;
        }
    // Columns share the width of the widest frame: 9 columns of 480 give 8 + 9 * 488 = 4400.
    const unsigned int tmpSheetWidth =
        tmpMargin + static_cast<unsigned int>(tmpColumns) * (tmpCell + tmpMargin);
    CPageSurface tmpSheet(tmpSheetWidth, tmpSheetHeight);
    TShotFrame tmpOut;
    tmpOut.iName = "contact-sheet";
    if (!tmpSheet.IsReady())
        {
        return tmpOut;
        }
    CDesktop::FillRect(tmpSheet, 0, 0, tmpSheetWidth - 1, tmpSheetHeight - 1, MakeRGB565(64, 64, 64), 0);
    // Captions are optional: with an empty path or a font that cannot be made the pointer is null,
    // the names are left out and their strips stay blank.
    MFont* tmpFont = aFontPath.empty() ? nullptr : MFont::CreateTrueTypeFont(aFontPath.c_str(), 13);
    unsigned int tmpTop = tmpMargin;
    for (int tmpRow = 0; tmpRow < KShotLayoutCount; ++tmpRow)
        {
        for (size_t tmpColumn = 0; tmpColumn < tmpColumns; ++tmpColumn)
            {
            const TShotFrame& tmpFrame = aFrames[static_cast<size_t>(tmpRow) * tmpColumns + tmpColumn];
            const unsigned int tmpLeft = tmpMargin + static_cast<unsigned int>(tmpColumn) * (tmpCell + tmpMargin);
            if (tmpFont != nullptr)
                {
                tmpFont->Render(tmpSheet, tmpFrame.iName.c_str(), tmpLeft, tmpTop + 2, KWhite);
                }
            Blit(tmpSheet, tmpFrame, tmpLeft, tmpTop + tmpCaption);
            }
        tmpTop += tmpCaption + tmpRowHeights[static_cast<size_t>(tmpRow)] + tmpMargin;
        }
    delete tmpFont;
    tmpOut.iWidth = tmpSheetWidth;
    tmpOut.iHeight = tmpSheetHeight;
    tmpOut.iRgb.resize(static_cast<size_t>(tmpSheetWidth) * tmpSheetHeight * KShotBytesPerPixel);
    for (unsigned int tmpY = 0; tmpY < tmpSheetHeight; ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < tmpSheetWidth; ++tmpX)
            {
            // The sheet surface holds 16-bit pixels, so they are expanded back to the three bytes
            // that a TShotFrame carries.
            ExpandRGB565(tmpSheet.GetPixel(tmpX, tmpY),
                         &tmpOut.iRgb[(static_cast<size_t>(tmpY) * tmpSheetWidth + tmpX) * KShotBytesPerPixel]);
            }
        }
    return tmpOut;
    }

// Passes the reason on as a string; aError is left alone on success.
bool WriteShotFrame(const TShotFrame& aFrame, const std::string& aPngPath, std::string& aError)
    {
    char tmpError[512];
    if (!WritePngFile(aPngPath.c_str(), aFrame.iRgb.data(), aFrame.iWidth, aFrame.iHeight, tmpError,
                      sizeof(tmpError)))
        {
        aError = tmpError;
        return false;
        }
    return true;
    }
