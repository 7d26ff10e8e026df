#ifndef FIELDMARK_TESTS_DAVA_BMPFIXTURE_H
#define FIELDMARK_TESTS_DAVA_BMPFIXTURE_H

// BMP files for the display tests (written by BmpWriter.h), opened as the
// decoder takes them, and the 16-bit device frame buffer that images are
// made for.

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "DeviceTree.h"
#include "TMemoryFrameBuffer.h"
#include "TestSupport.h"
#include "dava/CGOFrameBufferImpl.h"
#include "dava/MFrameBuffer.h"
#include "lib/DeviceRoot.h"

// Writes aBytes to a fresh file in aDir and opens it for reading.
inline int OpenBytes(const TTempDir& aDir, const std::string& aBytes)
    {
    static int sCounter = 0;
    const std::string tmpPath = aDir.Join("image" + std::to_string(++sCounter) + ".bmp");
    WriteWholeFile(tmpPath, aBytes);
    return open(tmpPath.c_str(), O_RDONLY);
    }

inline bool IsClosed(int aFile)
    {
    return fcntl(aFile, F_GETFD) == -1;
    }

// Images take their depth from the device frame buffer: makes it, once, on
// a 320 x 240 stand-in in a temporary root of its own, then clears the root.
inline void EnsureDeviceFrameBuffer()
    {
    static TTempDir sRoot;
    static bool sMade = false;
    if (sMade)
        {
        return;
        }
    sMade = true;
    WriteFrameBufferStandIn(sRoot.Path(), 320, 240);
    const TDeviceRootScope tmpScope(sRoot.Path().c_str());
    GetFrameBuffer();
    }

#endif
