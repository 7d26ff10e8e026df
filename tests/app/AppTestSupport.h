#ifndef FIELDMARK_TESTS_APP_APPTESTSUPPORT_H
#define FIELDMARK_TESTS_APP_APPTESTSUPPORT_H

#include <stdint.h>

#include <string>

#include "BmpWriter.h"
#include "TestSupport.h"

// The frame-buffer stand-in of a aWidth x aHeight 16-bit screen and its
// geometry files, so the display code finds a device under the root.
inline void WriteFrameBuffer(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    aRoot.WriteFile(KFrameBufferDevice, std::string(static_cast<size_t>(aWidth) * aHeight * 2, '\0'));
    aRoot.WriteFile(KFrameBufferVirtualSizeFile,
                    std::to_string(aWidth) + "," + std::to_string(aHeight) + "\n");
    aRoot.WriteFile(KFrameBufferBitsPerPixelFile, "16\n");
    }

#endif
