// Reading BMP files: which files are refused, and how the rows of the
// depths that are read decode into red, green and blue bytes.

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "dava/CBMPDecompressor.h"
#include "dava/MImage.h"

namespace
{
std::string Rows(size_t aBytes)
    {
    return std::string(aBytes, '\x11');
    }

struct TBadFile
    {
    const char* iName;
    std::string iBytes;
    };

std::vector<TBadFile> BadFiles()
    {
    const std::string tmpGood = MakeBmp(4, 4, 24, {}, [](unsigned, unsigned) { return 0x102030u; });
    std::string tmpWrongSignature = tmpGood;
    tmpWrongSignature[1] = 'N';
    std::string tmpPaletteCut = MakeBmp(2, 2, 8, {{1, 2, 3}, {4, 5, 6}}, [](unsigned, unsigned) { return 1u; });
    PutLittle32(tmpPaletteCut, 10, 54 + 1024);
    return {
        {"empty file", ""},
        {"35-byte file", tmpGood.substr(0, 35)},
        {"header only, one byte short", tmpGood.substr(0, 53)},
        {"wrong signature", tmpWrongSignature},
        {"108-byte info header", BmpHeader(4, 4, 24, 54, 108) + Rows(48)},
        {"124-byte info header", BmpHeader(4, 4, 24, 54, 124) + Rows(48)},
        {"data offset inside the header", BmpHeader(2, 2, 24, 40) + Rows(16)},
        {"data offset past the end", BmpHeader(2, 2, 24, 54 + 17) + Rows(16)},
        {"palette running past the end", tmpPaletteCut},
        {"pixel rows beyond the end", BmpHeader(4, 100, 24, 54) + Rows(12)},
        {"last row cut short", BmpHeader(4, 2, 24, 54) + Rows(12 + 11)},
        {"65535 x 65535 claimed by a tiny file", BmpHeader(65535, 65535, 24, 54) + Rows(64)},
        {"negative (top-down) height", BmpHeader(2, -2, 24, 54) + Rows(16)},
        {"negative width", BmpHeader(-2, 2, 24, 54) + Rows(16)},
        {"1 bit per pixel", BmpHeader(8, 2, 1, 54 + 8) + Rows(8) + Rows(8)},
        {"32 bits per pixel", BmpHeader(2, 2, 32, 54) + Rows(16)},
        {"2 bits per pixel", BmpHeader(2, 2, 2, 54) + Rows(8)},
    };
    }
}

TEST(BmpDecoderTest, UnusableFilesGiveNullAndAreClosed)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    for (const TBadFile& tmpCase : BadFiles())
        {
        SCOPED_TRACE(tmpCase.iName);
        const int tmpFile = OpenBytes(tmpDir, tmpCase.iBytes);
        ASSERT_GE(tmpFile, 0);
        MImage* tmpImage = MImage::CreateBMPImage(tmpFile, 255, 255, 255);
        EXPECT_EQ(nullptr, tmpImage);
        delete tmpImage;
        EXPECT_TRUE(IsClosed(tmpFile));
        }
    EXPECT_EQ(nullptr, MImage::CreateBMPImage(-1, -1, -1, -1));
    }

TEST(BmpDecoderTest, RefusedFileLeavesTheDecoderEmpty)
    {
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, MakeBmp(3, 2, 24, {}, [](unsigned, unsigned) { return 1u; }))));
    EXPECT_FALSE(tmpDecoder.Initisalize(OpenBytes(tmpDir, BmpHeader(4, 100, 24, 54) + Rows(12))));
    EXPECT_EQ(0u, tmpDecoder.GetWidth());
    EXPECT_EQ(0u, tmpDecoder.GetHeight());
    EXPECT_FALSE(tmpDecoder.Initisalize(-1));
    }

TEST(BmpDecoderTest, LastRowWithoutItsPaddingStillDecodes)
    {
    TTempDir tmpDir;
    // 3 pixels of 24 bits: 9 bytes used of a 12-byte stride.
    std::string tmpFile = MakeBmp(3, 2, 24, {}, [](unsigned aX, unsigned aY) { return 0x010203u * (aX + 1 + aY); });
    tmpFile.resize(tmpFile.size() - 3);
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpFile)));
    const unsigned char* tmpTop = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
    EXPECT_EQ(3, tmpTop[6]);
    EXPECT_EQ(6, tmpTop[7]);
    EXPECT_EQ(9, tmpTop[8]);
    }

struct TLineCase
    {
    const char* iName;
    std::string iFile;
    std::vector<int> iTopLine; // red, green, blue per pixel
    };

TEST(BmpDecoderTest, RowsDecodeToRedGreenBlue)
    {
    const std::vector<TRgb> tmpTwoColours = {{200, 10, 20}, {30, 40, 250}};
    std::string tmpShortEntry = MakeBmp(2, 1, 4, {{9, 8, 7}}, [](unsigned aX, unsigned) { return aX; });
    // A palette of 5 bytes: entry 0 whole, entry 1 only one byte of four.
    tmpShortEntry.insert(58, 1, '\x77');
    PutLittle32(tmpShortEntry, 10, 59);
    const std::vector<TLineCase> tmpCases = {
        {"24 bits, blue green red in the file", MakeBmp(2, 1, 24, {}, [](unsigned aX, unsigned) { return aX ? 0x0000FFu : 0xFF8001u; }),
         {255, 128, 1, 0, 0, 255}},
        {"8 bits, index past a 2-entry palette is black",
         MakeBmp(3, 1, 8, tmpTwoColours, [](unsigned aX, unsigned) { return aX == 2 ? 200u : aX; }),
         {200, 10, 20, 30, 40, 250, 0, 0, 0}},
        {"4 bits, odd width ends on a high nibble",
         MakeBmp(3, 1, 4, tmpTwoColours, [](unsigned aX, unsigned) { return aX % 2 == 0 ? 1u : 0u; }),
         {30, 40, 250, 200, 10, 20, 30, 40, 250}},
        {"4 bits, a palette entry cut short is black", tmpShortEntry, {9, 8, 7, 0, 0, 0}},
        {"16 bits read as 5-5-5",
         MakeBmp(4, 1, 16, {}, [](unsigned aX, unsigned) { return std::vector<uint32_t>{0x7C00, 0x03E0, 0x801F, 0x4210}[aX]; }),
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132}},
    };
    TTempDir tmpDir;
    for (const TLineCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        CBMPDecompressor tmpDecoder;
        ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpCase.iFile)));
        ASSERT_EQ(tmpCase.iTopLine.size(), tmpDecoder.GetWidth() * 3);
        const unsigned char* tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
        EXPECT_EQ(tmpCase.iTopLine, std::vector<int>(tmpLine, tmpLine + tmpCase.iTopLine.size()));
        }
    }

TEST(BmpDecoderTest, LineZeroIsTheLastRowOfTheFile)
    {
    // Two one-pixel rows: the file's first row (red) is the bottom one.
    const std::string tmpFile = BmpHeader(1, 2, 24, 54) + std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\x00\x00\x00", 4);
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpFile)));
    const unsigned char* tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
    EXPECT_EQ(0, tmpLine[0]);
    EXPECT_EQ(255, tmpLine[2]);
    tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(1));
    EXPECT_EQ(255, tmpLine[0]);
    EXPECT_EQ(0, tmpLine[2]);
    }

TEST(BmpDecoderTest, MonochromeRowKeepsItsPackedBits)
    {
    // 10 pixels: two bytes used, the second only in its top two bits.
    const std::string tmpFile = BmpHeader(10, 1, 1, 54 + 8) + std::string(8, '\0') + std::string("\xA5\xC0\x00\x00", 4);
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpFile)));
    EXPECT_TRUE(tmpDecoder.IsMonochome());
    const unsigned char* tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
    EXPECT_EQ(0xA5, tmpLine[0]);
    EXPECT_EQ(0xC0, tmpLine[1]);
    }

TEST(BmpDecoderTest, WidthAndHeightAreTheLow16Bits)
    {
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, BmpHeader(0x10002, 0x30001, 24, 54) + Rows(8))));
    EXPECT_EQ(2u, tmpDecoder.GetWidth());
    EXPECT_EQ(1u, tmpDecoder.GetHeight());
    }
