#include "tools/sim/support/ShotImage.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#if defined(FIELDMARK_HAVE_PNG)
#include <png.h>
#endif

#include "dava/CGOFrameBufferImpl.h"
#include "dava/CVirtualScreen.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

namespace
{

// The model number of the root, read the way the device program reads it
// but without its messages: missing or malformed selects model 7.
int ReadModel()
    {
    FILE* tmpFile = fopen(TDevicePath(KModelIdFile).Ptr(), "r");
    if (tmpFile == nullptr)
        {
        return EModelColumns;
        }
    int tmpModel = EModelColumns;
    // A number followed by other text still counts ("3x" reads as 3); an empty file or one that
    // starts with letters falls back to the default.
    if (fscanf(tmpFile, "%d", &tmpModel) != 1)
        {
        tmpModel = EModelColumns;
        }
    fclose(tmpFile);
    return tmpModel;
    }

// Reads exactly aSize bytes from the start of the stand-in.
bool ReadFrameBufferMemory(std::vector<char>& aMemory, size_t aSize, char* aError, int aErrorSize)
    {
    const TDevicePath tmpDevicePath(KFrameBufferDevice);
    const char* tmpPath = tmpDevicePath.Ptr();
    FILE* tmpFile = fopen(tmpPath, "rb");
    if (tmpFile == nullptr)
        {
        snprintf(aError, aErrorSize, "cannot open the frame buffer %s: %s", tmpPath, strerror(errno));
        return false;
        }
    aMemory.resize(aSize);
    // A shorter file is refused, a longer one accepted with its tail ignored; 320x240 at two bytes
    // a pixel needs 153600 bytes.
    const size_t tmpRead = fread(aMemory.data(), 1, aSize, tmpFile);
    fclose(tmpFile);
    if (tmpRead != aSize)
        {
        snprintf(aError, aErrorSize, "the frame buffer %s holds %zu bytes, the screen needs %zu", tmpPath, tmpRead,
                 aSize);
        return false;
        }
    return true;
    }

#if defined(FIELDMARK_HAVE_PNG)
// Kept free of objects with destructors: libpng leaves it by longjmp on error.
bool EncodePng(FILE* aFile, const unsigned char* aRgb, unsigned int aWidth, unsigned int aHeight)
    {
    png_structp tmpPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (tmpPng == nullptr)
        {
        return false;
        }
    png_infop tmpInfo = png_create_info_struct(tmpPng);
    if (tmpInfo == nullptr)
        {
        png_destroy_write_struct(&tmpPng, nullptr);
        return false;
        }
    // Errors in the libpng calls below come back here with a nonzero value, so this must precede
    // them. Both pointers are set before it and unchanged after it, which keeps them valid for the
    // cleanup.
    if (setjmp(png_jmpbuf(tmpPng)))
        {
        png_destroy_write_struct(&tmpPng, &tmpInfo);
        return false;
        }
    png_init_io(tmpPng, aFile);
    png_set_IHDR(tmpPng, tmpInfo, aWidth, aHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(tmpPng, tmpInfo);
    for (unsigned int tmpY = 0; tmpY < aHeight; ++tmpY)
        {
        png_write_row(tmpPng, aRgb + static_cast<size_t>(tmpY) * aWidth * KShotBytesPerPixel);
        }
    png_write_end(tmpPng, nullptr);
    png_destroy_write_struct(&tmpPng, &tmpInfo);
    return true;
    }
#endif
}

// The top bits of each channel refill its low end, so full scale reaches 255: red 31 gives 248 | 7
// = 255, green 32 gives 128 | 2 = 130. Bits of aPixel above the low 16 are ignored.
void ExpandRGB565(unsigned int aPixel, unsigned char* aRgb)
    {
    const unsigned int tmpRed = (aPixel >> 11) & 0x1Fu;
    const unsigned int tmpGreen = (aPixel >> 5) & 0x3Fu;
    const unsigned int tmpBlue = aPixel & 0x1Fu;
    aRgb[0] = static_cast<unsigned char>((tmpRed << 3) | (tmpRed >> 2));
    aRgb[1] = static_cast<unsigned char>((tmpGreen << 2) | (tmpGreen >> 4));
    aRgb[2] = static_cast<unsigned char>((tmpBlue << 3) | (tmpBlue >> 2));
    }

bool ReadScreenShot(unsigned char* aRgb, size_t aRgbSize, unsigned int& aWidth, unsigned int& aHeight, char* aError,
                    int aErrorSize)
    {
    unsigned int tmpXRes = 0;
    unsigned int tmpYRes = 0;
    unsigned int tmpBits = 0;
    if (!ReadFrameBufferGeometryFiles(tmpXRes, tmpYRes, tmpBits))
        {
        snprintf(aError, aErrorSize, "cannot read the screen geometry from %s", TDevicePath(KFrameBufferInfoFolder).Ptr());
        return false;
        }
    // The steps below count two bytes a pixel and split them as 5, 6 and 5 bits, so other depths
    // stop here.
    if (tmpBits != 16)
        {
        snprintf(aError, aErrorSize, "the frame buffer has %u bits per pixel; only 16 is supported", tmpBits);
        return false;
        }
    // The screen is landscape: width the larger resolution.
    aWidth = tmpXRes > tmpYRes ? tmpXRes : tmpYRes;
    // The smaller resolution, whichever way round the files give them: 240 by 320 also becomes
    // 320x240.
    aHeight = tmpXRes > tmpYRes ? tmpYRes : tmpXRes;
    const size_t tmpPixels = static_cast<size_t>(aWidth) * aHeight;
    // The size query ends before the frame buffer is opened, so its success does not mean that the
    // pixels can be read.
    if (aRgb == nullptr)
        {
        return true;
        }
    if (aRgbSize < tmpPixels * KShotBytesPerPixel)
        {
        snprintf(aError, aErrorSize, "the image buffer is too small for %ux%u", aWidth, aHeight);
        return false;
        }
    std::vector<char> tmpMemory;
    if (!ReadFrameBufferMemory(tmpMemory, tmpPixels * 2, aError, aErrorSize))
        {
        return false;
        }
    // Row models hold the screen row by row already; the others column by column.
    std::vector<char> tmpRows;
    // Points at whichever buffer holds the rows; both vectors live until the function returns.
    const char* tmpRowPixels = tmpMemory.data();
    if (!IsRowLayoutModel(ReadModel()))
        {
        tmpRows.resize(tmpMemory.size());
        ColumnsToRows(tmpMemory.data(), tmpRows.data(), aWidth, aHeight);
        tmpRowPixels = tmpRows.data();
        }
    const unsigned char* tmpBytes = reinterpret_cast<const unsigned char*>(tmpRowPixels);
    for (size_t tmpIndex = 0; tmpIndex < tmpPixels; ++tmpIndex)
        {
        // Low byte first, whatever the host's byte order: bytes 0x1F, 0xF8 give 0xF81F, which
        // expands to 255, 0, 255. The unsigned view keeps 0xF8 from being sign-extended.
        const unsigned int tmpPixel = tmpBytes[2 * tmpIndex] | (static_cast<unsigned int>(tmpBytes[2 * tmpIndex + 1]) << 8);
        ExpandRGB565(tmpPixel, aRgb + tmpIndex * KShotBytesPerPixel);
        }
    return true;
    }

bool WriteScreenShot(const char* aPngPath, char* aError, int aErrorSize)
    {
#if defined(FIELDMARK_HAVE_PNG)
    unsigned int tmpWidth = 0;
    unsigned int tmpHeight = 0;
    if (!ReadScreenShot(nullptr, 0, tmpWidth, tmpHeight, aError, aErrorSize))
        {
        return false;
        }
    std::vector<unsigned char> tmpRgb(static_cast<size_t>(tmpWidth) * tmpHeight * KShotBytesPerPixel);
    // The geometry is read anew here; had it grown since the first call, the size check would
    // refuse the buffer.
    if (!ReadScreenShot(tmpRgb.data(), tmpRgb.size(), tmpWidth, tmpHeight, aError, aErrorSize))
        {
        return false;
        }
    // The target is opened only after the screen has been read, so a failed read leaves an
    // existing PNG untouched.
    return WritePngFile(aPngPath, tmpRgb.data(), tmpWidth, tmpHeight, aError, aErrorSize);
#else
    (void)aPngPath;
    snprintf(aError, aErrorSize, "this build has no PNG support (libpng was not found)");
    return false;
#endif
    }

bool WritePngFile(const char* aPngPath, const unsigned char* aRgb, unsigned int aWidth, unsigned int aHeight,
                  char* aError, int aErrorSize)
    {
#if defined(FIELDMARK_HAVE_PNG)
    FILE* tmpFile = fopen(aPngPath, "wb");
    if (tmpFile == nullptr)
        {
        snprintf(aError, aErrorSize, "cannot write %s: %s", aPngPath, strerror(errno));
        return false;
        }
    const bool tmpEncoded = EncodePng(tmpFile, aRgb, aWidth, aHeight);
    // Closing flushes the last buffered bytes, so a full disk may show up only here; the file is
    // closed whether or not encoding worked.
    const bool tmpClosed = fclose(tmpFile) == 0;
    if (!tmpEncoded || !tmpClosed)
        {
        remove(aPngPath);
        snprintf(aError, aErrorSize, "cannot write %s: the PNG could not be completed", aPngPath);
        return false;
        }
    return true;
#else
    (void)aPngPath;
    (void)aRgb;
    (void)aWidth;
    (void)aHeight;
    snprintf(aError, aErrorSize, "this build has no PNG support (libpng was not found)");
    return false;
#endif
    }
