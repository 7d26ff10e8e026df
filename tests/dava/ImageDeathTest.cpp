// Broken preconditions of the image code end the program, naming the
// condition, the source file and the function.

#include <gtest/gtest.h>

#include <memory>

#include "BmpFixture.h"
#include "dava/CBMPDecompressor.h"
#include "dava/CImage.h"
#include "dava/MImage.h"

namespace
{
// EXPECT_DEATH reads its second argument as a regular expression, so the brackets and stars of a
// C++ signature need a backslash: "(unsigned int)" becomes "\(unsigned int\)".
std::string Escaped(const std::string& aText)
    {
    std::string tmpOut;
    for (char tmpChar : aText)
        {
        if (strchr("\\^$.|?*+()[]{}", tmpChar) != nullptr)
            {
            tmpOut += '\\';
            }
        tmpOut += tmpChar;
        }
    return tmpOut;
    }

// The closing quote comes right after aFile, so the message matches only if it gives the file
// without its extension.
std::string Failure(const char* aCondition, const char* aFile, const char* aFunction)
    {
    return Escaped(std::string("Assertion \"") + aCondition + "\" failed: file \"" + aFile + "\", function \"" +
                   aFunction + "\"");
    }

// Compared letter for letter with the signature in the message: a change of return type or
// parameter there must be made here too.
const char KDecompressLine[] = "virtual void* CBMPDecompressor::DecompressLine(unsigned int)";
}

TEST(ImageDeathTest, DecompressLinePastTheLastLine)
    {
    TTempDir tmpDir;
    // Three lines are numbered 0 to 2, so 3 is the first number refused.
    EXPECT_DEATH(
        {
        CBMPDecompressor tmpDecoder;
        tmpDecoder.Initisalize(OpenBytes(tmpDir, MakeBmp(2, 3, 24, {}, [](unsigned, unsigned) { return 0u; })));
        tmpDecoder.DecompressLine(3);
        },
        Failure("aLineNumber < iHeight", "dava/CBMPDecompressor", KDecompressLine));
    EXPECT_DEATH(
        {
        CBMPDecompressor tmpDecoder;
        tmpDecoder.DecompressLine(0);
        },
        Failure("aLineNumber < iHeight", "dava/CBMPDecompressor", KDecompressLine));
    }

TEST(ImageDeathTest, ImageNeedsA16BitDevice)
    {
    // No frame-buffer stand-in under this root: the device reports 0 bits.
    TTempRoot tmpRoot;
    TTempDir tmpDir;
    // The check ends the program inside the constructor, so the delete is not reached.
    EXPECT_DEATH(
        {
        MImage* tmpImage = MImage::CreateBMPImage(
            OpenBytes(tmpDir, MakeBmp(2, 2, 24, {}, [](unsigned, unsigned) { return 0u; })), -1, -1, -1);
        delete tmpImage;
        },
        Failure("16 == iBitsPerPixel", "dava/CImage", "CImage::CImage(CBMPDecompressor&, int, int, int, bool)"));
    }

TEST(ImageDeathTest, RenderPartialOfAnEmptyImage)
    {
    TTempDir tmpDir;
    // The 16-bit device must be in place first, or the constructor would end the program. Creating
    // the image of width 0 has to succeed; the expected function shows that the partial draw
    // fails.
    EXPECT_DEATH(
        {
        EnsureDeviceFrameBuffer();
        std::unique_ptr<MImage> tmpImage(MImage::CreateBMPImage(OpenBytes(tmpDir, BmpHeader(0, 2, 24, 54)), -1, -1, -1));
        TColumnFrameBuffer tmpScreen(4, 4);
        tmpImage->RenderPartial(tmpScreen, 0, 0, 0, 0, 1, 1);
        },
        Failure("iWidth", "dava/CImage",
                "virtual bool CImage::RenderPartial(MFrameBuffer&, unsigned int, unsigned int, unsigned int, unsigned "
                "int, unsigned int, unsigned int)"));
    }
