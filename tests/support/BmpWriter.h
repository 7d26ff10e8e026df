#ifndef FIELDMARK_TESTS_BMPWRITER_H
#define FIELDMARK_TESTS_BMPWRITER_H

// The one BMP writer of the tests, fuzz targets and benchmarks: every depth
// the decoder reads, the 40-byte header and the newer, longer ones, bit-field
// masks, bottom-up and top-down rows.

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

struct TRgb
    {
    int iRed;
    int iGreen;
    int iBlue;
    };

inline void PutLittle16(std::string& aOut, size_t aAt, uint32_t aValue)
    {
    aOut[aAt] = static_cast<char>(aValue & 0xFF);
    aOut[aAt + 1] = static_cast<char>((aValue >> 8) & 0xFF);
    }

inline void PutLittle32(std::string& aOut, size_t aAt, uint32_t aValue)
    {
    PutLittle16(aOut, aAt, aValue & 0xFFFF);
    PutLittle16(aOut, aAt + 2, aValue >> 16);
    }

// The 54-byte header; the data offset defaults to the end of the palette.
inline std::string BmpHeader(int32_t aWidth, int32_t aHeight, unsigned int aBitsPerPixel, uint32_t aDataOffset,
                             uint32_t aInfoSize = 40, uint32_t aCompression = 0)
    {
    std::string tmpHeader(54, '\0');
    tmpHeader[0] = 'B';
    tmpHeader[1] = 'M';
    PutLittle32(tmpHeader, 10, aDataOffset);
    PutLittle32(tmpHeader, 14, aInfoSize);
    PutLittle32(tmpHeader, 18, static_cast<uint32_t>(aWidth));
    PutLittle32(tmpHeader, 22, static_cast<uint32_t>(aHeight));
    PutLittle16(tmpHeader, 26, 1);
    PutLittle16(tmpHeader, 28, aBitsPerPixel);
    PutLittle32(tmpHeader, 30, aCompression);
    return tmpHeader;
    }

inline unsigned int BmpStride(unsigned int aWidth, unsigned int aBitsPerPixel)
    {
    return ((aWidth * aBitsPerPixel + 31) / 32) * 4;
    }

// How a file is laid out: the info header's size, bit-field masks (red,
// green, blue, alpha; written after a 40-byte header, else inside the
// header, alpha only from 56 bytes on), and the row order.
struct TBmpForm
    {
    uint32_t iInfoSize = 40;
    bool iBitFields = false;
    uint32_t iMasks[4] = {0, 0, 0, 0};
    bool iTopDown = false;
    };

// A whole BMP: aPixel(x, y) gives the stored value of each pixel (y = 0 the
// top row): an index for 4 and 8 bits, a 16-bit word for 16, 0xRRGGBB for 24,
// the 32-bit word for 32.
// Unused nibbles and row padding hold 0xA/0xAA so a skewed read shows.
inline std::string MakeBmp(const TBmpForm& aForm, unsigned int aWidth, unsigned int aHeight,
                           unsigned int aBitsPerPixel, const std::vector<TRgb>& aPalette,
                           const std::function<uint32_t(unsigned, unsigned)>& aPixel)
    {
    std::string tmpExtra;
    for (const TRgb& tmpEntry : aPalette)
        {
        tmpExtra += static_cast<char>(tmpEntry.iBlue);
        tmpExtra += static_cast<char>(tmpEntry.iGreen);
        tmpExtra += static_cast<char>(tmpEntry.iRed);
        tmpExtra += '\0';
        }
    std::string tmpInfoTail(aForm.iInfoSize > 40 ? aForm.iInfoSize - 40 : 0, '\0');
    if (aForm.iBitFields)
        {
        std::string tmpMasks(16, '\0');
        for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
            {
            PutLittle32(tmpMasks, tmpAt * 4, aForm.iMasks[tmpAt]);
            }
        if (aForm.iInfoSize == 40)
            {
            tmpExtra = tmpMasks.substr(0, 12) + tmpExtra;
            }
        else
            {
            tmpInfoTail.replace(0, aForm.iInfoSize >= 56 ? 16 : 12, tmpMasks.substr(0, aForm.iInfoSize >= 56 ? 16 : 12));
            }
        }
    const int32_t tmpHeight = aForm.iTopDown ? -static_cast<int32_t>(aHeight) : static_cast<int32_t>(aHeight);
    std::string tmpFile = BmpHeader(static_cast<int32_t>(aWidth), tmpHeight, aBitsPerPixel,
                                    static_cast<uint32_t>(14 + aForm.iInfoSize + tmpExtra.size()), aForm.iInfoSize,
                                    aForm.iBitFields ? 3 : 0) +
                          tmpInfoTail + tmpExtra;
    const unsigned int tmpStride = BmpStride(aWidth, aBitsPerPixel);
    for (unsigned int tmpStored = 0; tmpStored < aHeight; ++tmpStored)
        {
        const unsigned int tmpY = aForm.iTopDown ? tmpStored : aHeight - 1 - tmpStored;
        std::string tmpRow(tmpStride, static_cast<char>(0xAA));
        for (unsigned int tmpX = 0; tmpX < aWidth; ++tmpX)
            {
            const uint32_t tmpValue = aPixel(tmpX, tmpY);
            switch (aBitsPerPixel)
                {
                case 32:
                    PutLittle32(tmpRow, tmpX * 4, tmpValue);
                    break;
                case 24:
                    tmpRow[tmpX * 3] = static_cast<char>(tmpValue & 0xFF);
                    tmpRow[tmpX * 3 + 1] = static_cast<char>((tmpValue >> 8) & 0xFF);
                    tmpRow[tmpX * 3 + 2] = static_cast<char>((tmpValue >> 16) & 0xFF);
                    break;
                case 16:
                    PutLittle16(tmpRow, tmpX * 2, tmpValue);
                    break;
                case 8:
                    tmpRow[tmpX] = static_cast<char>(tmpValue);
                    break;
                case 4:
                    {
                    unsigned char& tmpByte = reinterpret_cast<unsigned char&>(tmpRow[tmpX / 2]);
                    if (tmpX % 2 == 0)
                        {
                        tmpByte = static_cast<unsigned char>((tmpValue << 4) | 0x0A);
                        }
                    else
                        {
                        tmpByte = static_cast<unsigned char>((tmpByte & 0xF0) | (tmpValue & 0x0F));
                        }
                    break;
                    }
                default:
                    break;
                }
            }
        tmpFile += tmpRow;
        }
    PutLittle32(tmpFile, 2, static_cast<uint32_t>(tmpFile.size()));
    return tmpFile;
    }

// The plain form: a 40-byte header, rows bottom row first.
inline std::string MakeBmp(unsigned int aWidth, unsigned int aHeight, unsigned int aBitsPerPixel,
                           const std::vector<TRgb>& aPalette, const std::function<uint32_t(unsigned, unsigned)>& aPixel)
    {
    return MakeBmp(TBmpForm(), aWidth, aHeight, aBitsPerPixel, aPalette, aPixel);
    }

// The form with bit-field masks in an info header of aInfoSize bytes.
inline TBmpForm BitFieldsForm(uint32_t aInfoSize, uint32_t aRed, uint32_t aGreen, uint32_t aBlue, uint32_t aAlpha = 0)
    {
    TBmpForm tmpForm;
    tmpForm.iInfoSize = aInfoSize;
    tmpForm.iBitFields = true;
    tmpForm.iMasks[0] = aRed;
    tmpForm.iMasks[1] = aGreen;
    tmpForm.iMasks[2] = aBlue;
    tmpForm.iMasks[3] = aAlpha;
    return tmpForm;
    }

// A 24-bit BMP in the plain form whose pixel (x, y) (y = 0 the top row) has
// the colour aPixel(x, y), 0xRRGGBB.
inline std::string MakeBmp(unsigned int aWidth, unsigned int aHeight,
                           const std::function<uint32_t(unsigned, unsigned)>& aPixel)
    {
    return MakeBmp(aWidth, aHeight, 24, {}, aPixel);
    }

#endif
