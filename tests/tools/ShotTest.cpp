/*
 * Runs SimShot inside the test process on frame buffers laid out in temporary folders, and
 * compares the PNG files it writes with the pixels put in. MakeScreen stores marked pixels in one
 * of the two memory layouts, RunShot runs the command and checks its error output, and ReadPng
 * brings the picture back for the comparison. Bad arguments must end with exit code 2, and a
 * screen that cannot be read or a file that cannot be written with 1. The tests that decode
 * pictures are built only with FIELDMARK_HAVE_PNG; the usage and failure tests need no PNG support
 * here.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#if defined(FIELDMARK_HAVE_PNG)
#include <png.h>
#endif

#include "DeviceTree.h"
#include "TestSupport.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"

namespace
{
// Returns the exit code of SimShot. Standard error is captured around the call, so each test that
// expects a failure also checks the form of its message without asking for it.
int RunShot(std::vector<std::string> aArguments)
    {
    testing::internal::CaptureStderr();
    const int tmpCode = RunWithArguments(SimShot, aArguments);
    const std::string tmpErrors = testing::internal::GetCapturedStderr();
    if (tmpCode != 0)
        {
        // Every failure names its problem on one line.
        EXPECT_EQ(0u, tmpErrors.find("fieldmark-sim: shot: ")) << tmpErrors;
        // The first newline must be the last character, which rules out a second line. With
        // nothing printed, size() - 1 wraps round to npos and equals the result of find, so it is
        // the prefix check above that catches a silent failure.
        EXPECT_EQ(tmpErrors.size() - 1, tmpErrors.find('\n')) << tmpErrors;
        }
    return tmpCode;
    }

// One pixel to place and the colour it must have in the PNG. iX and iY count from the top left of
// the upright picture, whatever the memory layout.
struct TMark
    {
    unsigned int iX;
    unsigned int iY;
    // The frame buffer's 16-bit value: five bits of red, six of green, five of blue, from the top.
    // 0xF800 is full red.
    unsigned int iPixel;
    unsigned char iRgb[3];
    };

// A stand-in of aWidth x aHeight holding the marks at their screen positions
// in the memory layout of aRows (row by row) or the column layout.
void MakeScreen(const TTempDir& aRoot, unsigned int aWidth, unsigned int aHeight, bool aRows, const char* aModel,
                const std::vector<TMark>& aMarks)
    {
    std::string tmpMemory(static_cast<size_t>(aWidth) * aHeight * 2, '\0');
    for (const TMark& tmpMark : aMarks)
        {
        // The column layout stores the screen column by column, each from the bottom up. At
        // 320x240 the point (1, 2) is pixel 1 * 240 + (239 - 2) = 477 there, and 2 * 320 + 1 = 641
        // in the row layout.
        const size_t tmpIndex = aRows ? static_cast<size_t>(tmpMark.iY) * aWidth + tmpMark.iX
                                      : static_cast<size_t>(tmpMark.iX) * aHeight + (aHeight - 1 - tmpMark.iY);
        // Two bytes a pixel, the low byte first: 0xF800 is stored as 00 F8.
        tmpMemory[2 * tmpIndex] = static_cast<char>(tmpMark.iPixel & 0xFF);
        tmpMemory[2 * tmpIndex + 1] = static_cast<char>(tmpMark.iPixel >> 8);
        }
    WriteFrameBufferStandIn(aRoot.Path(), tmpMemory, std::to_string(aWidth) + "," + std::to_string(aHeight) + "\n");
    if (aModel != nullptr)
        {
        MakeDirs(aRoot.HostPath(KDeviceInfoFolder));
        WriteWholeFile(aRoot.HostPath(KModelIdFile), aModel);
        }
    }

#if defined(FIELDMARK_HAVE_PNG)
// Decodes a PNG file to three bytes a pixel, rows from the top. Returns false when the file cannot
// be opened or decoded; the width and height are set only on success, while aRgb may already have
// been resized.
bool ReadPng(const std::string& aPath, unsigned int& aWidth, unsigned int& aHeight, std::vector<unsigned char>& aRgb)
    {
    png_image tmpImage;
    // The simplified libpng interface wants the structure zeroed and its version set before
    // reading begins.
    memset(&tmpImage, 0, sizeof(tmpImage));
    tmpImage.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&tmpImage, aPath.c_str()))
        {
        return false;
        }
    tmpImage.format = PNG_FORMAT_RGB;
    aRgb.resize(PNG_IMAGE_SIZE(tmpImage));
    // A row stride of 0 means rows without padding, so pixel (x, y) starts at byte (y * width + x)
    // * 3, which the tests rely on.
    if (!png_image_finish_read(&tmpImage, nullptr, aRgb.data(), 0, nullptr))
        {
        return false;
        }
    aWidth = tmpImage.width;
    aHeight = tmpImage.height;
    return true;
    }

TEST(Shot, UprightImageForEveryLayout)
    {
    // The model number decides the layout: 121, 144 and 400 are read row by row, while 7, an
    // unreadable model and a missing file take the column layout.
    const struct
        {
        const char* iModel;  // null: no modelid file
        unsigned int iWidth;
        unsigned int iHeight;
        bool iRows;
        } KCases[] = {
        {nullptr, 320, 240, false}, {"7\n", 480, 272, false}, {"121\n", 320, 240, true},
        {"144\n", 480, 272, true},  {"400\n", 320, 240, true}, {"junk\n", 6, 4, false},
    };
    for (const auto& tmpCase : KCases)
        {
        const unsigned int tmpW = tmpCase.iWidth;
        const unsigned int tmpH = tmpCase.iHeight;
        // The four corners have different colours, so a mirrored or turned picture puts a wrong
        // one in some corner; (1, 2) and (2, 1) would show swapped axes. The last two also check
        // how colours widen by repeating their top bits: 0x8410 has red 16 and green 32, giving 16
        // * 8 + 4 = 132 and 32 * 4 + 2 = 130.
        const std::vector<TMark> tmpMarks = {
            {0, 0, 0xF800, {255, 0, 0}},
            {tmpW - 1, 0, 0x07E0, {0, 255, 0}},
            {0, tmpH - 1, 0x001F, {0, 0, 255}},
            {tmpW - 1, tmpH - 1, 0xFFFF, {255, 255, 255}},
            {1, 2, 0x8410, {132, 130, 132}},
            {2, 1, 0x0821, {8, 4, 8}},
        };
        TTempDir tmpRoot;
        MakeScreen(tmpRoot, tmpW, tmpH, tmpCase.iRows, tmpCase.iModel, tmpMarks);
        const std::string tmpName = std::string(tmpCase.iModel != nullptr ? tmpCase.iModel : "none") + " " +
                                    std::to_string(tmpW) + "x" + std::to_string(tmpH);
        const std::string tmpPng = tmpRoot.Join("shot.png");
        ASSERT_EQ(0, RunShot({"--root", tmpRoot.Path(), tmpPng})) << tmpName;
        unsigned int tmpPngWidth = 0;
        unsigned int tmpPngHeight = 0;
        std::vector<unsigned char> tmpRgb;
        ASSERT_TRUE(ReadPng(tmpPng, tmpPngWidth, tmpPngHeight, tmpRgb)) << tmpName;
        ASSERT_EQ(tmpW, tmpPngWidth) << tmpName;
        ASSERT_EQ(tmpH, tmpPngHeight) << tmpName;
        // Starts all black, like the memory MakeScreen fills, so a stray pixel outside the marks
        // fails the comparison as well.
        std::vector<unsigned char> tmpExpected(static_cast<size_t>(tmpW) * tmpH * 3, 0);
        for (const TMark& tmpMark : tmpMarks)
            {
            memcpy(&tmpExpected[(static_cast<size_t>(tmpMark.iY) * tmpW + tmpMark.iX) * 3], tmpMark.iRgb, 3);
            }
        for (size_t tmpAt = 0; tmpAt < tmpExpected.size(); ++tmpAt)
            {
            ASSERT_EQ(tmpExpected[tmpAt], tmpRgb[tmpAt])
                << tmpName << " pixel " << (tmpAt / 3) % tmpW << "," << (tmpAt / 3) / tmpW;
            }
        }
    // The command ran in this process, so the root it was given must not stay set for whatever
    // runs next.
    EXPECT_STREQ("", DeviceRoot());
    }
#endif

#if defined(FIELDMARK_HAVE_PNG)
TEST(Shot, AllWritesEveryScreenOfEveryLayoutAndOneSheet)
    {
    // Nine screens (loading, pages 1 to 7, the dialog) in each of the four
    // layouts, portrait ones upright, and a sheet that holds them all.
    TTempDir tmpOut;
    ASSERT_EQ(0, RunShot({"--all", tmpOut.Path()}));
    const struct
        {
        const char* iLayout;
        unsigned int iWidth;
        unsigned int iHeight;
        unsigned int iYesX; // inside the dialog's YES above its text, as seen upright
        unsigned int iYesY;
        } KLayouts[] = {
        {"320x240-landscape", 320, 240, 79, 179},
        {"320x240-portrait", 240, 320, 59, 259},
        {"480x272-landscape", 480, 272, 119, 211},
        {"480x272-portrait", 272, 480, 67, 419},
    };
    // Sums the pixels of all the screens, for the size check of the sheet at the end.
    unsigned long long tmpArea = 0;
    for (const auto& tmpLayout : KLayouts)
        {
        for (const char* tmpScreen : {"loading", "page1", "page2", "page3", "page4", "page5", "page6", "page7", "dialog"})
            {
            const std::string tmpName = std::string(tmpLayout.iLayout) + "-" + tmpScreen + ".png";
            unsigned int tmpWidth = 0;
            unsigned int tmpHeight = 0;
            std::vector<unsigned char> tmpRgb;
            ASSERT_TRUE(ReadPng(tmpOut.Join(tmpName), tmpWidth, tmpHeight, tmpRgb)) << tmpName;
            EXPECT_EQ(tmpLayout.iWidth, tmpWidth) << tmpName;
            EXPECT_EQ(tmpLayout.iHeight, tmpHeight) << tmpName;
            tmpArea += static_cast<unsigned long long>(tmpWidth) * tmpHeight;
            if (std::string(tmpScreen) == "dialog")
                {
                // KRed (248, 0, 0), expanded by bit replication.
                const unsigned char* tmpPixel = &tmpRgb[(tmpLayout.iYesY * tmpWidth + tmpLayout.iYesX) * 3];
                EXPECT_EQ(255, tmpPixel[0]) << tmpName;
                EXPECT_EQ(0, tmpPixel[1]) << tmpName;
                EXPECT_EQ(0, tmpPixel[2]) << tmpName;
                }
            }
        }
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    std::vector<unsigned char> tmpRgb;
    ASSERT_TRUE(ReadPng(tmpOut.Join("contact-sheet.png"), tmpWidth, tmpHeight, tmpRgb));
    // The 36 screens come to 9 * 2 * (320 * 240 + 480 * 272) = 3,732,480 pixels. A sheet that
    // shows them at full size with some space around them has to be larger than that.
    EXPECT_GT(static_cast<unsigned long long>(tmpWidth) * tmpHeight, tmpArea);
    }
#endif

// Covers a missing root or output name, a second output, an unknown option, an empty root, and
// --all without a folder or mixed with the arguments of a single shot.
TEST(Shot, BadUsage)
    {
    TTempDir tmpRoot;
    const std::vector<std::vector<std::string>> KCases = {
        {},
        {"--root"},
        {"--root", tmpRoot.Path()},
        {"out.png"},
        {"--root", tmpRoot.Path(), "a.png", "b.png"},
        {"--root", tmpRoot.Path(), "--size", "a.png"},
        {"--root", "", "a.png"},
        {"--all"},
        {"--all", tmpRoot.Path(), "--root", tmpRoot.Path()},
        {"--all", tmpRoot.Path(), "a.png"},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(2, RunShot(tmpCase)) << tmpCase.size() << " arguments";
        }
    }

// These arguments are well formed, so the exit code is 1 and not the 2 of bad usage, and no
// picture may be left at the output path.
TEST(Shot, FailuresWriteNothing)
    {
    const struct
        {
        const char* iName;
        const char* iVirtualSize;  // null: no stand-in at all
        // The size of the memory given. The short case has 153,598 bytes where 320x240 needs
        // 153,600, so a single missing pixel is enough to refuse it; the malformed case has the
        // full size and fails on its geometry alone.
        size_t iBytes;
        const char* iOut;          // relative to the root
        } KCases[] = {
        {"no stand-in", nullptr, 0, "shot.png"},
        {"short frame buffer", "320,240\n", 320 * 240 * 2 - 2, "shot.png"},
        {"malformed geometry", "320 240\n", 320 * 240 * 2, "shot.png"},
        {"output folder missing", "6,4\n", 6 * 4 * 2, "missing/shot.png"},
    };
    for (const auto& tmpCase : KCases)
        {
        TTempDir tmpRoot;
        if (tmpCase.iVirtualSize != nullptr)
            {
            WriteFrameBufferStandIn(tmpRoot.Path(), std::string(tmpCase.iBytes, '\0'), tmpCase.iVirtualSize);
            }
        const std::string tmpPng = tmpRoot.Join(tmpCase.iOut);
        EXPECT_EQ(1, RunShot({"--root", tmpRoot.Path(), tmpPng})) << tmpCase.iName;
        EXPECT_EQ("", ReadWholeFile(tmpPng)) << tmpCase.iName;
        }
    TTempDir tmpElsewhere;
    // A root folder that does not exist is also a failure of the run, not of usage.
    EXPECT_EQ(1, RunShot({"--root", tmpElsewhere.Join("nothing-here"), tmpElsewhere.Join("shot.png")}));
    }
}
