#ifndef FIELDMARK_DAVA_CBMPDECOMPRESSOR_H
#define FIELDMARK_DAVA_CBMPDECOMPRESSOR_H

// Reading Windows BMP files: a 54-byte header (info header of 40 bytes),
// an optional palette up to the data offset, and uncompressed pixel rows
// stored bottom row first, each padded to a multiple of 4 bytes.

class MBitmapDecompressor
    {
public:
    virtual ~MBitmapDecompressor() {}
    // Reads and validates a bitmap from an open descriptor.
    virtual bool Initisalize(int aFile) = 0;
    // Frees every buffer; always false.
    virtual bool Release() = 0;
    virtual unsigned int GetWidth() = 0;
    virtual unsigned int GetHeight() = 0;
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

    // Closes aFile once it has been read from, whether or not the bitmap is
    // usable; a negative descriptor is never closed.
    virtual bool Initisalize(int aFile);
    virtual bool Release();
    virtual unsigned int GetWidth();
    virtual unsigned int GetHeight();
    virtual bool IsMonochome();
    // Returns width triples red, green, blue (for a 1-bit bitmap the row's
    // packed bits, leftmost pixel in the top bit); the next call overwrites it.
    virtual void* DecompressLine(unsigned int aLineNumber);

    unsigned int GetBitsPerPixel() const { return iBitsPerPixel; }
    // Bytes of one stored pixel row, padding included.
    unsigned int GetStride() const;

private:
    bool Fail(int aFile);
    void DecodePaletteLine(const unsigned char* aRow);
    void DecodeRgb555Line(const unsigned char* aRow);
    void DecodeRgbLine(const unsigned char* aRow);
    void DecodeMonochromeLine(const unsigned char* aRow);
    void PutPaletteColour(unsigned int aX, unsigned int aIndex);

private:
    unsigned int iWidth;
    unsigned int iHeight;
    unsigned int iBitsPerPixel;
    unsigned char* iPalette;
    unsigned char* iBitmapBuffer;
    unsigned char* iDecodedLine;
    // Bytes held in iPalette; indices past it decode as black.
    unsigned int iPaletteSize;
    };

#endif
