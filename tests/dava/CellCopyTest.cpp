// The pixel copy that pictures are drawn with: every length a picture run
// can have, with the target and the source each on a word boundary or 2
// bytes past one (the cases the device's routine takes apart), copies
// exactly its cells and writes nothing beside them.

#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include "dava/CellCopy.h"

namespace
{
const unsigned int KMost = 70;
const uint16_t KUntouched = 0xA5A5;

struct alignas(8) TCells
    {
    uint16_t iCells[KMost + 8];
    };

TEST(CellCopyTest, CopiesEveryLengthAtEveryPairingOfHalfWords)
    {
    for (unsigned int tmpToShift = 0; tmpToShift < 2; ++tmpToShift)
        {
        for (unsigned int tmpFromShift = 0; tmpFromShift < 2; ++tmpFromShift)
            {
            for (unsigned int tmpCount = 0; tmpCount <= KMost; ++tmpCount)
                {
                TCells tmpFrom;
                TCells tmpTo;
                for (unsigned int tmpIndex = 0; tmpIndex < KMost + 8; ++tmpIndex)
                    {
                    tmpFrom.iCells[tmpIndex] = static_cast<uint16_t>(0x1000 + tmpIndex * 7);
                    tmpTo.iCells[tmpIndex] = KUntouched;
                    }
                // Two cells of margin before either run: 4 or 6 bytes in.
                const uint16_t* const tmpSource = tmpFrom.iCells + 2 + tmpFromShift;
                uint16_t* const tmpTarget = tmpTo.iCells + 2 + tmpToShift;
                CopyCells(reinterpret_cast<char*>(tmpTarget), tmpSource, tmpCount);
                for (unsigned int tmpIndex = 0; tmpIndex < KMost + 8; ++tmpIndex)
                    {
                    const bool tmpInside = tmpIndex >= 2 + tmpToShift && tmpIndex < 2 + tmpToShift + tmpCount;
                    const uint16_t tmpWanted =
                        tmpInside ? tmpSource[tmpIndex - (2 + tmpToShift)] : KUntouched;
                    ASSERT_EQ(tmpWanted, tmpTo.iCells[tmpIndex])
                        << "cells " << tmpCount << ", target +" << tmpToShift * 2 << " bytes, source +"
                        << tmpFromShift * 2 << " bytes, cell " << tmpIndex;
                    }
                }
            }
        }
    }
}
