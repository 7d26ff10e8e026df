/*
 * Draws with the static VLine and FillRect of CDesktop into frame buffers held in memory, then
 * reads the pixels back and compares them with ranges worked out separately in the test. A fresh
 * surface starts at 0, so whatever a call touched outside its shape shows up as a wrong pixel, and
 * GuardIntact covers writes beyond the pixels themselves. Most VLine tests go through
 * ExpectOnlySpan, while the FillRect tests mostly derive each column's top and bottom row from a
 * table of corner indents. The constructor's shift argument moves the pixels by single bytes,
 * which brings in the alignment cases.
 */
#include <gtest/gtest.h>

#include "TMemoryFrameBuffer.h"
#include "dava/CDesktop.h"

namespace
{
// Nonzero, so a drawn pixel differs from an untouched one, and its two bytes, F8 and 1F, differ,
// so a store with the bytes swapped would be noticed.
const unsigned int KColour = 0xF81Fu;

// Every pixel of column aX in [aFrom, aTo] holds aColour and every other
// pixel of the surface is still 0.
void ExpectOnlySpan(TColumnFrameBuffer& aSurface, unsigned int aX, int aFrom, int aTo, unsigned int aColour)
    {
    // A span with aFrom above aTo is empty, so callers pass 1, 0 to demand a wholly blank surface.
    // A failed ASSERT_EQ leaves only this helper: the guard check is then skipped, but the calling
    // test goes on.
    for (unsigned int tmpX = 0; tmpX < aSurface.GetWidth(); ++tmpX)
        {
        for (unsigned int tmpY = 0; tmpY < aSurface.GetHeight(); ++tmpY)
            {
            const bool tmpInside = tmpX == aX && static_cast<int>(tmpY) >= aFrom && static_cast<int>(tmpY) <= aTo;
            ASSERT_EQ(tmpInside ? aColour : 0u, aSurface.GetPixel(tmpX, tmpY)) << "pixel " << tmpX << "," << tmpY;
            }
        }
    EXPECT_TRUE(aSurface.GuardIntact());
    }

// The values are 16-bit pixels with 5 bits of red on top, 6 of green and 5 of blue. KGrey, 0x8410,
// splits into 16, 32 and 16, about half of each range; KYellow is KRed and KGreen combined, 0xF800
// | 0x07E0 = 0xFFE0.
TEST(Desktop, ColourConstants)
    {
    const struct
        {
        unsigned int iConstant;
        unsigned int iValue;
        } KCases[] = {
        {KBlack, 0x0000}, {KWhite, 0xFFFF},      {KLightGrey, 0xC638}, {KGrey, 0x8410},
        {KYellow, 0xFFE0}, {KPaleBlue, 0xC63F},  {KMidBlue, 0x841F},   {KAqua, 0x47FF},
        {KRed, 0xF800},   {KGreen, 0x07E0},      {KOlive, 0x8400},     {KLightGreen, 0x47E8},
        {KBlue, 0x001F},  {KMagenta, 0xF81F},    {KPurple, 0x8010},    {KSalmon, 0xFC10},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iValue, tmpCase.iConstant);
        }
    }

// Both ends belong to the run, so 0..0 is one pixel and 1..4 is four. The cases start and end on
// even and odd rows because two neighbouring pixels can share one 4-byte store, and a run may
// begin or end in the middle of such a pair. Column 1 of 3 has a neighbour on either side where a
// spill would show.
TEST(Desktop, VLineSetsExactlyTheRun)
    {
    const struct
        {
        unsigned int iFrom;
        unsigned int iTo;
        } KCases[] = {
        {0, 0}, {1, 1}, {1, 4}, {0, 239}, {2, 7}, {3, 3}, {5, 6}, {238, 239}, {239, 239}, {0, 1}, {1, 238},
    };
    for (const auto& tmpCase : KCases)
        {
        TColumnFrameBuffer tmpSurface(3, 240);
        CDesktop::VLine(tmpSurface, 1, tmpCase.iFrom, tmpCase.iTo, KColour);
        SCOPED_TRACE(testing::Message() << "VLine " << tmpCase.iFrom << ".." << tmpCase.iTo);
        ExpectOnlySpan(tmpSurface, 1, static_cast<int>(tmpCase.iFrom), static_cast<int>(tmpCase.iTo), KColour);
        }
    }

TEST(Desktop, VLineEdgesOfTheSurface)
    {
    // First and last column, whole height: the pair stores stay inside.
    TColumnFrameBuffer tmpFirst(2, 240);
    CDesktop::VLine(tmpFirst, 0, 0, 239, KColour);
    ExpectOnlySpan(tmpFirst, 0, 0, 239, KColour);
    TColumnFrameBuffer tmpLast(2, 240);
    // Rows 1 to 239 are 239 pixels, an odd number that pairs alone cannot cover, and the last one
    // is the final pixel of the surface: a pair store there would run into the guard.
    CDesktop::VLine(tmpLast, 1, 1, 239, KColour);
    ExpectOnlySpan(tmpLast, 1, 1, 239, KColour);
    }

TEST(Desktop, VLineKeepsOnlyLow16BitsAndSkipsEmptyRuns)
    {
    TColumnFrameBuffer tmpSurface(3, 10);
    CDesktop::VLine(tmpSurface, 1, 2, 5, 0xABCD1234u);
    ExpectOnlySpan(tmpSurface, 1, 2, 5, 0x1234u);

    // Reversed ends must count as empty. Worked out in unsigned ints, iTo - iFrom + 1 gives 0 for
    // 5..4 but 4294967295 for 4..2, so a length taken without comparing the ends first would run
    // far past the surface.
    const struct
        {
        unsigned int iFrom;
        unsigned int iTo;
        } KEmpty[] = {{5, 4}, {4, 2}, {9, 0}};
    for (const auto& tmpCase : KEmpty)
        {
        TColumnFrameBuffer tmpBlank(3, 10);
        CDesktop::VLine(tmpBlank, 1, tmpCase.iFrom, tmpCase.iTo, KColour);
        ExpectOnlySpan(tmpBlank, 1, 1, 0, 0);
        }
    }

TEST(Desktop, VLineOnOddAddressesStillDrawsTheRun)
    {
    // Pixels on odd addresses pass the alignment check but cannot take aligned
    // word stores: the run must still be exact.
    TColumnFrameBuffer tmpSurface(2, 12, 1);
    // An odd address leaves 1 or 3 when divided by 4, never the 0 that makes the check in
    // VLineChecksPairAlignment fail.
    CDesktop::VLine(tmpSurface, 1, 0, 9, KColour);
    ExpectOnlySpan(tmpSurface, 1, 0, 9, KColour);
    }

TEST(Desktop, FillRectRoundedFullScreen)
    {
    TColumnFrameBuffer tmpSurface(320, 240);
    CDesktop::FillRect(tmpSurface, 0, 0, 319, 239, KColour, 4);
    // Rounding 4 indents the outer columns by 4, 2, 1 and 1 rows at both ends, mirrored on the
    // right: column 1 and column 318 both run from 2 to 237.
    const struct
        {
        unsigned int iX;
        unsigned int iFrom;
        unsigned int iTo;
        } KColumns[] = {
        {0, 4, 235}, {1, 2, 237}, {2, 1, 238}, {3, 1, 238}, {4, 0, 239}, {160, 0, 239}, {315, 0, 239},
        {316, 1, 238}, {317, 1, 238}, {318, 2, 237}, {319, 4, 235},
    };
    for (const auto& tmpColumn : KColumns)
        {
        for (unsigned int tmpY = 0; tmpY < 240; ++tmpY)
            {
            const bool tmpInside = tmpY >= tmpColumn.iFrom && tmpY <= tmpColumn.iTo;
            ASSERT_EQ(tmpInside ? KColour : 0u, tmpSurface.GetPixel(tmpColumn.iX, tmpY))
                << "pixel " << tmpColumn.iX << "," << tmpY;
            }
        }
    // The table looks at eleven columns only. It already accounts for all 32 blank corner pixels,
    // so a total of exactly 32 shows that no column in between has a gap. Column 0 gives 8 of
    // them, 4 above and 4 below.
    unsigned int tmpBlank = 0;
    for (unsigned int tmpX = 0; tmpX < 320; ++tmpX)
        for (unsigned int tmpY = 0; tmpY < 240; ++tmpY)
            tmpBlank += tmpSurface.GetPixel(tmpX, tmpY) == 0 ? 1u : 0u;
    // 8 + 4 + 2 + 2 untouched pixels per side.
    EXPECT_EQ(2u * (8 + 4 + 2 + 2), tmpBlank);
    EXPECT_TRUE(tmpSurface.GuardIntact());
    }

TEST(Desktop, FillRectRoundingKinds)
    {
    // Rectangle (2, 3)-(13, 16) on a 16 x 20 surface; the indents of its
    // first four columns from the side edges, the rest full height.
    const struct
        {
        unsigned int iRounding;
        // Indexed by the distance from the nearer side edge. Roundings 5 and 7 are expected to
        // draw like 1, taking off just the corner pixel.
        unsigned int iIndent[4];
        } KCases[] = {
        {0, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {2, {2, 1, 0, 0}}, {3, {3, 2, 1, 0}},
        {4, {4, 2, 1, 1}}, {5, {1, 0, 0, 0}}, {7, {1, 0, 0, 0}},
    };
    for (const auto& tmpCase : KCases)
        {
        TColumnFrameBuffer tmpSurface(16, 20);
        CDesktop::FillRect(tmpSurface, 2, 3, 13, 16, KColour, tmpCase.iRounding);
        for (unsigned int tmpX = 0; tmpX < 16; ++tmpX)
            {
            // An empty range, kept for columns outside the rectangle, so that all their rows are
            // expected to be 0.
            int tmpFrom = 1;
            int tmpTo = 0;
            if (tmpX >= 2 && tmpX <= 13)
                {
                // The smaller distance makes the right corners mirror the left. Column 12 with
                // rounding 4 is 1 from the right edge, so its indent is 2 and it covers rows 5 to
                // 14. The enclosing test keeps both unsigned differences from wrapping.
                const unsigned int tmpDistance = std::min(tmpX - 2, 13 - tmpX);
                const int tmpIndent = tmpDistance < 4 ? static_cast<int>(tmpCase.iIndent[tmpDistance]) : 0;
                tmpFrom = 3 + tmpIndent;
                tmpTo = 16 - tmpIndent;
                }
            for (unsigned int tmpY = 0; tmpY < 20; ++tmpY)
                {
                const bool tmpInside = static_cast<int>(tmpY) >= tmpFrom && static_cast<int>(tmpY) <= tmpTo;
                ASSERT_EQ(tmpInside ? KColour : 0u, tmpSurface.GetPixel(tmpX, tmpY))
                    << "rounding " << tmpCase.iRounding << " pixel " << tmpX << "," << tmpY;
                }
            }
        EXPECT_TRUE(tmpSurface.GuardIntact());
        }
    }

TEST(Desktop, FillRectSingleColumnAndDegenerateRectangles)
    {
    TColumnFrameBuffer tmpColumn(4, 240);
    CDesktop::FillRect(tmpColumn, 2, 0, 2, 239, KColour, 0);
    ExpectOnlySpan(tmpColumn, 2, 0, 239, KColour);

    // Reversed sides draw nothing, with or without rounding.
    for (unsigned int tmpRounding : {0u, 4u})
        {
        TColumnFrameBuffer tmpSurface(4, 8);
        CDesktop::FillRect(tmpSurface, 3, 0, 1, 7, KColour, tmpRounding);
        ExpectOnlySpan(tmpSurface, 0, 1, 0, 0);
        }

    // Lower than twice the corner indent: the short outer columns are left
    // out instead of wrapping around into the rest of the surface.
    TColumnFrameBuffer tmpFlat(12, 8);
    // With three rows, column 0 would run from row 4 to row -2 and column 1 from 2 to 0, so both
    // stay blank. Columns 2 and 3 keep row 1 alone, and columns 4 to 7 have all three rows.
    CDesktop::FillRect(tmpFlat, 0, 0, 11, 2, KColour, 4);
    for (unsigned int tmpX = 0; tmpX < 12; ++tmpX)
        {
        const bool tmpDrawn = tmpX >= 2 && tmpX <= 9;  // indents 1, 1 and 0 fit in three rows
        const unsigned int tmpIndent = (tmpX == 2 || tmpX == 3 || tmpX == 8 || tmpX == 9) ? 1u : 0u;
        for (unsigned int tmpY = 0; tmpY < 8; ++tmpY)
            {
            const bool tmpInside = tmpDrawn && tmpY >= tmpIndent && tmpY <= 2 - tmpIndent;
            ASSERT_EQ(tmpInside ? KColour : 0u, tmpFlat.GetPixel(tmpX, tmpY)) << tmpX << "," << tmpY;
            }
        }
    EXPECT_TRUE(tmpFlat.GuardIntact());
    }

TEST(Desktop, FillRectMatchesItsColumnRuleOnEverySurface)
    {
    // Whole columns are filled as one run, other rectangles column by column,
    // and on a row-ordered surface row by row; every way every pixel follows
    // the rounding rule, on aligned and odd addresses, for colours with equal
    // and with unequal bytes, also where a rectangle is shorter or narrower
    // than its corners.
    const unsigned int KIndent[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 1, 0}, {4, 2, 1, 1}};
    // With rounding 4, the single row 9 is drawn in columns 4 to 7 only, as the others lose it to
    // their indent. The three columns 4 to 6 are all corner: they get indents 4, 2 and 4, so rows
    // 6 to 9, 4 to 11 and 6 to 9.
    const struct
        {
        unsigned int iXFrom;
        unsigned int iYFrom;
        unsigned int iXTo;
        unsigned int iYTo;
        } KRects[] = {{0, 0, 11, 15}, {1, 0, 10, 15}, {2, 3, 9, 12}, {0, 0, 0, 15}, {3, 0, 11, 14},
                      {1, 6, 10, 8},  {4, 2, 6, 13},  {0, 9, 11, 9}, {5, 5, 6, 6}};
    for (TMemoryFrameBuffer::ELayout tmpLayout : {TMemoryFrameBuffer::EColumns, TMemoryFrameBuffer::ERows})
    for (unsigned int tmpShift : {0u, 1u})
        for (unsigned int tmpColour : {0xFFFFu, 0x841Fu, 0x0000u})
            for (unsigned int tmpRounding : {0u, 1u, 2u, 3u, 4u})
                for (const auto& tmpRect : KRects)
                    {
                    SCOPED_TRACE(testing::Message() << "layout " << tmpLayout << " shift " << tmpShift << " colour "
                                                    << tmpColour << " rounding " << tmpRounding << " rectangle "
                                                    << tmpRect.iXFrom << "," << tmpRect.iYFrom << " to "
                                                    << tmpRect.iXTo << "," << tmpRect.iYTo);
                    TMemoryFrameBuffer tmpSurface(12, 16, tmpLayout, tmpShift);
                    // The background cannot be 0 here, since 0x0000 is one of the colours drawn
                    // and a missing fill would go unnoticed. 0x1234 is none of the three.
                    for (size_t tmpCell = 0; tmpCell < 12 * 16; ++tmpCell)
                        {
                        tmpSurface.SetCell(tmpCell, 0x1234);
                        }
                    CDesktop::FillRect(tmpSurface, tmpRect.iXFrom, tmpRect.iYFrom, tmpRect.iXTo, tmpRect.iYTo, tmpColour,
                                       tmpRounding);
                    for (unsigned int tmpX = 0; tmpX < 12; ++tmpX)
                        {
                        bool tmpColumn = tmpX >= tmpRect.iXFrom && tmpX <= tmpRect.iXTo;
                        const unsigned int tmpDistance =
                            tmpColumn ? std::min(tmpX - tmpRect.iXFrom, tmpRect.iXTo - tmpX) : 0;
                        const unsigned int tmpIndent = tmpDistance < 4 ? KIndent[tmpRounding][tmpDistance] : 0;
                        for (unsigned int tmpY = 0; tmpY < 16; ++tmpY)
                            {
                            // The indent is added to the row instead of being taken from iYTo,
                            // which would wrap around for a bottom row smaller than the indent.
                            const bool tmpInside = tmpColumn && tmpY >= tmpRect.iYFrom + tmpIndent &&
                                                   tmpY + tmpIndent <= tmpRect.iYTo;
                            ASSERT_EQ(tmpInside ? tmpColour : 0x1234u, tmpSurface.GetPixel(tmpX, tmpY))
                                << "pixel " << tmpX << "," << tmpY;
                            }
                        }
                    EXPECT_TRUE(tmpSurface.GuardIntact());
                    }
    }

TEST(DesktopDeathTest, VLineChecksPairAlignment)
    {
    // Shifted by 2 bytes, the even rows start on multiples of 4.
    TColumnFrameBuffer tmpSurface(2, 8, 2);
    // The process ends inside VLine, so the call runs in a child process and its error output is
    // matched against this pattern. Parentheses are escaped because the pattern is a regular
    // expression. The condition, file name and signature are all part of the expected text, so
    // rewording the assertion breaks this test.
    EXPECT_DEATH(CDesktop::VLine(tmpSurface, 0, 0, 3, KColour),
                 "Assertion \"reinterpret_cast< int >\\( tmpBuffer \\) % 4\" failed: file \"dava/CDesktop\", "
                 "function \"static void CDesktop::VLine\\(MFrameBuffer&, unsigned int, unsigned int, unsigned int, "
                 "unsigned int\\)\"");
    }
}
