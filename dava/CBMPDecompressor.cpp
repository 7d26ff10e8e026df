#include "dava/CBMPDecompressor.h"

#include <errno.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "lib/ContractCheck.h"

namespace
{
const unsigned int KHeaderSize = 54;
const unsigned int KInfoHeaderSize = 40;
const unsigned int KSignature = 0x4D42;
// No buffer of a bitmap, nor the image made from it, may exceed this: every
// size then fits a 32-bit size_t and int on the device.
const uint64_t KMaxBitmapBytes = 0x7FFFFFFFu;

unsigned int ReadUnsigned16(const unsigned char* aBytes)
    {
    return static_cast<unsigned int>(aBytes[0]) | (static_cast<unsigned int>(aBytes[1]) << 8);
    }

uint32_t ReadUnsigned32(const unsigned char* aBytes)
    {
    return static_cast<uint32_t>(aBytes[0]) | (static_cast<uint32_t>(aBytes[1]) << 8) |
           (static_cast<uint32_t>(aBytes[2]) << 16) | (static_cast<uint32_t>(aBytes[3]) << 24);
    }

// Reads up to aSize bytes, retrying short reads; returns the bytes read.
uint64_t ReadFully(int aFile, unsigned char* aBuffer, uint64_t aSize)
    {
    uint64_t tmpDone = 0;
    while (tmpDone < aSize)
        {
        ssize_t tmpRead = read(aFile, aBuffer + tmpDone, static_cast<size_t>(aSize - tmpDone));
        if (tmpRead < 0 && errno == EINTR)
            {
            continue;
            }
        if (tmpRead <= 0)
            {
            break;
            }
        tmpDone += static_cast<uint64_t>(tmpRead);
        }
    return tmpDone;
    }

uint64_t StrideOf(uint64_t aWidth, uint64_t aBitsPerPixel)
    {
    return ((aWidth * aBitsPerPixel + 31) / 32) * 4;
    }
}

CBMPDecompressor::CBMPDecompressor()
    : iWidth(0), iHeight(0), iBitsPerPixel(0), iPalette(nullptr), iBitmapBuffer(nullptr),
      iDecodedLine(nullptr), iPaletteSize(0)
    {
    }

CBMPDecompressor::~CBMPDecompressor()
    {
    Release();
    }

bool CBMPDecompressor::Release()
    {
    delete[] iPalette;
    delete[] iBitmapBuffer;
    delete[] iDecodedLine;
    iPalette = nullptr;
    iBitmapBuffer = nullptr;
    iDecodedLine = nullptr;
    iPaletteSize = 0;
    iWidth = 0;
    iHeight = 0;
    iBitsPerPixel = 0;
    return false;
    }

bool CBMPDecompressor::Fail(int aFile)
    {
    Release();
    close(aFile);
    return false;
    }

unsigned int CBMPDecompressor::GetStride() const
    {
    return static_cast<unsigned int>(StrideOf(iWidth, iBitsPerPixel));
    }

bool CBMPDecompressor::Initisalize(int aFile)
    {
    if (aFile < 0)
        {
        return Release();
        }
    Release();
    unsigned char tmpHeader[KHeaderSize];
    if (lseek(aFile, 0, SEEK_SET) != 0 || ReadFully(aFile, tmpHeader, KHeaderSize) != KHeaderSize)
        {
        return Fail(aFile);
        }
    if (ReadUnsigned16(tmpHeader) != KSignature || ReadUnsigned32(tmpHeader + 14) != KInfoHeaderSize)
        {
        return Fail(aFile);
        }
    // A negative height marks a top-down bitmap and a negative width is no
    // bitmap at all; neither is read.
    const int32_t tmpSignedWidth = static_cast<int32_t>(ReadUnsigned32(tmpHeader + 18));
    const int32_t tmpSignedHeight = static_cast<int32_t>(ReadUnsigned32(tmpHeader + 22));
    if (tmpSignedWidth < 0 || tmpSignedHeight < 0)
        {
        return Fail(aFile);
        }
    const uint64_t tmpWidth = static_cast<uint32_t>(tmpSignedWidth) & 0xFFFFu;
    const uint64_t tmpHeight = static_cast<uint32_t>(tmpSignedHeight) & 0xFFFFu;
    const uint64_t tmpBitsPerPixel = ReadUnsigned16(tmpHeader + 28);
    const uint64_t tmpDataOffset = ReadUnsigned32(tmpHeader + 10);

    // Everything the header claims must lie inside the file before anything
    // is allocated for it: the palette ends at the data offset, and the pixel
    // rows (the last one's padding may be missing) follow it.
    struct stat tmpStat;
    if (fstat(aFile, &tmpStat) != 0 || tmpStat.st_size < 0)
        {
        return Fail(aFile);
        }
    const uint64_t tmpFileSize = static_cast<uint64_t>(tmpStat.st_size);
    const uint64_t tmpStride = StrideOf(tmpWidth, tmpBitsPerPixel);
    const uint64_t tmpPixelBytes = tmpStride * tmpHeight;
    const uint64_t tmpUsedBytes =
        tmpHeight == 0 ? 0 : tmpStride * (tmpHeight - 1) + (tmpWidth * tmpBitsPerPixel + 7) / 8;
    if (tmpDataOffset < KHeaderSize || tmpDataOffset > tmpFileSize ||
        tmpUsedBytes > tmpFileSize - tmpDataOffset)
        {
        return Fail(aFile);
        }
    if (tmpPixelBytes > KMaxBitmapBytes || tmpWidth * tmpHeight * 2 > KMaxBitmapBytes)
        {
        return Fail(aFile);
        }

    iWidth = static_cast<unsigned int>(tmpWidth);
    iHeight = static_cast<unsigned int>(tmpHeight);
    iBitsPerPixel = static_cast<unsigned int>(tmpBitsPerPixel);
    // Zeroed, so padding left out of the file reads as zeros.
    iBitmapBuffer = new (std::nothrow) unsigned char[static_cast<size_t>(tmpPixelBytes)]();
    FM_CHECK(__null != iBitmapBuffer);

    if (iBitsPerPixel == 4 || iBitsPerPixel == 8)
        {
        iPaletteSize = static_cast<unsigned int>(tmpDataOffset - KHeaderSize);
        iPalette = new (std::nothrow) unsigned char[iPaletteSize];
        FM_CHECK(__null != iPalette);
        if (ReadFully(aFile, iPalette, iPaletteSize) != iPaletteSize)
            {
            return Fail(aFile);
            }
        }

    // A 1-bit row keeps its packed bits; a partly used last byte is kept too.
    const size_t tmpLineSize = IsMonochome() ? (iWidth + 7) / 8 : static_cast<size_t>(iWidth) * 3;
    iDecodedLine = new (std::nothrow) unsigned char[tmpLineSize];
    FM_CHECK(__null != iDecodedLine);

    if (lseek(aFile, static_cast<off_t>(tmpDataOffset), SEEK_SET) != static_cast<off_t>(tmpDataOffset))
        {
        return Fail(aFile);
        }
    ReadFully(aFile, iBitmapBuffer, tmpPixelBytes);
    close(aFile);
    return true;
    }

unsigned int CBMPDecompressor::GetWidth()
    {
    return iWidth;
    }

unsigned int CBMPDecompressor::GetHeight()
    {
    return iHeight;
    }

bool CBMPDecompressor::IsMonochome()
    {
    return iBitsPerPixel == 1;
    }

void* CBMPDecompressor::DecompressLine(unsigned int aLineNumber)
    {
    FM_CHECK(aLineNumber < iHeight);
    FM_CHECK(__null != iDecodedLine);
    FM_CHECK(__null != iBitmapBuffer);
    const size_t tmpRow = iHeight - aLineNumber - 1;
    const unsigned char* tmpSource = iBitmapBuffer + tmpRow * GetStride();
    switch (iBitsPerPixel)
        {
        case 24:
            DecodeRgbLine(tmpSource);
            break;
        case 16:
            DecodeRgb555Line(tmpSource);
            break;
        case 8:
        case 4:
            DecodePaletteLine(tmpSource);
            break;
        case 1:
            DecodeMonochromeLine(tmpSource);
            break;
        default:
            FM_CHECK(false);
        }
    return iDecodedLine;
    }

void CBMPDecompressor::DecodeRgbLine(const unsigned char* aRow)
    {
    unsigned char* tmpOut = iDecodedLine;
    for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX, aRow += 3, tmpOut += 3)
        {
        tmpOut[0] = aRow[2];
        tmpOut[1] = aRow[1];
        tmpOut[2] = aRow[0];
        }
    }

// 16-bit pixels are read as 5-5-5 (bits 14-10 red, 9-5 green, 4-0 blue),
// each component widened to 8 bits by repeating its top bits.
void CBMPDecompressor::DecodeRgb555Line(const unsigned char* aRow)
    {
    unsigned char* tmpOut = iDecodedLine;
    for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX, aRow += 2, tmpOut += 3)
        {
        const unsigned int tmpValue = ReadUnsigned16(aRow);
        const unsigned int tmpRed = (tmpValue >> 10) & 0x1F;
        const unsigned int tmpGreen = (tmpValue >> 5) & 0x1F;
        const unsigned int tmpBlue = tmpValue & 0x1F;
        tmpOut[0] = static_cast<unsigned char>((tmpRed << 3) | (tmpRed >> 2));
        tmpOut[1] = static_cast<unsigned char>((tmpGreen << 3) | (tmpGreen >> 2));
        tmpOut[2] = static_cast<unsigned char>((tmpBlue << 3) | (tmpBlue >> 2));
        }
    }

void CBMPDecompressor::DecodePaletteLine(const unsigned char* aRow)
    {
    for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
        {
        unsigned int tmpIndex = 0;
        if (iBitsPerPixel == 8)
            {
            tmpIndex = aRow[tmpX];
            }
        else
            {
            const unsigned int tmpByte = aRow[tmpX / 2];
            tmpIndex = (tmpX % 2 == 0) ? (tmpByte >> 4) : (tmpByte & 0x0F);
            }
        PutPaletteColour(tmpX, tmpIndex);
        }
    }

// An index past the end of the palette gives black.
void CBMPDecompressor::PutPaletteColour(unsigned int aX, unsigned int aIndex)
    {
    unsigned char* tmpOut = iDecodedLine + static_cast<size_t>(aX) * 3;
    const size_t tmpEntry = static_cast<size_t>(aIndex) * 4;
    if (iPalette == nullptr || tmpEntry + 3 > iPaletteSize)
        {
        tmpOut[0] = tmpOut[1] = tmpOut[2] = 0;
        return;
        }
    tmpOut[0] = iPalette[tmpEntry + 2];
    tmpOut[1] = iPalette[tmpEntry + 1];
    tmpOut[2] = iPalette[tmpEntry];
    }

void CBMPDecompressor::DecodeMonochromeLine(const unsigned char* aRow)
    {
    const unsigned int tmpBytes = (iWidth + 7) / 8;
    for (unsigned int tmpAt = 0; tmpAt < tmpBytes; ++tmpAt)
        {
        iDecodedLine[tmpAt] = aRow[tmpAt];
        }
    }
