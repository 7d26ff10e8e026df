/*
 * Checks the copying between a CVirtualScreen's own buffer and the memory of the device under it,
 * in both directions. The tests draw on one side, call UpdateScreen, UpdateScreenArea or
 * CopyFromScreen, and compare the other side by cell, byte or pixel. The model id decides whether
 * the copy to the device keeps the column layout or turns it into rows, and the UI registration
 * decides whether a checked copy happens at all. Both are remembered by the process, so the
 * fixture resets them around each test, and a model file has to be written before the screen is
 * made.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "SurfaceSteps.h"
#include "TMemoryFrameBuffer.h"
#include "DeviceTree.h"
#include "TestSupport.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/CVirtualScreen.h"
#include "lib/UIRegistration.h"

namespace
{
// A value that differs for every pixel of the screens used here.
unsigned int PatternAt(unsigned int aX, unsigned int aY)
    {
    // The mask keeps the value within the 16 bits of a pixel, so it can be compared with what is
    // read back. The two factors differ, so swapped coordinates show: 1,0 gives 252 and 0,1 gives
    // 8. The added 1 keeps pixel 0,0 from being black.
    return (aX * 251u + aY * 7u + 1u) & 0xFFFFu;
    }

void DrawPattern(MFrameBuffer& aSurface)
    {
    for (unsigned int tmpX = 0; tmpX < aSurface.GetWidth(); ++tmpX)
        for (unsigned int tmpY = 0; tmpY < aSurface.GetHeight(); ++tmpY)
            aSurface.SetPixel(tmpX, tmpY, PatternAt(tmpX, tmpY));
    }

// Each test gets a root with /var/run/ and a fresh model and registration.
class VirtualScreen : public testing::Test
    {
protected:
    // The cached model has to be dropped here, or a test would run with the one an earlier test
    // had read and its own model file would go unread.
    void SetUp() override
        {
        ForgetModelId();
        CloseUIRegistration();
        iRoot.MakeDir(KSdkMessageFolder);
        }
    void TearDown() override
        {
        ForgetModelId();
        CloseUIRegistration();
        }
    // Null writes nothing, which leaves the model file missing. It has no effect on a model
    // already cached, so it belongs before the making of the screen whose layout it should decide.
    void SetModel(const char* aText)
        {
        if (aText != nullptr)
            {
            iRoot.WriteFile(KModelIdFile, aText);
            }
        }
    TTempRoot iRoot;
    };

TEST_F(VirtualScreen, FollowsTheDeviceGeometryAndStartsBlack)
    {
    TColumnFrameBuffer tmpDevice(320, 240);
    // The device starts all ones, so the zeros compared below can have come from the screen's own
    // buffer only through the update.
    memset(tmpDevice.GetScreenBuffer(), 0xFF, tmpDevice.Size());
    CVirtualScreen tmpScreen(tmpDevice);
    EXPECT_EQ(320u, tmpScreen.GetWidth());
    EXPECT_EQ(240u, tmpScreen.GetHeight());
    EXPECT_EQ(16u, tmpScreen.GetBitsPerPixel());
    // The columns are stored from the bottom up, two bytes a pixel: the top pixel of a 240 pixel
    // column comes last, at 239 * 2 = 478.
    EXPECT_EQ(478u, tmpScreen.GetPixelOffset(0, 0));
    EXPECT_EQ(tmpDevice.GetScreenBuffer(), tmpScreen.GetDeviceBuffer());
    EXPECT_NE(tmpDevice.GetScreenBuffer(), tmpScreen.GetScreenBuffer());
    SetModel("7\n");
    tmpScreen.UpdateScreen(false);
    const std::string tmpBlack(tmpDevice.Size(), '\0');
    EXPECT_EQ(0, memcmp(tmpBlack.data(), tmpDevice.GetScreenBuffer(), tmpDevice.Size()));
    EXPECT_TRUE(tmpDevice.GuardIntact());
    }

// A surface that gives its steps places every pixel where GetPixelOffset
// does; one over a device of another layout gives none.
TEST_F(VirtualScreen, GivesItsStepsOnlyInTheColumnLayout)
    {
    TColumnFrameBuffer tmpColumns(6, 4);
    CVirtualScreen tmpScreen(tmpColumns);
    EXPECT_TRUE(StepsMatchPixelOffsets(tmpScreen));
    TMemoryFrameBuffer tmpRows(6, 4, TMemoryFrameBuffer::ERows);
    CVirtualScreen tmpRowScreen(tmpRows);
    TSurfaceSteps tmpSteps;
    // Steps describe a column layout, so for a device laid out in rows GetSteps returns false and
    // tmpSteps is not looked at.
    EXPECT_FALSE(tmpRowScreen.GetSteps(tmpSteps));
    }

// Models 121, 144 and 400 get their pixels in rows, so pixel x,y is expected in cell y * width +
// x. Other numbers, a missing file and a file without a number get the screen's bytes unchanged.
// Sizes such as 5x3 and 19x13 would show up a copy that handles whole blocks only.
TEST_F(VirtualScreen, CopyKindPerModel)
    {
    const struct
        {
        const char* iModel;  // null: no modelid file
        unsigned int iWidth;
        unsigned int iHeight;
        bool iRows;
        } KCases[] = {
        {"121\n", 320, 240, true}, {"144\n", 480, 272, true}, {"400\n", 320, 240, true}, {"144", 6, 4, true},
        {"400\n", 5, 3, true},     {"144\n", 19, 13, true},  {"7\n", 320, 240, false},  {"42\n", 480, 272, false}, {nullptr, 320, 240, false},
        {"abc\n", 6, 4, false},
        // A 121 that reports another geometry keeps to its own buffers.
        {"121\n", 480, 272, true}, {"121\n", 8, 6, true},
    };
    for (const auto& tmpCase : KCases)
        {
        // Without this each case after the first would run with the first case's model, as the id
        // is read once and then cached.
        ForgetModelId();
        TTempRoot tmpRoot;
        if (tmpCase.iModel != nullptr)
            {
            tmpRoot.WriteFile(KModelIdFile, tmpCase.iModel);
            }
        TColumnFrameBuffer tmpDevice(tmpCase.iWidth, tmpCase.iHeight);
        CVirtualScreen tmpScreen(tmpDevice);
        DrawPattern(tmpScreen);
        PrintedBy([&] { tmpScreen.UpdateScreen(false); });
        const std::string tmpName = std::string(tmpCase.iModel != nullptr ? tmpCase.iModel : "none") + " " +
                                    std::to_string(tmpCase.iWidth) + "x" + std::to_string(tmpCase.iHeight);
        if (tmpCase.iRows)
            {
            for (unsigned int tmpY = 0; tmpY < tmpCase.iHeight; ++tmpY)
                for (unsigned int tmpX = 0; tmpX < tmpCase.iWidth; ++tmpX)
                    ASSERT_EQ(PatternAt(tmpX, tmpY), tmpDevice.Cell(static_cast<size_t>(tmpY) * tmpCase.iWidth + tmpX))
                        << tmpName << " pixel " << tmpX << "," << tmpY;
            }
        else
            {
            EXPECT_EQ(0, memcmp(tmpScreen.GetScreenBuffer(), tmpDevice.GetScreenBuffer(), tmpDevice.Size())) << tmpName;
            }
        EXPECT_TRUE(tmpDevice.GuardIntact()) << tmpName;
        }
    }

// In rows the top right pixel is cell 319 and the bottom right one cell 320 * 240 - 1 = 76799. In
// the column layout cell 0 would hold the bottom left pixel instead, so the three corners tell the
// layouts apart.
TEST_F(VirtualScreen, Model121CornersLandOnTheFirstAndLastRowPixel)
    {
    SetModel("121\n");
    TColumnFrameBuffer tmpDevice(320, 240);
    CVirtualScreen tmpScreen(tmpDevice);
    tmpScreen.SetPixel(0, 0, 0xF800);
    tmpScreen.SetPixel(319, 239, 0x001F);
    tmpScreen.SetPixel(319, 0, 0x07E0);
    tmpScreen.UpdateScreen(false);
    EXPECT_EQ(0xF800u, tmpDevice.Cell(0));
    EXPECT_EQ(0x001Fu, tmpDevice.Cell(320 * 240 - 1));
    EXPECT_EQ(0x07E0u, tmpDevice.Cell(319));
    }

// A file that cannot be opened and one that does not begin with a number print different messages,
// but both leave the model at 7.
TEST_F(VirtualScreen, ModelFileMessages)
    {
    const struct
        {
        const char* iModel;
        const char* iMessage;
        } KCases[] = {
        {nullptr, "GetProcInt: Unable to open /proc/vivadiviz/modelid: No such file or directory\n"},
        {"\n", "GetProcInt: Unable to read value from /proc/vivadiviz/modelid\n"},
        {"x144\n", "GetProcInt: Unable to read value from /proc/vivadiviz/modelid\n"},
        {"144\n", ""},
    };
    for (const auto& tmpCase : KCases)
        {
        ForgetModelId();
        TTempRoot tmpRoot;
        if (tmpCase.iModel != nullptr)
            {
            tmpRoot.WriteFile(KModelIdFile, tmpCase.iModel);
            }
        TColumnFrameBuffer tmpDevice(4, 2);
        // Printed once, when the screen is made (it takes the device's
        // layout); the model is cached after that.
        EXPECT_EQ(tmpCase.iMessage, PrintedBy([&] {
                      CVirtualScreen tmpScreen(tmpDevice);
                      tmpScreen.UpdateScreen(false);
                      tmpScreen.UpdateScreen(false);
                  }));
        // An empty expected message marks the one case whose file is readable, so that case yields
        // 144 and the others fall back to 7.
        EXPECT_EQ(tmpCase.iMessage[0] == '\0' ? 144 : 7, GetModelId());
        }
    }

TEST_F(VirtualScreen, GetProcIntReadsOneInteger)
    {
    // Leading blanks are skipped, the sign is kept and reading stops after the first number, so
    // the 17 is ignored.
    iRoot.WriteFile(std::string(KDeviceInfoFolder) + "answer", "  -42 17\n");
    int tmpValue = 0;
    EXPECT_TRUE(GetProcInt("answer", &tmpValue));
    EXPECT_EQ(-42, tmpValue);
    // A name too long for the path buffer is cut, never overrun.
    const std::string tmpLong(300, 'n');
    std::string tmpPrinted = PrintedBy([&] { EXPECT_FALSE(GetProcInt(tmpLong.c_str(), &tmpValue)); });
    // The path is cut to 127 characters: 16 of them are the folder /proc/vivadiviz/, which leaves
    // 111 of the 300 letters.
    EXPECT_EQ(std::string("GetProcInt: Unable to open /proc/vivadiviz/") + std::string(127 - 16, 'n') +
                  ": No such file or directory\n",
              tmpPrinted);
    }

// Ownership matters only to calls that pass true. The steps build on each other: a refused copy,
// an unchecked one, then a checked one after this process has become the owner.
TEST_F(VirtualScreen, CopiesOnlyWhileOwningTheScreen)
    {
    // Another process (the parent) owns the screen; no modelid file.
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(getppid()));
    TColumnFrameBuffer tmpDevice(6, 4);
    // Held by pointer because the screen is made inside the lambda and has to outlive it. Making
    // it there takes the missing model message out of the way, so the later expectations see only
    // what the updates print.
    std::unique_ptr<CVirtualScreen> tmpMade;
    EXPECT_EQ("GetProcInt: Unable to open /proc/vivadiviz/modelid: No such file or directory\n",
              PrintedBy([&] { tmpMade.reset(new CVirtualScreen(tmpDevice)); }));
    CVirtualScreen& tmpScreen = *tmpMade;
    DrawPattern(tmpScreen);
    const std::string tmpBlank(tmpDevice.Size(), '\0');
    // Not owner: the device is untouched.
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpScreen.UpdateScreen(true); }));
    EXPECT_EQ(0, memcmp(tmpBlank.data(), tmpDevice.GetScreenBuffer(), tmpDevice.Size()));
    // Without the check the copy is made.
    EXPECT_EQ("", PrintedBy([&] { tmpScreen.UpdateScreen(false); }));
    EXPECT_EQ(0, memcmp(tmpScreen.GetScreenBuffer(), tmpDevice.GetScreenBuffer(), tmpDevice.Size()));

    // Handed to this process: checked updates reach the device.
    memset(tmpDevice.GetScreenBuffer(), 0, tmpDevice.Size());
    SetUIOwner(getpid());
    tmpScreen.UpdateScreen(true);
    EXPECT_EQ(0, memcmp(tmpScreen.GetScreenBuffer(), tmpDevice.GetScreenBuffer(), tmpDevice.Size()));
    EXPECT_TRUE(tmpDevice.GuardIntact());
    }

// Model 121 would turn the pixels into rows on the way to the device, but reading back takes the
// bytes as they lie, so both buffers must match byte for byte. The refused call comes first, while
// the screen is still black, to show that it left the buffer alone.
TEST_F(VirtualScreen, CopyFromScreenIsUnconvertedAndChecked)
    {
    SetModel("121\n");
    iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(getppid()));
    TColumnFrameBuffer tmpDevice(6, 4);
    DrawPattern(tmpDevice);
    CVirtualScreen tmpScreen(tmpDevice);
    EXPECT_EQ("Opening in SLAVE mode\n", PrintedBy([&] { tmpScreen.CopyFromScreen(true); }));
    const std::string tmpBlank(tmpDevice.Size(), '\0');
    EXPECT_EQ(0, memcmp(tmpBlank.data(), tmpScreen.GetScreenBuffer(), tmpDevice.Size()));
    tmpScreen.CopyFromScreen(false);
    EXPECT_EQ(0, memcmp(tmpDevice.GetScreenBuffer(), tmpScreen.GetScreenBuffer(), tmpDevice.Size()));
    }

TEST_F(VirtualScreen, ProgramScreenOverTheStandIn)
    {
    WriteFrameBufferStandIn(iRoot.Path(), 240, 320);
    SetModel("144\n");
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    EXPECT_EQ(&tmpScreen, &GetVirtualScreen());
    ASSERT_EQ(320u, tmpScreen.GetWidth());
    tmpScreen.SetPixel(1, 0, 0xBEEF);
    tmpScreen.SetPixel(0, 239, 0x1234);
    tmpScreen.UpdateScreen(false);
    const std::string tmpMemory = iRoot.ReadFile(KFrameBufferDevice);
    ASSERT_EQ(320u * 240u * 2u, tmpMemory.size());
    // Pixels are stored low byte first, so 0xBEEF reads as EF BE. With model 144 the memory is in
    // rows of 320 * 2 = 640 bytes: pixel 1,0 is at byte 2 and pixel 0,239 at 239 * 640.
    EXPECT_EQ(std::string("\xEF\xBE", 2), tmpMemory.substr(2, 2));
    EXPECT_EQ(std::string("\x34\x12", 2), tmpMemory.substr(239 * 640, 2));
    }
}

// A frame buffer whose driver pads its scan lines: each column of the layout
// starts at a scan line only when the device reports a portrait screen (its
// scan lines are the columns); a landscape report keeps the columns back to
// back, and a stride no longer than a column is no padding.
TEST_F(VirtualScreen, PaddedPortraitScanLinesGetOneColumnEach)
    {
    const struct
        {
        const char* iVirtualSize;
        const char* iStride;  // null: no stride file
        // In bytes. A column of 272 pixels takes 544, so a stride of 1024 is taken as padding on
        // the portrait report, and one of 100 is too short to count.
        unsigned int iColumnStep;
        } KCases[] = {
        {"272,480\n", "1024\n", 1024},
        {"272,480\n", nullptr, 544},
        {"272,480\n", "100\n", 544},
        {"480,272\n", "1024\n", 544},
    };
    // Room for the widest case, 480 columns of 1024 bytes; the unpadded cases use only the first
    // 544 * 480 bytes.
    const size_t KMemory = 1024 * 480;
    const char KUntouched = 0x55;
    for (const auto& tmpCase : KCases)
        {
        TTempRoot tmpRoot;
        ASSERT_TRUE(WriteFrameBufferStandIn(tmpRoot.Path(), std::string(KMemory, KUntouched), tmpCase.iVirtualSize));
        if (tmpCase.iStride != nullptr)
            {
            tmpRoot.WriteFile(KFrameBufferStrideFile, tmpCase.iStride);
            }
        CGOFrameBufferImpl tmpDevice(KFrameBufferDevice);
        ASSERT_TRUE(tmpDevice.IsInitialised()) << tmpDevice.Problem();
        // Pixel 1,271 is the bottom of the second column and so the first one stored in it, which
        // makes its offset exactly one column step.
        EXPECT_EQ(tmpCase.iColumnStep, tmpDevice.GetPixelOffset(1, 271)) << tmpCase.iVirtualSize;
        CVirtualScreen tmpScreen(tmpDevice);
        DrawPattern(tmpScreen);
        tmpScreen.UpdateScreen(false);
        bool tmpSame = true;
        // The flag in both conditions ends the loops at the first difference, so a bad copy gives
        // one failure for the case.
        for (unsigned int tmpX = 0; tmpX < 480 && tmpSame; ++tmpX)
            for (unsigned int tmpY = 0; tmpY < 272 && tmpSame; ++tmpY)
                tmpSame = tmpDevice.GetPixel(tmpX, tmpY) == PatternAt(tmpX, tmpY);
        EXPECT_TRUE(tmpSame) << tmpCase.iVirtualSize << " the device's pixels differ from the screen's";
        // The padding after the first and the last column stays as the
        // driver left it.
        const char* tmpMemory = tmpDevice.GetScreenBuffer();
        // Visits the first and the last padding byte: with a step of 1024 the second round is at
        // 544 + 479 = 1023 and the third is past the end. With a step of 544 the body never runs,
        // so the unsigned increment, which would wrap, is not evaluated.
        for (unsigned int tmpPad = 544; tmpPad < tmpCase.iColumnStep; tmpPad += tmpCase.iColumnStep - 545)
            {
            EXPECT_EQ(KUntouched, tmpMemory[tmpPad]) << tmpCase.iVirtualSize;
            EXPECT_EQ(KUntouched, tmpMemory[479 * tmpCase.iColumnStep + tmpPad]) << tmpCase.iVirtualSize;
            }
        // A part copied alone lands where the whole copy puts it, and only it.
        tmpScreen.SetPixel(100, 50, 0x1234);
        tmpScreen.SetPixel(200, 50, 0x4321);
        // Pixel 100,50 lies inside the area and must reach the device. Pixel 200,50 was changed on
        // the screen too but lies outside, so the device must still show its old pattern value.
        tmpScreen.UpdateScreenArea(false, 90, 40, 110, 271);
        EXPECT_EQ(0x1234u, tmpDevice.GetPixel(100, 50)) << tmpCase.iVirtualSize;
        EXPECT_EQ(PatternAt(200, 50), tmpDevice.GetPixel(200, 50)) << tmpCase.iVirtualSize;
        EXPECT_EQ(PatternAt(110, 271), tmpDevice.GetPixel(110, 271)) << tmpCase.iVirtualSize;
        if (tmpCase.iColumnStep > 545)
            {
            // The second padding byte of column 100, a column the area covers, shows that the
            // partial copy also skips the padding.
            EXPECT_EQ(KUntouched, tmpDevice.GetScreenBuffer()[100 * tmpCase.iColumnStep + 545]) << tmpCase.iVirtualSize;
            }
        tmpScreen.SetPixel(200, 50, PatternAt(200, 50));
        // And back: what the device shows is read into the screen column by column.
        tmpDevice.SetPixel(479, 0, 0xBEEF);
        tmpScreen.CopyFromScreen(false);
        EXPECT_EQ(0xBEEFu, tmpScreen.GetPixel(479, 0)) << tmpCase.iVirtualSize;
        // The second column is where a wrong step shows first: with a stride of 1024 its top pixel
        // is at 1024 + 542 = 1566, while back to back columns would put it at 1086.
        EXPECT_EQ(PatternAt(1, 0), tmpScreen.GetPixel(1, 0)) << tmpCase.iVirtualSize;
        }
    }
