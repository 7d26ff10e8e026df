#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "EndToEndHarness.h"
#include "dava/MFrameBuffer.h"
#include "lib/DevicePaths.h"

// The whole program when the screen is not handed over as it should be: a
// second "Dropmark" during a session, a registration word written late or
// never, taps made while the screen was someone else's, and a registration
// file replaced while the program runs.
namespace
{
const unsigned int KLight = MakeRGB565(232, 244, 248);
const int KProbeX = 5; // a light pixel of the button band on page 1
const int KProbeY = 100;

struct TPoint
    {
    int iX;
    int iY;
    };
TPoint Button(int aButton)
    {
    return TPoint{((aButton - 1) % 3) * 106 + 53, ((aButton - 1) / 3) * 91 + 65};
    }
const TPoint KCancel = {216, 222};

class FaultSessionTest : public ::testing::Test
    {
protected:
    void Tap(int aButton)
        {
        const TPoint tmpPoint = Button(aButton);
        iApp.Tap(tmpPoint.iX, tmpPoint.iY);
        }
    // Paints the probe pixel dark, so that the next page shown is seen.
    void MarkScreen()
        {
        const int tmpFile = open(iApp.iRoot.HostPath(KFrameBufferDevice).c_str(), O_WRONLY);
        const unsigned char tmpZero[2] = {0, 0};
        const off_t tmpOffset = (static_cast<off_t>(KProbeX) * iApp.iHeight + (iApp.iHeight - 1 - KProbeY)) * 2;
        ASSERT_EQ(2, pwrite(tmpFile, tmpZero, 2, tmpOffset));
        close(tmpFile);
        }
    bool PageShown(double aSeconds = 10) { return iApp.WaitForPixel(KProbeX, KProbeY, KLight, aSeconds); }
    size_t Count(const std::string& aText)
        {
        const std::string tmpLog = iApp.Log();
        size_t tmpCount = 0;
        for (size_t tmpAt = tmpLog.find(aText); tmpAt != std::string::npos; tmpAt = tmpLog.find(aText, tmpAt + 1))
            {
            ++tmpCount;
            }
        return tmpCount;
        }
    // Cancels the session on page 1 and waits for the screen to be handed back.
    void CancelSession()
        {
        iApp.Tap(KCancel.iX, KCancel.iY);
        ASSERT_TRUE(iApp.WaitFor([&] { return iApp.Owner() == 0; })) << iApp.Log();
        }
    TEndToEnd iApp;
    };
}

TEST_F(FaultSessionTest, SecondDropmarkDuringASessionIsDroppedAndTheNextSessionWorks)
    {
    iApp.Start();
    iApp.SendDropmark();
    ASSERT_TRUE(PageShown()) << iApp.Log();
    // Under names of its own, so that no reply of this session can meet it;
    // it is read only after this session has handed the screen back.
    const std::string tmpSecond = iApp.iRoot.HostPath(std::string(KSdkMessageFolder) + "nav.Fieldmark.813.9000");
    WriteWholeFile(tmpSecond + ".message", std::string("Dropmark|\0", 10));
    WriteWholeFile(tmpSecond + ".finished", KMarkerBytes);
    Tap(1);              // Gatso
    Tap(1);              // 30 mph
    Tap(1);              // This side
    ASSERT_TRUE(iApp.WaitFor([&] { return Count(" Dropmark dropped: the screen was not handed over\n") == 1; }))
        << iApp.Log();
    usleep(200000);
    EXPECT_EQ(1u, Count(" Getting RMC data\n")); // nothing read for the dropped command
    const std::vector<std::string> tmpRequests = iApp.Requests();
    ASSERT_EQ(8u, tmpRequests.size()); // one capture, nothing sent for the dropped command
    EXPECT_EQ(0u, tmpRequests[5].find("AddPoiV01|Roadwatchcameras|1151667|4811730|Gatso 30 mph !01"));
    // The next session handed over properly is seen and takes taps.
    MarkScreen();
    iApp.StartNextSession();
    ASSERT_TRUE(PageShown()) << iApp.Log();
    CancelSession();
    EXPECT_EQ(8u, iApp.Requests().size());
    }

TEST_F(FaultSessionTest, WordWrittenJustAfterTheCommandStartsTheSession)
    {
    iApp.Start();
    iApp.SetOwner(0);
    iApp.SendDropmark();
    // The program waits a while for the word from the moment it takes the
    // command; the word comes a little later than that.
    ASSERT_TRUE(iApp.WaitFor([&] { return iApp.DropmarkTaken(); })) << iApp.Log();
    usleep(300000);
    EXPECT_EQ(0u, Count(" Getting RMC data\n"));
    iApp.SetOwner(iApp.Child());
    ASSERT_TRUE(PageShown()) << iApp.Log();
    EXPECT_EQ(0u, Count(" Dropmark dropped"));
    CancelSession();
    }

TEST_F(FaultSessionTest, TapsQueuedWhileTheScreenWasNotOursAreDiscarded)
    {
    iApp.Start();
    iApp.SetOwner(0);
    // A whole capture tapped while another process owns the screen.
    Tap(1);
    Tap(1);
    Tap(1);
    iApp.StartNextSession();
    ASSERT_TRUE(PageShown()) << iApp.Log();
    usleep(500000); // three passes would be enough to replay them
    EXPECT_EQ(std::vector<std::string>{}, iApp.Requests());
    EXPECT_NE(0, iApp.Owner());
    EXPECT_EQ(KLight, iApp.Pixel(KProbeX, KProbeY)); // still page 1
    CancelSession();
    }

TEST_F(FaultSessionTest, ReplacedRegistrationFileIsMappedAgain)
    {
    const struct
        {
        const char* iName;
        const char* iCommand; // run on ROOT/var/run before the next session
        } KCases[] = {
        {"uipidshm removed and made again", "rm -f %s/uipidshm"},
        {"/var/run removed and made again", "rm -rf %s && mkdir %s"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TEndToEnd tmpApp;
        iApp.Stop();
        tmpApp.Start();
        tmpApp.SendDropmark();
        ASSERT_TRUE(tmpApp.WaitForPixel(KProbeX, KProbeY, KLight)) << tmpApp.Log();
        tmpApp.Tap(KCancel.iX, KCancel.iY);
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Owner() == 0; })) << tmpApp.Log();
        const std::string tmpFolder = tmpApp.iRoot.HostPath(KSdkMessageFolder);
        char tmpCommand[1024];
        snprintf(tmpCommand, sizeof(tmpCommand), tmpCase.iCommand, tmpFolder.c_str(), tmpFolder.c_str());
        ASSERT_EQ(0, system(tmpCommand));
        tmpApp.StartNextSession(); // a new file naming the program
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Log().find(" Getting RMC data\n") != tmpApp.Log().rfind(" Getting RMC data\n"); }))
            << tmpApp.Log();
        // The second session draws and takes taps through the new word.
        const TPoint tmpCancel = KCancel;
        ASSERT_TRUE(tmpApp.WaitForPixel(KProbeX, KProbeY, KLight)) << tmpApp.Log();
        tmpApp.Tap(tmpCancel.iX, tmpCancel.iY);
        ASSERT_TRUE(tmpApp.WaitFor([&] { return tmpApp.Owner() == 0; })) << tmpApp.Log();
        EXPECT_EQ(std::string::npos, tmpApp.Log().find(" Dropmark dropped"));
        }
    }

TEST_F(FaultSessionTest, HandOverSecondsAfterTheCommandStillStartsTheSession)
    {
    iApp.Start();
    iApp.SetOwner(0);
    iApp.SendDropmark();
    ASSERT_TRUE(iApp.WaitFor([&] { return iApp.DropmarkTaken(); })) << iApp.Log();
    usleep(2000000); // a navigation application busy closing its own menu
    iApp.SetOwner(iApp.Child());
    ASSERT_TRUE(PageShown()) << iApp.Log();
    EXPECT_EQ(0u, Count(" Dropmark dropped"));
    CancelSession();
    }

TEST_F(FaultSessionTest, HandOverAfterTheDropmarkWasDroppedIsPutBack)
    {
    iApp.Start();
    iApp.SetOwner(4321); // the navigation application's own pid
    iApp.SendDropmark();
    ASSERT_TRUE(iApp.WaitFor([&] { return Count(" Dropmark dropped: the screen was not handed over\n") == 1; }))
        << iApp.Log();
    // Too late for the session; the word must not stay naming a program
    // that draws nothing.
    iApp.SetOwner(iApp.Child());
    ASSERT_TRUE(iApp.WaitFor([&] { return iApp.Owner() == 4321; })) << iApp.Log();
    EXPECT_EQ(1u, Count(" registration word put back to 4321\n")) << iApp.Log();
    EXPECT_EQ(0u, Count(" Getting RMC data\n"));
    // A session handed over properly afterwards is not undone.
    MarkScreen();
    iApp.StartNextSession();
    ASSERT_TRUE(PageShown()) << iApp.Log();
    EXPECT_EQ(iApp.Child(), iApp.Owner());
    CancelSession();
    }
