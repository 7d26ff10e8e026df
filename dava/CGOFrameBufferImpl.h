#ifndef FIELDMARK_DAVA_CGOFRAMEBUFFERIMPL_H
#define FIELDMARK_DAVA_CGOFRAMEBUFFERIMPL_H

#include "dava/MFrameBuffer.h"

// The Linux frame-buffer device, opened and mapped shared. The screen is
// treated as landscape (width the larger resolution) and the memory holds it
// column by column: run aX is column aX, from y = height - 1 down to y = 0.
// A device that scans in portrait with padded scan lines keeps each run at
// the start of its scan line.
class CGOFrameBufferImpl : public MFrameBuffer
    {
public:
    CGOFrameBufferImpl(const char* aFBDeviceName);
    virtual ~CGOFrameBufferImpl();

    bool IsInitialised();
    // Why the device cannot serve as the screen (one line, no line end);
    // "" when it is initialised.
    const char* Problem() const;

    virtual char* GetScreenBuffer();
    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual unsigned int GetBitsPerPixel();
    virtual unsigned int GetPixelOffset(unsigned int aX, unsigned int aY);

private:
    CGOFrameBufferImpl(const CGOFrameBufferImpl&);
    CGOFrameBufferImpl& operator=(const CGOFrameBufferImpl&);

    bool ReadScreenInfo(const char* aFBDeviceName, unsigned int& aXRes, unsigned int& aYRes, unsigned int& aLineLength);
    size_t MappingLength() const;
    bool ReadFallbackScreenInfo(const char* aFBDeviceName, unsigned int& aXRes, unsigned int& aYRes);
    bool CanServe(const char* aFBDeviceName);
    void MapDevice(const char* aFBDeviceName);
    void Refuse(const char* aFBDeviceName, const char* aMessage, const char* aFormat, ...)
        __attribute__((format(printf, 4, 5)));

private:
    int iDevice;
    char* iScreenBuffer;
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    unsigned int iBytesPerPixel;
    // Bytes from the start of one column to the next: the height's worth of
    // pixels, or the device's padded scan line when its columns are scan lines.
    unsigned int iColumnStep;
    char iProblem[128];
    };

// The program's one frame buffer on "/dev/fb", made on the first call (so
// under a device root, after the root is set) and destroyed at exit.
CGOFrameBufferImpl& GetFrameBuffer();

// Geometry of a frame-buffer stand-in that is a regular file, as Linux
// publishes it for fb0: "xres,yres\n" in virtual_size and "16\n" in
// bits_per_pixel under /sys/class/graphics/fb0/ (device paths). False when a
// file is missing or malformed or the values are out of range.
bool ReadFrameBufferGeometryFiles(unsigned int& aXRes, unsigned int& aYRes, unsigned int& aBitsPerPixel);

#endif
