#ifndef FIELDMARK_DAVA_CBMPDECOMPRESSOR_H
#define FIELDMARK_DAVA_CBMPDECOMPRESSOR_H

// Reading Windows BMP files as image tools write them: a 14-byte file
// header, an info header of 40, 52, 56, 108 (V4) or 124 (V5) bytes, bit-field
// masks or a palette up to the data offset, and uncompressed pixel rows of
// 1, 4, 8, 16, 24 or 32 bits, stored bottom row first (top row first when
// the height is negative), each padded to a multiple of 4 bytes. Compressed
// files (RLE4, RLE8 and the rest) are refused.

#include <stddef.h>
#include <stdint.h>

// Why a BMP file gives no image.
enum EBmpRefusal
    {
    EBmpAccepted,
    EBmpShortHeader,
    EBmpNoSignature,
    EBmpInfoHeaderSize,
    EBmpCompression,
    EBmpDepth,
    EBmpMasks,
    EBmpNegativeWidth,
    EBmpDataOffset,
    EBmpTruncated,
    EBmpTooLarge,
    EBmpUnreadable,
    // Found while the rows are read, or before the file is opened.
    EBmpRowsCutShort,
    EBmpNotRegularFile,
    EBmpCannotOpen
    };

const unsigned int KBmpCompressionNone = 0;
const unsigned int KBmpCompressionBitFields = 3;

// The header fields that decide how the pixels are read.
struct TBmpHeader
    {
    uint32_t iDataOffset;
    uint32_t iInfoSize;
    uint32_t iWidth;
    uint32_t iHeight;
    bool iTopDown;
    uint32_t iBitsPerPixel;
    uint32_t iCompression;
    // Red, green, blue and alpha of a 16- or 32-bit pixel: from the file for
    // bit fields, else the fixed layout of the depth (5-5-5; 8-8-8-8).
    uint32_t iMasks[4];
    // Where the palette starts (it ends at the data offset).
    uint32_t iPaletteOffset;
    };

// Bytes from the file's start that hold every header field: the largest
// info header and the three masks that may follow a 40-byte one.
const unsigned int KBmpHeaderBytes = 14 + 124;

// Reads the headers from the first aSize bytes of a file of aFileSize bytes
// and checks that the pixel rows they claim lie inside the file.
EBmpRefusal ParseBmpHeader(const unsigned char* aBytes, size_t aSize, uint64_t aFileSize, TBmpHeader& aHeader);

// A refusal with the header numbers its line names.
struct TBmpRefusal
    {
    EBmpRefusal iRefusal;
    TBmpHeader iHeader;
    };

// One line for the run log saying why aRefusal ("compression 1 (RLE8); only
// uncompressed files are read"); "" for EBmpAccepted.
void DescribeBmpRefusal(const TBmpRefusal& aRefusal, char* aText, size_t aSize);

class MBitmapDecompressor
    {
public:
    virtual ~MBitmapDecompressor() {}
    // Reads and validates a bitmap from an open descriptor.
    // (Spelled as in the original interface, on purpose: keep it.)
    virtual bool Initisalize(int aFile) = 0;
    // Frees every buffer; always false.
    virtual bool Release() = 0;
    virtual unsigned int GetWidth() = 0;
    virtual unsigned int GetHeight() = 0;
    // True for a 1-bit bitmap. (Spelled as in the original interface, on purpose.)
    virtual bool IsMonochome() = 0;
    // Decodes one row, line 0 being the top row of the picture.
    virtual void* DecompressLine(unsigned int aLineNumber) = 0;
    };

class CBMPDecompressor : public MBitmapDecompressor
    {
public:
    CBMPDecompressor();
    virtual ~CBMPDecompressor();
    CBMPDecompressor(const CBMPDecompressor&) = delete;
    CBMPDecompressor& operator=(const CBMPDecompressor&) = delete;

    // Reads the headers and the palette; the pixel rows are read later,
    // straight from the file. The decoder owns aFile from here on: it is
    // closed at once when the bitmap is refused, else by Release. A negative
    // descriptor is never closed.
    virtual bool Initisalize(int aFile);
    // The same, refusing before any pixel is read a bitmap wider than
    // aMaxWidth or higher than aMaxHeight.
    bool Initisalize(int aFile, unsigned int aMaxWidth, unsigned int aMaxHeight);
    virtual bool Release();
    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual bool IsMonochome();
    // Returns width triples red, green, blue (for a 1-bit bitmap the row's
    // packed bits, leftmost pixel in the top bit); the next call overwrites
    // it. Bytes the file no longer holds read as zeros.
    virtual void* DecompressLine(unsigned int aLineNumber);

    unsigned int GetBitsPerPixel() const { return iHeader.iBitsPerPixel; }
    // Bytes of one stored pixel row, padding included.
    unsigned int GetStride() const;
    // Why the last Initisalize refused the file; EBmpAccepted after success.
    EBmpRefusal GetRefusal() const { return iRefusal.iRefusal; }
    // The same with the header numbers DescribeBmpRefusal names.
    const TBmpRefusal& GetRefusalDetails() const { return iRefusal; }
    // Refuses the bitmap already read (a depth the caller cannot use): it is
    // released and the refusal records why.
    void Refuse(EBmpRefusal aRefusal);

    // Makes the picture's lines aFirstLine .. aFirstLine + aLines - 1 (cut at
    // its end) the bitmap: the height, the line numbers and the rows read
    // are those of the band.
    void KeepLines(unsigned int aFirstLine, unsigned int aLines);

    // True when pixels carry an alpha value (an alpha mask of 16 or 32 bits).
    bool HasAlpha() const;
    // True when rows are stored top row first (a negative height).
    bool IsTopDown() const { return iHeader.iTopDown; }
    // The picture line (0 the top) that the next ReadRowRgb565 gives.
    unsigned int NextLine() const;
    // Reads the next stored row, in file order, and converts it to RGB565:
    // pixel x is written to aOut[x * aStep], unless its value is aKey (-1:
    // every pixel is written). With alpha, aAlpha[x] receives its alpha (0
    // to 255). A null aOut passes over the row. False at the end, or when
    // the file no longer holds the row.
    bool ReadRowRgb565(unsigned short* aOut, long aStep, unsigned char* aAlpha, int aKey = -1);

private:
    bool Fail(int aFile, EBmpRefusal aRefusal);
    bool ReadPalette(int aFile);
    bool FillRowBuffer();
    bool SeekToRow(unsigned int aRow);
    // The stored row (file order) that holds kept line aLine.
    unsigned int StoredRowOf(unsigned int aLine) const;
    void PrepareMasks();
    template <typename TSink> void ConvertRow(const unsigned char* aRow, TSink& aSink) const;

private:
    unsigned int iWidth;
    // Lines kept (all of them unless KeepLines says otherwise), from
    // iFirstLine on.
    unsigned int iHeight;
    unsigned int iFirstLine;
    TBmpHeader iHeader;
    int iFile;
    // Palette entries blue, green, red, reserved; at most 256 are used.
    unsigned char iPalette[256 * 4];
    // Bytes held in iPalette; indices past it decode as black.
    unsigned int iPaletteSize;
    // Shifts and widths of the four masks.
    unsigned int iMaskShift[4];
    unsigned int iMaskBits[4];
    // Stored rows read from the file a block at a time.
    unsigned char* iBitmapBuffer;
    unsigned int iRowsBuffered;
    unsigned int iRowsPerBlock;
    unsigned int iNextRowInBuffer;
    // Stored rows read so far, and kept rows among them.
    unsigned int iRowsRead;
    unsigned int iKeptRead;
    unsigned char* iDecodedLine;
    TBmpRefusal iRefusal;
    };

#endif
