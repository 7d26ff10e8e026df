// The pixel copy that pictures are drawn with: every length a picture run
// can have, with the target on a word boundary, 2 bytes past one or on an
// odd address, and the source on a word boundary or 2 bytes past one (the
// cases the device's routine takes apart), copies exactly its cells and
// writes nothing beside them.

#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include "dava/CellCopy.h"

namespace
{
const unsigned int KMost = 70;
const unsigned char KUntouched = 0xA5;

TEST(CellCopyTest, CopiesEveryLengthAtEveryPlacement)
    {
    for (unsigned int tmpToShift = 0; tmpToShift < 4; ++tmpToShift)
        {
        for (unsigned int tmpFromShift = 0; tmpFromShift < 2; ++tmpFromShift)
            {
            for (unsigned int tmpCount = 0; tmpCount <= KMost; ++tmpCount)
                {
                alignas(8) uint16_t tmpFrom[KMost + 8];
                alignas(8) unsigned char tmpTo[2 * KMost + 16];
                for (unsigned int tmpIndex = 0; tmpIndex < KMost + 8; ++tmpIndex)
                    {
                    tmpFrom[tmpIndex] = static_cast<uint16_t>(0x1000 + tmpIndex * 7);
                    }
                memset(tmpTo, KUntouched, sizeof(tmpTo));
                // A margin before either run: the target 4 to 7 bytes in.
                const uint16_t* const tmpSource = tmpFrom + 2 + tmpFromShift;
                const unsigned int tmpFirst = 4 + tmpToShift;
                CopyCells(reinterpret_cast<char*>(tmpTo + tmpFirst), tmpSource, tmpCount);
                const unsigned char* const tmpSourceBytes = reinterpret_cast<const unsigned char*>(tmpSource);
                for (unsigned int tmpIndex = 0; tmpIndex < sizeof(tmpTo); ++tmpIndex)
                    {
                    const bool tmpInside = tmpIndex >= tmpFirst && tmpIndex < tmpFirst + 2 * tmpCount;
                    const unsigned char tmpWanted = tmpInside ? tmpSourceBytes[tmpIndex - tmpFirst] : KUntouched;
                    ASSERT_EQ(tmpWanted, tmpTo[tmpIndex])
                        << "cells " << tmpCount << ", target +" << tmpToShift << " bytes, source +"
                        << tmpFromShift * 2 << " bytes, byte " << tmpIndex;
                    }
                }
            }
        }
    }
}
