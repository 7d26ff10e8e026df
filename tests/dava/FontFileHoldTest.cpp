// A held font file: fonts made and dropped while it is held find its face
// open and leave it open; when the hold ends with no font left, no face
// and no library remain. A file that does not open holds only the library.

#include <gtest/gtest.h>

#include "TMemoryFrameBuffer.h"
#include "dava/CFreeTypeManager.h"
#include "dava/MFont.h"

namespace
{
const char* const KDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool NothingOpen()
    {
    return !CFreeTypeManager::Instance().HasLibrary() && CFreeTypeManager::Instance().OpenFaces() == 0;
    }
}

TEST(FontFileHold, FontsMadeMeanwhileShareTheHeldFace)
    {
    ASSERT_TRUE(NothingOpen());
    MFont* tmpKept = nullptr;
        {
        CFontFileHold tmpHold(KDejaVu);
        EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
        // The factory's check opens the face and drops it again: held, it
        // stays open for the next font.
        for (unsigned int tmpSize : {16u, 14u, 11u})
            {
            MFont* tmpFont = MFont::CreateTrueTypeFont(KDejaVu, tmpSize);
            ASSERT_NE(nullptr, tmpFont);
            EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
            if (tmpKept == nullptr)
                {
                tmpKept = tmpFont;
                continue;
                }
            delete tmpFont;
            }
        TMemoryFrameBuffer tmpFrame(40, 20);
        EXPECT_TRUE(tmpKept->Render(tmpFrame, "A", 1, 1, 0xFFFFu));
        }
    // The font drawing keeps the face; the hold's share is given back.
    EXPECT_EQ(1u, CFreeTypeManager::Instance().OpenFaces());
    delete tmpKept;
    EXPECT_TRUE(NothingOpen());

        {
        CFontFileHold tmpHold(KDejaVu);
        }
    EXPECT_TRUE(NothingOpen());
    }

TEST(FontFileHold, FileThatDoesNotOpenHoldsOnlyTheLibrary)
    {
        {
        CFontFileHold tmpHold("/nonexistent/font.ttf");
        EXPECT_TRUE(CFreeTypeManager::Instance().HasLibrary());
        EXPECT_EQ(0u, CFreeTypeManager::Instance().OpenFaces());
        EXPECT_EQ(nullptr, MFont::CreateTrueTypeFont("/nonexistent/font.ttf", 14));
        }
    EXPECT_TRUE(NothingOpen());
    }
