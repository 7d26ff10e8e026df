#ifndef FIELDMARK_TESTS_APP_ENDTOENDHARNESS_H
#define FIELDMARK_TESTS_APP_ENDTOENDHARNESS_H

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "TTestPeer.h"
#include "MessageExchange.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/PoiSubmission.h"

// Runs the real application in a child process on a temporary device root:
// a frame-buffer file, a touch FIFO, a GPS file, "uipidshm" naming the child,
// and a peer thread in the test that answers every request the way the
// navigation application does and keeps the request lines in order.
class TEndToEnd
    {
public:
    static constexpr const char* KRmcExample =
        "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n";

    TEndToEnd(int aWidth = 320, int aHeight = 240)
        : iWidth(aWidth), iHeight(aHeight), iPeer(iRoot.HostPath(KSdkMessageFolder), false)
        {
        WriteFrameBuffer(iRoot, aWidth, aHeight);
        iRoot.WriteFile(KModelIdFile, "7\n");
        iRoot.MakeDir(KSdkMessageFolder);
        iRoot.MakeDir(KAppIconFolder);
        iRoot.MakeDir("/mnt/sdcard/UK");
        const std::string tmpFont = ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
        if (!tmpFont.empty())
            {
            iRoot.WriteFile(KFontFile, tmpFont);
            iRoot.WriteFile(KShippedFontFile, tmpFont);
            }
        iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0/mnt/sdcard/UK/\0", 20));
        // A map folder that already has its category: captures add POIs.
        iRoot.WriteFile("/mnt/sdcard/UK/Roadwatchcameras.ov2",
                        std::string(reinterpret_cast<const char*>(KEmptyCategoryFile), KEmptyCategoryFileSize));
        iRoot.WriteFile("/mnt/sdcard/UK/Roadwatchcameras.bmp", "BM");
        iRoot.WriteFile(KGpsPipeDevice, std::string("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n") +
                                            KRmcExample);
        mkfifo(iRoot.HostPath(KTouchDevice).c_str(), 0600);
        iTouch = open(iRoot.HostPath(KTouchDevice).c_str(), O_RDWR | O_NONBLOCK);
        iPeer.SetReply("GetUniqueDeviceIdV01", "0|GO-1234|");
        iPeer.SetReply("GetLocationInfoExV01", "0|x|y|z|Main Street|12|w|Bristol (Avon)|");
        }

    ~TEndToEnd()
        {
        Stop();
        if (iTouch >= 0)
            {
            close(iTouch);
            }
        }

    // Starts the application: fieldmark-sim run --root ROOT, in a forked
    // child (or the built tool itself when aExecTool is set), with its
    // standard output in ROOT/stdout.txt.
    void Start(bool aExecTool = false)
        {
        fflush(stdout);
        iChild = fork();
        if (iChild == 0)
            {
            const int tmpOut = open(iRoot.Join("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(tmpOut, 1);
            std::string tmpRoot = iRoot.Path();
            if (aExecTool)
                {
                const std::string tmpTool = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim";
                execl(tmpTool.c_str(), tmpTool.c_str(), "run", "--root", tmpRoot.c_str(), (char*)nullptr);
                _exit(127);
                }
            const TDeviceRootScope tmpScope(tmpRoot.c_str());
            const int tmpCode = RunApplication(iTiming, iReplyTimeoutMs) == 0 ? 0 : 1;
            fflush(stdout);
            _exit(tmpCode);
            }
        SetOwner(iChild);
        iPeer.Start();
        }

    // Ends the child if it still runs and returns its exit code (-1 when it
    // had to be killed).
    int Stop()
        {
        int tmpCode = -1;
        if (iChild > 0)
            {
            if (!WaitForExit(0, tmpCode))
                {
                kill(iChild, SIGKILL);
                int tmpStatus = 0;
                waitpid(iChild, &tmpStatus, 0);
                tmpCode = -1;
                }
            iChild = -1;
            }
        iPeer.Stop();
        return tmpCode;
        }

    // Waits up to aSeconds for the child to end by itself.
    bool WaitForExit(double aSeconds, int& aCode)
        {
        const auto tmpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(aSeconds * 1000));
        for (;;)
            {
            int tmpStatus = 0;
            const pid_t tmpDone = waitpid(iChild, &tmpStatus, WNOHANG);
            if (tmpDone == iChild)
                {
                aCode = WIFEXITED(tmpStatus) ? WEXITSTATUS(tmpStatus) : -1;
                iChild = -1;
                return true;
                }
            if (std::chrono::steady_clock::now() >= tmpEnd)
                {
                return false;
                }
            usleep(10000);
            }
        }

    // Polls aCondition every 10 ms for up to aSeconds.
    static bool WaitFor(const std::function<bool()>& aCondition, double aSeconds = 10)
        {
        const auto tmpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(aSeconds * 1000));
        while (!aCondition())
            {
            if (std::chrono::steady_clock::now() >= tmpEnd)
                {
                return false;
                }
            usleep(10000);
            }
        return true;
        }

    // The navigation application sends "Dropmark".
    void SendDropmark()
        {
        ++iDropmarkId;
        const std::string tmpBase = iRoot.HostPath(KSdkMessageFolder + std::string("nav.Fieldmark.812.") + std::to_string(iDropmarkId));
        WriteWholeFile(tmpBase + ".message", std::string("Dropmark|\0", 10));
        WriteWholeFile(tmpBase + ".finished", KMarkerBytes);
        }

    // True once the program has taken the last "Dropmark" (its files are gone).
    bool DropmarkTaken() const
        {
        const std::string tmpMarker = iRoot.HostPath(KSdkMessageFolder + std::string("nav.Fieldmark.812.") +
                                                     std::to_string(iDropmarkId) + ".finished");
        return access(tmpMarker.c_str(), F_OK) != 0;
        }

    pid_t Child() const { return iChild; }

    // Hands the screen to the application and sends "Dropmark", as the
    // navigation application does.
    void StartNextSession()
        {
        SetOwner(iChild);
        SendDropmark();
        }

    // Writes the word in place, as the navigation application does through
    // its mapping (made when missing): the file never goes short meanwhile.
    // Nothing is written where a test made the file unusable.
    void SetOwner(int32_t aPid)
        {
        const int tmpFile = open(iRoot.HostPath(KUIRegistrationFile).c_str(), O_RDWR | O_CREAT, 0644);
        if (tmpFile >= 0)
            {
            EXPECT_EQ(static_cast<ssize_t>(sizeof(aPid)), pwrite(tmpFile, &aPid, sizeof(aPid), 0));
            close(tmpFile);
            }
        }

    int32_t Owner() const
        {
        const std::string tmpWord = iRoot.ReadFile(KUIRegistrationFile);
        int32_t tmpPid = -1;
        if (tmpWord.size() == 4)
            {
            memcpy(&tmpPid, tmpWord.data(), 4);
            }
        return tmpPid;
        }

    // One touch record: pressure, x, y, padding.
    void Touch(int aPressure, int aX, int aY)
        {
        const int16_t tmpRecord[4] = {static_cast<int16_t>(aPressure), static_cast<int16_t>(aX),
                                      static_cast<int16_t>(aY), 0};
        if (write(iTouch, tmpRecord, sizeof(tmpRecord)) != static_cast<ssize_t>(sizeof(tmpRecord)))
            {
            ADD_FAILURE() << "touch record not written";
            }
        }

    // A press and a release at (aX, aY); the loop reads one record a pass.
    void Tap(int aX, int aY)
        {
        Touch(100, aX, aY);
        Touch(0, aX, aY);
        }

    // The device pixel (aX, aY) as the display shows it (column layout).
    unsigned int Pixel(int aX, int aY) const
        {
        const int tmpFile = open(iRoot.HostPath(KFrameBufferDevice).c_str(), O_RDONLY);
        unsigned char tmpBytes[2] = {0, 0};
        const off_t tmpOffset = ColumnLayoutOffset(static_cast<unsigned int>(aX), static_cast<unsigned int>(aY),
                                                   static_cast<unsigned int>(iHeight), 2);
        if (tmpFile < 0 || pread(tmpFile, tmpBytes, 2, tmpOffset) != 2)
            {
            ADD_FAILURE() << "frame buffer not readable";
            }
        if (tmpFile >= 0)
            {
            close(tmpFile);
            }
        return tmpBytes[0] | (tmpBytes[1] << 8);
        }

    // Another program drawing pixel (aX, aY) on the display.
    void PutPixel(int aX, int aY, unsigned int aColour) const
        {
        const int tmpFile = open(iRoot.HostPath(KFrameBufferDevice).c_str(), O_WRONLY);
        const unsigned char tmpBytes[2] = {static_cast<unsigned char>(aColour & 0xFFu),
                                           static_cast<unsigned char>(aColour >> 8)};
        const off_t tmpOffset = ColumnLayoutOffset(static_cast<unsigned int>(aX), static_cast<unsigned int>(aY),
                                                   static_cast<unsigned int>(iHeight), 2);
        if (tmpFile < 0 || pwrite(tmpFile, tmpBytes, 2, tmpOffset) != 2)
            {
            ADD_FAILURE() << "frame buffer not writable";
            }
        if (tmpFile >= 0)
            {
            close(tmpFile);
            }
        }

    bool WaitForPixel(int aX, int aY, unsigned int aColour, double aSeconds = 10)
        {
        return WaitFor([&] { return Pixel(aX, aY) == aColour; }, aSeconds);
        }

    std::vector<std::string> Requests() { return iPeer.Requests(); }

    // Waits until a request line equal to aLine (or starting with it, when
    // aPrefix) has arrived.
    bool WaitForRequest(const std::string& aLine, bool aPrefix = false, double aSeconds = 10)
        {
        return WaitFor([&] {
            for (const std::string& tmpLine : Requests())
                {
                if (aPrefix ? tmpLine.compare(0, aLine.size(), aLine) == 0 : tmpLine == aLine)
                    {
                    return true;
                    }
                }
            return false;
        }, aSeconds);
        }

    void ClearRequests() { iPeer.ClearRequests(); }
    void SetReply(const std::string& aCommand, const std::string& aReply) { iPeer.SetReply(aCommand, aReply); }
    // aCommand is taken but never answered (until SetReply names it again).
    void SetSilent(const std::string& aCommand) { iPeer.SetSilent(aCommand); }

    std::string Log() const { return iRoot.ReadFile(KRunLogFile); }

    TTempRoot iRoot;
    const int iWidth;
    const int iHeight;
    // The outbox's retry intervals in the child (tests shorten them).
    CKeptCaptures::TTiming iTiming = CKeptCaptures::KProductTiming;
    // The application's reply bound (set before Start).
    unsigned int iReplyTimeoutMs = KReplyTimeoutMilliseconds;

private:
    int iTouch = -1;
    pid_t iChild = -1;
    int iDropmarkId = 0;
    TTestPeer iPeer;
    };

#endif
