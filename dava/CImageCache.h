#ifndef FIELDMARK_DAVA_CIMAGECACHE_H
#define FIELDMARK_DAVA_CIMAGECACHE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include "dava/MImage.h"
#include "lib/CFolderChangeWatch.h"

class CImage;

// Decoded BMP images kept between draws, keyed by file path and request
// (colour key, size limit, lines kept, column or row order). Every lookup looks at the file with one stat and decodes it
// again when its size, modification or change time, device or inode differ
// from the decoded one's, so a changed, replaced or removed file is seen at
// the next draw. A refused file is remembered as well: it is read, and its
// refusal reported, once per version of the file. Once the images' bytes
// exceed the budget, the least used image goes first, and among images used
// as often the one used last. Each path keeps its count of uses after its
// image is dropped. Pages drawn in turn through a budget a little too small
// then keep their most used images, and most of the rest, instead of each
// image pushing out the next one wanted (what dropping the least recently
// used does there). The counts are halved now and then, so that what was
// much used long ago gives way.
//
// Between BeginDraw and EndDraw the stat is spared where a watch on the
// file's folder vouches for it: BeginDraw takes the folders' inotify events
// and checks each watched folder's path once, and an image whose folder
// reported nothing since the image's last stat is returned as it is. A file
// reached through a symbolic link or with more than one name is stat'ed
// every time, as is every file when the folder cannot be watched.
class CImageCache
    {
public:
    static const size_t KDefaultBudget = static_cast<size_t>(512) * 1024;
    static const int KMaxEntries = 48;
    // A count of uses that reaches this halves every count.
    static const unsigned long KUseCeiling = 256;

    explicit CImageCache(size_t aBudget = KDefaultBudget);
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The image that aRequest makes of the BMP file at aPath (a file-system
    // path); null when the file is missing or refused. aRefusal (unless
    // null) receives the refusal when the file was read just now and
    // refused, else EBmpAccepted. The image stays the cache's and lives
    // until the next Get, SetBudget or Clear.
    MImage* Get(const char* aPath, const TImageRequest& aRequest, TBmpRefusal* aRefusal);
    // The same for a device path (lib/DeviceRoot.h): the image is kept under
    // the device path and the device root of the lookup, and the path is put
    // under the root only when the file is looked at, not when a folder
    // watch vouches for it.
    MImage* GetAtDevicePath(const char* aDevicePath, const TImageRequest& aRequest, TBmpRefusal* aRefusal);
    // A draw's lookups follow, until EndDraw: see above.
    void BeginDraw();
    void EndDraw();
    // Sets the budget, dropping images until they fit it.
    void SetBudget(size_t aBudget);
    size_t GetBudget() const { return iBudget; }
    // Drops every image.
    void Clear();
    // Heap bytes of the images held (pixels, masks and image objects).
    size_t GetMemorySize() const { return iBytes; }
    // Pictures made anew so far, decoded or read from the picture store
    // (hits do not count).
    unsigned long GetDecodeCount() const { return iDecodes; }
    // Files looked at with a stat so far.
    unsigned long GetLookCount() const { return iLooks; }
    // The picture store's folder (a device path ending in '/', see
    // dava/CPictureStore.h), or null (the default) for none: every picture
    // is then decoded from its BMP. The pages keep none: writing a file for
    // every icon of a session on the card's FAT widened the window in which
    // a power cut damages the card (scripts/device-board.sh).
    void SetStoreFolder(const char* aFolder) { iStoreFolder = aFolder; }
    // Tests only: false acts as a kernel without inotify.
    void SetWatching(bool aWatching) { iFolders.SetEnabled(aWatching); }

private:
    // What one stat says about a file's version.
    struct TFileVersion
        {
        dev_t iDevice;
        ino_t iInode;
        off_t iSize;
        time_t iModified;
        long iModifiedNanoseconds;
        time_t iChanged;
        long iChangedNanoseconds;
        };
    struct TEntry
        {
        // The file-system path, or the device path when iRoot is not 0.
        char* iPath;
        // Compared before the path: the pictures' paths share a long folder.
        uint32_t iPathHash;
        uint32_t iPathLength;
        // The device root's generation the device path was kept under; 0
        // for a file-system path.
        unsigned int iRoot;
        TImageRequest iRequest;
        TFileVersion iVersion;
        CImage* iImage;
        size_t iBytes;
        unsigned long iLastUse;
        unsigned long iUses;
        // The image (or the refusal) of iVersion is held; false once the
        // image was dropped for the budget, the path and its uses kept.
        bool iHeld;
        // The folder watch's slot and generation at the last stat; the
        // generation is 0 when no watch vouches for the file.
        int iSlot;
        uint32_t iGeneration;
        };

    // The image of the BMP open on aFile (closed here), whose stat is
    // aOpened: from the picture store, or decoded and stored.
    CImage* MakeImage(const char* aPath, const TImageRequest& aRequest, int aFile, const struct stat& aOpened,
                      TBmpRefusal* aRefusal);
    // Get for a key (a file-system path, or a device path under root
    // generation aRoot) and its file-system path, resolved here when null.
    MImage* Look(const char* aKey, unsigned int aRoot, const char* aPath, const TImageRequest& aRequest,
                 TBmpRefusal* aRefusal);
    TEntry* Find(const char* aKey, uint32_t aHash, uint32_t aLength, unsigned int aRoot, const TImageRequest& aRequest);
    TEntry* FreeEntry();
    TEntry* NewEntry(const char* aKey, uint32_t aLength, uint32_t aHash, unsigned int aRoot,
                     const TImageRequest& aRequest);
    void DropImage(TEntry& aEntry);
    void Drop(TEntry& aEntry);
    void CountUse(TEntry& aEntry);
    void FitBudget(const TEntry* aKeep);
    static bool UsedLess(const TEntry& aLeft, const TEntry& aRight);
    static TFileVersion VersionOf(const struct stat& aStat);
    static bool SameVersion(const TFileVersion& aLeft, const TFileVersion& aRight);

private:
    size_t iBudget;
    size_t iBytes;
    unsigned long iClock;
    unsigned long iDecodes;
    unsigned long iLooks;
    bool iDrawing;
    // Where the next lookup starts: a page's pictures are looked up in the
    // order they were first kept, so the one after the last hit is tried
    // first.
    int iNextLook;
    const char* iStoreFolder;   // not owned
    CFolderChangeWatch iFolders;
    TEntry iEntries[KMaxEntries];
    };

#endif
