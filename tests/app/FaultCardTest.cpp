#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SendResults.h"
#include "AppTestSupport.h"
#include "TTestPeer.h"
#include "TestSupport.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/GpsFix.h"
#include "app/MenuTable.h"
#include "app/CaptureSession.h"
#include "app/PoiSubmission.h"
#include "app/Settings.h"
#include "lib/CDurableFile.h"
#include "lib/DeviceFiles.h"
#include "sdk/CTomTomFileLayer.h"

// Faults of the card and of the link while a POI is submitted: a full card,
// a map folder that is missing, read-only or not an absolute path, and a
// reply that vanishes. Nothing cut may be left on the card, and a failure is
// never reported as a success.
namespace
{
const char KExample[] = "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A";
const std::string KEmptyOv2("\x00\x08\x00\x00\x00\x00\x00\x00", 8);
const char KOv2[] = "/mnt/sdcard/Map/Roadwatchcameras.ov2";
const char KBmp[] = "/mnt/sdcard/Map/Roadwatchcameras.bmp";

// A tmpfs mounted for one test and taken away again at its end, also when
// the test fails half-way.
class TTmpfsMount
    {
public:
    TTmpfsMount(const std::string& aPath, const char* aOptions) : iPath(aPath)
        {
        iMounted = geteuid() == 0 && mount("tmpfs", aPath.c_str(), "tmpfs", 0, aOptions) == 0;
        }
    ~TTmpfsMount()
        {
        if (iMounted)
            {
            umount2(iPath.c_str(), MNT_DETACH);
            }
        }
    bool Mounted() const { return iMounted; }
    bool MakeReadOnly()
        {
        return iMounted && mount(nullptr, iPath.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }

private:
    std::string iPath;
    bool iMounted;
    };

// Writes until the file system refuses another byte.
void FillUp(const std::string& aPath)
    {
    const int tmpFile = open(aPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(tmpFile, 0);
    const std::string tmpChunk(4096, 'f');
    while (write(tmpFile, tmpChunk.data(), tmpChunk.size()) > 0)
        {
        }
    while (write(tmpFile, "f", 1) > 0)
        {
        }
    close(tmpFile);
    }

class FaultCardTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        iApp.reset(new CApplication);
        iApp->GpsFix().Apply(ParseRmcSentence(KExample));
        iRoot.MakeDir(KSdkMessageFolder);
        iRoot.MakeDir(KSdCardFolder);
        iIcon = std::string("BM") + std::string(6000, 'i'); // more than one page of the card
        BuildMenuTable(iApp->Pages().Menu());
        ChooseGatso30ThisSide(iApp->Session().State());
        }


    // The application folder with its category icon, and a map file naming
    // aMapFolder (written as it stands, behind the 4 uninterpreted bytes).
    void LayOutCard(const std::string& aMapFolder)
        {
        iRoot.WriteFile(std::string(KAppIconFolder) + "Roadwatchcameras.bmp", iIcon);
        iRoot.WriteFile(KCurrentMapFile, std::string("\0\0\0\0", 4) + aMapFolder);
        }
    void StartPeer()
        {
        iPeer.reset();
        iPeer.reset(new TTestPeer(iRoot.HostPath(KSdkMessageFolder)));
        iLayer.reset(CTomTomFileLayer::Create("Fieldmark", "nav", 77));
        }
    // Submits with the run log captured from standard output (the log file
    // itself may be on a card that is full).
    ESubmitOutcome Submit(std::string& aOutput)
        {
        testing::internal::CaptureStdout();
        const ESubmitOutcome tmpStatus = iApp->Session().SubmitPoi(iLayer.get()).iOutcome;
        aOutput = testing::internal::GetCapturedStdout();
        return tmpStatus;
        }

    TTempRoot iRoot;
    std::unique_ptr<CApplication> iApp;
    std::string iIcon;
    std::unique_ptr<TTestPeer> iPeer;
    std::unique_ptr<CTomTomFileLayer> iLayer;
    };

TEST_F(FaultCardTest, FullCardLeavesNoCutFileAndTheNextCaptureWorks)
    {
    if (geteuid() != 0)
        {
        GTEST_SKIP() << "needs root to mount a small tmpfs as the card";
        }
    TTmpfsMount tmpCard(iRoot.HostPath(KSdCardFolder), "size=64k");
    if (!tmpCard.Mounted())
        {
        GTEST_SKIP() << "a tmpfs could not be mounted as the card";
        }
    LayOutCard("/mnt/sdcard/Map/\0");
    iRoot.MakeDir("/mnt/sdcard/Map");
    ASSERT_NO_FATAL_FAILURE(FillUp(iRoot.HostPath("/mnt/sdcard/filler")));
    StartPeer();

    std::string tmpOutput;
    Submit(tmpOutput);
    EXPECT_EQ(std::vector<std::string>{}, FolderNames(iRoot.HostPath("/mnt/sdcard/Map")));
    EXPECT_NE(std::string::npos, tmpOutput.find(" Cannot create /mnt/sdcard/Map/Roadwatchcameras.ov2\n")) << tmpOutput;
    EXPECT_NE(std::string::npos, tmpOutput.find(" Cannot create /mnt/sdcard/Map/Roadwatchcameras.bmp\n")) << tmpOutput;
    // The icon could not be copied, so the POI goes out as usual.
    EXPECT_TRUE(iPeer->Sent("FlashMessageV01|'Gatso 30 mph' saved |3000"));
    // A settings file made on the full card is not left cut either.
    iApp->Settings().iTimerSetting = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RewriteSettingsFile(iApp->Settings()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" Cannot write ini file\n"));
    EXPECT_FALSE(iRoot.Exists(KSettingsFile));
    EXPECT_FALSE(iRoot.Exists(std::string(KSettingsFile) + ".part"));

    // With room again the next capture makes both files whole.
    unlink(iRoot.HostPath("/mnt/sdcard/filler").c_str());
    Submit(tmpOutput);
    EXPECT_EQ(KEmptyOv2, iRoot.ReadFile(KOv2));
    EXPECT_EQ(iIcon, iRoot.ReadFile(KBmp));
    EXPECT_EQ(2u, FolderNames(iRoot.HostPath("/mnt/sdcard/Map")).size());
    EXPECT_TRUE(iPeer->Sent("SwitchMapV01|/mnt/sdcard/Map/"));
    EXPECT_TRUE(RewriteSettingsFile(iApp->Settings()));
    EXPECT_EQ("0\r\n1", iRoot.ReadFile(KSettingsFile));
    }

TEST_F(FaultCardTest, MapFolderThatIsNotAbsoluteCreatesNothingBesideTheProgram)
    {
    const struct
        {
        const char* iName;
        std::string iFolder; // after the 4 header bytes
        } KCases[] = {
        {"map file of exactly 4 bytes", ""},
        {"relative folder", std::string("Maps/UK/\0", 9)},
    };
    StartPeer();
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        iApp->MapFolder().Forget();
        LayOutCard(tmpCase.iFolder);
        TTempDir tmpWorking;
        char tmpOld[4096];
        ASSERT_NE(nullptr, getcwd(tmpOld, sizeof(tmpOld)));
        ASSERT_EQ(0, chdir(tmpWorking.Path().c_str()));
        std::string tmpOutput;
        const ESubmitOutcome tmpStatus = Submit(tmpOutput);
        ASSERT_EQ(0, chdir(tmpOld));
        EXPECT_EQ(ESubmitStored, tmpStatus);
        EXPECT_EQ(std::vector<std::string>{}, FolderNames(tmpWorking.Path()));
        EXPECT_NE(std::string::npos, tmpOutput.find(" is not an absolute path, category file and icon skipped\n"))
            << tmpOutput;
        EXPECT_TRUE(iPeer->Sent("FlashMessageV01|'Gatso 30 mph' saved |3000"));
        EXPECT_FALSE(iPeer->Sent("FlashMessageV01|Reloading map... |3000"));
        }
    }

TEST_F(FaultCardTest, MissingOrReadOnlyMapFolderStillAddsThePoi)
    {
    const std::string tmpPoiFile = KEmptyOv2 + std::string("\x02\x11\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00POI\0", 17);
    for (const bool tmpReadOnly : {false, true})
        {
        SCOPED_TRACE(tmpReadOnly ? "read-only map folder" : "missing map folder");
        iApp->MapFolder().Forget();
        LayOutCard("/mnt/sdcard/Map/\0");
        std::unique_ptr<TTmpfsMount> tmpMount;
        if (tmpReadOnly)
            {
            // A folder that holds its POIs but no icon; it cannot be written.
            iRoot.MakeDir("/mnt/sdcard/Map");
            if (geteuid() == 0)
                {
                tmpMount.reset(new TTmpfsMount(iRoot.HostPath("/mnt/sdcard/Map"), "size=64k"));
                ASSERT_TRUE(tmpMount->Mounted());
                }
            iRoot.WriteFile(KOv2, tmpPoiFile);
            if (tmpMount)
                {
                ASSERT_TRUE(tmpMount->MakeReadOnly());
                }
            else
                {
                ASSERT_EQ(0, chmod(iRoot.HostPath("/mnt/sdcard/Map").c_str(), 0555));
                }
            }
        StartPeer();
        std::string tmpOutput;
        EXPECT_EQ(ESubmitStored, Submit(tmpOutput));
        EXPECT_TRUE(iPeer->Sent("FlashMessageV01|'Gatso 30 mph' saved |3000"));
        EXPECT_NE(std::string::npos, tmpOutput.find(" Cannot create /mnt/sdcard/Map/Roadwatchcameras.bmp\n"))
            << tmpOutput;
        if (tmpReadOnly)
            {
            EXPECT_EQ(tmpPoiFile, iRoot.ReadFile(KOv2));
            EXPECT_EQ(std::vector<std::string>{"Roadwatchcameras.ov2"}, FolderNames(iRoot.HostPath("/mnt/sdcard/Map")));
            }
        else
            {
            EXPECT_NE(std::string::npos, tmpOutput.find(" Cannot create /mnt/sdcard/Map/Roadwatchcameras.ov2\n"));
            EXPECT_FALSE(iRoot.Exists("/mnt/sdcard/Map"));
            }
        tmpMount.reset();
        chmod(iRoot.HostPath("/mnt/sdcard/Map").c_str(), 0755);
        }
    }

TEST_F(FaultCardTest, VanishedReplyIsAFailureNotASuccess)
    {
    LayOutCard("/mnt/sdcard/Map/\0");
    iRoot.WriteFile(KOv2, KEmptyOv2);
    iRoot.WriteFile(KBmp, "BM");
    StartPeer();
    iPeer->SetVanishing("AddPoiV01");
    iPeer->SetVanishing("MakeUserPoiVisibleV01");
    std::string tmpOutput;
    EXPECT_EQ(ESubmitUnconfirmed, Submit(tmpOutput));
    EXPECT_TRUE(iPeer->Sent("FlashMessageV01|Failed to add POI! |3000"));
    EXPECT_FALSE(iPeer->Sent("FlashMessageV01|'Gatso 30 mph' saved |3000"));
    // Every marker and message of the exchange has been taken away.
    EXPECT_EQ(std::vector<std::string>{}, ExchangeFilesIn(iRoot.HostPath(KSdkMessageFolder)));
    }

TEST(FaultDurableFileTest, WholeFileOrNothing)
    {
    TTempRoot tmpRoot;
    tmpRoot.MakeDir("/card");
    const std::string tmpLong = "/card/" + std::string(KMaxDevicePathSize, 'n');
    const struct
        {
        const char* iName;
        std::string iPath;
        std::string iStale; // an earlier run's temporary file, or ""
        std::string iPresent; // a file already under the name, or ""
        EFileResult iResult;
        } KCases[] = {
        {"fresh file", "/card/a.ov2", "", "", EFileOk},
        {"stale temporary file replaced", "/card/b.ov2", "cut", "", EFileOk},
        {"file already there is kept", "/card/e.ov2", "", "POIs", EFileRefused},
        {"folder missing", "/gone/c.ov2", "", "", EFileRefused},
        {"path too long", tmpLong, "", "", EFileRefused},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        if (!tmpCase.iStale.empty())
            {
            tmpRoot.WriteFile(tmpCase.iPath + ".part", tmpCase.iStale);
            }
        if (!tmpCase.iPresent.empty())
            {
            tmpRoot.WriteFile(tmpCase.iPath, tmpCase.iPresent);
            }
        EXPECT_EQ(tmpCase.iResult, WriteFileDurably(tmpCase.iPath.c_str(), KEmptyOv2.data(), KEmptyOv2.size()));
        EXPECT_EQ(tmpCase.iResult == EFileOk ? KEmptyOv2 : tmpCase.iPresent, tmpRoot.ReadFile(tmpCase.iPath));
        EXPECT_FALSE(tmpRoot.Exists(tmpCase.iPath + ".part"));
        }
    // Given up before the commit: neither file is left.
        {
        CDurableFile tmpFile;
        ASSERT_EQ(EFileOk, tmpFile.Open("/card/d.bmp"));
        ASSERT_EQ(EFileOk, tmpFile.Write("BM", 2));
        EXPECT_TRUE(tmpRoot.Exists("/card/d.bmp.part"));
        EXPECT_FALSE(tmpRoot.Exists("/card/d.bmp")); // the name appears only when whole
        }
    EXPECT_FALSE(tmpRoot.Exists("/card/d.bmp.part"));
    EXPECT_FALSE(tmpRoot.Exists("/card/d.bmp"));
    std::vector<std::string> tmpLeft = FolderNames(tmpRoot.Join("card"));
    std::sort(tmpLeft.begin(), tmpLeft.end());
    EXPECT_EQ(std::vector<std::string>({"a.ov2", "b.ov2", "e.ov2"}), tmpLeft);
    }
}
