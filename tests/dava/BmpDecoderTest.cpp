// Reading BMP files: which files are refused and why, how the rows of the
// forms that are read decode into red, green and blue bytes, and that files
// written by ImageMagick decode as ImageMagick itself decodes them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "BmpFixture.h"
#include "TMemoryFrameBuffer.h"
#include "dava/CBMPDecompressor.h"
#include "dava/CImage.h"
#include "dava/MImage.h"

namespace
{
// The line a refusal gives for the run log.
std::string Line(const TBmpRefusal& aRefusal)
    {
    // The text is built in a local buffer whose size goes along with it; the return copies it into
    // a string before the buffer goes out of scope.
    char tmpText[128];
    DescribeBmpRefusal(aRefusal, tmpText, sizeof(tmpText));
    return tmpText;
    }

// Filler for pixel rows, and for other bytes whose value does not matter. The refusal cases depend
// on how many bytes there are, so the count is what to get right when adding one.
std::string Rows(size_t aBytes)
    {
    return std::string(aBytes, '\x11');
    }

// One value serves as red, green and blue of the key, so 255 asks for white as the key colour and
// -1 for no key. The two limits are the largest width and height the caller accepts.
TImageRequest Request(int aKey, unsigned int aMaxWidth, unsigned int aMaxHeight)
    {
    TImageRequest tmpRequest;
    tmpRequest.iRed = aKey;
    tmpRequest.iGreen = aKey;
    tmpRequest.iBlue = aKey;
    tmpRequest.iMaxWidth = aMaxWidth;
    tmpRequest.iMaxHeight = aMaxHeight;
    return tmpRequest;
    }

std::string Fixture(const std::string& aName)
    {
    return ReadWholeFile(std::string(FIELDMARK_TEST_DATA) + "/bmp/" + aName);
    }

struct TBadFile
    {
    const char* iName;
    std::string iBytes;
    // Matched as a substring, so a case can name just the words or numbers that tell its refusal
    // from the others.
    const char* iReason; // part of the refusal's text
    };

std::vector<TBadFile> BadFiles()
    {
    // 4 pixels of 24 bits fill a 12-byte row exactly, so there is no padding here. The cut and
    // altered variants below start from this file, which keeps each of them wrong in a single
    // respect.
    const std::string tmpGood = MakeBmp(4, 4, 24, {}, [](unsigned, unsigned) { return 0x102030u; });
    std::string tmpWrongSignature = tmpGood;
    tmpWrongSignature[1] = 'N';
    std::string tmpPaletteCut = MakeBmp(2, 2, 8, {{1, 2, 3}, {4, 5, 6}}, [](unsigned, unsigned) { return 1u; });
    // Bytes 10 to 13 of a BMP file hold the offset of the pixel data. 54 + 1024 leaves room for
    // 256 palette entries of 4 bytes, but the file has two entries and two short rows, so the
    // offset lies past its end.
    PutLittle32(tmpPaletteCut, 10, 54 + 1024);
    const auto tmpOne = [](unsigned, unsigned) { return 1u; };
    // ImageMagick's BMP3 writer marks 5-6-5 as bit fields but leaves the
    // masks out: the pixels start where the masks should be.
    std::string tmpMasksMissing = MakeBmp(BitFieldsForm(40, 0xF800, 0x07E0, 0x001F), 2, 2, 16, {}, tmpOne);
    // 54 is the 14-byte file header plus the 40-byte info header, which leaves no room for three
    // 4-byte masks in front of the pixels.
    PutLittle32(tmpMasksMissing, 10, 54);
    // The sizes are chosen to sit right at a limit. With 16 bytes of rows after a 54-byte header
    // the file has 70 bytes, so offset 71 is just past the end. A 4-pixel row of 24 bits takes 12
    // bytes, so 12 + 11 is one byte short of two rows. A 108-byte info header ends at 14 + 108 =
    // 122, so offset 54 falls inside it. 65535 rows of 196608 bytes come to 12884705280 bytes,
    // more than 32 bits can hold, so the length check must not wrap.
    return {
        {"empty file", "", "shorter than its header"},
        {"35-byte file", tmpGood.substr(0, 35), "shorter than its header"},
        {"header only, one byte short", tmpGood.substr(0, 53), "shorter than its header"},
        {"V5 header cut short", MakeBmp(BitFieldsForm(124, 0xF800, 0x07E0, 0x001F), 2, 2, 16, {}, tmpOne).substr(0, 100),
         "shorter than its header"},
        {"wrong signature", tmpWrongSignature, "not a BMP file"},
        {"OS/2 header of 12 bytes, as ImageMagick's BMP2 writes", Fixture("os2-24.bmp"), "info header of 12 bytes"},
        {"64-byte OS/2 2 header", BmpHeader(4, 4, 24, 78, 64) + std::string(24, '\0') + Rows(48), "info header of 64 bytes"},
        {"RLE8, as ImageMagick writes palette files", Fixture("rle8.bmp"), "compression 1 (RLE8)"},
        {"RLE4", BmpHeader(2, 2, 4, 54 + 64, 40, 2) + std::string(64, '\0') + Rows(8), "compression 2 (RLE4)"},
        {"JPEG inside", BmpHeader(2, 2, 24, 54, 40, 4) + Rows(16), "compression 4 (JPEG)"},
        {"PNG inside", BmpHeader(2, 2, 32, 54, 40, 5) + Rows(16), "compression 5 (PNG)"},
        {"alpha bit fields", BmpHeader(2, 2, 32, 70, 40, 6) + Rows(16) + Rows(16), "compression 6"},
        {"unknown compression", BmpHeader(2, 2, 24, 54, 40, 77) + Rows(16), "compression 77"},
        {"bit fields with 24 bits", MakeBmp(BitFieldsForm(40, 0xFF0000, 0xFF00, 0xFF), 2, 2, 24, {}, tmpOne),
         "bit fields with 24 bits"},
        {"bit fields with 8 bits", MakeBmp(BitFieldsForm(40, 0xE0, 0x1C, 0x03), 2, 2, 8, {}, tmpOne),
         "bit fields with 8 bits"},
        {"masks overlapping", MakeBmp(BitFieldsForm(40, 0xF800, 0x0FE0, 0x001F), 2, 2, 16, {}, tmpOne),
         "bit-field masks 0000F800 00000FE0"},
        {"mask with a gap", MakeBmp(BitFieldsForm(124, 0xF800, 0x07E0, 0x0015), 2, 2, 16, {}, tmpOne),
         "bit-field masks"},
        {"no blue mask", MakeBmp(BitFieldsForm(56, 0xF800, 0x07E0, 0), 2, 2, 16, {}, tmpOne), "bit-field masks"},
        {"mask outside a 16-bit pixel", MakeBmp(BitFieldsForm(108, 0xF8000, 0x07E0, 0x1F), 2, 2, 16, {}, tmpOne),
         "bit-field masks"},
        {"bit fields whose masks are missing", tmpMasksMissing, "data offset 54"},
        {"data offset inside the header", BmpHeader(2, 2, 24, 40) + Rows(16), "data offset 40"},
        {"data offset inside a V4 header", BmpHeader(2, 2, 24, 54, 108) + std::string(68, '\0') + Rows(16),
         "data offset 54"},
        {"data offset past the end", BmpHeader(2, 2, 24, 54 + 17) + Rows(16), "data offset 71"},
        {"palette running past the end", tmpPaletteCut, "data offset"},
        {"pixel rows beyond the end", BmpHeader(4, 100, 24, 54) + Rows(12), "run past the end"},
        {"last row cut short", BmpHeader(4, 2, 24, 54) + Rows(12 + 11), "run past the end"},
        {"65535 x 65535 claimed by a tiny file", BmpHeader(65535, 65535, 24, 54) + Rows(64), "run past the end"},
        {"top-down rows beyond the end", BmpHeader(4, -100, 24, 54) + Rows(12), "run past the end"},
        {"negative width", BmpHeader(-2, 2, 24, 54) + Rows(16), "negative width"},
        {"1 bit per pixel", BmpHeader(8, 2, 1, 54 + 8) + Rows(8) + Rows(8), "depth of 1 bits"},
        {"2 bits per pixel", BmpHeader(2, 2, 2, 54) + Rows(8), "depth of 2 bits"},
    };
    }
}

// Runs the whole table through MImage::CreateBMPImage and checks three things for each file: a
// null image, a closed descriptor and the expected reason. The descriptor belongs to the call even
// when it fails, so callers must not close it again.
TEST(BmpDecoderTest, UnusableFilesGiveNullAReasonAndAreClosed)
    {
    // Called first in the tests that go through MImage; those that use CBMPDecompressor alone do
    // without it.
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    for (const TBadFile& tmpCase : BadFiles())
        {
        SCOPED_TRACE(tmpCase.iName);
        const int tmpFile = OpenBytes(tmpDir, tmpCase.iBytes);
        // A failed open has to stop the test here: a descriptor of -1 gives a null image as well,
        // and the case would seem to be refused for its contents.
        ASSERT_GE(tmpFile, 0);
        TBmpRefusal tmpRefusal;
        // The limits of 1000 x 1000 are wide enough for the small files. The 65535 x 65535 case
        // exceeds them and is still expected to report rows running past the end, so the file's
        // length has to be judged before the size limits.
        MImage* tmpImage = MImage::CreateBMPImage(tmpFile, Request(255, 1000, 1000), &tmpRefusal);
        const std::string tmpReason = Line(tmpRefusal);
        EXPECT_EQ(nullptr, tmpImage);
        // Does nothing for the expected null; if a file is wrongly accepted, the test goes on
        // after the failed EXPECT and the image is still freed.
        delete tmpImage;
        // Checked before the next case opens its file, because the system may hand out the same
        // descriptor number again.
        EXPECT_TRUE(IsClosed(tmpFile));
        EXPECT_NE(std::string::npos, tmpReason.find(tmpCase.iReason)) << tmpReason;
        }
    // The overload with three key values and no refusal to fill in must also cope with a
    // descriptor that is not open.
    EXPECT_EQ(nullptr, MImage::CreateBMPImage(-1, -1, -1, -1));
    }

// One decoder is used for three files in turn. The first sets a size of 3 x 2, so the zeros
// expected after the second show that a refusal clears what an earlier success left behind.
TEST(BmpDecoderTest, RefusedFileLeavesTheDecoderEmpty)
    {
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, MakeBmp(3, 2, 24, {}, [](unsigned, unsigned) { return 1u; }))));
    // 100 rows of 12 bytes are claimed and 12 bytes are there.
    EXPECT_FALSE(tmpDecoder.Initisalize(OpenBytes(tmpDir, BmpHeader(4, 100, 24, 54) + Rows(12))));
    EXPECT_EQ(EBmpTruncated, tmpDecoder.GetRefusal());
    EXPECT_EQ(0u, tmpDecoder.GetWidth());
    EXPECT_EQ(0u, tmpDecoder.GetHeight());
    EXPECT_FALSE(tmpDecoder.Initisalize(-1));
    }

// An icon larger than the surface it is meant for is refused from its
// header: a 4000 x 3000 file (sparse, 36 MB) is never decoded.
TEST(BmpDecoderTest, TooLargeForTheScreenIsRefusedFromItsHeader)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    const std::string tmpPath = tmpDir.Join("huge.bmp");
    WriteWholeFile(tmpPath, BmpHeader(4000, 3000, 24, 54));
    // truncate extends the file to the full length its header claims, without writing the pixels.
    // Rows of 4000 * 3 = 12000 bytes need no padding, so the length check passes and the size
    // limit is what refuses the file.
    ASSERT_EQ(0, truncate(tmpPath.c_str(), 54 + 4000 * 3 * 3000));
    TBmpRefusal tmpRefusal;
    EXPECT_EQ(nullptr, MImage::CreateBMPImage(open(tmpPath.c_str(), O_RDONLY), Request(-1, 320, 240), &tmpRefusal));
    // The whole text is compared, unlike the substrings used for the refusal table, so a change of
    // wording shows up here.
    EXPECT_EQ("4000 x 3000 pixels do not fit the screen", Line(tmpRefusal));

    // Exactly the size of the screen is fine; one pixel more either way is not.
    const auto tmpGrey = [](unsigned, unsigned) { return 0x808080u; };
    // The limits are inclusive: 32 x 24 is accepted for a limit of 32 x 24. Width and height are
    // then exceeded separately, so that a check missing for one of them is not hidden by the
    // other.
    MImage* tmpFits = MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(32, 24, 24, {}, tmpGrey)), Request(-1, 32, 24),
                                             &tmpRefusal);
    EXPECT_NE(nullptr, tmpFits);
    delete tmpFits;
    EXPECT_EQ(nullptr, MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(33, 24, 24, {}, tmpGrey)), Request(-1, 32, 24),
                                              &tmpRefusal));
    EXPECT_EQ(nullptr, MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(32, 25, 24, {}, tmpGrey)), Request(-1, 32, 24),
                                              &tmpRefusal));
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
    // Bytes 6 to 8 are the third pixel, the last one before the cut. At x 2, y 0 its colour is
    // 0x010203 * 3 = 0x030609, so red is 3, green 6 and blue 9.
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
    // The inserted byte moves the pixel row from 58 to 59, and the header has to follow. With the
    // old offset, 0x77 would be read as the first two pixels instead of as the start of palette
    // entry 1.
    PutLittle32(tmpShortEntry, 10, 59);
    // Turns a list of raw pixel values into the callback MakeBmp wants, indexed by x and ignoring
    // y. The list needs at least as many values as the picture is wide. It is captured by value,
    // so the callback stays usable after this call returns. The 32-bit cases use it too.
    const auto tmp16 = [](std::vector<uint32_t> aValues) {
        return [aValues](unsigned aX, unsigned) { return aValues[aX]; };
    };
    // Red, green, blue, grey in 5-6-5 and in 5-5-5.
    const auto tmp565 = tmp16({0xF800, 0x07E0, 0x001F, 0x8410});
    // 0x801F is blue with bit 15 set. That bit belongs to no colour in 5-5-5, so the pixel must
    // still decode as pure blue.
    const auto tmp555 = tmp16({0x7C00, 0x03E0, 0x801F, 0x4210});
    // Short channels are widened to the full range, so the largest value becomes 255 and not 248.
    // Grey 0x8410 holds red 16, green 32 and blue 16: 16 * 8 + 16 / 4 = 132 for the 5-bit channels
    // and 32 * 4 + 32 / 16 = 130 for the 6-bit green.
    const std::vector<int> tmpPrimaries565 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132};
    // Green has 5 bits here as well, so the grey comes out equal in all three channels.
    const std::vector<int> tmpPrimaries555 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132};
    // The top bytes are 0x11, 0x00 and 0xFF. They differ so that a fourth byte leaking into a
    // colour, or changing it, would show.
    const auto tmp32 = tmp16({0x11FF8001, 0x00000000 | 0x0000FF, 0xFF102030});
    TBmpForm tmpV4;
    // A longer header without bit fields: what follows it must be found by the header's own size
    // and not at a fixed 54 bytes.
    tmpV4.iInfoSize = 108;
    TBmpForm tmpV2;
    tmpV2.iInfoSize = 52;
    // Two cases worth tracing: with red in the low byte, 0x11FF8001 gives red 0x01, green 0x80 and
    // blue 0xFF, so 1, 128, 255. With 10 bits a colour, 0x3FF, 0x200 and 0x004 are brought down to
    // 255, 128 and 1. In the 4-bit case of odd width the third pixel is the high nibble of the
    // second byte, and the low nibble is not a pixel.
    const std::vector<TLineCase> tmpCases = {
        {"24 bits, blue green red in the file", MakeBmp(2, 1, 24, {}, [](unsigned aX, unsigned) { return aX ? 0x0000FFu : 0xFF8001u; }),
         {255, 128, 1, 0, 0, 255}},
        {"24 bits under a V4 header", MakeBmp(tmpV4, 2, 1, 24, {}, [](unsigned aX, unsigned) { return aX ? 0x0000FFu : 0xFF8001u; }),
         {255, 128, 1, 0, 0, 255}},
        {"8 bits, index past a 2-entry palette is black",
         MakeBmp(3, 1, 8, tmpTwoColours, [](unsigned aX, unsigned) { return aX == 2 ? 200u : aX; }),
         {200, 10, 20, 30, 40, 250, 0, 0, 0}},
        {"8 bits, palette after a 52-byte header",
         MakeBmp(tmpV2, 3, 1, 8, tmpTwoColours, [](unsigned aX, unsigned) { return aX == 2 ? 200u : aX; }),
         {200, 10, 20, 30, 40, 250, 0, 0, 0}},
        {"4 bits, odd width ends on a high nibble",
         MakeBmp(3, 1, 4, tmpTwoColours, [](unsigned aX, unsigned) { return aX % 2 == 0 ? 1u : 0u; }),
         {30, 40, 250, 200, 10, 20, 30, 40, 250}},
        {"4 bits, a palette entry cut short is black", tmpShortEntry, {9, 8, 7, 0, 0, 0}},
        {"16 bits without masks read as 5-5-5", MakeBmp(4, 1, 16, {}, tmp555), tmpPrimaries555},
        {"16 bits, 5-6-5 masks after a 40-byte header",
         MakeBmp(BitFieldsForm(40, 0xF800, 0x07E0, 0x001F), 4, 1, 16, {}, tmp565), tmpPrimaries565},
        {"16 bits, 5-6-5 masks in a 52-byte header",
         MakeBmp(BitFieldsForm(52, 0xF800, 0x07E0, 0x001F), 4, 1, 16, {}, tmp565), tmpPrimaries565},
        {"16 bits, 5-6-5 masks in a 56-byte header",
         MakeBmp(BitFieldsForm(56, 0xF800, 0x07E0, 0x001F), 4, 1, 16, {}, tmp565), tmpPrimaries565},
        {"16 bits, 5-6-5 masks in a V5 header",
         MakeBmp(BitFieldsForm(124, 0xF800, 0x07E0, 0x001F), 4, 1, 16, {}, tmp565), tmpPrimaries565},
        {"16 bits, 5-5-5 masks in a V4 header",
         MakeBmp(BitFieldsForm(108, 0x7C00, 0x03E0, 0x001F), 4, 1, 16, {}, tmp555), tmpPrimaries555},
        {"16 bits, blue in the top bits (1-5-5-5 order turned)",
         MakeBmp(BitFieldsForm(40, 0x001F, 0x03E0, 0x7C00), 4, 1, 16, {}, tmp555),
         {0, 0, 255, 0, 255, 0, 255, 0, 0, 132, 132, 132}},
        {"32 bits, blue green red and a fourth byte",
         MakeBmp(3, 1, 32, {}, tmp32), {255, 128, 1, 0, 0, 255, 16, 32, 48}},
        {"32 bits, bit fields in another order (red in the low byte)",
         MakeBmp(BitFieldsForm(124, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000), 3, 1, 32, {}, tmp32),
         {1, 128, 255, 255, 0, 0, 48, 32, 16}},
        {"32 bits, 10 bits a colour",
         MakeBmp(BitFieldsForm(56, 0x3FF00000, 0x000FFC00, 0x000003FF), 1, 1, 32, {},
                 [](unsigned, unsigned) { return (0x3FFu << 20) | (0x200u << 10) | 0x004u; }),
         {255, 128, 1}},
    };
    TTempDir tmpDir;
    for (const TLineCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        CBMPDecompressor tmpDecoder;
        ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpCase.iFile))) << Line(tmpDecoder.GetRefusalDetails());
        // This has to hold before the line is read, because the comparison below takes as many
        // bytes as the case expects, whatever the decoder's width.
        ASSERT_EQ(tmpCase.iTopLine.size(), tmpDecoder.GetWidth() * 3);
        const unsigned char* tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
        // The bytes are copied into ints to match the type of iTopLine, which also makes a failure
        // print as numbers.
        EXPECT_EQ(tmpCase.iTopLine, std::vector<int>(tmpLine, tmpLine + tmpCase.iTopLine.size()));
        }
    }

// BMP rows are stored bottom line first and pixels as blue, green, red. The rows are written out
// by hand here, so the test does not depend on the order MakeBmp uses. Their strings carry an
// explicit length because they contain zero bytes.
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

// The decoder itself accepts 1 bit per pixel, although MImage::CreateBMPImage refuses such a file
// with "depth of 1 bits". Its line comes back as the bytes stored in the file, eight pixels to a
// byte, and not as three bytes per pixel, so a caller has to ask IsMonochome before reading it.
TEST(BmpDecoderTest, MonochromeRowKeepsItsPackedBits)
    {
    // 10 pixels: two bytes used, the second only in its top two bits.
    const std::string tmpFile = BmpHeader(10, 1, 1, 54 + 8) + std::string(8, '\0') + std::string("\xA5\xC0\x00\x00", 4);
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, tmpFile)));
    EXPECT_TRUE(tmpDecoder.IsMonochome());
    const unsigned char* tmpLine = static_cast<const unsigned char*>(tmpDecoder.DecompressLine(0));
    // Both palette entries are black in this file, so these values can come only from the stored
    // bits.
    EXPECT_EQ(0xA5, tmpLine[0]);
    EXPECT_EQ(0xC0, tmpLine[1]);
    }

// 0x10002 keeps 2 and 0x30001 keeps 1. The file holds 8 bytes of pixels, one padded row of two, so
// the length check must work with the shortened sizes too; the full ones would make the file look
// truncated.
TEST(BmpDecoderTest, WidthAndHeightAreTheLow16Bits)
    {
    TTempDir tmpDir;
    CBMPDecompressor tmpDecoder;
    ASSERT_TRUE(tmpDecoder.Initisalize(OpenBytes(tmpDir, BmpHeader(0x10002, 0x30001, 24, 54) + Rows(8))));
    EXPECT_EQ(2u, tmpDecoder.GetWidth());
    EXPECT_EQ(1u, tmpDecoder.GetHeight());
    }

namespace
{
// Not 0, so a pixel drawn black can be told from one left undrawn.
const unsigned int KBackground = 0x0841;

// The image drawn at (0, 0) on a surface of its size filled with
// KBackground; pixel (x, y) of the result at y * width + x.
std::vector<unsigned int> Drawn(MImage& aImage)
    {
    TColumnFrameBuffer tmpScreen(aImage.GetWidth(), aImage.GetHeight());
    tmpScreen.Fill(KBackground);
    // A failed Render is reported but does not stop the helper: the caller then gets whatever the
    // surface holds and may fail on the pixels as well.
    EXPECT_TRUE(aImage.Render(tmpScreen, 0, 0));
    std::vector<unsigned int> tmpPixels;
    for (unsigned int tmpY = 0; tmpY < aImage.GetHeight(); ++tmpY)
        {
        for (unsigned int tmpX = 0; tmpX < aImage.GetWidth(); ++tmpX)
            {
            tmpPixels.push_back(tmpScreen.GetPixel(tmpX, tmpY));
            }
        }
    return tmpPixels;
    }
}

// Each file as ImageMagick writes it (tests/dava/data/bmp/make-fixtures.sh)
// against ImageMagick's own decode: RGB565 of its colour, and pixels whose
// alpha is 0 left undrawn.
TEST(BmpDecoderTest, ImageMagickFilesDecodeAsImageMagickDecodesThem)
    {
    EnsureDeviceFrameBuffer();
    // Each name stands for a pair of fixtures: the .bmp to decode and the .rgba with the expected
    // pixels, four bytes each, top line first.
    const char* tmpNames[] = {"v5-24", "v3-24", "v5-565", "v5-555", "v3-8", "v5-argb32", "v3-32"};
    TTempDir tmpDir;
    for (const char* tmpName : tmpNames)
        {
        SCOPED_TRACE(tmpName);
        const std::string tmpExpected = Fixture(std::string(tmpName) + ".rgba");
        // 7 x 5 pixels of 4 bytes. The loop below reads this data through a plain pointer, so a
        // file of another size must end the test first.
        ASSERT_EQ(7u * 5u * 4u, tmpExpected.size());
        TBmpRefusal tmpRefusal;
        std::unique_ptr<MImage> tmpImage(MImage::CreateBMPImage(OpenBytes(tmpDir, Fixture(std::string(tmpName) + ".bmp")),
                                                                Request(-1, 320, 240), &tmpRefusal));
        ASSERT_NE(nullptr, tmpImage) << Line(tmpRefusal);
        ASSERT_EQ(7u, tmpImage->GetWidth());
        ASSERT_EQ(5u, tmpImage->GetHeight());
        const std::vector<unsigned int> tmpDrawn = Drawn(*tmpImage);
        int tmpTransparent = 0;
        for (size_t tmpAt = 0; tmpAt < tmpDrawn.size(); ++tmpAt)
            {
            const unsigned char* tmpRgba = reinterpret_cast<const unsigned char*>(tmpExpected.data()) + tmpAt * 4;
            // The decoded picture is seen after packing to RGB565, so the expected colour goes
            // through the same packing. With alpha 0 the colour bytes are ignored and the
            // background is expected.
            const unsigned int tmpWanted = tmpRgba[3] == 0 ? KBackground : MakeRGB565(tmpRgba[0], tmpRgba[1], tmpRgba[2]);
            tmpTransparent += tmpRgba[3] == 0;
            EXPECT_EQ(tmpWanted, tmpDrawn[tmpAt]) << "pixel " << tmpAt % 7 << ", " << tmpAt / 7;
            }
        const bool tmpHasAlpha = strstr(tmpName, "argb") != nullptr || strcmp(tmpName, "v3-32") == 0;
        // Makes sure that the fixtures cover both sides: the two files with alpha must really
        // contain undrawn pixels, and the others none. Otherwise the comparison above could pass
        // without testing alpha.
        EXPECT_EQ(tmpHasAlpha, tmpTransparent > 0);
        }
    }

TEST(BmpDecoderTest, TopDownFileDrawsLikeTheBottomUpOne)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    // The largest values are 4 * 40 = 160 and 2 * 50 = 100, so no channel overflows and no two
    // pixels of the 5 x 3 picture are alike. A swapped row or column therefore changes the result.
    const auto tmpPixel = [](unsigned aX, unsigned aY) { return static_cast<uint32_t>((aX * 40) << 16 | (aY * 50) << 8 | 7); };
    TBmpForm tmpTopDown;
    tmpTopDown.iTopDown = true;
    TBmpForm tmpTopDown565 = BitFieldsForm(124, 0xF800, 0x07E0, 0x001F);
    tmpTopDown565.iTopDown = true;
    std::unique_ptr<MImage> tmpBottomUp(MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(5, 3, 24, {}, tmpPixel)), -1, -1, -1));
    std::unique_ptr<MImage> tmpFlipped(MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(tmpTopDown, 5, 3, 24, {}, tmpPixel)), -1, -1, -1));
    std::unique_ptr<MImage> tmp565(MImage::CreateBMPImage(
        OpenBytes(tmpDir, MakeBmp(tmpTopDown565, 5, 3, 16, {},
                                  [&](unsigned aX, unsigned aY) {
                                      const uint32_t tmpRgb = tmpPixel(aX, aY);
                                      // The 16-bit file stores the colours already packed, so it
                                      // matches the 24-bit one only if widening to 8 bits and
                                      // packing again gives back the same value.
                                      return MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
                                  })),
        -1, -1, -1));
    ASSERT_NE(nullptr, tmpBottomUp);
    ASSERT_NE(nullptr, tmpFlipped);
    ASSERT_NE(nullptr, tmp565);
    const std::vector<unsigned int> tmpExpected = Drawn(*tmpBottomUp);
    EXPECT_EQ(tmpExpected, Drawn(*tmpFlipped));
    EXPECT_EQ(tmpExpected, Drawn(*tmp565));
    // Comparing the three pictures with each other would also pass if they were all upside down.
    // This fixes the direction: index 14 is x 4, y 2, with red 4 * 40 = 160 and green 2 * 50 =
    // 100.
    EXPECT_EQ(MakeRGB565(160, 100, 7), tmpExpected[2 * 5 + 4]);
    }

// Alpha 0 is not drawn, with or without a colour key; other alpha values
// are drawn opaque. A file whose every alpha is 0 carries no alpha.
TEST(BmpDecoderTest, AlphaZeroIsLeftUndrawn)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    // 3 x 1: alpha 0 red, alpha 1 white, alpha 255 green.
    const std::string tmpFile = MakeBmp(3, 1, 32, {}, [](unsigned aX, unsigned) {
        return std::vector<uint32_t>{0x00FF0000u, 0x01FFFFFFu, 0xFF00FF00u}[aX];
    });
    // The same colours with the alpha bytes cleared. Read as real alpha, they would make the whole
    // picture vanish.
    const std::string tmpNoAlpha = MakeBmp(3, 1, 32, {}, [](unsigned aX, unsigned) {
        return std::vector<uint32_t>{0x00FF0000u, 0x00FFFFFFu, 0x0000FF00u}[aX];
    });
    const unsigned int tmpRed = MakeRGB565(255, 0, 0);
    const unsigned int tmpWhite = MakeRGB565(255, 255, 255);
    const unsigned int tmpGreen = MakeRGB565(0, 255, 0);
    // iFile points to one of the two strings above, which outlive the table; iDrawn has one
    // expected RGB565 value for each of the three pixels.
    struct TAlphaCase
        {
        const char* iName;
        const std::string* iFile;
        int iKey;
        std::vector<unsigned int> iDrawn;
        };
    // Alpha and key work side by side. With the white key, red is left out for its alpha of 0 and
    // white for matching the key, so just green is drawn. In the file without alpha, red is drawn
    // and the key still removes white.
    const TAlphaCase tmpCases[] = {
        {"no key", &tmpFile, -1, {KBackground, tmpWhite, tmpGreen}},
        {"white key", &tmpFile, 255, {KBackground, KBackground, tmpGreen}},
        {"alpha 0 everywhere", &tmpNoAlpha, -1, {tmpRed, tmpWhite, tmpGreen}},
        {"alpha 0 everywhere, white key", &tmpNoAlpha, 255, {tmpRed, KBackground, tmpGreen}},
    };
    for (const TAlphaCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        // Only the red part of the key varies. For the cases without a key the call gets -1, 255,
        // 255, so a negative red is enough to turn the key off.
        std::unique_ptr<MImage> tmpImage(
            MImage::CreateBMPImage(OpenBytes(tmpDir, *tmpCase.iFile), tmpCase.iKey, 255, 255));
        ASSERT_NE(nullptr, tmpImage);
        EXPECT_EQ(tmpCase.iDrawn, Drawn(*tmpImage));
        // Drawn uses a column-ordered surface; the same image is rendered again on a row-ordered
        // one, where the undrawn pixels have to be the same.
        TMemoryFrameBuffer tmpRows(3, 1);
        tmpRows.Fill(KBackground);
        ASSERT_TRUE(tmpImage->Render(tmpRows, 0, 0));
        for (unsigned int tmpX = 0; tmpX < 3; ++tmpX)
            {
            EXPECT_EQ(tmpCase.iDrawn[tmpX], tmpRows.GetPixel(tmpX, 0)) << "row-ordered surface, x " << tmpX;
            }
        }
    }

// An image without a pixel of its key is drawn as an opaque one; one with a
// key pixel keeps what lies under it.
TEST(BmpDecoderTest, KeyPixelsAreFoundOnce)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    const auto tmpGrey = [](unsigned, unsigned) { return 0x808080u; };
    // A single white pixel in the middle of the 3 x 3 picture, at index 1 * 3 + 1 = 4 of the drawn
    // result.
    const auto tmpOneWhite = [](unsigned aX, unsigned aY) { return aX == 1 && aY == 1 ? 0xFFFFFFu : 0x808080u; };
    std::unique_ptr<MImage> tmpNoKeyPixel(MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(3, 3, 24, {}, tmpGrey)), 255, 255, 255));
    std::unique_ptr<MImage> tmpKeyPixel(MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(3, 3, 24, {}, tmpOneWhite)), 255, 255, 255));
    ASSERT_NE(nullptr, tmpNoKeyPixel);
    ASSERT_NE(nullptr, tmpKeyPixel);
    // The key was asked for, but no pixel has its colour, so the image must not count as
    // transparent. The cast relies on CreateBMPImage handing out a CImage.
    EXPECT_FALSE(static_cast<CImage&>(*tmpNoKeyPixel).HasTransparentPixels());
    EXPECT_TRUE(static_cast<CImage&>(*tmpKeyPixel).HasTransparentPixels());
    const std::vector<unsigned int> tmpDrawn = Drawn(*tmpKeyPixel);
    EXPECT_EQ(KBackground, tmpDrawn[4]);
    // The left neighbour of the key pixel, in the same line, must still be drawn.
    EXPECT_EQ(MakeRGB565(128, 128, 128), tmpDrawn[3]);
    }

// 24-bit rows are packed four pixels at a time where they can be: every
// width from 1 to 9 (whole groups and each remainder), every bit of every
// channel, with and without the white key, gives each pixel's own RGB565.
TEST(BmpDecoderTest, TwentyFourBitRowsOfEveryWidthPackEachPixel)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    const auto tmpPixel = [](unsigned aX, unsigned aY) {
        const uint32_t tmpAt = aY * 9 + aX;
        return tmpAt % 5 == 3 ? 0xFFFFFFu : (tmpAt * 0x9E3779B1u) >> 8;
    };
    for (unsigned int tmpWidth = 1; tmpWidth <= 9; ++tmpWidth)
        {
        // With -1 the white pixels are drawn as white; with 255 they are left as background. The
        // expected value below follows this choice.
        for (const int tmpKey : {-1, 255})
            {
            SCOPED_TRACE(testing::Message() << "width " << tmpWidth << ", key " << tmpKey);
            std::unique_ptr<MImage> tmpImage(
                MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(tmpWidth, 3, 24, {}, tmpPixel)), tmpKey, tmpKey, tmpKey));
            ASSERT_NE(nullptr, tmpImage);
            const std::vector<unsigned int> tmpDrawn = Drawn(*tmpImage);
            for (unsigned int tmpY = 0; tmpY < 3; ++tmpY)
                {
                for (unsigned int tmpX = 0; tmpX < tmpWidth; ++tmpX)
                    {
                    const uint32_t tmpRgb = tmpPixel(tmpX, tmpY);
                    const unsigned int tmpExpected = tmpKey >= 0 && tmpRgb == 0xFFFFFFu
                                                         ? KBackground
                                                         : MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
                    EXPECT_EQ(tmpExpected, tmpDrawn[tmpY * tmpWidth + tmpX]) << tmpX << ", " << tmpY;
                    }
                }
            }
        }
    }

// Columns with as many runs as they can hold (every other pixel the key),
// in an image narrow enough that the runs outgrow their first block: each
// pixel is drawn or left exactly.
TEST(BmpDecoderTest, ColumnsFullOfRunsDrawEachPixel)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    const auto tmpPixel = [](unsigned aX, unsigned aY) { return (aX + aY) % 2 == 0 ? 0xFFFFFFu : 0x204060u + aY; };
    // From a single pixel per column, which is entirely key or entirely drawn, up to 200 lines,
    // where each of the three columns holds 100 runs of one pixel.
    for (const unsigned int tmpHeight : {1u, 2u, 41u, 200u})
        {
        SCOPED_TRACE(testing::Message() << "height " << tmpHeight);
        std::unique_ptr<MImage> tmpImage(
            MImage::CreateBMPImage(OpenBytes(tmpDir, MakeBmp(3, tmpHeight, 24, {}, tmpPixel)), 255, 255, 255));
        ASSERT_NE(nullptr, tmpImage);
        const std::vector<unsigned int> tmpDrawn = Drawn(*tmpImage);
        for (unsigned int tmpY = 0; tmpY < tmpHeight; ++tmpY)
            {
            for (unsigned int tmpX = 0; tmpX < 3; ++tmpX)
                {
                const uint32_t tmpRgb = tmpPixel(tmpX, tmpY);
                const unsigned int tmpExpected =
                    tmpRgb == 0xFFFFFFu ? KBackground : MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
                EXPECT_EQ(tmpExpected, tmpDrawn[tmpY * 3 + tmpX]) << tmpX << ", " << tmpY;
                }
            }
        }
    }

// A band of lines is the image of those lines alone, whichever way up the
// file is stored, cut at the picture's end.
TEST(BmpDecoderTest, BandOfLinesKeepsOnlyThoseLines)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    const auto tmpPixel = [](unsigned aX, unsigned aY) { return static_cast<uint32_t>(((aX * 40) & 0xFF) << 16 | (aY * 30) << 8 | 9); };
    TBmpForm tmpTopDown;
    tmpTopDown.iTopDown = true;
    // 1000 pixels wide, so that the decoder reads its rows a few at a time
    // and moves past rows it does not keep.
    const unsigned int KWidths[] = {3, 3, 1000, 1000};
    const std::string tmpFiles[] = {MakeBmp(3, 7, 24, {}, tmpPixel), MakeBmp(tmpTopDown, 3, 7, 24, {}, tmpPixel),
                                    MakeBmp(1000, 7, 24, {}, tmpPixel), MakeBmp(tmpTopDown, 1000, 7, 24, {}, tmpPixel)};
    struct TBand
        {
        unsigned int iFirst;
        unsigned int iLines;
        unsigned int iHeight;
        };
    const TBand tmpBands[] = {{0, 2, 2}, {2, 3, 3}, {5, 100, 2}, {6, 1, 1}, {7, 1, 0}, {9, 2, 0}};
    for (int tmpFileAt = 0; tmpFileAt < 4; ++tmpFileAt)
        {
        const std::string& tmpFile = tmpFiles[tmpFileAt];
        const unsigned int tmpWidth = KWidths[tmpFileAt];
        for (const TBand& tmpBand : tmpBands)
            {
            SCOPED_TRACE(testing::Message() << "lines from " << tmpBand.iFirst << ", " << tmpBand.iLines);
            TImageRequest tmpRequest;
            tmpRequest.iFirstLine = tmpBand.iFirst;
            tmpRequest.iLines = tmpBand.iLines;
            std::unique_ptr<MImage> tmpImage(MImage::CreateBMPImage(OpenBytes(tmpDir, tmpFile), tmpRequest, nullptr));
            // Holds for the empty bands too, so a caller cannot take a non-null image as proof
            // that it has lines.
            ASSERT_NE(nullptr, tmpImage);
            ASSERT_EQ(tmpWidth, tmpImage->GetWidth());
            ASSERT_EQ(tmpBand.iHeight, tmpImage->GetHeight());
            if (tmpBand.iHeight == 0)
                {
                continue;
                }
            const std::vector<unsigned int> tmpDrawn = Drawn(*tmpImage);
            for (unsigned int tmpY = 0; tmpY < tmpBand.iHeight; ++tmpY)
                {
                // Narrow pictures are checked at each pixel. Wide ones are sampled in steps of
                // 111, which ends on 9 * 111 = 999, the last column.
                for (unsigned int tmpX = 0; tmpX < tmpWidth; tmpX += tmpWidth > 3 ? 111 : 1)
                    {
                    // Line y of the band is line iFirst + y of the picture, counted from the top
                    // in bottom-up and top-down files alike.
                    const uint32_t tmpRgb = tmpPixel(tmpX, tmpBand.iFirst + tmpY);
                    EXPECT_EQ(MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF), tmpDrawn[tmpY * tmpWidth + tmpX]);
                    }
                }
            }
        }
    }

// Drawn straight from the file: the same pixels as the image drawn, the key
// left undrawn, on either kind of surface; refused or too large: nothing.
TEST(BmpDecoderTest, DrawnStraightFromTheFileLikeTheImage)
    {
    EnsureDeviceFrameBuffer();
    TTempDir tmpDir;
    // White runs along the diagonal, which gives each of the four lines one key pixel at a
    // different x.
    const auto tmpPixel = [](unsigned aX, unsigned aY) {
        return aX == aY ? 0xFFFFFFu : static_cast<uint32_t>((aX * 40) << 16 | (aY * 30) << 8 | 9);
    };
    const std::string tmpFile = MakeBmp(5, 4, 24, {}, tmpPixel);
    TImageRequest tmpRequest;
    tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = 255;
    std::unique_ptr<MImage> tmpImage(MImage::CreateBMPImage(OpenBytes(tmpDir, tmpFile), tmpRequest, nullptr));
    ASSERT_NE(nullptr, tmpImage);
    // The reference is the decoded image rendered at the same place. At (2, 1) on an 8 x 6 surface
    // it covers x 2 to 6 and y 1 to 4, so background remains on every side and a pixel drawn
    // outside the picture shows.
    TColumnFrameBuffer tmpExpected(8, 6);
    tmpExpected.Fill(KBackground);
    ASSERT_TRUE(tmpImage->Render(tmpExpected, 2, 1));

    TColumnFrameBuffer tmpColumns(8, 6);
    tmpColumns.Fill(KBackground);
    // The descriptor is kept in a variable to check afterwards that DrawBMPFile closes it on
    // success too.
    const int tmpOpened = OpenBytes(tmpDir, tmpFile);
    EXPECT_TRUE(MImage::DrawBMPFile(tmpOpened, tmpRequest, tmpColumns, 2, 1, nullptr));
    EXPECT_TRUE(IsClosed(tmpOpened));
    // Two surfaces of the same kind and size, so their memory can be compared as a whole. The
    // other layouts order their pixels differently and are compared by coordinates.
    EXPECT_EQ(tmpExpected.Snapshot(), tmpColumns.Snapshot());
    // In rows, and split in two halves (rows that do not step evenly: pixel
    // by pixel).
    for (TMemoryFrameBuffer::ELayout tmpLayout : {TMemoryFrameBuffer::ERows, TMemoryFrameBuffer::ESplit})
        {
        TMemoryFrameBuffer tmpRows(8, 6, tmpLayout);
        tmpRows.Fill(KBackground);
        EXPECT_TRUE(MImage::DrawBMPFile(OpenBytes(tmpDir, tmpFile), tmpRequest, tmpRows, 2, 1, nullptr));
        // Checks that nothing was written outside the surface's own pixels.
        EXPECT_TRUE(tmpRows.GuardIntact());
        for (unsigned int tmpY = 0; tmpY < 6; ++tmpY)
            {
            for (unsigned int tmpX = 0; tmpX < 8; ++tmpX)
                {
                EXPECT_EQ(tmpExpected.GetPixel(tmpX, tmpY), tmpRows.GetPixel(tmpX, tmpY)) << tmpX << ", " << tmpY;
                }
            }
        }

    TColumnFrameBuffer tmpUntouched(8, 6);
    tmpUntouched.Fill(KBackground);
    const std::vector<char> tmpBefore = tmpUntouched.Snapshot();
    // At x 4 a 5-pixel picture would end at 9 on a surface 8 wide. It is not clipped: the call
    // returns false and draws nothing.
    EXPECT_FALSE(MImage::DrawBMPFile(OpenBytes(tmpDir, tmpFile), tmpRequest, tmpUntouched, 4, 1, nullptr));
    TBmpRefusal tmpRefusal;
    EXPECT_FALSE(MImage::DrawBMPFile(OpenBytes(tmpDir, Fixture("rle8.bmp")), tmpRequest, tmpUntouched, 0, 0, &tmpRefusal));
    EXPECT_EQ(EBmpCompression, tmpRefusal.iRefusal);
    EXPECT_NE(std::string::npos, Line(tmpRefusal).find("RLE8"));
    // Compared once after both failed calls, so neither the picture that does not fit nor the
    // refused file may have changed a pixel.
    EXPECT_EQ(tmpBefore, tmpUntouched.Snapshot());
    }
