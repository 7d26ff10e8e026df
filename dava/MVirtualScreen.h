#ifndef FIELDMARK_DAVA_MVIRTUALSCREEN_H
#define FIELDMARK_DAVA_MVIRTUALSCREEN_H

#include "dava/MFrameBuffer.h"

// An off-screen drawing surface with the geometry and layout of the device;
// nothing reaches the display until UpdateScreen.
class MVirtualScreen : public MFrameBuffer
    {
public:
    virtual ~MVirtualScreen() {}
    // Copies the off-screen pixels to the device; with aCheckOwner only while
    // this process owns the user interface.
    virtual void UpdateScreen(bool aCheckOwner) = 0;
    // Copies the device memory into the off-screen pixels, unconverted.
    virtual void CopyFromScreen(bool aCheckOwner) = 0;
    // The device's own pixel memory.
    virtual char* GetDeviceBuffer() = 0;
    };

#endif
