/*
 * Checks that what is drawn on a page reaches the screen, whether the page is presented whole or
 * only in its changed parts. The tests take a page surface from a presenter for a given mode and
 * size; an unturned page is the virtual screen itself, a turned one a surface apart. Turned pages
 * are judged against a separate full turn, while unturned partial updates are judged in the raw
 * device buffer. A partial update runs in a fixed order: start tracking, draw, note the changed
 * rectangle, present the changes.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "DeviceTree.h"
#include "TestSupport.h"
#include "dava/CPagePresenter.h"
#include "dava/CPageSurface.h"
#include "dava/CVirtualScreen.h"
#include "dava/PageTurn.h"
#include "dava/RotationMode.h"
#include "lib/DevicePaths.h"

namespace
{
// The sides differ, so a quarter turn needs a 24 by 32 page. Both stay below 64, which Paint
// relies on.
const unsigned int KScreenWidth = 32;
const unsigned int KScreenHeight = 24;

// Every pixel of aSurface in a colour of its own.
void Paint(MFrameBuffer& aSurface, unsigned int aSeed)
    {
    // The colours are distinct because y stays below the step of 64: with seed 1, pixel (2, 3)
    // gets 1 + 128 + 3 = 132. The largest values stay near 2000, so they never equal the 0xF81F
    // mark or the 0x5A5A fill used below.
    for (unsigned int tmpY = 0; tmpY < aSurface.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < aSurface.GetWidth(); ++tmpX)
            aSurface.SetPixel(tmpX, tmpY, (aSeed + tmpX * 64 + tmpY) & 0xFFFFu);
    }

// The number of screen pixels that differ from aPage turned whole.
int DifferFromTheTurn(uint32_t aMode, MFrameBuffer& aPage, MFrameBuffer& aScreen)
    {
    // The expected picture is built at the screen's size, since the page's own sides are swapped
    // in a quarter turn.
    CPageSurface tmpWhole(aScreen.GetWidth(), aScreen.GetHeight());
    TurnPage(aMode, aPage, tmpWhole);
    int tmpDiffer = 0;
    for (unsigned int tmpY = 0; tmpY < aScreen.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < aScreen.GetWidth(); ++tmpX)
            tmpDiffer += tmpWhole.GetPixel(tmpX, tmpY) != aScreen.GetPixel(tmpX, tmpY) ? 1 : 0;
    return tmpDiffer;
    }

class PagePresenterTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        WriteFrameBufferStandIn(iRoot.Path(), KScreenWidth, KScreenHeight);
        // Presenting copies to the display only while this process owns it.
        iRoot.WriteFile(KUIRegistrationFile, RegistrationWord(static_cast<int32_t>(getpid())));
        }
    TTempRoot iRoot;
    };
}

TEST_F(PagePresenterTest, UnturnedPagesAreDrawnOnTheVirtualScreenItself)
    {
    CPagePresenter tmpPresenter;
    EXPECT_EQ(&GetVirtualScreen(), &tmpPresenter.Surface(ERotationNone, KScreenWidth, KScreenHeight));
    MFrameBuffer& tmpTurned = tmpPresenter.Surface(ERotationHalfTurn, KScreenWidth, KScreenHeight);
    EXPECT_NE(&GetVirtualScreen(), &tmpTurned);
    // Asking again with the same mode and size must give the same surface, not a new one.
    EXPECT_EQ(&tmpTurned, &tmpPresenter.Surface(ERotationHalfTurn, KScreenWidth, KScreenHeight));
    }

// In every turn: a page shown whole, then a tracked change shown in parts,
// leaves the screen as the whole page turned; a change drawn untracked
// after ForgetShown is shown whole as well.
TEST_F(PagePresenterTest, ChangesShownInPartsLeaveTheWholeTurnedPage)
    {
    for (uint32_t tmpMode = ERotationQuarterTurn; tmpMode <= ERotationThreeQuarterTurn; ++tmpMode)
        {
        SCOPED_TRACE(testing::Message() << "mode " << tmpMode);
        const bool tmpQuarter = IsQuarterTurn(tmpMode);
        CPagePresenter tmpPresenter;
        CVirtualScreen& tmpScreen = GetVirtualScreen();
        // The page is sized before the turn: 24 by 32 for a quarter turn, 32 by 24 for a half
        // turn.
        MFrameBuffer& tmpPage = tmpPresenter.Surface(tmpMode, tmpQuarter ? KScreenHeight : KScreenWidth,
                                                     tmpQuarter ? KScreenWidth : KScreenHeight);
        Paint(tmpPage, 1);
        tmpPresenter.Present(tmpPage, tmpMode);
        EXPECT_EQ(0, DifferFromTheTurn(tmpMode, tmpPage, tmpScreen));

        tmpPresenter.TrackChanges();
        for (unsigned int tmpY = 3; tmpY <= 6; ++tmpY)
            for (unsigned int tmpX = 2; tmpX <= 9; ++tmpX)
                tmpPage.SetPixel(tmpX, tmpY, 0xF81Fu);
        // Both corners are inclusive: columns 2 to 9 and rows 3 to 6, the 8 by 4 block just drawn.
        tmpPresenter.NoteChange(tmpPage, 2, 3, 9, 6);
        tmpPresenter.PresentChanges(tmpPage, tmpMode);
        EXPECT_EQ(0, DifferFromTheTurn(tmpMode, tmpPage, tmpScreen));

        // The new seed changes every pixel and no NoteChange follows, so only a whole presentation
        // can bring the difference to zero.
        Paint(tmpPage, 7);
        tmpPresenter.ForgetShown();
        tmpPresenter.TrackChanges();
        tmpPresenter.PresentChanges(tmpPage, tmpMode);
        EXPECT_EQ(0, DifferFromTheTurn(tmpMode, tmpPage, tmpScreen));
        }
    }

// Changes far apart reach the display as rectangles of their own: what lies
// between them is not copied. More changes than rectangles are joined, and
// every one of them is still shown.
TEST_F(PagePresenterTest, OnlyTheChangedRectanglesReachTheDisplay)
    {
    CPagePresenter tmpPresenter;
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    MFrameBuffer& tmpPage = tmpPresenter.Surface(ERotationNone, KScreenWidth, KScreenHeight);
    Paint(tmpPage, 3);
    tmpPresenter.Present(tmpPage, ERotationNone);
    const size_t tmpBytes = static_cast<size_t>(KScreenWidth) * KScreenHeight * 2;
    // The first two lie near opposite corners; one rectangle around both would also cover (16,
    // 12), the pixel tested below.
    const struct
        {
        int iX;
        int iY;
        } KChanges[] = {{1, 1}, {30, 22}, {30, 1}, {1, 22}, {16, 4}, {8, 18}, {24, 12}, {4, 10}};
    for (size_t tmpCount : {size_t{2}, sizeof(KChanges) / sizeof(KChanges[0])})
        {
        SCOPED_TRACE(testing::Message() << tmpCount << " changes");
        // Each device pixel now reads 0x5A5A until something is copied over it, so the marks left
        // by the first round cannot pass for the second's.
        memset(tmpScreen.GetDeviceBuffer(), 0x5A, tmpBytes);
        tmpPresenter.TrackChanges();
        for (size_t tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            tmpPage.SetPixel(KChanges[tmpAt].iX, KChanges[tmpAt].iY, 0xF81Fu);
            tmpPresenter.NoteChange(tmpPage, KChanges[tmpAt].iX, KChanges[tmpAt].iY, KChanges[tmpAt].iX,
                                    KChanges[tmpAt].iY);
            }
        tmpPresenter.PresentChanges(tmpPage, ERotationNone);
        const unsigned short* tmpShown = reinterpret_cast<const unsigned short*>(tmpScreen.GetDeviceBuffer());
        for (size_t tmpAt = 0; tmpAt < tmpCount; ++tmpAt)
            {
            // The offset counts bytes, so it is halved to index 16-bit pixels.
            const unsigned int tmpOffset = tmpScreen.GetPixelOffset(KChanges[tmpAt].iX, KChanges[tmpAt].iY);
            EXPECT_EQ(0xF81Fu, tmpShown[tmpOffset / 2]) << "change " << tmpAt << " not shown";
            }
        // With all eight changes, joined rectangles may rightly cover the middle, so it is tested
        // only for two.
        if (tmpCount == 2)
            {
            EXPECT_EQ(0x5A5Au, tmpShown[tmpScreen.GetPixelOffset(16, 12) / 2]) << "the pixels between were copied";
            }
        }
    }
