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
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "dava/CVirtualScreen.h"

// The menu pages that the tests of one program lay out, fill and draw with,
// as the application builds its own at start-up.
inline CMenuPages& TestPages()
    {
    static CMenuPages sPages;
    return sPages;
    }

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
inline void ChooseGatso30ThisSide(TSessionState& aSession)
    {
    aSession.iTypeValue = 1;
    SetMenuText(aSession.iTypeLabel, "Gatso");
    aSession.iSpeedValue = 2;
    SetMenuText(aSession.iSpeedLabel, "30 mph");
    aSession.iDirectionValue = 0;
    aSession.iPage = 5;
    aSession.iSelection = 1;
    }

// The frame-buffer stand-in of a aWidth x aHeight 16-bit screen and its
// geometry files, so the display code finds a device under the root.
inline void WriteFrameBuffer(const TTempRoot& aRoot, int aWidth, int aHeight)
    {
    WriteFrameBufferStandIn(aRoot.Path(), static_cast<unsigned int>(aWidth), static_cast<unsigned int>(aHeight));
    }

// FNV-1a, 64 bits, over the virtual screen's pixels, low byte first, in
// the column layout's order (column x from y = height - 1 down to 0)
// whatever layout the screen keeps: one number a frame, the same on every
// device model.
inline uint64_t HashScreen()
    {
    CVirtualScreen& tmpScreen = GetVirtualScreen();
    uint64_t tmpHash = 14695981039346656037ull;
    for (unsigned int tmpX = 0; tmpX < tmpScreen.GetWidth(); ++tmpX)
        {
        for (unsigned int tmpY = tmpScreen.GetHeight(); tmpY-- > 0;)
            {
            const unsigned int tmpPixel = tmpScreen.GetPixel(tmpX, tmpY);
            tmpHash = (tmpHash ^ (tmpPixel & 0xFFu)) * 1099511628211ull;
            tmpHash = (tmpHash ^ (tmpPixel >> 8)) * 1099511628211ull;
            }
        }
    return tmpHash;
    }

#endif
