#ifndef FIELDMARK_DAVA_MIMAGE_H
#define FIELDMARK_DAVA_MIMAGE_H

class MFrameBuffer;

// A decoded picture ready to be drawn on a frame buffer.
class MImage
    {
public:
    virtual ~MImage() {}
    virtual unsigned int GetWidth() = 0;
    virtual unsigned int GetHeight() = 0;
    virtual unsigned int GetBitsPerPixel() = 0;
    // Draws the whole image with its top left corner at (aX, aY); false, and
    // nothing drawn, when it is empty or does not lie wholly on the surface.
    virtual bool Render(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY) = 0;
    // Draws image columns aFromX..aToX and rows aFromY..aToY (inclusive, cut
    // at the image's edges) of the image placed at (aX, aY).
    virtual bool RenderPartial(MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY,
                               unsigned int aFromX, unsigned int aFromY, unsigned int aToX,
                               unsigned int aToY) = 0;

    // Decodes the BMP open on aFile (which it closes; -1 gives null). Pixels
    // of colour (aRed, aGreen, aBlue) are not drawn; a negative aRed means no
    // colour key. Null when the file is not a usable bitmap; the caller owns
    // and deletes the result.
    static MImage* CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue);
    // The same, refusing before any pixel is decoded a bitmap wider than
    // aMaxWidth or higher than aMaxHeight. When the result is null, aReason
    // (aReasonSize bytes) holds one line saying why the file was refused.
    static MImage* CreateBMPImage(int aFile, int aRed, int aGreen, int aBlue, unsigned int aMaxWidth,
                                  unsigned int aMaxHeight, char* aReason, unsigned int aReasonSize);
    };

#endif
