#ifndef FIELDMARK_DAVA_CPICTURESTORE_H
#define FIELDMARK_DAVA_CPICTURESTORE_H

#include <sys/stat.h>

#include "dava/MImage.h"

class CImage;
class MFrameBuffer;

// Pictures kept on the card as ready device pixels: a BMP decoded once into
// an image (RGB565, column by column or, asked for in rows, row by row, with
// the runs of drawn pixels of a colour-keyed picture found) is written to a file of its own in the store's
// folder, and read back instead of decoding the BMP again while the BMP's
// size, modification and change times and content are those it was made
// from. The content is told by a hash of the BMP's bytes, taken once a
// version and process; the BMP's inode, when it is still the one the file
// was made from, spares that hash. The inode alone would not do: on the
// card's FAT Linux hands out inode numbers anew at every mount, and every
// stored file would be made again (and written) at every start of the device.
//
// One file a picture and request (colour key, size limit, lines kept, order): its
// name is the BMP's name and a hash of the BMP's path and the request, so a
// new version of the picture takes the old one's place and the store holds
// at most one file for each picture a layout draws. A file that is cut,
// damaged (its contents carry a hash, and every run is checked to lie in
// its line), of another version or format, order or request is
// never drawn: the BMP is decoded and the file made again, with one line to
// the log writer. A file is written
// under a temporary name, synced and renamed, so none is left half-written;
// when the card refuses it, drawing goes on without.
//
// The file (little-endian): "FMPX", the version, the BMP's size, times,
// content hash and inode, the request, the image's width, height, colour key, drawn pixels,
// runs, the hash of what follows and the order (0 columns, 1 rows); then,
// for a keyed image, each line's first run (columns or rows + 1 words) and
// the runs (first pixel in the line, pixels: two 16-bit values), and the
// drawn pixels.
class CPictureStore
    {
public:
    enum ELoadResult
        {
        EStoreUsed,     // the image came from the store
        EStoreMissing,  // no stored file yet
        EStoreStale,    // made from another version of the BMP, or another request
        EStoreDamaged   // cut short, damaged, or not a stored picture of this version
        };
    // One word for aResult, for a log line: "used", "missing", "stale", "damaged".
    static const char* Describe(ELoadResult aResult);

    // Where log lines go ("Stored picture ... damaged: made again"); null: nowhere.
    static void SetLogWriter(void (*aWriter)(const char* aLine));

    // The stored image of the BMP at aPath (a file-system path) whose stat is
    // aVersion, made with aRequest; null, with aResult saying why, when there
    // is none to use. aFolder is the store's folder as a device path ending
    // in '/'. The caller owns the image.
    static CImage* Load(const char* aFolder, const char* aPath, const struct stat& aVersion,
                        const TImageRequest& aRequest, ELoadResult& aResult);
    // Writes aImage as the stored form of that BMP; false when the card
    // refused it (nothing is left of it then).
    static bool Save(const char* aFolder, const char* aPath, const struct stat& aVersion, const TImageRequest& aRequest,
                     const CImage& aImage);

    // Draws the BMP at aPath (a file-system path) on aFrameBuffer at
    // (aX, aY) from its stored form, or straight from the BMP, row by row,
    // when there is none to use (holding no image either way). A full-screen
    // picture without undrawn pixels on a screen in the image's own column
    // order is read straight into the screen's memory (and checked there
    // before anything else is drawn). False, nothing drawn, when the BMP is
    // missing or refused (aRefusal, unless null, says why) or does not lie
    // wholly on the surface.
    static bool DrawPicture(const char* aFolder, const char* aPath, const TImageRequest& aRequest,
                            MFrameBuffer& aFrameBuffer, unsigned int aX, unsigned int aY, TBmpRefusal* aRefusal);

    // Makes the stored form of a BMP of aScratch's own size that DrawPicture
    // reads straight into a screen, when there is none good: the BMP drawn
    // on aScratch (filled with the colour key first, so that a picture that
    // leaves pixels undrawn is told and not stored), and the screen's memory
    // written out; nothing else is held. aScratch is left filled with zeros
    // (its content at start-up, when this is called). True when a good
    // stored form is there.
    static bool Prepare(const char* aFolder, const char* aPath, const TImageRequest& aRequest, MFrameBuffer& aScratch);

    // Checks beforehand, a block at a time, the stored files in aFolder (as
    // many as can be trusted at once), so that drawing them later need not
    // hash them again; returns how many were good. A file this process has
    // checked or written is trusted, without a second hash, while its size,
    // times and inode stay the same. At start-up, so that the first session
    // draws its pictures without hashing them.
    static unsigned int CheckFolder(const char* aFolder);

    // Stored pictures read and written since the process started.
    static unsigned long Loads();
    static unsigned long Saves();
    };

#endif
