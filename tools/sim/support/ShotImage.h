#ifndef FIELDMARK_TOOLS_SIM_SHOTIMAGE_H
#define FIELDMARK_TOOLS_SIM_SHOTIMAGE_H

#include <stddef.h>

// Screenshots of the frame-buffer stand-in of the current device root: the
// screen as the user sees it, upright, width x height (landscape), whatever
// the memory layout of the device model.

// Bytes of one 8-bit red, green, blue pixel in an upright image.
const int KShotBytesPerPixel = 3;

// Reads "/dev/fb" of the current root with its geometry and model and fills
// aRgb (at least aWidth * aHeight * 3 bytes once the size is known, so call
// with null first to learn it). Returns false with a one-line reason in
// aError (aErrorSize bytes) when the stand-in is missing or malformed.
bool ReadScreenShot(unsigned char* aRgb, size_t aRgbSize, unsigned int& aWidth, unsigned int& aHeight, char* aError,
                    int aErrorSize);

// Writes the current root's screen to aPngPath (a host path). Returns false
// with a one-line reason in aError; a half-written file is removed.
bool WriteScreenShot(const char* aPngPath, char* aError, int aErrorSize);

// Writes aWidth x aHeight pixels of 8-bit red, green, blue to aPngPath (a
// host path). Returns false with a one-line reason; a half-written file is
// removed.
bool WritePngFile(const char* aPngPath, const unsigned char* aRgb, unsigned int aWidth, unsigned int aHeight,
                  char* aError, int aErrorSize);

// RGB565 expanded to 8 bits per channel by bit replication.
void ExpandRGB565(unsigned int aPixel, unsigned char* aRgb);

#endif
