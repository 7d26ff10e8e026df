#ifndef FIELDMARK_TESTS_APP_APPTESTSUPPORT_H
#define FIELDMARK_TESTS_APP_APPTESTSUPPORT_H

#include <stdint.h>

#include <string>

#include "BmpWriter.h"
#include "FrameBufferStandIn.h"
#include "TestSupport.h"

// The frame-buffer stand-in of a aWidth x aHeight 16-bit screen and its
// geometry files, so the display code finds a device under the root.
inline void WriteFrameBuffer(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    WriteFrameBufferStandIn(aRoot.Path(), static_cast<unsigned int>(aWidth), static_cast<unsigned int>(aHeight));
    }

#endif
