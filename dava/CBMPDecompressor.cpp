// The BMP reader: headers checked before anything is allocated, then rows
// read straight from the file and converted to 24-bit lines or RGB565
// columns; each refusal is a named reason.
#include "dava/CBMPDecompressor.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "dava/PackRgb24Arm.h"
#include "lib/ContractCheck.h"
#include "lib/DescriptorIo.h"

namespace
{
const unsigned int KFileHeaderSize = 14;
const unsigned int KSignature = 0x4D42;
// No buffer of a bitmap, nor the image made from it, may exceed this: every
// size then fits a 32-bit size_t and int on the device.
const uint64_t KMaxBitmapBytes = 0x7FFFFFFFu;
// Stored rows are read this many bytes at a time (at least one row): a row
// or two of a screen-wide picture, kept small since pictures are decoded
// while the virtual screen and the kept pictures are held.
const unsigned int KReadBlockBytes = 2048;
// Width and height are cut to 16 bits by ParseBmpHeader, so a comparison with this value cannot
// refuse a picture.
const unsigned int KNoLimit = 0xFFFFFFFFu;

// Built byte by byte, so neither the address's alignment nor the host's byte order matters; the
// header's fields do not all lie on word boundaries.
unsigned int ReadUnsigned16(const unsigned char* aBytes)
    {
    return static_cast<unsigned int>(aBytes[0]) | (static_cast<unsigned int>(aBytes[1]) << 8);
    }

uint32_t ReadUnsigned32(const unsigned char* aBytes)
    {
    return static_cast<uint32_t>(aBytes[0]) | (static_cast<uint32_t>(aBytes[1]) << 8) |
           (static_cast<uint32_t>(aBytes[2]) << 16) | (static_cast<uint32_t>(aBytes[3]) << 24);
    }

// Bytes from one stored row to the next: the row's bits rounded up to whole 32-bit words. Five
// pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes, of which UsedBytesOf
// counts 15.
uint64_t StrideOf(uint64_t aWidth, uint64_t aBitsPerPixel)
    {
    return ((aWidth * aBitsPerPixel + 31) / 32) * 4;
    }

// Bytes of a row that hold pixels (the rest is padding).
uint64_t UsedBytesOf(uint64_t aWidth, uint64_t aBitsPerPixel)
    {
    return (aWidth * aBitsPerPixel + 7) / 8;
    }

bool IsInfoHeaderSize(uint32_t aSize)
    {
    return aSize == 40 || aSize == 52 || aSize == 56 || aSize == 108 || aSize == 124;
    }

bool IsDepth(uint32_t aBitsPerPixel)
    {
    return aBitsPerPixel == 1 || aBitsPerPixel == 4 || aBitsPerPixel == 8 || aBitsPerPixel == 16 ||
           aBitsPerPixel == 24 || aBitsPerPixel == 32;
    }

// Gives 32 for an empty mask. A 32-bit value must not be shifted by that much, so callers handle a
// zero mask before they use the result as a shift.
unsigned int LowestBit(uint32_t aMask)
    {
    unsigned int tmpShift = 0;
    while (tmpShift < 32 && (aMask & (1u << tmpShift)) == 0)
        {
        ++tmpShift;
        }
    return tmpShift;
    }

unsigned int BitCount(uint32_t aMask)
    {
    unsigned int tmpCount = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x07E0 gives 6.
    for (; aMask != 0; aMask &= aMask - 1)
        {
        ++tmpCount;
        }
    return tmpCount;
    }

// One run of set bits (or none).
bool IsContiguous(uint32_t aMask)
    {
    if (aMask == 0)
        {
        return true;
        }
    const uint32_t tmpShifted = aMask >> LowestBit(aMask);
    // A single run moved down to bit 0 has the form 2^n - 1 and shares no bit with its successor.
    // 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0500 becomes 5, and 5 & 6 is 4, so it is
    // refused. For a mask of all 32 bits the sum wraps to 0, which also passes.
    return (tmpShifted & (tmpShifted + 1)) == 0;
    }

// Red, green and blue present, each one run of bits inside the pixel, and
// no two masks sharing a bit.
bool AreMasksUsable(const uint32_t* aMasks, uint32_t aBitsPerPixel)
    {
    // Only depths of 16 and 32 get here, because ParseBmpHeader refuses bit fields at other depths
    // first.
    const uint32_t tmpPixelBits = aBitsPerPixel == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    uint32_t tmpSeen = 0;
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        const uint32_t tmpMask = aMasks[tmpAt];
        // The fourth mask, alpha, may be zero; the three colours may not.
        if ((tmpAt < 3 && tmpMask == 0) || !IsContiguous(tmpMask) || (tmpMask & ~tmpPixelBits) != 0 ||
            (tmpMask & tmpSeen) != 0)
            {
            return false;
            }
        tmpSeen |= tmpMask;
        }
    return true;
    }

void SetMasks(uint32_t* aMasks, uint32_t aRed, uint32_t aGreen, uint32_t aBlue, uint32_t aAlpha)
    {
    aMasks[0] = aRed;
    aMasks[1] = aGreen;
    aMasks[2] = aBlue;
    aMasks[3] = aAlpha;
    }

// Reads the masks of a bit-field file: inside a header of 52 bytes or more
// (alpha from 56 on), else in the 12 bytes after a 40-byte one.
EBmpRefusal ReadMasks(const unsigned char* aBytes, size_t aSize, TBmpHeader& aHeader)
    {
    // Byte 54 in both cases: the first byte after a 40-byte info header, or the mask fields inside
    // a longer one.
    const unsigned int KMasksAt = KFileHeaderSize + 40;
    if (aHeader.iInfoSize == 40)
        {
        // Moving the end of the headers past the masks, to byte 66, makes CheckLayout refuse a
        // data offset that would lie inside them.
        aHeader.iPaletteOffset = KMasksAt + 12;
        if (aSize < KMasksAt + 12)
            {
            return EBmpShortHeader;
            }
        }
    // For longer headers ParseBmpHeader has already checked that the whole header is in aBytes, so
    // the alpha mask at bytes 66 to 69 is read only where a header of 56 bytes or more covers it.
    SetMasks(aHeader.iMasks, ReadUnsigned32(aBytes + KMasksAt), ReadUnsigned32(aBytes + KMasksAt + 4),
             ReadUnsigned32(aBytes + KMasksAt + 8),
             aHeader.iInfoSize >= 56 ? ReadUnsigned32(aBytes + KMasksAt + 12) : 0);
    return AreMasksUsable(aHeader.iMasks, aHeader.iBitsPerPixel) ? EBmpAccepted : EBmpMasks;
    }

// Everything the header claims must lie inside the file before anything is
// allocated for it: the palette or masks end at the data offset, and the
// pixel rows (the last one's padding may be missing) follow it.
EBmpRefusal CheckLayout(const TBmpHeader& aHeader, uint64_t aFileSize)
    {
    const uint64_t tmpWidth = aHeader.iWidth;
    const uint64_t tmpHeight = aHeader.iHeight;
    const uint64_t tmpBits = aHeader.iBitsPerPixel;
    const uint64_t tmpStride = StrideOf(tmpWidth, tmpBits);
    // Without the test for zero, tmpHeight - 1 would wrap. A 24-bit picture of 5 x 2 pixels needs
    // 16 + 15 = 31 bytes, the last row without its padding byte.
    const uint64_t tmpUsedBytes = tmpHeight == 0 ? 0 : tmpStride * (tmpHeight - 1) + UsedBytesOf(tmpWidth, tmpBits);
    // This has to come before the next test: once the data offset is known to be no larger than
    // the file size, the subtraction there cannot wrap.
    if (aHeader.iDataOffset < aHeader.iPaletteOffset || aHeader.iDataOffset > aFileSize)
        {
        return EBmpDataOffset;
        }
    if (tmpUsedBytes > aFileSize - aHeader.iDataOffset)
        {
        return EBmpTruncated;
        }
    // The second product is the RGB565 image at two bytes a pixel, which can be far larger than
    // the file's own rows. A 1-bit picture of 40,000 x 40,000 stores 200 million bytes but would
    // need 3.2 billion as an image, and is refused.
    if (tmpStride * tmpHeight > KMaxBitmapBytes || tmpWidth * tmpHeight * 2 > KMaxBitmapBytes)
        {
        return EBmpTooLarge;
        }
    return EBmpAccepted;
    }

const char* CompressionName(uint32_t aCompression)
    {
    switch (aCompression)
        {
        case 1:
            return "RLE8";
        case 2:
            return "RLE4";
        case 3:
            return "bit fields";
        case 4:
            return "JPEG";
        case 5:
            return "PNG";
        case 6:
            return "alpha bit fields";
        default:
            return "unknown";
        }
    }

// Widens an aBits-bit value to 8 bits: by repeating its top bits, or by
// keeping its top 8.
inline unsigned int Widen(uint32_t aValue, unsigned int aBits)
    {
    // An absent alpha mask arrives here with no bits. The loop below would never end for it, since
    // doubling a shift of 0 leaves it 0.
    if (aBits == 0)
        {
        return 0;
        }
    if (aBits >= 8)
        {
        return (aValue >> (aBits - 8)) & 0xFFu;
        }
    unsigned int tmpResult = aValue << (8 - aBits);
    // Each pass doubles the number of filled top bits, so the shift doubles too. The 5-bit value
    // 0x12 becomes 0x90, then 0x94; a single set bit goes 0x80, 0xC0, 0xF0, 0xFF. Full intensity
    // thus becomes 255 at every width.
    for (unsigned int tmpShift = aBits; tmpShift < 8; tmpShift *= 2)
        {
        tmpResult |= tmpResult >> tmpShift;
        }
    return tmpResult & 0xFFu;
    }

// Keeps the top 5, 6 and 5 bits of the channels and drops the rest without rounding: 255, 128, 64
// gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
inline unsigned short PackRgb565(unsigned int aRed, unsigned int aGreen, unsigned int aBlue)
    {
    return static_cast<unsigned short>(((aRed & 0xF8u) << 8) | ((aGreen & 0xFCu) << 3) | (aBlue >> 3));
    }

// One packed pixel into aOut; with KKeyed, a pixel of the key's value is
// left as it is. Inlined even at -Os: the row loops below rely on it.
// aValue holds 16 bits: it is compared whole, with no narrowing.
template <bool KKeyed>
__attribute__((always_inline)) inline void PutPacked(unsigned short* aOut, uint32_t aValue, uint32_t aKey)
    {
    if (!KKeyed || aValue != aKey)
        {
        *aOut = static_cast<unsigned short>(aValue);
        }
    }

// One row of 24-bit pixels (blue, green, red bytes) to RGB565, every
// aStep-th value of aOut; with KKeyed, pixels of aKey's value are left as
// they are. Where the row starts on a word (rows of a 24-bit file are padded
// to words, so all do in a word-aligned buffer), four pixels at a time are
// read as three little-endian words and packed with shifts and masks, about
// half the instructions of packing them byte by byte on a core without a
// vector unit (on ARM by the routines of PackRgb24Arm.h); the rest byte by
// byte.
template <bool KKeyed>
void PackRow24(const unsigned char* aRow, unsigned int aWidth, unsigned short* aOut, long aStep, unsigned short aKey)
    {
    // Counts the pixels already done. It stays 0 when the row is not word-aligned, and the byte
    // loop at the end then converts the whole row.
    unsigned int tmpX = 0;
#if defined(FIELDMARK_PACK_RGB24_ARM)
    if ((reinterpret_cast<uintptr_t>(aRow) & 3u) == 0)
        {
        // Four pixels fill 12 bytes, or three words. Of a row of 10 pixels, two groups (24 bytes)
        // are converted here and the last two pixels are left to the byte loop.
        const unsigned int tmpGroups = aWidth / 4;
        const unsigned char* tmpEnd = aRow + static_cast<size_t>(tmpGroups) * 12;
        // The routines are given the step in bytes, while aStep counts 16-bit values.
        const long tmpStepBytes = aStep * static_cast<long>(sizeof(unsigned short));
        if (KKeyed)
            {
            FmPackRgb24GroupsKeyed(aRow, tmpEnd, aOut, tmpStepBytes, aKey);
            }
        else
            {
            FmPackRgb24Groups(aRow, tmpEnd, aOut, tmpStepBytes);
            }
        // Pixel count, output and input all move past the finished groups together, so that the
        // byte loop carries on at the right pixel.
        tmpX = tmpGroups * 4;
        aOut += static_cast<long>(tmpX) * aStep;
        aRow = tmpEnd;
        }
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if ((reinterpret_cast<uintptr_t>(aRow) & 3u) == 0)
        {
        const unsigned char* tmpWords = static_cast<const unsigned char*>(__builtin_assume_aligned(aRow, 4));
        for (; tmpX + 4 <= aWidth; tmpX += 4, tmpWords += 12)
            {
            uint32_t tmpWord[3];
            // Copying with memcpy reads the words without breaking the aliasing rules.
            memcpy(tmpWord, tmpWords, sizeof(tmpWord));
            const uint32_t tmpFirst = tmpWord[0];
            const uint32_t tmpSecond = tmpWord[1];
            const uint32_t tmpThird = tmpWord[2];
            // From the low byte up, the words hold B0 G0 R0 B1, then G1 R1 B2 G2, then R2 B3 G3
            // R3. Each shift moves a channel's top bits to their RGB565 place and the mask removes
            // its neighbours. Here R0 moves from bits 16-23 to bits 8-15, of which the upper five
            // are kept.
            PutPacked<KKeyed>(aOut, ((tmpFirst >> 8) & 0xF800u) | ((tmpFirst >> 5) & 0x07E0u) | ((tmpFirst >> 3) & 0x001Fu),
                              aKey);
            aOut += aStep;
            // The second pixel spans two words: its blue is the top byte of the first, so shifting
            // by 27 leaves just the five bits wanted and needs no mask.
            PutPacked<KKeyed>(aOut, (tmpSecond & 0xF800u) | ((tmpSecond << 3) & 0x07E0u) | (tmpFirst >> 27), aKey);
            aOut += aStep;
            PutPacked<KKeyed>(aOut, ((tmpThird << 8) & 0xF800u) | ((tmpSecond >> 21) & 0x07E0u) | ((tmpSecond >> 19) & 0x001Fu),
                              aKey);
            aOut += aStep;
            PutPacked<KKeyed>(aOut, ((tmpThird >> 16) & 0xF800u) | ((tmpThird >> 13) & 0x07E0u) | ((tmpThird >> 11) & 0x001Fu),
                              aKey);
            aOut += aStep;
            }
        aRow = tmpWords;
        }
#endif
    // Takes the up to three pixels left over from the groups, or the whole row if no group was
    // converted.
    for (; tmpX < aWidth; ++tmpX, aRow += 3, aOut += aStep)
        {
        PutPacked<KKeyed>(aOut, PackRgb565(aRow[2], aRow[1], aRow[0]), aKey);
        }
    }

// Receivers of converted pixels: red, green, blue (and alpha) bytes.
struct TRgbSink
    {
    unsigned char* iOut;
    void Put(unsigned int aX, unsigned int aRed, unsigned int aGreen, unsigned int aBlue, unsigned int)
        {
        unsigned char* tmpOut = iOut + static_cast<size_t>(aX) * 3;
        tmpOut[0] = static_cast<unsigned char>(aRed);
        tmpOut[1] = static_cast<unsigned char>(aGreen);
        tmpOut[2] = static_cast<unsigned char>(aBlue);
        }
    };

struct TRgb565Sink
    {
    unsigned short* iOut;
    long iStep;
    unsigned char* iAlpha;
    // A negative value means no key: a packed pixel is between 0 and 65535 and never equals it.
    int iKey;
    void Put(unsigned int aX, unsigned int aRed, unsigned int aGreen, unsigned int aBlue, unsigned int aAlpha)
        {
        const unsigned short tmpValue = PackRgb565(aRed, aGreen, aBlue);
        if (static_cast<int>(tmpValue) != iKey)
            {
            // The index is computed as a signed long, so a negative step can write a row
            // backwards.
            iOut[static_cast<long>(aX) * iStep] = tmpValue;
            }
        // Alpha is written even for a pixel whose colour matched the key, and is packed one byte a
        // pixel, regardless of iStep.
        if (iAlpha != nullptr)
            {
            iAlpha[aX] = static_cast<unsigned char>(aAlpha);
            }
        }
    };
}

// Fills aHeader step by step and stops at the first refusal, so the fields read up to then are
// there for DescribeBmpRefusal to quote. aBytes is the start of the file, aSize the bytes held
// there, and aFileSize the length of the whole file, against which the pixel rows are checked.
EBmpRefusal ParseBmpHeader(const unsigned char* aBytes, size_t aSize, uint64_t aFileSize, TBmpHeader& aHeader)
    {
    memset(&aHeader, 0, sizeof(aHeader));
    // 18 bytes reach to the end of the info header's size field, which decides how many more are
    // needed.
    if (aSize < KFileHeaderSize + 4)
        {
        return EBmpShortHeader;
        }
    if (ReadUnsigned16(aBytes) != KSignature)
        {
        return EBmpNoSignature;
        }
    aHeader.iDataOffset = ReadUnsigned32(aBytes + 10);
    aHeader.iInfoSize = ReadUnsigned32(aBytes + 14);
    if (!IsInfoHeaderSize(aHeader.iInfoSize))
        {
        return EBmpInfoHeaderSize;
        }
    if (aSize < KFileHeaderSize + aHeader.iInfoSize)
        {
        return EBmpShortHeader;
        }
    aHeader.iPaletteOffset = KFileHeaderSize + aHeader.iInfoSize;
    const int32_t tmpSignedWidth = static_cast<int32_t>(ReadUnsigned32(aBytes + 18));
    const int32_t tmpSignedHeight = static_cast<int32_t>(ReadUnsigned32(aBytes + 22));
    aHeader.iBitsPerPixel = ReadUnsigned16(aBytes + 28);
    aHeader.iCompression = ReadUnsigned32(aBytes + 30);
    const bool tmpBitFields = aHeader.iCompression == KBmpCompressionBitFields;
    if (aHeader.iCompression != KBmpCompressionNone && !tmpBitFields)
        {
        return EBmpCompression;
        }
    if (!IsDepth(aHeader.iBitsPerPixel))
        {
        return EBmpDepth;
        }
    // Shares its code with unsupported compression; DescribeBmpRefusal tells the two apart by
    // iCompression.
    if (tmpBitFields && aHeader.iBitsPerPixel != 16 && aHeader.iBitsPerPixel != 32)
        {
        return EBmpCompression;
        }
    if (tmpSignedWidth < 0)
        {
        return EBmpNegativeWidth;
        }
    // A negative height marks rows stored top row first. Width and height
    // are the low 16 bits of the (positive) values.
    aHeader.iTopDown = tmpSignedHeight < 0;
    // Negating as an unsigned number avoids the overflow that the lowest 32-bit value would cause
    // as a signed one. A stored height of -240 gives 240 rows.
    const uint32_t tmpHeight = aHeader.iTopDown ? 0u - static_cast<uint32_t>(tmpSignedHeight)
                                                : static_cast<uint32_t>(tmpSignedHeight);
    aHeader.iWidth = static_cast<uint32_t>(tmpSignedWidth) & 0xFFFFu;
    aHeader.iHeight = tmpHeight & 0xFFFFu;
    if (aHeader.iBitsPerPixel == 16)
        {
        // Without bit fields a 16-bit pixel has five bits a channel and its top bit is ignored.
        // ReadMasks replaces these defaults when the file brings its own masks.
        SetMasks(aHeader.iMasks, 0x7C00u, 0x03E0u, 0x001Fu, 0);
        }
    if (aHeader.iBitsPerPixel == 32)
        {
        // The top byte of a plain 32-bit pixel counts as alpha, so HasAlpha is true for such
        // files.
        SetMasks(aHeader.iMasks, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
        }
    if (tmpBitFields)
        {
        const EBmpRefusal tmpMasks = ReadMasks(aBytes, aSize, aHeader);
        if (tmpMasks != EBmpAccepted)
            {
            return tmpMasks;
            }
        }
    // Comes last because ReadMasks may have moved iPaletteOffset.
    return CheckLayout(aHeader, aFileSize);
    }

void DescribeBmpRefusal(const TBmpRefusal& aRefusal, char* aText, size_t aSize)
    {
    if (aSize == 0)
        {
        return;
        }
    const TBmpHeader& aHeader = aRefusal.iHeader;
    switch (aRefusal.iRefusal)
        {
        case EBmpAccepted:
            aText[0] = '\0';
            break;
        case EBmpShortHeader:
            snprintf(aText, aSize, "file shorter than its header");
            break;
        case EBmpNoSignature:
            snprintf(aText, aSize, "not a BMP file (no \"BM\" signature)");
            break;
        case EBmpInfoHeaderSize:
            snprintf(aText, aSize, "info header of %u bytes (40, 52, 56, 108 and 124 are read)",
                     static_cast<unsigned int>(aHeader.iInfoSize));
            break;
        case EBmpCompression:
            if (aHeader.iCompression == KBmpCompressionBitFields)
                {
                snprintf(aText, aSize, "bit fields with %u bits per pixel",
                         static_cast<unsigned int>(aHeader.iBitsPerPixel));
                }
            else
                {
                snprintf(aText, aSize, "compression %u (%s); only uncompressed files are read",
                         static_cast<unsigned int>(aHeader.iCompression), CompressionName(aHeader.iCompression));
                }
            break;
        case EBmpDepth:
            snprintf(aText, aSize, "depth of %u bits a pixel (4, 8, 16, 24 and 32 are read)",
                     static_cast<unsigned int>(aHeader.iBitsPerPixel));
            break;
        case EBmpMasks:
            snprintf(aText, aSize, "bit-field masks %08X %08X %08X %08X not read",
                     static_cast<unsigned int>(aHeader.iMasks[0]), static_cast<unsigned int>(aHeader.iMasks[1]),
                     static_cast<unsigned int>(aHeader.iMasks[2]), static_cast<unsigned int>(aHeader.iMasks[3]));
            break;
        case EBmpNegativeWidth:
            snprintf(aText, aSize, "negative width");
            break;
        case EBmpDataOffset:
            snprintf(aText, aSize, "data offset %u outside the file or inside its header",
                     static_cast<unsigned int>(aHeader.iDataOffset));
            break;
        case EBmpTruncated:
            snprintf(aText, aSize, "%u x %u pixels run past the end of the file",
                     static_cast<unsigned int>(aHeader.iWidth), static_cast<unsigned int>(aHeader.iHeight));
            break;
        case EBmpTooLarge:
            snprintf(aText, aSize, "%u x %u pixels do not fit the screen", static_cast<unsigned int>(aHeader.iWidth),
                     static_cast<unsigned int>(aHeader.iHeight));
            break;
        case EBmpUnreadable:
            snprintf(aText, aSize, "cannot be read");
            break;
        case EBmpRowsCutShort:
            snprintf(aText, aSize, "pixel rows cut short while read");
            break;
        case EBmpNotRegularFile:
            snprintf(aText, aSize, "not a regular file");
            break;
        case EBmpCannotOpen:
            snprintf(aText, aSize, "cannot be opened");
            break;
        }
    }

CBMPDecompressor::CBMPDecompressor()
    : iWidth(0), iHeight(0), iFirstLine(0), iFile(-1), iPaletteSize(0), iBitmapBuffer(nullptr), iRowsBuffered(0),
      iRowsPerBlock(0),
      iNextRowInBuffer(0), iRowsRead(0), iKeptRead(0), iDecodedLine(nullptr)
    {
    memset(&iHeader, 0, sizeof(iHeader));
    memset(iMaskShift, 0, sizeof(iMaskShift));
    memset(iMaskBits, 0, sizeof(iMaskBits));
    memset(&iRefusal, 0, sizeof(iRefusal));
    }

CBMPDecompressor::~CBMPDecompressor()
    {
    Release();
    }

// Closes the file, frees both buffers and returns to the state of a new object, so a second call
// does no harm. The refusal code and text are left alone. The result is always false.
bool CBMPDecompressor::Release()
    {
    if (iFile >= 0)
        {
        close(iFile);
        }
    iFile = -1;
    delete[] iBitmapBuffer;
    delete[] iDecodedLine;
    iBitmapBuffer = nullptr;
    iDecodedLine = nullptr;
    iPaletteSize = 0;
    iRowsBuffered = 0;
    iRowsPerBlock = 0;
    iNextRowInBuffer = 0;
    iRowsRead = 0;
    iKeptRead = 0;
    iWidth = 0;
    iHeight = 0;
    iFirstLine = 0;
    memset(&iHeader, 0, sizeof(iHeader));
    return false;
    }

bool CBMPDecompressor::Fail(int aFile, EBmpRefusal aRefusal)
    {
    const TBmpHeader tmpHeader = iHeader;
    if (iFile != aFile)
        {
        close(aFile);
        }
    Release();
    iRefusal.iRefusal = aRefusal;
    iRefusal.iHeader = tmpHeader;
    return false;
    }

void CBMPDecompressor::Refuse(EBmpRefusal aRefusal)
    {
    Fail(iFile, aRefusal);
    }

unsigned int CBMPDecompressor::GetStride() const
    {
    return static_cast<unsigned int>(StrideOf(iWidth, iHeader.iBitsPerPixel));
    }

bool CBMPDecompressor::Initisalize(int aFile)
    {
    return Initisalize(aFile, KNoLimit, KNoLimit);
    }

bool CBMPDecompressor::Initisalize(int aFile, unsigned int aMaxWidth, unsigned int aMaxHeight)
    {
    Release();
    memset(&iRefusal, 0, sizeof(iRefusal));
    if (aFile < 0)
        {
        iRefusal.iRefusal = EBmpUnreadable;
        return false;
        }
    struct stat tmpStat;
    if (fstat(aFile, &tmpStat) != 0 || tmpStat.st_size < 0)
        {
        return Fail(aFile, EBmpUnreadable);
        }
    unsigned char tmpBytes[KBmpHeaderBytes];
    const uint64_t tmpFileSize = static_cast<uint64_t>(tmpStat.st_size);
    const uint64_t tmpWanted = tmpFileSize < KBmpHeaderBytes ? tmpFileSize : KBmpHeaderBytes;
    if (ReadWholeAt(aFile, tmpBytes, tmpWanted, 0) != tmpWanted)
        {
        return Fail(aFile, EBmpUnreadable);
        }
    const EBmpRefusal tmpRefusal = ParseBmpHeader(tmpBytes, static_cast<size_t>(tmpWanted), tmpFileSize, iHeader);
    if (tmpRefusal != EBmpAccepted)
        {
        return Fail(aFile, tmpRefusal);
        }
    if (iHeader.iWidth > aMaxWidth || iHeader.iHeight > aMaxHeight)
        {
        return Fail(aFile, EBmpTooLarge);
        }
    if ((iHeader.iBitsPerPixel == 4 || iHeader.iBitsPerPixel == 8) && !ReadPalette(aFile))
        {
        return Fail(aFile, EBmpUnreadable);
        }
    iFile = aFile;
    iWidth = iHeader.iWidth;
    iHeight = iHeader.iHeight;
    PrepareMasks();

    const unsigned int tmpStride = GetStride();
    iRowsPerBlock = tmpStride == 0 ? 1 : KReadBlockBytes / tmpStride;
    if (iRowsPerBlock == 0)
        {
        iRowsPerBlock = 1;
        }
    if (iRowsPerBlock > iHeight && iHeight > 0)
        {
        iRowsPerBlock = iHeight;
        }
    iBitmapBuffer = new (std::nothrow) unsigned char[static_cast<size_t>(iRowsPerBlock) * tmpStride + 1];
    FM_CHECK(__null != iBitmapBuffer);
    // A 1-bit row keeps its packed bits; a partly used last byte is kept too.
    const size_t tmpLineSize = IsMonochome() ? (iWidth + 7) / 8 : static_cast<size_t>(iWidth) * 3;
    iDecodedLine = new (std::nothrow) unsigned char[tmpLineSize + 1];
    FM_CHECK(__null != iDecodedLine);
    if (lseek(aFile, static_cast<off_t>(iHeader.iDataOffset), SEEK_SET) != static_cast<off_t>(iHeader.iDataOffset))
        {
        return Fail(aFile, EBmpUnreadable);
        }
    return true;
    }

// The palette runs from the end of the headers to the data offset; entries
// past the 2^depth an index can reach are not read.
bool CBMPDecompressor::ReadPalette(int aFile)
    {
    // Four bytes an entry: 64 bytes for 4-bit pixels, 1024 for 8-bit ones. This is also the limit
    // on what is read into iPalette.
    const uint32_t tmpUsable = (1u << iHeader.iBitsPerPixel) * 4;
    // Cannot wrap, as CheckLayout has refused data offsets below the palette's start. A palette
    // may be shorter than the depth allows; ConvertRow looks at iPaletteSize for that.
    uint32_t tmpSize = iHeader.iDataOffset - iHeader.iPaletteOffset;
    if (tmpSize > tmpUsable)
        {
        tmpSize = tmpUsable;
        }
    if (ReadWholeAt(aFile, iPalette, tmpSize, iHeader.iPaletteOffset) != tmpSize)
        {
        return false;
        }
    iPaletteSize = tmpSize;
    return true;
    }

void CBMPDecompressor::PrepareMasks()
    {
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        const uint32_t tmpMask = iHeader.iMasks[tmpAt];
        // LowestBit gives 32 for an empty mask, which ConvertRow could not shift by.
        iMaskShift[tmpAt] = tmpMask == 0 ? 0 : LowestBit(tmpMask);
        iMaskBits[tmpAt] = BitCount(tmpMask);
        }
    }

unsigned int CBMPDecompressor::GetWidth()
    {
    return iWidth;
    }

// After KeepLines this is the number of kept lines, not the picture's full height.
unsigned int CBMPDecompressor::GetHeight()
    {
    return iHeight;
    }

bool CBMPDecompressor::IsMonochome()
    {
    return iHeader.iBitsPerPixel == 1;
    }

bool CBMPDecompressor::HasAlpha() const
    {
    return (iHeader.iBitsPerPixel == 16 || iHeader.iBitsPerPixel == 32) && iHeader.iMasks[3] != 0;
    }

// Converts one stored row. Every depth ends in Put(x, red, green, blue,
// alpha); the palette path gives black for indices past the palette.
template <typename TSink>
void CBMPDecompressor::ConvertRow(const unsigned char* aRow, TSink& aSink) const
    {
    switch (iHeader.iBitsPerPixel)
        {
        case 24:
            for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX, aRow += 3)
                {
                aSink.Put(tmpX, aRow[2], aRow[1], aRow[0], 255);
                }
            break;
        case 16:
        case 32:
            {
            const bool tmpWide = iHeader.iBitsPerPixel == 32;
            const unsigned int tmpStep = tmpWide ? 4 : 2;
            for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX, aRow += tmpStep)
                {
                const uint32_t tmpValue = tmpWide ? ReadUnsigned32(aRow) : ReadUnsigned16(aRow);
                unsigned int tmpChannels[4];
                for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
                    {
                    // The channel's bits are moved down to bit 0, then widened by their count. In
                    // a plain 16-bit pixel, 0x7C00 gives red 31, which becomes 255.
                    const uint32_t tmpBits = (tmpValue & iHeader.iMasks[tmpAt]) >> iMaskShift[tmpAt];
                    tmpChannels[tmpAt] = Widen(tmpBits, iMaskBits[tmpAt]);
                    }
                const unsigned int tmpAlpha = iMaskBits[3] == 0 ? 255 : tmpChannels[3];
                aSink.Put(tmpX, tmpChannels[0], tmpChannels[1], tmpChannels[2], tmpAlpha);
                }
            break;
            }
        case 8:
        case 4:
            for (unsigned int tmpX = 0; tmpX < iWidth; ++tmpX)
                {
                unsigned int tmpIndex = 0;
                if (iHeader.iBitsPerPixel == 8)
                    {
                    tmpIndex = aRow[tmpX];
                    }
                else
                    {
                    const unsigned int tmpByte = aRow[tmpX / 2];
                    // Two pixels share a byte, the left one in the high half.
                    tmpIndex = (tmpX % 2 == 0) ? (tmpByte >> 4) : (tmpByte & 0x0F);
                    }
                const size_t tmpEntry = static_cast<size_t>(tmpIndex) * 4;
                // Only the first three bytes of an entry are used, so the fourth may be missing.
                // With a 40-byte palette, index 9 ends at 39 and is read, while index 10 would end
                // at 43 and gives black.
                if (tmpEntry + 3 > iPaletteSize)
                    {
                    aSink.Put(tmpX, 0, 0, 0, 255);
                    }
                else
                    {
                    aSink.Put(tmpX, iPalette[tmpEntry + 2], iPalette[tmpEntry + 1], iPalette[tmpEntry], 255);
                    }
                }
            break;
        default:
            // 1-bit rows do not get here: DecompressLine copies their bits and ReadRowRgb565 turns
            // them away.
            FM_CHECK(false);
        }
    }

// Reads a single line, in any order; aLineNumber counts down from the first kept line. The result
// points into iDecodedLine: it is overwritten by the next call and gone after Release, and the
// caller must not free it.
void* CBMPDecompressor::DecompressLine(unsigned int aLineNumber)
    {
    FM_CHECK(aLineNumber < iHeight);
    FM_CHECK(__null != iDecodedLine);
    FM_CHECK(__null != iBitmapBuffer);
    const uint64_t tmpStride = GetStride();
    const uint64_t tmpStored = StoredRowOf(aLineNumber);
    const uint64_t tmpUsed = UsedBytesOf(iWidth, iHeader.iBitsPerPixel);
    const uint64_t tmpRead = ReadWholeAt(iFile, iBitmapBuffer, tmpUsed, iHeader.iDataOffset + tmpStored * tmpStride);
    // Bytes the file could not supply become zero, so that a short read does not show pixels of an
    // earlier row.
    memset(iBitmapBuffer + tmpRead, 0, static_cast<size_t>(tmpUsed - tmpRead));
    if (IsMonochome())
        {
        memcpy(iDecodedLine, iBitmapBuffer, static_cast<size_t>(tmpUsed));
        return iDecodedLine;
        }
    TRgbSink tmpSink = {iDecodedLine};
    ConvertRow(iBitmapBuffer, tmpSink);
    return iDecodedLine;
    }

// Both values are clamped to the picture: of 240 lines, KeepLines(200, 100) keeps 40. Only iHeight
// changes; iHeader.iHeight keeps the full height, which StoredRowOf needs. iKeptRead is not reset,
// so this has to be called before rows are read.
void CBMPDecompressor::KeepLines(unsigned int aFirstLine, unsigned int aLines)
    {
    const unsigned int tmpPicture = iHeader.iHeight;
    iFirstLine = aFirstLine < tmpPicture ? aFirstLine : tmpPicture;
    const unsigned int tmpLeft = tmpPicture - iFirstLine;
    iHeight = aLines < tmpLeft ? aLines : tmpLeft;
    }

unsigned int CBMPDecompressor::StoredRowOf(unsigned int aLine) const
    {
    const unsigned int tmpPictureLine = iFirstLine + aLine;
    return iHeader.iTopDown ? tmpPictureLine : iHeader.iHeight - 1 - tmpPictureLine;
    }

// Reads the next block of stored rows; the last row may lack its padding.
bool CBMPDecompressor::FillRowBuffer()
    {
    const uint64_t tmpStride = GetStride();
    unsigned int tmpRows = iHeader.iHeight - iRowsRead;
    if (tmpRows > iRowsPerBlock)
        {
        tmpRows = iRowsPerBlock;
        }
    if (tmpRows == 0)
        {
        return false;
        }
    const uint64_t tmpWanted = tmpRows * tmpStride;
    const uint64_t tmpRead = ReadWhole(iFile, iBitmapBuffer, tmpWanted);
    // Padding missing after the block's last row is accepted; a row lacking pixel bytes is not.
    const uint64_t tmpNeeded = (tmpRows - 1) * tmpStride + UsedBytesOf(iWidth, iHeader.iBitsPerPixel);
    if (tmpRead < tmpNeeded)
        {
        return false;
        }
    iRowsBuffered = tmpRows;
    iNextRowInBuffer = 0;
    return true;
    }

// Rows before the wanted one that are not buffered are not read at all.
bool CBMPDecompressor::SeekToRow(unsigned int aRow)
    {
    const uint64_t tmpOffset = iHeader.iDataOffset + static_cast<uint64_t>(aRow) * GetStride();
    if (lseek(iFile, static_cast<off_t>(tmpOffset), SEEK_SET) != static_cast<off_t>(tmpOffset))
        {
        return false;
        }
    // iRowsRead has to match the file position whenever the buffer is used up, because
    // FillRowBuffer works out the remaining rows from it. For that reason the seek is done only
    // with no buffered rows left.
    iRowsRead = aRow;
    return true;
    }

// Kept lines come in file order: bottom line first, unless the file is
// stored top row first.
unsigned int CBMPDecompressor::NextLine() const
    {
    // With 40 kept lines of a bottom-up file this gives 39, 38, down to 0. StoredRowOf then rises
    // by one each time, so the file is read forwards in either row order.
    return iHeader.iTopDown ? iKeptRead : iHeight - 1 - iKeptRead;
    }

// Stored rows outside the kept lines are read past; none is read after the
// last kept one.
bool CBMPDecompressor::ReadRowRgb565(unsigned short* aOut, long aStep, unsigned char* aAlpha, int aKey)
    {
    FM_CHECK(__null != iBitmapBuffer);
    if (iKeptRead >= iHeight || IsMonochome())
        {
        return false;
        }
    const unsigned int tmpWanted = StoredRowOf(NextLine());
    while (true)
        {
        if (iNextRowInBuffer >= iRowsBuffered && iRowsRead < tmpWanted && !SeekToRow(tmpWanted))
            {
            return false;
            }
        if (iNextRowInBuffer >= iRowsBuffered && !FillRowBuffer())
            {
            return false;
            }
        const unsigned char* tmpRow = iBitmapBuffer + static_cast<size_t>(iNextRowInBuffer) * GetStride();
        ++iNextRowInBuffer;
        ++iRowsRead;
        // A buffered row that lies before the wanted one is stepped over.
        if (iRowsRead - 1 < tmpWanted)
            {
            continue;
            }
        ++iKeptRead;
        // A null aOut uses up the row without converting it.
        if (aOut == nullptr)
            {
            return true;
            }
        if (iHeader.iBitsPerPixel == 24)
            {
            // The depth of nearly every icon and background, in tight loops.
            if (aKey < 0)
                {
                PackRow24<false>(tmpRow, iWidth, aOut, aStep, 0);
                }
            else
                {
                PackRow24<true>(tmpRow, iWidth, aOut, aStep, static_cast<unsigned short>(aKey));
                }
            return true;
            }
        // aAlpha is written only if the file has alpha; otherwise, as for 24-bit files, the
        // caller's bytes stay as they were.
        TRgb565Sink tmpSink = {aOut, aStep, HasAlpha() ? aAlpha : nullptr, aKey};
        ConvertRow(tmpRow, tmpSink);
        return true;
        }
    }
