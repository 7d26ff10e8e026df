#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/AppState.h"
#include "app/GpsFix.h"
#include "app/MapFolder.h"
#include "app/MenuTable.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/InitDeviceRoot.h"

namespace
{
const std::string KBuiltAppFolder = std::string(FIELDMARK_BINARY_DIR) + "/appfolder/Fieldmark";

int RunInit(std::vector<std::string> aArguments)
    {
    return RunWithArguments(SimInit, aArguments);
    }

// Looks at the type without opening the path, since opening a FIFO for reading blocks until a
// writer appears.
bool IsFifo(const std::string& aPath)
    {
    struct stat tmpStat;
    return stat(aPath.c_str(), &tmpStat) == 0 && S_ISFIFO(tmpStat.st_mode);
    }

// Reads aSize bytes from the highest down, so 40 01 00 00 in hex gives 0x140, 320. The caller must
// make sure the bytes exist, and aSize may be at most 4. Without the cast, a byte from 0x80 up
// could be sign-extended and spoil the higher bits.
uint32_t Little(const std::string& aBytes, size_t aOffset, int aSize)
    {
    uint32_t tmpValue = 0;
    for (int tmpIndex = aSize - 1; tmpIndex >= 0; --tmpIndex)
        {
        tmpValue = (tmpValue << 8) | static_cast<unsigned char>(aBytes[aOffset + tmpIndex]);
        }
    return tmpValue;
    }

// The pixel counts mean something only when iValid is true; a file cut short can leave a width and
// height with iValid false.
struct TBmp
    {
    bool iValid;
    int iWidth;
    int iHeight;
    int iKeyed;      // pixels the program treats as transparent (they pack to white)
    int iPixels;
    };

// Accepts only uncomplicated 24-bit files with a 40-byte info header; 54 is that plus the 14-byte
// file header, so the fixed offsets read here lie inside the file. The order of the rows does not
// matter, as pixels are only counted.
TBmp ReadBmp(const std::string& aPath)
    {
    const std::string tmpFile = ReadWholeFile(aPath);
    TBmp tmpBmp = {false, 0, 0, 0, 0};
    if (tmpFile.size() < 54 || tmpFile.compare(0, 2, "BM") != 0 || Little(tmpFile, 14, 4) != 40
        || Little(tmpFile, 28, 2) != 24)
        {
        return tmpBmp;
        }
    tmpBmp.iWidth = static_cast<int>(Little(tmpFile, 18, 4));
    tmpBmp.iHeight = static_cast<int>(Little(tmpFile, 22, 4));
    const size_t tmpOffset = Little(tmpFile, 10, 4);
    // Rows are padded to a multiple of 4 bytes: 78 pixels take 234 bytes and are stored in 236.
    const size_t tmpStride = (static_cast<size_t>(tmpBmp.iWidth) * 3 + 3) / 4 * 4;
    if (tmpFile.size() < tmpOffset + tmpStride * tmpBmp.iHeight)
        {
        return tmpBmp;
        }
    tmpBmp.iValid = true;
    for (int tmpY = 0; tmpY < tmpBmp.iHeight; ++tmpY)
        {
        for (int tmpX = 0; tmpX < tmpBmp.iWidth; ++tmpX)
            {
            const size_t tmpAt = tmpOffset + tmpY * tmpStride + tmpX * 3;
            // BMP stores blue first. Unsigned types are needed, or bright values could turn
            // negative and fail the comparisons below.
            const unsigned char tmpBlue = tmpFile[tmpAt], tmpGreen = tmpFile[tmpAt + 1], tmpRed = tmpFile[tmpAt + 2];
            // These are the lowest values whose top 5, 6 and 5 bits are all set, so they become
            // 0xFFFF when packed to 16 bits. Pixels just short of pure white therefore count too.
            tmpBmp.iKeyed += tmpRed >= 248 && tmpGreen >= 252 && tmpBlue >= 248;
            ++tmpBmp.iPixels;
            }
        }
    return tmpBmp;
    }

// The root does not exist beforehand, so init must create it. The first case pins the defaults,
// and the other two give the options in either order.
TEST(SimInit, LaysOutAReadyTree)
    {
    struct
        {
        std::vector<std::string> iOptions;
        int iWidth;
        int iHeight;
        const char* iModel;
        } KCases[] = {
        {{}, 320, 240, "7\n"},
        {{"--size", "480x272", "--model", "121"}, 480, 272, "121\n"},
        {{"--model", "400", "--size", "320x240"}, 320, 240, "400\n"},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempDir tmpDir;
        const std::string tmpRoot = tmpDir.Join("root");
        std::vector<std::string> tmpArguments = {"--root", tmpRoot};
        tmpArguments.insert(tmpArguments.end(), tmpCase.iOptions.begin(), tmpCase.iOptions.end());
        ASSERT_EQ(KSimExitOk, RunInit(tmpArguments));
        // Two bytes a pixel, matching the 16 bits reported below: 320 x 240 needs 153600 bytes.
        // The next check wants them all zero.
        EXPECT_EQ(static_cast<size_t>(tmpCase.iWidth) * tmpCase.iHeight * 2, ReadWholeFile(HostPathUnder(tmpRoot, KFrameBufferDevice)).size());
        EXPECT_EQ(std::string(ReadWholeFile(HostPathUnder(tmpRoot, KFrameBufferDevice)).size(), '\0'), ReadWholeFile(HostPathUnder(tmpRoot, KFrameBufferDevice)));
        EXPECT_EQ(std::to_string(tmpCase.iWidth) + "," + std::to_string(tmpCase.iHeight) + "\n",
                  ReadWholeFile(HostPathUnder(tmpRoot, KFrameBufferVirtualSizeFile)));
        EXPECT_EQ("16\n", ReadWholeFile(HostPathUnder(tmpRoot, KFrameBufferBitsPerPixelFile)));
        EXPECT_EQ(tmpCase.iModel, ReadWholeFile(HostPathUnder(tmpRoot, KModelIdFile)));
        EXPECT_TRUE(IsFifo(HostPathUnder(tmpRoot, KTouchDevice)));
        EXPECT_TRUE(IsFifo(HostPathUnder(tmpRoot, KRemoteDevice)));
        struct stat tmpStat;
        EXPECT_EQ(0, stat((HostPathUnder(tmpRoot, KSdkMessageFolder)).c_str(), &tmpStat));
        EXPECT_EQ(ReadWholeFile(KBuiltAppFolder + "/Kestrel.ttf"), ReadWholeFile(HostPathUnder(tmpRoot, KFontFile)));
        EXPECT_FALSE(ReadWholeFile(HostPathUnder(tmpRoot, std::string(KAppFolder) + "Kestrel-LICENSE.txt")).empty());
        // Init writes no settings file, leaving the tree like that of a first start.
        EXPECT_EQ(-1, stat((HostPathUnder(tmpRoot, KSettingsFile)).c_str(), &tmpStat));
        }
    }

TEST(SimInit, GpsStreamAndMapFolderWorkForTheProgram)
    {
    TTempDir tmpDir;
    ASSERT_EQ(KSimExitOk, RunInit({"--root", tmpDir.Path()}));
    const TDeviceRootScope tmpScope(tmpDir.Path().c_str());
    ASSERT_TRUE(tmpScope.IsSet());
    CGpsFixReader tmpGpsFix;
    EXPECT_TRUE(tmpGpsFix.Read());
    EXPECT_STREQ("5145092", tmpGpsFix.Fix().iLatitude);
    EXPECT_STREQ("-12745", tmpGpsFix.Fix().iLongitude);
    EXPECT_STREQ("20260622 123519", tmpGpsFix.Fix().iTimestamp);
    CMapFolder tmpMapFolder;
    ASSERT_TRUE(tmpMapFolder.Get());
    EXPECT_STREQ(KInitMapFolder, tmpMapFolder.Folder());
    struct stat tmpStat;
    EXPECT_EQ(0, stat(TDevicePath(tmpMapFolder.Folder()).Ptr(), &tmpStat));
    EXPECT_TRUE(S_ISDIR(tmpStat.st_mode));
    }

// What a user may have changed survives a second init, while the frame buffer is laid out anew for
// the new size.
TEST(SimInit, InitAgainKeepsSettingsAndStandIns)
    {
    TTempDir tmpDir;
    ASSERT_EQ(KSimExitOk, RunInit({"--root", tmpDir.Path()}));
    WriteWholeFile(tmpDir.HostPath(KSettingsFile), "1\r\n1\r\n");
    WriteWholeFile(tmpDir.HostPath(std::string(KInitMapFolder) + "Roadwatchcameras.ov2"), "kept");
    ASSERT_EQ(0, unlink(tmpDir.HostPath(KGpsPipeDevice).c_str()));
    ASSERT_EQ(0, mkfifo(tmpDir.HostPath(KGpsPipeDevice).c_str(), 0600)); // never written to: it would block
    ASSERT_EQ(KSimExitOk, RunInit({"--root", tmpDir.Path(), "--size", "480x272"}));
    EXPECT_EQ("1\r\n1\r\n", ReadWholeFile(tmpDir.HostPath(KSettingsFile)));
    EXPECT_EQ("kept", ReadWholeFile(tmpDir.HostPath(std::string(KInitMapFolder) + "Roadwatchcameras.ov2")));
    EXPECT_TRUE(IsFifo(tmpDir.HostPath(KGpsPipeDevice)));
    EXPECT_EQ(480u * 272 * 2, ReadWholeFile(tmpDir.HostPath(KFrameBufferDevice)).size());
    }

// Wrong arguments and a failed layout have different exit codes. The root under /proc is
// well-formed but cannot be created, even by a privileged user.
TEST(SimInit, BadUsageAndFailures)
    {
    TTempDir tmpDir;
    const std::string tmpRoot = tmpDir.Join("r");
    const struct
        {
        std::vector<std::string> iArguments;
        int iExit;
        } KCases[] = {
        {{}, KSimExitUsage},
        {{"--root"}, KSimExitUsage},
        {{"--root", tmpRoot, "--size", "800x600"}, KSimExitUsage},
        {{"--root", tmpRoot, "--model", "x7"}, KSimExitUsage},
        {{"--root", tmpRoot, "--model", "-1"}, KSimExitUsage},
        {{"--root", tmpRoot, "--colour", "red"}, KSimExitUsage},
        {{"--size", "320x240"}, KSimExitUsage},
        {{"--root", "/proc/no-such-root"}, KSimExitFailure},
    };
    for (const auto& tmpCase : KCases)
        {
        std::string tmpJoined;
        for (const std::string& tmpArgument : tmpCase.iArguments)
            {
            tmpJoined += tmpArgument + " ";
            }
        EXPECT_EQ(tmpCase.iExit, RunInit(tmpCase.iArguments)) << tmpJoined;
        }
    struct stat tmpStat;
    EXPECT_EQ(-1, stat(tmpRoot.c_str(), &tmpStat)); // nothing laid out by a refused call

    setenv("FIELDMARK_APPFOLDER", tmpDir.Join("missing").c_str(), 1);
    // EXPECT rather than ASSERT, so that a failure here still reaches unsetenv; the variable would
    // otherwise stay set for later tests in this process. The last call shows that the failed
    // attempt does not block a later init in the same root.
    EXPECT_EQ(KSimExitFailure, RunInit({"--root", tmpRoot}));
    unsetenv("FIELDMARK_APPFOLDER");
    EXPECT_EQ(KSimExitOk, RunInit({"--root", tmpRoot}));
    }

TEST(ApplicationFolder, HoldsEveryPictureTheProgramOpens)
    {
    TMenuTable tmpMenu;
    BuildMenuTable(tmpMenu);
    std::set<std::string> tmpIcons = {"cross"};
    for (const TMenuEntry& tmpEntry : tmpMenu.iEntries)
        {
        if (tmpEntry.iIcon[0] != '\0')
            {
            tmpIcons.insert(tmpEntry.iIcon);
            }
        }
    for (const std::string& tmpIcon : tmpIcons)
        {
        SCOPED_TRACE(tmpIcon);
        const TBmp tmpBmp = ReadBmp(KBuiltAppFolder + "/icons/" + tmpIcon + ".bmp");
        ASSERT_TRUE(tmpBmp.iValid);
        EXPECT_EQ(78, tmpBmp.iWidth);
        EXPECT_EQ(52, tmpBmp.iHeight);
        // A pictogram on a transparent ground.
        EXPECT_GT(tmpBmp.iKeyed, tmpBmp.iPixels / 10);
        EXPECT_LT(tmpBmp.iKeyed, tmpBmp.iPixels * 9 / 10);
        }
    const struct
        {
        const char* iName;
        int iWidth;
        int iHeight;
        } KPictures[] = {
        {"bglandscape240", 240, 320},
        {"bglandscape272", 272, 480},
        {"bglandscape320", 320, 240},
        {"bglandscape480", 480, 272},
        {"Roadwatchcameras", 22, 22},
    };
    for (const auto& tmpPicture : KPictures)
        {
        SCOPED_TRACE(tmpPicture.iName);
        const TBmp tmpBmp = ReadBmp(KBuiltAppFolder + "/icons/" + tmpPicture.iName + ".bmp");
        ASSERT_TRUE(tmpBmp.iValid);
        EXPECT_EQ(tmpPicture.iWidth, tmpBmp.iWidth);
        EXPECT_EQ(tmpPicture.iHeight, tmpBmp.iHeight);
        EXPECT_EQ(0, tmpBmp.iKeyed); // opaque everywhere
        }
    EXPECT_EQ(ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"), ReadWholeFile(KBuiltAppFolder + "/Kestrel.ttf"));
    EXPECT_EQ(ReadWholeFile("/usr/share/doc/fonts-dejavu-extra/copyright"),
              ReadWholeFile(KBuiltAppFolder + "/Kestrel-LICENSE.txt"));
    }
}
