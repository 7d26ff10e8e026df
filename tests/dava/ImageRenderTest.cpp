// Images made from BMP files and drawn on a surface: decoded pixels in the
// right places for every depth, the colour key, and the fit test.

#include <limits.h>

#include <gtest/gtest.h>

#include <memory>

#include "BmpFixture.h"
#include "TMemoryFrameBuffer.h"
#include "dava/CImage.h"
#include "dava/MImage.h"

namespace
{
// Surfaces are filled with this before a draw, so a pixel that still has it counts as untouched.
const unsigned int KBackground = 0x1234;

// Sixteen palette colours, all different in RGB565.
std::vector<TRgb> Palette16()
    {
    std::vector<TRgb> tmpPalette;
    for (int tmpIndex = 0; tmpIndex < 16; ++tmpIndex)
        {
        // Red alone keeps the entries apart: steps of 16 are two steps of its five bits in RGB565.
        // The remainder keeps blue within a byte, as index 7 gives 280 and so 24.
        tmpPalette.push_back({tmpIndex * 16, 255 - tmpIndex * 12, (tmpIndex * 40) % 256});
        }
    return tmpPalette;
    }

// Widens five bits to eight by repeating the top three below them, so that the ends of the range
// meet: 0 stays 0, 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132.
unsigned int Expand5(unsigned int aValue)
    {
    return (aValue << 3) | (aValue >> 2);
    }

class ImageRenderTest : public ::testing::Test
    {
protected:
    // An image can be made only while the device reports 16 bits per pixel; otherwise its
    // constructor ends the program.
    void SetUp() override { EnsureDeviceFrameBuffer(); }

    // The caller owns the image and must test it for null before use. With the default of -1 for
    // red no colour key applies.
    std::unique_ptr<MImage> Make(const std::string& aBytes, int aRed = -1, int aGreen = -1, int aBlue = -1)
        {
        return std::unique_ptr<MImage>(MImage::CreateBMPImage(OpenBytes(iDir, aBytes), aRed, aGreen, aBlue));
        }

    // 24 bits: every pixel of aWidth x aHeight a different colour.
    std::unique_ptr<MImage> MakeGradient(unsigned int aWidth, unsigned int aHeight)
        {
        // Red steps by 8 and green by 4, the smallest steps that survive in RGB565, so
        // neighbouring columns and rows stay distinct. The sums are not masked: a channel must
        // stay below 256 or it would carry into the next. At 8 x 6, the largest size used here,
        // blue reaches 7 * 3 + 5 * 8 = 61.
        return Make(MakeBmp(aWidth, aHeight, 24, {}, [](unsigned aX, unsigned aY) {
            return static_cast<uint32_t>(((aX * 8) << 16) | ((aY * 4) << 8) | (aX * 3 + aY * 8));
        }));
        }

    TTempDir iDir;
    };

// One picture of the depth test. Stored and Expected both work from it, so the file's pixels and
// the colours wanted on the surface follow one formula.
struct TDepthCase
    {
    unsigned int iBits;
    unsigned int iWidth;
    unsigned int iHeight;
    };

// Stored value of pixel (x, y) and the RGB565 colour it must show.
uint32_t Stored(const TDepthCase& aCase, unsigned int aX, unsigned int aY)
    {
    switch (aCase.iBits)
        {
        case 24:
            // Only blue needs the mask. In the widest case, 78 x 3, red ends at 77 * 3 = 231 and
            // green at 100, while blue at (77, 2) is 79 * 5 = 395, cut to 139.
            return ((aX * 3) << 16) | ((aY * 50) << 8) | (((aX + aY) * 5) & 0xFF);
        case 16:
            // Five bits per channel: 0x0421 adds one to red, green and blue for each column, and
            // 0x1800 adds six to red for each row. Pixel (2, 1) is 0x2042, that is red 8, green 2,
            // blue 2. The mask keeps the unused top bit clear.
            return (aX * 0x0421 + aY * 0x1800) & 0x7FFF;
        default:
            // Palette indices 0 to 9: index 10 is what the fixture puts in
            // unused nibbles, so reading one shows as a wrong colour.
            return (aX + 3 * aY) % 10;
        }
    }

unsigned int Expected(const TDepthCase& aCase, unsigned int aX, unsigned int aY)
    {
    const uint32_t tmpValue = Stored(aCase, aX, aY);
    switch (aCase.iBits)
        {
        case 24:
            return MakeRGB565(tmpValue >> 16, (tmpValue >> 8) & 0xFF, tmpValue & 0xFF);
        case 16:
            // Each 5-bit channel goes through eight bits first, so green, which has six bits on
            // the surface, gets its top bit repeated at the bottom: 16 becomes 132 and then 33.
            return MakeRGB565(Expand5((tmpValue >> 10) & 0x1F), Expand5((tmpValue >> 5) & 0x1F), Expand5(tmpValue & 0x1F));
        default:
            {
            const TRgb tmpEntry = Palette16()[tmpValue];
            return MakeRGB565(tmpEntry.iRed, tmpEntry.iGreen, tmpEntry.iBlue);
            }
        }
    }
}

TEST_F(ImageRenderTest, EveryDepthAndOddWidthLandsPixelForPixel)
    {
    // BMP rows are padded to a multiple of four bytes, and these widths meet different paddings:
    // 78 pixels of 24 bits take 234 bytes and two of padding, 5 of them take 15 and one. At 4
    // bits, widths 5 and 1 leave half of the last byte unused, while width 6 fills it.
    const std::vector<TDepthCase> tmpCases = {
        {24, 78, 3}, {24, 5, 2}, {24, 1, 1}, {16, 3, 2}, {8, 5, 3}, {8, 1, 2}, {4, 5, 2}, {4, 1, 3}, {4, 6, 1},
    };
    for (const TDepthCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(std::to_string(tmpCase.iBits) + " bits, " + std::to_string(tmpCase.iWidth) + " x " +
                     std::to_string(tmpCase.iHeight));
        std::unique_ptr<MImage> tmpImage = Make(MakeBmp(tmpCase.iWidth, tmpCase.iHeight, tmpCase.iBits, Palette16(),
                                                        [&](unsigned aX, unsigned aY) { return Stored(tmpCase, aX, aY); }));
        ASSERT_NE(nullptr, tmpImage);
        EXPECT_EQ(tmpCase.iWidth, tmpImage->GetWidth());
        EXPECT_EQ(tmpCase.iHeight, tmpImage->GetHeight());
        // The image is kept in the device's 16 bits, whatever the depth of the file.
        EXPECT_EQ(16u, tmpImage->GetBitsPerPixel());
        // Drawn at (1, 1), the image leaves one free column on each side and one free row above,
        // and ends on the last row. The corner pixels tested below would show a draw that strays
        // to either side.
        TColumnFrameBuffer tmpScreen(tmpCase.iWidth + 2, tmpCase.iHeight + 1);
        tmpScreen.Fill(KBackground);
        ASSERT_TRUE(tmpImage->Render(tmpScreen, 1, 1));
        for (unsigned int tmpY = 0; tmpY < tmpCase.iHeight; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < tmpCase.iWidth; ++tmpX)
                ASSERT_EQ(Expected(tmpCase, tmpX, tmpY), tmpScreen.GetPixel(tmpX + 1, tmpY + 1)) << tmpX << ", " << tmpY;
        EXPECT_EQ(KBackground, tmpScreen.GetPixel(0, 0));
        EXPECT_EQ(KBackground, tmpScreen.GetPixel(tmpCase.iWidth + 1, tmpCase.iHeight));
        EXPECT_TRUE(tmpScreen.GuardIntact());
        }
    }

TEST_F(ImageRenderTest, ColourKeyLeavesMatchingPixelsUndrawn)
    {
    // The key is compared after both colours are reduced to RGB565. 0xFAFDFB and 0xF8FCF8 both
    // become 31, 63, 31, the same as white, so a white key hides them. 0xF7FFFF has red 30 and
    // stays visible.
    const std::vector<uint32_t> tmpPixels = {0xFFFFFF, 0xFAFDFB, 0xF8FCF8, 0xF7FFFF, 0x000000};
    const std::string tmpFile =
        MakeBmp(5, 1, 24, {}, [&](unsigned aX, unsigned) { return tmpPixels[aX]; });
    struct TKeyCase
        {
        const char* iName;
        int iRed, iGreen, iBlue;
        std::vector<bool> iDrawn;
        };
    // The key (250, 254, 249) also reduces to 31, 63, 31 and so acts as white. A negative red
    // switches the key off even when green and blue are valid, so the last case still draws the
    // black pixel.
    const std::vector<TKeyCase> tmpCases = {
        {"white key", 255, 255, 255, {false, false, false, true, true}},
        {"key given as (250, 254, 249)", 250, 254, 249, {false, false, false, true, true}},
        {"black key", 0, 0, 0, {true, true, true, true, false}},
        {"no key", -1, 255, 255, {true, true, true, true, true}},
        {"only the sign of red counts", -1, 0, 0, {true, true, true, true, true}},
    };
    for (const TKeyCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        std::unique_ptr<MImage> tmpImage = Make(tmpFile, tmpCase.iRed, tmpCase.iGreen, tmpCase.iBlue);
        ASSERT_NE(nullptr, tmpImage);
        TColumnFrameBuffer tmpScreen(5, 1);
        tmpScreen.Fill(KBackground);
        ASSERT_TRUE(tmpImage->Render(tmpScreen, 0, 0));
        for (unsigned int tmpX = 0; tmpX < 5; ++tmpX)
            {
            const uint32_t tmpRgb = tmpPixels[tmpX];
            const unsigned int tmpColour = MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
            EXPECT_EQ(tmpCase.iDrawn[tmpX] ? tmpColour : KBackground, tmpScreen.GetPixel(tmpX, 0)) << "pixel " << tmpX;
            }
        }
    }

TEST_F(ImageRenderTest, ColourKeyHoldsInEveryRowOfTallColumns)
    {
    // Key-coloured pixels scattered over columns of 11 rows, so that every
    // position within a run of pixels meets both kinds.
    auto tmpPixel = [](unsigned aX, unsigned aY) -> uint32_t {
        // Down a column the remainder goes up by one each row, giving two key pixels and then two
        // drawn ones. The three columns start at remainders 0, 3 and 2, so the pattern is shifted
        // from one to the next.
        switch ((aX * 7 + aY * 5) % 4)
            {
            case 0: return 0xFFFFFF;
            // Not white in the file, but white once reduced to RGB565, so it must be left out as
            // well.
            case 1: return 0xFAFDFB;
            default: return ((aX * 40) << 16) | ((aY * 20) << 8) | 30;
            }
    };
    std::unique_ptr<MImage> tmpImage = Make(MakeBmp(3, 11, 24, {}, tmpPixel), 255, 255, 255);
    ASSERT_NE(nullptr, tmpImage);
    TColumnFrameBuffer tmpScreen(4, 12);
    tmpScreen.Fill(KBackground);
    ASSERT_TRUE(tmpImage->Render(tmpScreen, 1, 1));
    for (unsigned int tmpY = 0; tmpY < 11; ++tmpY)
        for (unsigned int tmpX = 0; tmpX < 3; ++tmpX)
            {
            const uint32_t tmpRgb = tmpPixel(tmpX, tmpY);
            const unsigned int tmpColour = MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
            // The test is on the reduced colour, because both key colours in the file become
            // 0xFFFF. The drawn ones cannot, as their blue is fixed at 30.
            EXPECT_EQ(tmpColour == 0xFFFF ? KBackground : tmpColour, tmpScreen.GetPixel(tmpX + 1, tmpY + 1))
                << tmpX << ", " << tmpY;
            }
    EXPECT_EQ(KBackground, tmpScreen.GetPixel(0, 0));
    EXPECT_TRUE(tmpScreen.GuardIntact());
    }

TEST_F(ImageRenderTest, RenderDrawsOnlyImagesThatFitWhole)
    {
    std::unique_ptr<MImage> tmpScreenSized = MakeGradient(8, 6);
    std::unique_ptr<MImage> tmpSmall = MakeGradient(3, 2);
    ASSERT_NE(nullptr, tmpScreenSized);
    ASSERT_NE(nullptr, tmpSmall);
    struct TFitCase
        {
        MImage* iImage;
        unsigned int iX, iY;
        bool iFits;
        };
    // The 3 x 2 image fits exactly at (5, 4), since 5 + 3 = 8 and 4 + 2 = 6. The last two
    // positions catch a fit test that adds without care for overflow: UINT_MAX + 3 wraps to 2 and
    // UINT_MAX - 1 + 2 wraps to 0, both of which would seem to fit.
    const std::vector<TFitCase> tmpCases = {
        {tmpScreenSized.get(), 0, 0, true},  {tmpScreenSized.get(), 1, 0, false},
        {tmpScreenSized.get(), 0, 1, false}, {tmpSmall.get(), 5, 4, true},
        {tmpSmall.get(), 6, 4, false},       {tmpSmall.get(), 5, 5, false},
        {tmpSmall.get(), UINT_MAX, 0, false}, {tmpSmall.get(), 0, UINT_MAX - 1, false},
    };
    for (const TFitCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(std::to_string(tmpCase.iImage->GetWidth()) + " wide at " + std::to_string(tmpCase.iX) + ", " +
                     std::to_string(tmpCase.iY));
        TColumnFrameBuffer tmpScreen(8, 6);
        tmpScreen.Fill(KBackground);
        const std::vector<char> tmpBefore = tmpScreen.Snapshot();
        EXPECT_EQ(tmpCase.iFits, tmpCase.iImage->Render(tmpScreen, tmpCase.iX, tmpCase.iY));
        // Works both ways: a refused image must leave the surface's bytes as they were, and an
        // accepted one must change them.
        EXPECT_EQ(!tmpCase.iFits, tmpBefore == tmpScreen.Snapshot());
        EXPECT_TRUE(tmpScreen.GuardIntact());
        }
    }

// An image without pixels can be created, and Render answers false for it. RenderPartial is
// stricter: a width of 0 ends the program there.
TEST_F(ImageRenderTest, EmptyImageIsNeverDrawn)
    {
    std::unique_ptr<MImage> tmpImage = Make(BmpHeader(0, 0, 24, 54));
    ASSERT_NE(nullptr, tmpImage);
    TColumnFrameBuffer tmpScreen(4, 4);
    EXPECT_FALSE(tmpImage->Render(tmpScreen, 0, 0));
    }

TEST_F(ImageRenderTest, SurfaceInRowOrderGetsEveryPixelInItsPlace)
    {
    std::unique_ptr<MImage> tmpReference = MakeGradient(3, 4);
    ASSERT_NE(nullptr, tmpReference);
    TColumnFrameBuffer tmpColumns(3, 4);
    // The picture drawn on a column-ordered surface serves as the reference for the row-ordered
    // one.
    ASSERT_TRUE(tmpReference->Render(tmpColumns, 0, 0));
    // Bottom right corner of a row-ordered surface: a column copied as one
    // block would run past its end.
    TMemoryFrameBuffer tmpRows(5, 6);
    tmpRows.Fill(KBackground);
    ASSERT_TRUE(tmpReference->Render(tmpRows, 2, 2));
    for (unsigned int tmpY = 0; tmpY < 4; ++tmpY)
        for (unsigned int tmpX = 0; tmpX < 3; ++tmpX)
            EXPECT_EQ(tmpColumns.GetPixel(tmpX, tmpY), tmpRows.GetPixel(tmpX + 2, tmpY + 2));
    EXPECT_EQ(KBackground, tmpRows.GetPixel(1, 5));
    EXPECT_TRUE(tmpRows.GuardIntact());
    }

// The position given is that of the whole image, not of the part: a part appears where it would
// lie if all of the image were drawn. The full picture at the same position therefore gives the
// wanted colours.
TEST_F(ImageRenderTest, RenderPartialDrawsTheChosenColumnsAndRows)
    {
    std::unique_ptr<MImage> tmpImage = MakeGradient(4, 3);
    ASSERT_NE(nullptr, tmpImage);
    TColumnFrameBuffer tmpFull(6, 5);
    ASSERT_TRUE(tmpImage->Render(tmpFull, 1, 1));
    struct TPartCase
        {
        unsigned int iFromX, iFromY, iToX, iToY;
        bool iDrawn;
        };
    // Both ends of a part are included, so {3, 2, 3, 2} is one pixel. An end past the image is cut
    // back: {2, 1, 99, 99} draws columns 2 to 3 and rows 1 to 2. A start beyond the end, or beyond
    // the last column, draws nothing and gives false.
    const std::vector<TPartCase> tmpCases = {
        {1, 0, 2, 1, true}, {3, 2, 3, 2, true}, {2, 1, 99, 99, true}, {0, 0, 3, 2, true},
        {3, 0, 2, 2, false}, {4, 0, 9, 2, false},
    };
    for (const TPartCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(std::to_string(tmpCase.iFromX) + "," + std::to_string(tmpCase.iFromY) + " to " +
                     std::to_string(tmpCase.iToX) + "," + std::to_string(tmpCase.iToY));
        for (TMemoryFrameBuffer::ELayout tmpLayout : {TMemoryFrameBuffer::EColumns, TMemoryFrameBuffer::ERows})
        {
        TMemoryFrameBuffer tmpScreen(6, 5, tmpLayout);
        tmpScreen.Fill(KBackground);
        EXPECT_EQ(tmpCase.iDrawn,
                  tmpImage->RenderPartial(tmpScreen, 1, 1, tmpCase.iFromX, tmpCase.iFromY, tmpCase.iToX, tmpCase.iToY));
        for (unsigned int tmpY = 0; tmpY < 5; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < 6; ++tmpX)
                {
                // The limits 4 and 3 are the image's last column and row on the surface; they
                // stand for the cut made when the part's end is 99.
                const bool tmpInside = tmpCase.iDrawn && tmpX >= 1 + tmpCase.iFromX && tmpX <= 1 + tmpCase.iToX &&
                                       tmpY >= 1 + tmpCase.iFromY && tmpY <= 1 + tmpCase.iToY && tmpX <= 4 && tmpY <= 3;
                EXPECT_EQ(tmpInside ? tmpFull.GetPixel(tmpX, tmpY) : KBackground, tmpScreen.GetPixel(tmpX, tmpY))
                    << "layout " << tmpLayout << ": " << tmpX << ", " << tmpY;
                }
        EXPECT_TRUE(tmpScreen.GuardIntact());
        }
        }
    // The fit test takes the whole image, even when one pixel is asked for: four columns from x =
    // 1 need a width of 5, and the surface has 4.
    TColumnFrameBuffer tmpTooSmall(4, 3);
    EXPECT_FALSE(tmpImage->RenderPartial(tmpTooSmall, 1, 0, 0, 0, 0, 0));
    }

// A colour-keyed image keeps only its drawn pixels: every part of it, drawn
// on a column-ordered surface or a row-ordered one, shows
// each pixel's own colour where it is drawn and leaves the key's pixels
// alone, whatever runs and wholly keyed or wholly drawn columns it has.
TEST_F(ImageRenderTest, KeyedImageDrawsEachPartOfItsPackedRuns)
    {
    const unsigned int KWidth = 6;
    const unsigned int KHeight = 7;
    // Column 0 all key, column 5 all drawn, the others runs of several lengths.
    const auto tmpIsKey = [](unsigned aX, unsigned aY) {
        // Over seven rows the remainder takes each value from 0 to 6 once, so columns 1 to 4 have
        // three key pixels and four drawn ones, in different orders. Column 1 has its key at rows
        // 1, 3 and 6, which leaves runs of one, one and two pixels.
        return aX == 0 || (aX < 5 && (aY * 3 + aX * 5) % 7 < 3);
    };
    // Blue fixed at 9 keeps the drawn colours from ever matching the white key.
    const auto tmpColour = [](unsigned aX, unsigned aY) { return static_cast<uint32_t>(((aX * 40) << 16) | ((aY * 30) << 8) | 9); };
    std::unique_ptr<MImage> tmpImage = Make(MakeBmp(KWidth, KHeight, 24, {}, [&](unsigned aX, unsigned aY) {
        return tmpIsKey(aX, aY) ? 0xFFFFFFu : tmpColour(aX, aY);
    }), 255, 255, 255);
    ASSERT_NE(nullptr, tmpImage);
    // Without transparent pixels the image would be an opaque one, and the parts below would say
    // nothing about runs.
    ASSERT_TRUE(static_cast<CImage&>(*tmpImage).HasTransparentPixels());
    const auto tmpExpected = [&](unsigned aX, unsigned aY) {
        const uint32_t tmpRgb = tmpColour(aX, aY);
        return tmpIsKey(aX, aY) ? KBackground : MakeRGB565(tmpRgb >> 16, (tmpRgb >> 8) & 0xFF, tmpRgb & 0xFF);
    };
    struct TPartCase
        {
        unsigned int iFromX, iFromY, iToX, iToY;
        };
    // Parts that start or end inside runs: {4, 3, 99, 99} takes the last four pixels of column 5's
    // run of seven, and {3, 1, 5, 1} a single row of it. {0, 6, 0, 6} lies wholly in the key: it
    // changes no pixel, yet RenderPartial must still give true.
    const std::vector<TPartCase> tmpCases = {
        {0, 0, 5, 6}, {1, 0, 3, 6}, {2, 2, 4, 4}, {3, 1, 5, 1}, {4, 3, 99, 99}, {5, 0, 5, 6}, {0, 6, 0, 6},
    };
    for (const TPartCase& tmpCase : tmpCases)
        {
        SCOPED_TRACE(testing::Message() << tmpCase.iFromX << "," << tmpCase.iFromY << " to " << tmpCase.iToX << ","
                                        << tmpCase.iToY);
        // At (1, 2) the image has a free column on each side and two free rows above, and its last
        // row is the surface's last.
        TColumnFrameBuffer tmpColumns(KWidth + 2, KHeight + 2);
        TMemoryFrameBuffer tmpRows(KWidth + 2, KHeight + 2);
        tmpColumns.Fill(KBackground);
        tmpRows.Fill(KBackground);
        ASSERT_TRUE(tmpImage->RenderPartial(tmpColumns, 1, 2, tmpCase.iFromX, tmpCase.iFromY, tmpCase.iToX, tmpCase.iToY));
        ASSERT_TRUE(tmpImage->RenderPartial(tmpRows, 1, 2, tmpCase.iFromX, tmpCase.iFromY, tmpCase.iToX, tmpCase.iToY));
        for (unsigned int tmpY = 0; tmpY < KHeight + 2; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < KWidth + 2; ++tmpX)
                {
                const bool tmpInside = tmpX >= 1 + tmpCase.iFromX && tmpX <= 1 + tmpCase.iToX && tmpX <= KWidth &&
                                       tmpY >= 2 + tmpCase.iFromY && tmpY <= 2 + tmpCase.iToY && tmpY <= KHeight + 1;
                const unsigned int tmpWanted = tmpInside ? tmpExpected(tmpX - 1, tmpY - 2) : KBackground;
                EXPECT_EQ(tmpWanted, tmpColumns.GetPixel(tmpX, tmpY)) << "columns " << tmpX << ", " << tmpY;
                EXPECT_EQ(tmpWanted, tmpRows.GetPixel(tmpX, tmpY)) << "rows " << tmpX << ", " << tmpY;
                }
        EXPECT_TRUE(tmpRows.GuardIntact());
        }
    }

// An image kept row by row (the order asked for a row-layout screen) draws
// every part of itself, opaque, colour-keyed or with alpha 0, as the same
// picture kept column by column does, on surfaces of either order, one
// without fixed steps, and rows that start off a word boundary.
TEST_F(ImageRenderTest, ImageKeptInRowsDrawsEachPartAsTheColumnImageDoes)
    {
    struct TPicture
        {
        const char* iName;
        std::string iBytes;
        int iKey;
        };
    const std::vector<TPicture> tmpPictures = {
        {"opaque, odd width", MakeBmp(7, 5, 24, {}, [](unsigned aX, unsigned aY) {
             return static_cast<uint32_t>(((aX * 30) << 16) | ((aY * 40) << 8) | (aX + 7 * aY));
         }), -1},
        // Row 0 all key, row 6 all drawn, the others runs of several lengths.
        {"colour-keyed", MakeBmp(6, 7, 24, {}, [](unsigned aX, unsigned aY) {
             // The pattern of the column test with x and y exchanged, so that the runs now lie
             // along the rows. Row 1 has its key at columns 1 and 3, leaving runs of one, one and
             // two pixels.
             const bool tmpKey = aY == 0 || (aY < 6 && (aX * 3 + aY * 5) % 7 < 3);
             return tmpKey ? 0xFFFFFFu : static_cast<uint32_t>(((aX * 40) << 16) | ((aY * 30) << 8) | 9);
         }), 255},
        {"alpha 0", MakeBmp(5, 4, 32, {}, [](unsigned aX, unsigned aY) {
             // Every third diagonal has alpha 0. No colour key is given for this picture, so its
             // transparency can come from the alpha alone.
             const uint32_t tmpAlpha = (aX + aY) % 3 == 0 ? 0u : 0xFFu;
             return (tmpAlpha << 24) | static_cast<uint32_t>(((aX * 50) << 16) | ((aY * 60) << 8) | 3);
         }), -1},
    };
    struct TPart
        {
        unsigned int iFromX, iFromY, iToX, iToY;
        };
    // The pictures differ in size, so the same part may be whole, cut back or refused. Row 6
    // exists only in the colour-keyed picture, which has seven rows; the others have five and
    // four, and for them {0, 6, 0, 6} starts past the end.
    const std::vector<TPart> tmpParts = {{0, 0, 99, 99}, {1, 0, 3, 6}, {2, 2, 4, 4}, {3, 1, 5, 1}, {0, 6, 0, 6}, {4, 3, 99, 99}};
    struct TSurface
        {
        TMemoryFrameBuffer::ELayout iLayout;
        unsigned int iShift;
        };
    // Surfaces of both orders are needed, because each image meets one that runs along its own
    // order and one that runs across it.
    const std::vector<TSurface> tmpSurfaces = {{TMemoryFrameBuffer::ERows, 0}, {TMemoryFrameBuffer::ERows, 2},
                                               {TMemoryFrameBuffer::ERows, 1}, {TMemoryFrameBuffer::EColumns, 0},
                                               {TMemoryFrameBuffer::ESplit, 0}};
    for (const TPicture& tmpPicture : tmpPictures)
        {
        SCOPED_TRACE(tmpPicture.iName);
        TImageRequest tmpRequest;
        tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = tmpPicture.iKey;
        std::unique_ptr<MImage> tmpColumns(MImage::CreateBMPImage(OpenBytes(iDir, tmpPicture.iBytes), tmpRequest, nullptr));
        // The one difference between the two requests. The KeepsRows checks below make sure that
        // two differently kept images are compared, not the same kind twice.
        tmpRequest.iRows = true;
        std::unique_ptr<MImage> tmpRows(MImage::CreateBMPImage(OpenBytes(iDir, tmpPicture.iBytes), tmpRequest, nullptr));
        ASSERT_NE(nullptr, tmpColumns);
        ASSERT_NE(nullptr, tmpRows);
        EXPECT_FALSE(static_cast<CImage&>(*tmpColumns).KeepsRows());
        EXPECT_TRUE(static_cast<CImage&>(*tmpRows).KeepsRows());
        // Byte 28 of a BMP file is the low byte of its bits per pixel, so 32 there picks out the
        // alpha picture. The opaque picture has 24 and no key, and must report no transparent
        // pixels.
        EXPECT_EQ(tmpPicture.iKey >= 0 || tmpPicture.iBytes[28] == 32,
                  static_cast<CImage&>(*tmpRows).HasTransparentPixels());
        for (const TPart& tmpPart : tmpParts)
            for (const TSurface& tmpSurface : tmpSurfaces)
                {
                SCOPED_TRACE(testing::Message() << "layout " << tmpSurface.iLayout << " shifted " << tmpSurface.iShift
                                                << ", " << tmpPart.iFromX << "," << tmpPart.iFromY << " to "
                                                << tmpPart.iToX << "," << tmpPart.iToY);
                // Room for the largest picture in each direction at (1, 2): seven columns end at
                // column 7 of 0 to 9, and seven rows end at row 8, the last one. A smaller surface
                // would make both images refuse the draw.
                TMemoryFrameBuffer tmpWanted(10, 9, tmpSurface.iLayout, tmpSurface.iShift);
                TMemoryFrameBuffer tmpDrawn(10, 9, tmpSurface.iLayout, tmpSurface.iShift);
                tmpWanted.Fill(KBackground);
                tmpDrawn.Fill(KBackground);
                const std::vector<char> tmpBlank = tmpDrawn.Snapshot();
                // A part past the image's last row is drawn by neither.
                EXPECT_EQ(tmpColumns->RenderPartial(tmpWanted, 1, 2, tmpPart.iFromX, tmpPart.iFromY, tmpPart.iToX,
                                                    tmpPart.iToY),
                          tmpRows->RenderPartial(tmpDrawn, 1, 2, tmpPart.iFromX, tmpPart.iFromY, tmpPart.iToX,
                                                 tmpPart.iToY));
                // The whole surfaces are compared, so a pixel drawn outside the part by one image
                // alone is found too.
                EXPECT_EQ(tmpWanted.Snapshot(), tmpDrawn.Snapshot());
                EXPECT_TRUE(tmpDrawn.GuardIntact());
                // Two images that both drew nothing would pass the comparison above. The parts
                // ending at 99 hold the picture's last pixel, which is drawn in all three: the
                // first is opaque, row 6 of the second has no key, and (4 + 3) % 3 = 1 gives the
                // third full alpha there.
                if (tmpPart.iToX == 99)
                    {
                    EXPECT_NE(tmpBlank, tmpDrawn.Snapshot());
                    }
                }
        }
    }
