// The pixel copy that pictures are drawn with: every length a picture run
// can have, with the target on a word boundary, 2 bytes past one or on an
// odd address, and the source on a word boundary or 2 bytes past one (the
// cases the device's routine takes apart), copies exactly its cells and
// writes nothing beside them.

#include <stdint.h>
#include <string.h>

#include <vector>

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

// Lines copied together: each line lands at its own step, whatever its
// start's placement (which changes from line to line when a line is an odd
// number of cells), with the source lines back to back or further apart,
// the target lines going up or down in memory; nothing beside them changes.
TEST(CellCopyTest, CopyLinesPutsEveryLineAtItsStep)
    {
    const unsigned int KLines = 5;
    const unsigned int KCounts[] = {1, 2, 3, 7, 8, 9, 17, 19, 38};
    const int KStepPads[] = {4, 6, 8, 9};
    for (unsigned int tmpToShift = 0; tmpToShift < 2; ++tmpToShift)
        for (unsigned int tmpFromShift = 0; tmpFromShift < 2; ++tmpFromShift)
            for (unsigned int tmpCount : KCounts)
                for (unsigned int tmpFromPad = 0; tmpFromPad < 2; ++tmpFromPad)
                    for (int tmpPad : KStepPads)
                        for (int tmpDirection : {1, -1})
                            {
                            SCOPED_TRACE(testing::Message() << tmpCount << " cells, target +" << tmpToShift * 2
                                                            << ", source +" << tmpFromShift * 2 << ", source pad "
                                                            << tmpFromPad << ", step pad " << tmpPad << " x "
                                                            << tmpDirection);
                            const size_t tmpFromStep = tmpCount + tmpFromPad;
                            alignas(8) uint16_t tmpFrom[KLines * (KMost + 2) + 8];
                            for (size_t tmpIndex = 0; tmpIndex < sizeof(tmpFrom) / 2; ++tmpIndex)
                                {
                                tmpFrom[tmpIndex] = static_cast<uint16_t>(0x2000 + tmpIndex * 13);
                                }
                            const ptrdiff_t tmpStep = tmpDirection * (static_cast<ptrdiff_t>(tmpCount) * 2 + tmpPad);
                            alignas(8) unsigned char tmpTo[KLines * (2 * KMost + 16) + 32];
                            memset(tmpTo, KUntouched, sizeof(tmpTo));
                            const ptrdiff_t tmpFirst =
                                16 + 2 * tmpToShift + (tmpDirection < 0 ? -tmpStep * (KLines - 1) : 0);
                            const uint16_t* const tmpSource = tmpFrom + 2 + tmpFromShift;
                            CopyLines(reinterpret_cast<char*>(tmpTo + tmpFirst), tmpStep, tmpSource, tmpFromStep,
                                      tmpCount, KLines);
                            std::vector<int> tmpWanted(sizeof(tmpTo), KUntouched);
                            for (unsigned int tmpLine = 0; tmpLine < KLines; ++tmpLine)
                                {
                                const unsigned char* tmpLineBytes =
                                    reinterpret_cast<const unsigned char*>(tmpSource + tmpLine * tmpFromStep);
                                for (unsigned int tmpByte = 0; tmpByte < 2 * tmpCount; ++tmpByte)
                                    {
                                    tmpWanted[tmpFirst + tmpLine * tmpStep + tmpByte] = tmpLineBytes[tmpByte];
                                    }
                                }
                            for (size_t tmpIndex = 0; tmpIndex < sizeof(tmpTo); ++tmpIndex)
                                {
                                ASSERT_EQ(tmpWanted[tmpIndex], tmpTo[tmpIndex]) << "byte " << tmpIndex;
                                }
                            }
    }

// A picture's runs copied line after line: a line without runs, runs of one
// cell, runs at odd and even starts, long ones, the packed pixels starting
// on a word boundary or 2 bytes past one, the target lines 2 bytes off a
// boundary or not, going up or down in memory, or an odd step (every other
// line on odd addresses); each run lands at its start in its line, nothing
// else changes.
TEST(CellCopyTest, CopyRunsPutsEveryRunAtItsPlace)
    {
    const std::vector<std::vector<TCellRun>> KLines = {
        {{0, 1}, {2, 3}, {7, 19}},
        {},
        {{1, 38}},
        {{0, 9}, {10, 1}, {12, 17}, {30, 2}},
        {{3, 8}, {13, 7}},
        {{5, 1}},
    };
    std::vector<TCellRun> tmpRuns;
    std::vector<unsigned int> tmpIndex = {0};
    for (const auto& tmpLine : KLines)
        {
        tmpRuns.insert(tmpRuns.end(), tmpLine.begin(), tmpLine.end());
        tmpIndex.push_back(static_cast<unsigned int>(tmpRuns.size()));
        }
    const unsigned int KLineCells = 44;
    for (unsigned int tmpToShift = 0; tmpToShift < 2; ++tmpToShift)
        for (unsigned int tmpFromShift = 0; tmpFromShift < 2; ++tmpFromShift)
            for (unsigned int tmpFirstLine = 0; tmpFirstLine < 2; ++tmpFirstLine)
                for (int tmpStepBytes : {2 * 44 + 4, 2 * 44 + 6, -(2 * 44 + 8), 2 * 44 + 3})
                    {
                    SCOPED_TRACE(testing::Message() << "target +" << tmpToShift * 2 << ", pixels +" << tmpFromShift * 2
                                                    << ", from line " << tmpFirstLine << ", step " << tmpStepBytes);
                    alignas(8) uint16_t tmpPixels[256];
                    for (unsigned int tmpAt = 0; tmpAt < 256; ++tmpAt)
                        {
                        tmpPixels[tmpAt] = static_cast<uint16_t>(0x3000 + tmpAt * 11);
                        }
                    const unsigned int tmpLines = static_cast<unsigned int>(KLines.size()) - tmpFirstLine;
                    alignas(8) unsigned char tmpTo[8 * (2 * KLineCells + 8) + 64];
                    memset(tmpTo, KUntouched, sizeof(tmpTo));
                    const ptrdiff_t tmpFirst =
                        32 + 2 * tmpToShift + (tmpStepBytes < 0 ? -tmpStepBytes * static_cast<ptrdiff_t>(tmpLines - 1) : 0);
                    const uint16_t* const tmpSource = tmpPixels + 2 + tmpFromShift;
                    CopyRuns(reinterpret_cast<char*>(tmpTo + tmpFirst), tmpStepBytes, tmpRuns.data() + tmpIndex[tmpFirstLine],
                             tmpIndex.data() + tmpFirstLine + 1, tmpLines, tmpSource, tmpRuns.data());
                    std::vector<int> tmpWanted(sizeof(tmpTo), KUntouched);
                    const unsigned char* tmpNext = reinterpret_cast<const unsigned char*>(tmpSource);
                    for (unsigned int tmpLine = 0; tmpLine < tmpLines; ++tmpLine)
                        for (const TCellRun& tmpRun : KLines[tmpFirstLine + tmpLine])
                            for (unsigned int tmpByte = 0; tmpByte < 2u * tmpRun.iLength; ++tmpByte)
                                {
                                tmpWanted[tmpFirst + static_cast<ptrdiff_t>(tmpLine) * tmpStepBytes + 2 * tmpRun.iStart + tmpByte] = *tmpNext++;
                                }
                    for (size_t tmpAt = 0; tmpAt < sizeof(tmpTo); ++tmpAt)
                        {
                        ASSERT_EQ(tmpWanted[tmpAt], tmpTo[tmpAt]) << "byte " << tmpAt;
                        }
                    }
    }
}
