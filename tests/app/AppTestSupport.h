#ifndef FIELDMARK_TESTS_APP_APPTESTSUPPORT_H
#define FIELDMARK_TESTS_APP_APPTESTSUPPORT_H

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "BmpWriter.h"
#include "DeviceTree.h"
#include "TestSupport.h"
#include "app/AppState.h"
#include "app/MenuTable.h"
#include "dava/CVirtualScreen.h"

// The message folder and a touch FIFO under aRoot, the FIFO opened for
// writing (read-write, so that neither end waits): the descriptor that feeds
// the program's one input reader.
inline int MakeTouchWriter(const TTempRoot& aRoot)
    {
    aRoot.MakeDir(KSdkMessageFolder);
    aRoot.MakeDir("/dev");
    mkfifo(aRoot.HostPath(KTouchDevice).c_str(), 0600);
    return open(aRoot.HostPath(KTouchDevice).c_str(), O_RDWR | O_NONBLOCK);
    }

// The session as the touch loop leaves it after Gatso, 30 mph, This side.
inline void ChooseGatso30ThisSide()
    {
    gSession.iTypeValue = 1;
    SetMenuText(gSession.iTypeLabel, "Gatso");
    gSession.iSpeedValue = 2;
    SetMenuText(gSession.iSpeedLabel, "30 mph");
    gSession.iDirectionValue = 0;
    gSession.iPage = 5;
    gSession.iSelection = 1;
    }

// The frame-buffer stand-in of a aWidth x aHeight 16-bit screen and its
// geometry files, so the display code finds a device under the root.
inline void WriteFrameBuffer(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    WriteFrameBufferStandIn(aRoot.Path(), static_cast<unsigned int>(aWidth), static_cast<unsigned int>(aHeight));
    }

// FNV-1a, 64 bits, over the virtual screen's bytes: one number a frame.
inline uint64_t HashScreen()
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    const unsigned char* tmpBytes = reinterpret_cast<const unsigned char*>(tmpScreen.GetScreenBuffer());
    const size_t tmpSize = static_cast<size_t>(tmpScreen.GetWidth()) * tmpScreen.GetHeight() * 2;
    uint64_t tmpHash = 14695981039346656037ull;
    for (size_t tmpI = 0; tmpI < tmpSize; ++tmpI)
        {
        tmpHash = (tmpHash ^ tmpBytes[tmpI]) * 1099511628211ull;
        }
    return tmpHash;
    }

#endif
