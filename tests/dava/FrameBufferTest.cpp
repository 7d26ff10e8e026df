/*
 * Tests the device frame buffer against ordinary files instead of a screen: a temporary root holds
 * a pixel file and text files with the geometry, and a CGOFrameBufferImpl opened by device name
 * reads them from there. The root is declared before the frame buffer, because the name must
 * already lead into the temporary tree when the constructor runs. Good geometry is checked through
 * sizes, offsets and the raw bytes left in the file, bad geometry through IsInitialised and the
 * text of Problem.
 */
#include <gtest/gtest.h>

#include <string>

#include "DeviceTree.h"
#include "TestSupport.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/DAVAUtil.h"
#include "lib/DeviceRoot.h"

namespace
{
// A frame-buffer stand-in under aRoot: aBytes zero bytes in /dev/fb and the
// geometry files as Linux writes them.
void MakeStandIn(const TTempRoot& aRoot, const std::string& aVirtualSize, size_t aBytes,
                 const std::string& aBits = "16\n")
    {
    WriteFrameBufferStandIn(aRoot.Path(), std::string(aBytes, '\0'), aVirtualSize, aBits);
    }

// Red and blue keep the top five of their eight bits and green its top six, so 7, 3, 7 packs to 0.
// Higher bits are dropped and do not spill into the next field: 0x108, 0x104, 0x108 count as 8, 4,
// 8 and give 0x0800 + 0x20 + 1 = 0x0821.
TEST(FrameBuffer, MakeRGB565Packs)
    {
    const struct
        {
        unsigned int iRed, iGreen, iBlue, iValue;
        } KCases[] = {
        {255, 255, 255, 0xFFFF}, {7, 3, 7, 0x0000},     {255, 0, 0, 0xF800}, {0, 255, 0, 0x07E0},
        {0, 0, 255, 0x001F},     {0x1FF, 0, 0, 0xF800}, {0x108, 0x104, 0x108, 0x0821},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iValue, MakeRGB565(tmpCase.iRed, tmpCase.iGreen, tmpCase.iBlue))
            << tmpCase.iRed << "," << tmpCase.iGreen << "," << tmpCase.iBlue;
        }
    }

// The larger number becomes the width whichever way round the device reports them, so 240,320 is
// still a 320x240 screen.
TEST(FrameBuffer, LandscapeGeometryFromStandIn)
    {
    const struct
        {
        const char* iVirtualSize;
        unsigned int iWidth, iHeight;
        } KCases[] = {
        {"320,240\n", 320, 240}, {"240,320\n", 320, 240}, {"272,480\n", 480, 272}, {"300,300\n", 300, 300},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempRoot tmpRoot;
        MakeStandIn(tmpRoot, tmpCase.iVirtualSize, tmpCase.iWidth * tmpCase.iHeight * 2);
        CGOFrameBufferImpl tmpFrameBuffer(KFrameBufferDevice);
        EXPECT_TRUE(tmpFrameBuffer.IsInitialised()) << tmpCase.iVirtualSize;
        EXPECT_EQ(tmpCase.iWidth, tmpFrameBuffer.GetWidth()) << tmpCase.iVirtualSize;
        EXPECT_EQ(tmpCase.iHeight, tmpFrameBuffer.GetHeight()) << tmpCase.iVirtualSize;
        EXPECT_EQ(16u, tmpFrameBuffer.GetBitsPerPixel());
        }
    }

// Memory runs column by column, each from the bottom up, so the offset is (x * 240 + 239 - y) * 2.
// Pixel (10, 100) gives (2400 + 139) * 2 = 5078, and the last pixel in memory is the top right
// corner.
TEST(FrameBuffer, ColumnLayoutOffsets)
    {
    TTempRoot tmpRoot;
    MakeStandIn(tmpRoot, "320,240\n", 320 * 240 * 2);
    CGOFrameBufferImpl tmpFrameBuffer(KFrameBufferDevice);
    const struct
        {
        unsigned int iX, iY, iOffset;
        } KCases[] = {
        {0, 0, 478}, {0, 239, 0}, {1, 0, 958}, {1, 239, 480}, {319, 0, 319 * 480 + 478}, {10, 100, (10 * 240 + 139) * 2},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iOffset, tmpFrameBuffer.GetPixelOffset(tmpCase.iX, tmpCase.iY))
            << tmpCase.iX << "," << tmpCase.iY;
        }
    EXPECT_EQ(320u * 240u * 2u - 2u, tmpFrameBuffer.GetPixelOffset(319, 0));
    }

TEST(FrameBuffer, PixelsLandInTheDeviceMemory)
    {
    TTempRoot tmpRoot;
    MakeStandIn(tmpRoot, "240,320\n", 320 * 240 * 2);
        {
        CGOFrameBufferImpl tmpFrameBuffer(KFrameBufferDevice);
        ASSERT_TRUE(tmpFrameBuffer.IsInitialised());
        // Only the low 16 bits of a colour are stored, so this one reads back as 0x1234.
        tmpFrameBuffer.SetPixel(0, 0, 0xABCD1234u);
        tmpFrameBuffer.SetPixel(319, 0, 0x00F1u);
        tmpFrameBuffer.SetPixel(0, 239, 0x8000u);
        EXPECT_EQ(0x1234u, tmpFrameBuffer.GetPixel(0, 0));
        EXPECT_EQ(0x00F1u, tmpFrameBuffer.GetPixel(319, 0));
        }
    // The mapping is shared: the writes are in the file, low byte first.
    const std::string tmpMemory = tmpRoot.ReadFile(KFrameBufferDevice);
    ASSERT_EQ(320u * 240u * 2u, tmpMemory.size());
    // Pixel (0, 0) ends the first column, at 239 * 2 = 478; pixel (0, 239) starts it, at 0.
    EXPECT_EQ('\x34', tmpMemory[478]);
    EXPECT_EQ('\x12', tmpMemory[479]);
    EXPECT_EQ('\xF1', tmpMemory[tmpMemory.size() - 2]);
    EXPECT_EQ('\x00', tmpMemory[tmpMemory.size() - 1]);
    EXPECT_EQ('\x00', tmpMemory[0]);
    EXPECT_EQ('\x80', tmpMemory[1]);
    }

// GetWidth tells two stages of refusal apart. A device that is absent or geometry that cannot be
// read, depth included, leaves the width 0; a readable screen that then fails the check of file
// size, depth or even height keeps its 320.
TEST(FrameBuffer, FailedOpeningLeavesNoMapping)
    {
    const struct
        {
        const char* iName;
        const char* iVirtualSize;  // null: no geometry files
        const char* iBits;
        long iBytes;               // -1: no stand-in file
        unsigned int iWidth;       // what GetWidth still answers
        } KCases[] = {
        {"missing device", "320,240\n", "16\n", -1, 0},
        {"no geometry files", nullptr, nullptr, 320 * 240 * 2, 0},
        {"malformed size", "320x240\n", "16\n", 320 * 240 * 2, 0},
        {"zero size", "0,240\n", "16\n", 320 * 240 * 2, 0},
        {"huge size", "4000000000,240\n", "16\n", 320 * 240 * 2, 0},
        {"no depth", "320,240\n", "\n", 320 * 240 * 2, 0},
        {"file shorter than the screen", "320,240\n", "16\n", 320 * 240 * 2 - 1, 320},
        {"empty file", "320,240\n", "16\n", 0, 320},
        {"32 bits per pixel", "320,240\n", "32\n", 320 * 240 * 4, 320},
        {"8 bits per pixel", "320,240\n", "8\n", 320 * 240, 320},
        {"odd height", "320,241\n", "16\n", 320 * 241 * 2, 320},
        {"odd height, device portrait", "241,320\n", "16\n", 320 * 241 * 2, 320},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempRoot tmpRoot;
        if (tmpCase.iBytes >= 0)
            {
            tmpRoot.WriteFile(KFrameBufferDevice, std::string(static_cast<size_t>(tmpCase.iBytes), '\0'));
            }
        // Both geometry files are written or neither, so the null iBits is not turned into a
        // string.
        if (tmpCase.iVirtualSize != nullptr)
            {
            tmpRoot.WriteFile(KFrameBufferVirtualSizeFile, tmpCase.iVirtualSize);
            tmpRoot.WriteFile(KFrameBufferBitsPerPixelFile, tmpCase.iBits);
            }
        CGOFrameBufferImpl tmpFrameBuffer(KFrameBufferDevice);
        EXPECT_FALSE(tmpFrameBuffer.IsInitialised()) << tmpCase.iName;
        EXPECT_EQ(tmpCase.iWidth, tmpFrameBuffer.GetWidth()) << tmpCase.iName;
        EXPECT_NE('\0', tmpFrameBuffer.Problem()[0]) << tmpCase.iName;
        }
    }

// An empty text means success, as in the first case. The size needed is worked out from the
// geometry: 480 * 272 * 2 = 261120 bytes.
TEST(FrameBuffer, ProblemSaysWhyTheDeviceCannotServe)
    {
    const struct
        {
        const char* iVirtualSize;
        const char* iBits;
        long iBytes;
        const char* iProblem;
        } KCases[] = {
        {"320,240\n", "16\n", 320 * 240 * 2, ""},
        {"320,240\n", "24\n", 320 * 240 * 3, "it has 24 bits per pixel, not 16"},
        {"320,239\n", "16\n", 320 * 239 * 2, "its screen height of 239 pixels is odd"},
        {"480,272\n", "16\n", 1000, "the file holds 1000 bytes, a 480x272 screen needs 261120"},
        {"480x272\n", "16\n", 480 * 272 * 2, "its screen information cannot be read"},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempRoot tmpRoot;
        MakeStandIn(tmpRoot, tmpCase.iVirtualSize, static_cast<size_t>(tmpCase.iBytes), tmpCase.iBits);
        CGOFrameBufferImpl tmpFrameBuffer(KFrameBufferDevice);
        EXPECT_STREQ(tmpCase.iProblem, tmpFrameBuffer.Problem()) << tmpCase.iVirtualSize;
        }
    }

TEST(FrameBuffer, DeviceWithoutScreenInformation)
    {
    // A character device that is no frame buffer: the screen-information
    // requests fail and nothing is mapped.
    ASSERT_TRUE(SetDeviceRoot(""));
    CGOFrameBufferImpl tmpFrameBuffer("/dev/null");
    EXPECT_FALSE(tmpFrameBuffer.IsInitialised());
    EXPECT_EQ(0u, tmpFrameBuffer.GetWidth());
    EXPECT_EQ(0u, tmpFrameBuffer.GetHeight());
    EXPECT_EQ(0u, tmpFrameBuffer.GetBitsPerPixel());
    }

TEST(FrameBuffer, ProgramFrameBufferIsMadeOnceUnderTheRoot)
    {
    TTempRoot tmpRoot;
    MakeStandIn(tmpRoot, "480,272\n", 480 * 272 * 2);
    CGOFrameBufferImpl& tmpFirst = GetFrameBuffer();
    EXPECT_EQ(&tmpFirst, &GetFrameBuffer());
    EXPECT_TRUE(tmpFirst.IsInitialised());
    EXPECT_EQ(480u, tmpFirst.GetWidth());
    EXPECT_EQ(272u, tmpFirst.GetHeight());
    }

TEST(FrameBuffer, PrintOSMessageWritesNothing)
    {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PrintOSMessage("FB", "Cannot open framebuffer device", KFrameBufferDevice, 3);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }

// Each death happens in a child process, so the test goes on after it. The patterns are regular
// expressions, hence the escaped brackets, and they pin GCC's spelling of NULL as __null and of
// the full function signature.
TEST(FrameBufferDeathTest, ContractChecks)
    {
    EXPECT_DEATH(CGOFrameBufferImpl tmpNull(nullptr),
                 "Assertion \"__null != aFBDeviceName\" failed: file \"dava/CGOFrameBufferImpl\", "
                 "function \"CGOFrameBufferImpl::CGOFrameBufferImpl\\(const char\\*\\)\"");
    TTempRoot tmpRoot;
    // The root is empty, so this makes an object that is not initialised; it is asking for its
    // memory that stops the program.
    CGOFrameBufferImpl tmpMissing(KFrameBufferDevice);
    EXPECT_DEATH(tmpMissing.GetScreenBuffer(),
                 "Assertion \"IsInitialised\\(\\)\" failed: file \"dava/CGOFrameBufferImpl\", "
                 "function \"virtual char\\* CGOFrameBufferImpl::GetScreenBuffer\\(\\)\"");
    const struct
        {
        const char* iPrefix;
        const char* iText;
        const char* iDevice;
        const char* iCondition;
        } KCases[] = {
        {nullptr, "x", KFrameBufferDevice, "__null != aPreffix"},
        {"FB", nullptr, KFrameBufferDevice, "__null != aErrorText"},
        {"FB", "x", nullptr, "__null != aDeviceName"},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_DEATH(PrintOSMessage(tmpCase.iPrefix, tmpCase.iText, tmpCase.iDevice, 0),
                     std::string("Assertion \"") + tmpCase.iCondition +
                         "\" failed: file \"dava/DAVAUtil\", function \"void PrintOSMessage\\(const char\\*, const "
                         "char\\*, const char\\*, int\\)\"");
        }
    }
}
