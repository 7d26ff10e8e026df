/*
 * Checks CBitmappedFont by drawing into frame buffers held in memory and comparing the inked
 * pixels, the measured sizes and how often a glyph had to be made. TTableFont is the font and its
 * own glyph maker at once: a look-up that misses the font's table comes back to MakeGlyph, which
 * serves the glyph from iGlyphs and counts the call in iCreated. A test therefore enters a glyph
 * before the first look-up of its code, since a code found without one stays blank. Each test
 * builds its own fonts and frames, so no state passes between tests. The death tests at the end
 * compare the text of failed assertions.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "TMemoryFrameBuffer.h"
#include "TMemoryFrameBuffer.h"
#include "dava/CBitmappedFont.h"
#include "dava/MGlyphMaker.h"

namespace
{
// Differs from 0, which a new frame holds, and from the 0x1234 background one test fills in, so
// counting this colour counts just the pixels a glyph set.
const unsigned int KInk = 0xF81Fu;

// One glyph a test font can make.
struct TGlyph
    {
    // Columns of the bitmap. This may be more than iBytesPerLine * 8; the font then draws only the
    // columns a row has bits for.
    unsigned int iWidth;
    unsigned int iRows;
    // Distance in iBits from one row to the next, so row r starts at byte r * iBytesPerLine.
    unsigned int iBytesPerLine;
    // How far the pen moves to the next character. It is independent of iWidth, so a glyph can
    // leave a gap after itself or overlap its neighbour.
    unsigned int iAdvance;
    // The height used for measuring and for finding a text's baseline. It is separate from iRows,
    // which says how many rows are drawn.
    unsigned int iHeight;
    // Columns from the pen to the left edge of the bitmap; a negative value reaches back to the
    // left of the pen.
    int iXOffset;
    // Rows from the baseline up to the top row: the top row is drawn at baseline - iYOffset.
    int iYOffset;
    std::vector<unsigned char> iBits;   // empty: no bitmap
    };

// A solid aWidth x aRows block standing on the baseline.
TGlyph Block(unsigned int aWidth, unsigned int aRows, unsigned int aAdvance)
    {
    // Rounded up to whole bytes: 8 pixels take 1 byte, 10 take 2.
    const unsigned int tmpBytes = (aWidth + 7) / 8;
    // With the y offset equal to the row count, the block covers the rows from baseline - aRows to
    // baseline - 1; the baseline row itself stays empty.
    TGlyph tmpGlyph = {aWidth, aRows, tmpBytes, aAdvance, aRows, 0, static_cast<int>(aRows), {}};
    for (unsigned int tmpRow = 0; tmpRow < aRows; ++tmpRow)
        for (unsigned int tmpByte = 0; tmpByte < tmpBytes; ++tmpByte)
            {
            const unsigned int tmpLeft = aWidth - tmpByte * 8;
            // The last byte of a row gets only its top tmpLeft bits: for a width of 3, 0xFF00 >> 3
            // is 0x1FE0, whose low byte 0xE0 has three bits set. tmpLeft is at least 1 here
            // because tmpBytes was rounded up.
            tmpGlyph.iBits.push_back(tmpLeft >= 8 ? 0xFF : static_cast<unsigned char>(0xFF00u >> tmpLeft));
            }
    return tmpGlyph;
    }

// Makes glyphs from a table and counts what it is asked for.
class TTableFont : public MGlyphMaker, public CBitmappedFont
    {
public:
    // The base classes are built before the members, so the glyph maker handed to CBitmappedFont
    // has neither its table nor iDefaultWidth yet. It can serve glyphs only once this constructor
    // is done, which is why the default width is also passed to the base directly.
    explicit TTableFont(unsigned int aDefaultWidth = 5)
        : CBitmappedFont(*this, aDefaultWidth), iDefaultWidth(aDefaultWidth)
        {
        }
    int GetFontParameter(MFont::EFontParameters) override { return 0; }
    // With iFixedIndex set, every character lands on entry iIndex. Tests use this to make
    // characters share one entry, or to return an index that is negative or past the table.
    int GetCacheIndex(unsigned int aChar) override
        {
        return iFixedIndex ? iIndex : CBitmappedFont::GetCacheIndex(aChar);
        }
    bool RenderChar(MFrameBuffer& aFrameBuffer, unsigned int aChar, unsigned int aX, unsigned int aY,
                    unsigned int aColour) override
        {
        iRendered.push_back(aChar);
        return CBitmappedFont::RenderChar(aFrameBuffer, aChar, aX, aY, aColour);
        }
    using CBitmappedFont::MarkAsUnprintable;

    // What MakeGlyph can serve, by character code; a code that is not here has no glyph.
    std::map<unsigned int, TGlyph> iGlyphs;
    // Calls of MakeGlyph by code, including those that found no glyph. Reading a count with []
    // adds an entry of 0, so a test that checks empty() has to do so before it reads a single
    // count.
    std::map<unsigned int, int> iCreated;
    std::vector<unsigned int> iRendered;
    bool iFixedIndex = false;
    int iIndex = 0;
    unsigned int iDefaultWidth;

    bool MakeGlyph(unsigned int aChar, TGlyphImage& aMade) override
        {
        // Counted before the search, so that asking again for a character without a glyph would
        // show too.
        ++iCreated[aChar];
        const auto tmpFound = iGlyphs.find(aChar);
        if (tmpFound == iGlyphs.end())
            {
            return false;
            }
        const TGlyph& tmpGlyph = tmpFound->second;
        // The bits are lent, not copied: the pointer leads into the vector in iGlyphs and holds
        // only while that entry is unchanged.
        aMade = {tmpGlyph.iWidth,   tmpGlyph.iRows,    tmpGlyph.iBytesPerLine,
                 tmpGlyph.iAdvance, tmpGlyph.iHeight,  tmpGlyph.iXOffset,
                 tmpGlyph.iYOffset, tmpGlyph.iBits.empty() ? nullptr : tmpGlyph.iBits.data()};
        return true;
        }
    void NoteHit() override {}
    // The same number the base was constructed with, so a blank has one width whichever of the two
    // the font takes it from.
    unsigned int BlankWidth() const override { return iDefaultWidth; }
    };

// Pixels of aFrame holding aColour, as "x,y" pairs in row order.
std::vector<std::pair<unsigned int, unsigned int>> Inked(TMemoryFrameBuffer& aFrame, unsigned int aColour = KInk)
    {
    // Rows run from top to bottom, so the last pair lies in the lowest inked row; the baseline
    // test relies on that through back().
    std::vector<std::pair<unsigned int, unsigned int>> tmpResult;
    for (unsigned int tmpY = 0; tmpY < aFrame.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < aFrame.GetWidth(); ++tmpX)
            if (aFrame.GetPixel(tmpX, tmpY) == aColour)
                tmpResult.push_back({tmpX, tmpY});
    return tmpResult;
    }

TEST(BitmappedFont, EmptyStringMeasuresZeroAndDrawsNothing)
    {
    TTableFont tmpFont;
    tmpFont.iGlyphs['A'] = Block(4, 6, 5);
    TMemoryFrameBuffer tmpFrame(20, 10);
    // Wide strings are arrays of codes that end with a 0 element, so this one is empty.
    unsigned int tmpWide[] = {0};
    EXPECT_EQ(0u, tmpFont.GetStringHeight(""));
    EXPECT_EQ(0u, tmpFont.GetStringWidth(""));
    EXPECT_EQ(0u, tmpFont.GetStringHeight(tmpWide));
    EXPECT_EQ(0u, tmpFont.GetStringWidth(tmpWide));
    EXPECT_TRUE(tmpFont.Render(tmpFrame, "", 0, 0, KInk));
    EXPECT_TRUE(tmpFont.Render(tmpFrame, tmpWide, 0, 0, KInk));
    EXPECT_EQ(0u, tmpFrame.Count(KInk));
    // Even with a glyph ready for 'A', measuring and drawing an empty text must not look up any
    // character.
    EXPECT_TRUE(tmpFont.iCreated.empty());
    }

TEST(BitmappedFont, BitsAreReadMostSignificantFirstAcrossBytes)
    {
    // One row, 10 pixels wide: 0x80 0x40 are columns 0 and 9; the bits past
    // the width (0x3F of the second byte) are ignored.
    TTableFont tmpFont;
    tmpFont.iGlyphs['a'] = {10, 1, 2, 11, 1, 0, 1, {0x80, 0x7F}};
    tmpFont.iGlyphs['b'] = {10, 1, 2, 11, 1, 0, 1, {0x80, 0x40}};
    TMemoryFrameBuffer tmpFrame(30, 5);
    EXPECT_TRUE(tmpFont.RenderChar(tmpFrame, 'b', 2, 3, KInk));
    // Pen 2 plus columns 0 and 9 gives x = 2 and 11; baseline 3 minus the y offset of 1 gives row
    // 2.
    const std::vector<std::pair<unsigned int, unsigned int>> tmpExpected = {{2, 2}, {11, 2}};
    EXPECT_EQ(tmpExpected, Inked(tmpFrame));

    TMemoryFrameBuffer tmpOther(30, 5);
    tmpFont.RenderChar(tmpOther, 'a', 0, 1, KInk);
    const std::vector<std::pair<unsigned int, unsigned int>> tmpFirstAndNine = {{0, 0}, {9, 0}};
    EXPECT_EQ(tmpFirstAndNine, Inked(tmpOther));
    }

TEST(BitmappedFont, GlyphWhoseNumbersDoNotFitKeepsItsAdvanceAndDrawsNothing)
    {
    // The table holds 16-bit numbers: a glyph past them (an offset, or an
    // advance) is kept as blank space of its advance, cut to the field,
    // rather than drawn from numbers it no longer holds.
    const struct
        {
        const char* iWhat;
        TGlyph iGlyph;
        unsigned int iAdvance;
        } KCases[] = {
        {"an x offset below the field", {8, 1, 1, 9, 1, -65534, 1, {0xFF}}, 9},
        {"a y offset above the field", {8, 1, 1, 9, 1, 0, 65537, {0xFF}}, 9},
        {"an advance past the field", {8, 1, 1, 70000, 1, 0, 1, {0xFF}}, 0xFFFF},
        };
    // The two offsets are chosen so that plain truncation to 16 bits would go unnoticed by the
    // font: -65534 would become 2 and 65537 would become 1, and both would put ink inside this
    // frame. The advance of 70000 must stop at 65535, where truncation would give 4464.
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        TTableFont tmpFont;
        tmpFont.iGlyphs['w'] = tmpCase.iGlyph;
        TMemoryFrameBuffer tmpFrame(30, 5);
        EXPECT_TRUE(tmpFont.RenderChar(tmpFrame, 'w', 4, 2, KInk));
        EXPECT_EQ(0u, tmpFrame.Count(KInk));
        EXPECT_EQ(tmpCase.iAdvance, tmpFont.GetCharWidth('w'));
        }
    }

TEST(BitmappedFont, OffsetsPlaceTheBitmapFromThePen)
    {
    TTableFont tmpFont;
    TGlyph tmpGlyph = Block(3, 2, 4);
    tmpGlyph.iXOffset = 1;
    tmpGlyph.iYOffset = 7;
    tmpFont.iGlyphs['x'] = tmpGlyph;
    TMemoryFrameBuffer tmpFrame(40, 40);
    // A background other than 0 also shows pixels that were overwritten with 0 instead of being
    // left alone.
    tmpFrame.Fill(0x1234);
    tmpFont.RenderChar(tmpFrame, 'x', 10, 20, KInk);
    // Columns start at 10 + 1 = 11, and rows at 20 - 7 = 13.
    const std::vector<std::pair<unsigned int, unsigned int>> tmpExpected = {{11, 13}, {12, 13}, {13, 13},
                                                                            {11, 14}, {12, 14}, {13, 14}};
    EXPECT_EQ(tmpExpected, Inked(tmpFrame));
    // Clear bits leave the background.
    EXPECT_EQ(40u * 40u - 6u, tmpFrame.Count(0x1234));
    }

TEST(BitmappedFont, BaselineIsTopPlusTallestCharacterOfTheString)
    {
    TTableFont tmpFont;
    tmpFont.iGlyphs['a'] = Block(2, 3, 3);
    tmpFont.iGlyphs['B'] = Block(2, 5, 3);
    struct TCase
        {
        const char* iText;
        unsigned int iBottomRow;    // lowest inked row with top y = 10
        };
    // The baseline is 10 plus the tallest height, and blocks end one row above it: "aa" gives 13
    // and row 12, while "aB" and "Ba" give 15 and row 14. The order of the characters must not
    // matter.
    const TCase KCases[] = {{"aa", 12}, {"aB", 14}, {"Ba", 14}};
    for (const TCase& tmpCase : KCases)
        {
        TMemoryFrameBuffer tmpFrame(20, 30);
        tmpFont.Render(tmpFrame, tmpCase.iText, 0, 10, KInk);
        EXPECT_EQ(tmpCase.iBottomRow, Inked(tmpFrame).back().second) << tmpCase.iText;
        }
    EXPECT_EQ(3u, tmpFont.GetStringHeight("aa"));
    EXPECT_EQ(5u, tmpFont.GetStringHeight("aB"));
    EXPECT_EQ(6u, tmpFont.GetStringWidth("aB"));
    }

TEST(BitmappedFont, PenStopsAtTheRightEdge)
    {
    // Advances of 8 on a 20-pixel frame: characters start at 0, 8 and 16;
    // the third is cut at the edge and the rest are never drawn. 'd' and
    // 'e' reach back 16 pixels from their pen, so that drawing them would
    // show inside the frame.
    TTableFont tmpFont;
    for (unsigned int tmpChar = 'a'; tmpChar <= 'e'; ++tmpChar)
        tmpFont.iGlyphs[tmpChar] = Block(8, 2, 8);
    tmpFont.iGlyphs['d'].iXOffset = -16;
    tmpFont.iGlyphs['e'].iXOffset = -16;
    TMemoryFrameBuffer tmpFrame(20, 4);
    EXPECT_TRUE(tmpFont.Render(tmpFrame, "abcde", 0, 0, KInk));
    // Two whole blocks of 8 x 2 and the 4 x 2 part of the third: 16 + 16 + 8.
    EXPECT_EQ(40u, tmpFrame.Count(KInk));
    EXPECT_TRUE(tmpFrame.GuardIntact());

    // On an empty frame with the pen exactly at the width, 'd' would ink columns 4 to 11 if it
    // were drawn, so a count of 0 shows that x = 20 already counts as past the edge.
    TMemoryFrameBuffer tmpPast(20, 4);
    tmpFont.Render(tmpPast, "de", 20, 0, KInk);
    EXPECT_EQ(0u, tmpPast.Count(KInk));
    }

TEST(BitmappedFont, GlyphPixelsOutsideTheFrameAreNeverWritten)
    {
    // A 6 x 6 block drawn with its top-left pixel at (aLeft, aTop) on a
    // 10 x 8 frame: exactly the overlap is inked, the guard stays intact.
    struct TCase
        {
        int iLeft;
        int iTop;
        };
    // Covers a block fully inside (36 pixels), cut at one edge (18 at left = -3), cut at a corner
    // (1 at -5,-5 and at 9,7), and just touching the frame from outside on the left, right and
    // bottom (0).
    const TCase KCases[] = {{2, 1}, {-3, 0}, {0, -4}, {-5, -5}, {7, 5}, {9, 7}, {-6, 0}, {10, 0}, {0, 8}, {-1000, 3}};
    for (const TCase& tmpCase : KCases)
        {
        TTableFont tmpFont;
        TGlyph tmpGlyph = Block(6, 6, 6);
        tmpGlyph.iXOffset = -2;
        tmpGlyph.iYOffset = 3;
        tmpFont.iGlyphs['#'] = tmpGlyph;
        TMemoryFrameBuffer tmpFrame(10, 8);
        // Pen = left - xoffset, baseline = top + yoffset, in unsigned pixels.
        const unsigned int tmpPenX = static_cast<unsigned int>(tmpCase.iLeft + 2);
        const unsigned int tmpBaseline = static_cast<unsigned int>(tmpCase.iTop + 3);
        tmpFont.RenderChar(tmpFrame, '#', tmpPenX, tmpBaseline, KInk);
        unsigned int tmpExpected = 0;
        for (int tmpY = tmpCase.iTop; tmpY < tmpCase.iTop + 6; ++tmpY)
            for (int tmpX = tmpCase.iLeft; tmpX < tmpCase.iLeft + 6; ++tmpX)
                if (tmpX >= 0 && tmpX < 10 && tmpY >= 0 && tmpY < 8)
                    {
                    ++tmpExpected;
                    EXPECT_EQ(KInk, tmpFrame.GetPixel(tmpX, tmpY)) << tmpCase.iLeft << "," << tmpCase.iTop;
                    }
        // The loop proves that the overlap is inked; the equal count proves that nothing else in
        // the frame is.
        EXPECT_EQ(tmpExpected, tmpFrame.Count(KInk)) << tmpCase.iLeft << "," << tmpCase.iTop;
        EXPECT_TRUE(tmpFrame.GuardIntact()) << tmpCase.iLeft << "," << tmpCase.iTop;
        }
    }

TEST(BitmappedFont, GlyphsDrawAlikeOnEveryMemoryLayout)
    {
    // A checkered 9 x 7 glyph, whole and cut at each edge, on a row-ordered,
    // a column-ordered and a split surface: the same pixels on all three.
    TGlyph tmpGlyph = {9, 7, 2, 10, 7, 0, 7, {}};
    for (unsigned int tmpRow = 0; tmpRow < 7; ++tmpRow)
        {
        // 0xAA sets the even columns on even rows and 0x55 the odd columns on odd rows, so columns
        // 0 to 7 are inked where column + row is even. The 0x80 after it sets column 8 on each
        // row, which tests the step into the second byte.
        tmpGlyph.iBits.push_back(tmpRow % 2 ? 0x55 : 0xAA);
        tmpGlyph.iBits.push_back(0x80);
        }
    // Pen and baseline; the top row is 7 above the baseline. In order: whole, cut at the left,
    // right, top and bottom, and cut at the top left corner.
    const int KPens[][2] = {{3, 8}, {-4, 8}, {10, 8}, {3, 3}, {3, 12}, {-2, 2}};
    for (const auto& tmpPen : KPens)
        {
        TTableFont tmpFont;
        tmpFont.iGlyphs['x'] = tmpGlyph;
        TMemoryFrameBuffer tmpRows(14, 10);
        TColumnFrameBuffer tmpColumns(14, 10);
        TMemoryFrameBuffer tmpSplit(14, 10, TMemoryFrameBuffer::ESplit);
        MFrameBuffer* const KSurfaces[] = {&tmpRows, &tmpColumns, &tmpSplit};
        for (MFrameBuffer* tmpSurface : KSurfaces)
            {
            tmpFont.RenderChar(*tmpSurface, 'x', static_cast<unsigned int>(tmpPen[0]),
                               static_cast<unsigned int>(tmpPen[1]), KInk);
            }
        unsigned int tmpInked = 0;
        for (unsigned int tmpY = 0; tmpY < 10; ++tmpY)
            for (unsigned int tmpX = 0; tmpX < 14; ++tmpX)
                {
                const int tmpCol = static_cast<int>(tmpX) - tmpPen[0];
                const int tmpRow = static_cast<int>(tmpY) - (tmpPen[1] - 7);
                // Works out from the pattern alone whether this pixel should be inked, without
                // reading any of the surfaces, so a mistake common to all three layouts would
                // still be found.
                const bool tmpInk = tmpCol >= 0 && tmpCol < 9 && tmpRow >= 0 && tmpRow < 7 &&
                                    (tmpCol == 8 || (tmpCol + tmpRow) % 2 == 0);
                tmpInked += tmpInk ? 1u : 0u;
                ASSERT_EQ(tmpInk ? KInk : 0u, tmpRows.GetPixel(tmpX, tmpY)) << tmpX << "," << tmpY;
                ASSERT_EQ(tmpInk ? KInk : 0u, tmpColumns.GetPixel(tmpX, tmpY)) << tmpX << "," << tmpY;
                ASSERT_EQ(tmpInk ? KInk : 0u, tmpSplit.GetPixel(tmpX, tmpY)) << tmpX << "," << tmpY;
                }
        // Makes sure each pen position leaves part of the glyph visible; otherwise three blank
        // frames would agree and prove nothing.
        EXPECT_LT(0u, tmpInked);
        EXPECT_TRUE(tmpRows.GuardIntact());
        EXPECT_TRUE(tmpColumns.GuardIntact());
        }
    }

TEST(BitmappedFont, BitsPastTheRowLengthAreNotRead)
    {
    // A declared width of 20 on rows of one byte: only the 8 bits a row holds
    // are drawn, never the next row's byte.
    TTableFont tmpFont;
    tmpFont.iGlyphs['w'] = {20, 2, 1, 21, 2, 0, 2, {0x01, 0xFF}};
    TMemoryFrameBuffer tmpFrame(30, 4);
    tmpFont.RenderChar(tmpFrame, 'w', 0, 2, KInk);
    // One pixel from 0x01, at column 7, and eight from 0xFF. Reading on past the first row's byte
    // would ink column 8 of row 0 as well.
    EXPECT_EQ(9u, tmpFrame.Count(KInk));
    EXPECT_EQ(KInk, tmpFrame.GetPixel(7, 0));
    EXPECT_NE(KInk, tmpFrame.GetPixel(8, 0));
    }

TEST(BitmappedFont, CacheHitsAndSharedEntriesEvictEachOther)
    {
    TTableFont tmpFont;
    tmpFont.iGlyphs[65] = Block(3, 4, 4);
    tmpFont.iGlyphs[265] = Block(5, 2, 6);
    tmpFont.iGlyphs[66] = Block(2, 2, 3);
    // The table has 200 entries and a code goes to code % 200, so 65 and 265 share entry 65.
    // Asking for them in turn makes each one anew in each round, three times each.
    for (int tmpRound = 0; tmpRound < 3; ++tmpRound)
        {
        EXPECT_EQ(4u, tmpFont.GetCharWidth(65));
        EXPECT_EQ(6u, tmpFont.GetCharWidth(265));
        }
    EXPECT_EQ(3, tmpFont.iCreated[65]);
    EXPECT_EQ(3, tmpFont.iCreated[265]);
    // Repeated use of one code, and codes of other entries, are hits.
    for (int tmpRound = 0; tmpRound < 5; ++tmpRound)
        {
        // Code 265 was the last to take entry 65, so it is still there and its count stays at 3;
        // 66 has an entry of its own and is made once.
        EXPECT_EQ(6u, tmpFont.GetCharWidth(265));
        EXPECT_EQ(3u, tmpFont.GetCharWidth(66));
        }
    EXPECT_EQ(3, tmpFont.iCreated[265]);
    EXPECT_EQ(1, tmpFont.iCreated[66]);
    // A narrow string reads its bytes as codes 0-255: 0xC8 is 200, entry 0.
    tmpFont.iGlyphs[200] = Block(1, 1, 7);
    EXPECT_EQ(7u, tmpFont.GetStringWidth("\xC8"));
    EXPECT_EQ(1, tmpFont.iCreated[200]);
    }

TEST(BitmappedFont, CharacterWithoutGlyphIsBlankOfDefaultWidthAndNeverAskedAgain)
    {
    TTableFont tmpFont(5);
    tmpFont.iGlyphs['A'] = Block(3, 4, 4);
    TMemoryFrameBuffer tmpFrame(40, 10);
    EXPECT_TRUE(tmpFont.Render(tmpFrame, "A?A?", 0, 0, KInk));
    EXPECT_EQ(4u + 5u + 4u + 5u, tmpFont.GetStringWidth("A?A?"));
    // A blank has no height, so it cannot push down the baseline of a text.
    EXPECT_EQ(0u, tmpFont.GetCharHeight('?'));
    // Drawing, measuring the width and asking the height have all looked '?' up by now, yet the
    // maker was asked once: the missing glyph is remembered in the table.
    EXPECT_EQ(1, tmpFont.iCreated['?']);
    EXPECT_FALSE(tmpFont.IsPrintable('?'));
    EXPECT_TRUE(tmpFont.IsPrintable('A'));
    // The second 'A' starts after the blank: at 4 + 5.
    EXPECT_EQ(KInk, tmpFrame.GetPixel(9, 0));
    EXPECT_NE(KInk, tmpFrame.GetPixel(8, 0));
    // Two blocks of 3 x 4; the blanks add no ink.
    EXPECT_EQ(24u, tmpFrame.Count(KInk));
    }

TEST(BitmappedFont, CodeZeroIsAnEmptyGlyph)
    {
    TTableFont tmpFont;
    TMemoryFrameBuffer tmpFrame(10, 10);
    // Width 0, not the default of 5 that a character without a glyph gets: code 0 is answered
    // without asking the maker.
    EXPECT_EQ(0u, tmpFont.GetCharWidth(0));
    EXPECT_EQ(0u, tmpFont.GetCharHeight(0));
    EXPECT_TRUE(tmpFont.RenderChar(tmpFrame, 0, 2, 5, KInk));
    EXPECT_EQ(0u, tmpFrame.Count(KInk));
    EXPECT_TRUE(tmpFont.iCreated.empty());
    }

TEST(BitmappedFont, NegativeIndexMeansNotCacheable)
    {
    TTableFont tmpFont(6);
    tmpFont.iGlyphs['A'] = Block(3, 4, 4);
    tmpFont.iFixedIndex = true;
    tmpFont.iIndex = -1;
    // The default width, not the advance of 4 that the table has for 'A': without an entry to keep
    // it in, the glyph is not even asked for. SetCharacter reports the same case by returning
    // false.
    EXPECT_EQ(6u, tmpFont.GetCharWidth('A'));
    EXPECT_TRUE(tmpFont.iCreated.empty());
    const unsigned char tmpBits[] = {0xFF};
    EXPECT_FALSE(tmpFont.SetCharacter('A', 8, 1, 1, 9, 1, 0, 1, tmpBits));
    }

// A text is drawn from the glyphs its height's look-ups found; where a later
// character of the text took an earlier one's table entry, the earlier one
// is looked up again, so each character is drawn with its own glyph.
TEST(BitmappedFont, TextWhoseGlyphsShareOneEntryDrawsEachOwnGlyph)
    {
    TTableFont tmpShared;
    TTableFont tmpOwn;
    for (TTableFont* tmpFont : {&tmpShared, &tmpOwn})
        {
        tmpFont->iGlyphs['a'] = Block(3, 4, 5);
        tmpFont->iGlyphs['b'] = Block(2, 2, 4);
        }
    // iIndex is still 0, so 'a' and 'b' keep replacing each other in entry 0, while tmpOwn gives
    // each its own entry and serves as the reference.
    tmpShared.iFixedIndex = true;
    TMemoryFrameBuffer tmpSharedFrame(20, 6);
    TMemoryFrameBuffer tmpOwnFrame(20, 6);
    EXPECT_TRUE(tmpShared.Render(tmpSharedFrame, "abab", 1, 1, KInk));
    EXPECT_TRUE(tmpOwn.Render(tmpOwnFrame, "abab", 1, 1, KInk));
    // 3 x 4 and 2 x 2 pixels, each drawn twice. The full count shows that the reference text is
    // neither cut nor overlapping before the other frame is compared with it.
    EXPECT_EQ(2u * (12u + 4u), tmpOwnFrame.Count(KInk));
    EXPECT_EQ(Inked(tmpOwnFrame), Inked(tmpSharedFrame));
    }

TEST(BitmappedFont, SetAndDeleteCharacter)
    {
    TTableFont tmpFont;
    // 0xF0 is four pixels and 0x90 is columns 0 and 3, hence the 6 inked pixels below.
    const unsigned char tmpBits[] = {0xF0, 0x90};
    ASSERT_TRUE(tmpFont.SetCharacter(399, 4, 2, 1, 9, 2, 0, 2, tmpBits));
    TMemoryFrameBuffer tmpFrame(10, 4);
    EXPECT_EQ(9u, tmpFont.GetCharWidth(399));
    tmpFont.RenderChar(tmpFrame, 399, 0, 2, KInk);
    EXPECT_EQ(6u, tmpFrame.Count(KInk));
    // SetCharacter filled the entry itself, so the look-ups were hits and the maker was not
    // needed.
    EXPECT_TRUE(tmpFont.iCreated.empty());

    // Takes a table index, not a character code: 399 % 200 is 199.
    EXPECT_TRUE(tmpFont.DeleteChar(199));
    EXPECT_EQ(5u, tmpFont.GetCharWidth(399));   // now made again, and it has no glyph
    EXPECT_EQ(1, tmpFont.iCreated[399]);
    }

TEST(BitmappedFont, HeightThatReadsNegativeIsOneRow)
    {
    TTableFont tmpFont;
    TGlyph tmpGlyph = Block(2, 2, 3);
    // As a signed 32-bit number this is -2147483648; the font answers with a height of 1 instead.
    tmpGlyph.iHeight = 0x80000000u;
    tmpFont.iGlyphs['n'] = tmpGlyph;
    EXPECT_EQ(1u, tmpFont.GetCharHeight('n'));
    }

TEST(BitmappedFont, WideStringsBehaveLikeNarrowOnes)
    {
    TTableFont tmpFont;
    tmpFont.iGlyphs['a'] = Block(2, 3, 3);
    tmpFont.iGlyphs['B'] = Block(4, 5, 5);
    tmpFont.iGlyphs[300] = Block(3, 6, 4);
    unsigned int tmpWide[] = {'a', 'B', 'a', 0};
    TMemoryFrameBuffer tmpNarrowFrame(30, 12);
    TMemoryFrameBuffer tmpWideFrame(30, 12);
    EXPECT_TRUE(tmpFont.Render(tmpNarrowFrame, "aBa", 1, 2, KInk));
    EXPECT_TRUE(tmpFont.Render(tmpWideFrame, tmpWide, 1, 2, KInk));
    EXPECT_EQ(Inked(tmpNarrowFrame), Inked(tmpWideFrame));
    EXPECT_EQ(tmpFont.GetStringWidth("aBa"), tmpFont.GetStringWidth(tmpWide));
    EXPECT_EQ(tmpFont.GetStringHeight("aBa"), tmpFont.GetStringHeight(tmpWide));
    // Code 300 cannot occur in a narrow string. The width is 4 + 3 and the height is the larger of
    // 6 and 3.
    unsigned int tmpHigh[] = {300, 'a', 0};
    EXPECT_EQ(7u, tmpFont.GetStringWidth(tmpHigh));
    EXPECT_EQ(6u, tmpFont.GetStringHeight(tmpHigh));
    }

// ---- contract checks ----

TEST(BitmappedFontDeathTest, NullStringsAreContractFailures)
    {
    TTableFont tmpFont;
    TMemoryFrameBuffer tmpFrame(4, 4);
    // Typed null pointers select the overload; a bare nullptr would fit both the narrow and the
    // wide one and not compile.
    const char* tmpNarrow = nullptr;
    unsigned int* tmpWide = nullptr;
    // The expected text is a regular expression, hence the escaped brackets and asterisks. The
    // statement runs in a child process, so the font in this process is not changed by it.
    EXPECT_DEATH(tmpFont.GetStringHeight(tmpNarrow),
                 "Assertion \"__null != aString\" failed: file \"dava/CBitmappedFont\", function \"virtual unsigned "
                 "int CBitmappedFont::GetStringHeight\\(const char\\*\\)\"");
    EXPECT_DEATH(tmpFont.GetStringHeight(tmpWide), "\"__null != aString\".*GetStringHeight\\(unsigned int\\*\\)");
    EXPECT_DEATH(tmpFont.GetStringWidth(tmpNarrow), "\"__null != aString\".*GetStringWidth\\(const char\\*\\)");
    EXPECT_DEATH(tmpFont.GetStringWidth(tmpWide), "\"__null != aString\".*GetStringWidth\\(unsigned int\\*\\)");
    EXPECT_DEATH(tmpFont.Render(tmpFrame, tmpNarrow, 0, 0, 1),
                 "\"__null != aString\".*virtual bool CBitmappedFont::Render\\(MFrameBuffer&, const char\\*, unsigned "
                 "int, unsigned int, unsigned int\\)");
    EXPECT_DEATH(tmpFont.Render(tmpFrame, tmpWide, 0, 0, 1), "\"__null != aString\".*Render\\(MFrameBuffer&, unsigned int\\*");
    }

TEST(BitmappedFontDeathTest, TableAndGlyphChecks)
    {
    // The check fires while the font is being constructed, because the default width becomes the
    // advance of a glyph. Function and constant names in these messages must match the font's
    // source letter for letter, so renaming one there means changing it here.
    EXPECT_DEATH(TTableFont(0),
                 "Assertion \"iCharWidth\" failed: file \"dava/CBitmappedFont\", function \"void "
                 "CBitmappedFont::CBitmapData::Inititalise\\(unsigned int, unsigned int, unsigned int, unsigned int, "
                 "unsigned int, unsigned int, int, int, const unsigned char\\*\\)\"");
    TTableFont tmpFont;
    // 200 is the first index past the table; 199 is the last one accepted.
    EXPECT_DEATH(tmpFont.DeleteChar(200),
                 "\"aIndex < KMaxChasheSize\".*virtual bool CBitmappedFont::DeleteChar\\(unsigned int\\)");
    // This look-up finds no glyph and already marks '?' as unprintable, so marking it a second
    // time breaks the check that it is still printable. Without this line the next statement would
    // not die.
    tmpFont.GetCharWidth('?');
    EXPECT_DEATH(tmpFont.MarkAsUnprintable('?'),
                 "\"IsPrintable\\( aChar \\)\".*void CBitmappedFont::MarkAsUnprintable\\(unsigned int\\)");
    const unsigned char tmpBits[] = {0xFF, 0xFF};
    // Each of these four calls sets one number to 0 and keeps the others valid, so the message can
    // come only from the check of that number.
    EXPECT_DEATH(tmpFont.SetCharacter('a', 0, 1, 1, 3, 1, 0, 1, tmpBits), "\"iBitmapWidth\"");
    EXPECT_DEATH(tmpFont.SetCharacter('a', 8, 0, 1, 3, 1, 0, 1, tmpBits), "\"iBitmapHeight\"");
    EXPECT_DEATH(tmpFont.SetCharacter('a', 8, 1, 0, 3, 1, 0, 1, tmpBits), "\"iBitmapBytesPerLine\"");
    EXPECT_DEATH(tmpFont.SetCharacter('a', 8, 1, 1, 0, 1, 0, 1, tmpBits), "\"iCharWidth\"");
    tmpFont.iFixedIndex = true;
    // A fixed index skips the modulo that normally keeps codes within the table. Since
    // GetCacheIndex can be overridden, GetCharacter has to check the upper bound itself; a
    // negative index is a legal answer, this one is not.
    tmpFont.iIndex = 200;
    EXPECT_DEATH(tmpFont.GetCharWidth('a'),
                 "\"tmpCharIndex < KMaxChasheSize\".*virtual CBitmappedFont::CBitmapData& "
                 "CBitmappedFont::GetCharacter\\(unsigned int\\)");
    }
}
