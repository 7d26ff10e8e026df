/*
 * Checks a surface's two descriptions of its memory against each other: the origin and steps for
 * walking it, and the offset it computes per pixel.
 */
#ifndef FIELDMARK_TESTS_SURFACESTEPS_H
#define FIELDMARK_TESTS_SURFACESTEPS_H

#include <gtest/gtest.h>

#include <stddef.h>

#include "dava/MFrameBuffer.h"

// Success when aSurface gives its steps and they place every pixel where its
// GetPixelOffset does, over its own buffer and size.
inline ::testing::AssertionResult StepsMatchPixelOffsets(MFrameBuffer& aSurface)
    {
    TSurfaceSteps tmpSteps;
    if (!aSurface.GetSteps(tmpSteps))
        {
        return ::testing::AssertionFailure() << "no steps";
        }
    // Compared first because the loops below take their bounds from the steps; a width of 0 would
    // otherwise pass without checking a pixel.
    if (tmpSteps.iPixels != aSurface.GetScreenBuffer() || tmpSteps.iWidth != aSurface.GetWidth() ||
        tmpSteps.iHeight != aSurface.GetHeight())
        {
        return ::testing::AssertionFailure() << "steps over another buffer or size";
        }
    for (unsigned int tmpX = 0; tmpX < tmpSteps.iWidth; ++tmpX)
        {
        for (unsigned int tmpY = 0; tmpY < tmpSteps.iHeight; ++tmpY)
            {
            // Steps are in bytes and may be negative: a column layout 4 high with 2-byte pixels
            // has origin 6, column step 8 and row step -2, so pixel (1,2) is at 6 + 8 - 4 = 10.
            const ptrdiff_t tmpStepped = tmpSteps.iOrigin + tmpX * tmpSteps.iColumnStep + tmpY * tmpSteps.iRowStep;
            if (static_cast<ptrdiff_t>(aSurface.GetPixelOffset(tmpX, tmpY)) != tmpStepped)
                {
                return ::testing::AssertionFailure() << "pixel " << tmpX << "," << tmpY << " at " << tmpStepped;
                }
            }
        }
    return ::testing::AssertionSuccess();
    }

#endif
