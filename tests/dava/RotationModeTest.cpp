#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "dava/RotationMode.h"

// Every rotation mode maps an odd-sized page onto the screen one to one, the
// screen being the page's size turned, and TurnToLayout undoes it.
TEST(RotationMode, TurnToLayoutUndoesTurnToScreenOnEveryPixel)
    {
    const int KWidth = 5;
    const int KHeight = 3;
    for (uint32_t tmpMode = ERotationNone; tmpMode <= ERotationThreeQuarterTurn; ++tmpMode)
        {
        SCOPED_TRACE(testing::Message() << "mode " << tmpMode);
        const int tmpScreenWidth = IsQuarterTurn(tmpMode) ? KHeight : KWidth;
        const int tmpScreenHeight = IsQuarterTurn(tmpMode) ? KWidth : KHeight;
        std::set<std::pair<int, int>> tmpSeen;
        for (int tmpY = 0; tmpY < KHeight; ++tmpY)
            for (int tmpX = 0; tmpX < KWidth; ++tmpX)
                {
                int tmpScreenX = tmpX;
                int tmpScreenY = tmpY;
                TurnToScreen(tmpMode, KWidth, KHeight, tmpScreenX, tmpScreenY);
                EXPECT_TRUE(tmpScreenX >= 0 && tmpScreenX < tmpScreenWidth && tmpScreenY >= 0 &&
                            tmpScreenY < tmpScreenHeight)
                    << tmpX << "," << tmpY << " -> " << tmpScreenX << "," << tmpScreenY;
                tmpSeen.insert(std::make_pair(tmpScreenX, tmpScreenY));
                int tmpBackX = tmpScreenX;
                int tmpBackY = tmpScreenY;
                TurnToLayout(tmpMode, tmpScreenWidth, tmpScreenHeight, tmpBackX, tmpBackY);
                EXPECT_EQ(tmpX, tmpBackX);
                EXPECT_EQ(tmpY, tmpBackY);
                }
        EXPECT_EQ(static_cast<size_t>(KWidth * KHeight), tmpSeen.size());
        }
    }

// The two quarter turns go opposite ways: the page's top left corner lands
// in different screen corners, and a half turn puts it bottom right.
TEST(RotationMode, TurnsGoTheirOwnWay)
    {
    int tmpX[4] = {0, 0, 0, 0};
    int tmpY[4] = {0, 0, 0, 0};
    for (uint32_t tmpMode = ERotationNone; tmpMode <= ERotationThreeQuarterTurn; ++tmpMode)
        {
        TurnToScreen(tmpMode, 5, 3, tmpX[tmpMode], tmpY[tmpMode]);
        }
    EXPECT_EQ(0, tmpX[ERotationNone]);
    EXPECT_EQ(0, tmpY[ERotationNone]);
    EXPECT_EQ(4, tmpX[ERotationHalfTurn]);
    EXPECT_EQ(2, tmpY[ERotationHalfTurn]);
    EXPECT_NE(std::make_pair(tmpX[ERotationQuarterTurn], tmpY[ERotationQuarterTurn]),
              std::make_pair(tmpX[ERotationThreeQuarterTurn], tmpY[ERotationThreeQuarterTurn]));
    }
