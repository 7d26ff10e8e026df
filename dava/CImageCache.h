#ifndef FIELDMARK_DAVA_CIMAGECACHE_H
#define FIELDMARK_DAVA_CIMAGECACHE_H

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include "dava/MImage.h"

class CImage;

// Decoded BMP images kept between draws, keyed by file path and request
// (colour key, size limit, lines kept). Every lookup looks at the file with one stat and decodes it
// again when its size, modification or change time, device or inode differ
// from the decoded one's, so a changed, replaced or removed file is seen at
// the next draw. A refused file is remembered as well: it is read, and its
// refusal reported, once per version of the file. Once the images' bytes
// exceed the budget, the least recently used go first.
class CImageCache
    {
public:
    static const size_t KDefaultBudget = 512 * 1024;
    static const int KMaxEntries = 48;

    explicit CImageCache(size_t aBudget = KDefaultBudget);
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The image that aRequest makes of the BMP file at aPath (a file-system
    // path); null when the file is missing or refused. aReason (aReasonSize
    // bytes) receives the refusal's one line when the file was read just now
    // and refused, else "". The image stays the cache's and lives until the
    // next Get, SetBudget or Clear.
    MImage* Get(const char* aPath, const TImageRequest& aRequest, char* aReason, unsigned int aReasonSize);
    // Sets the budget, dropping images until they fit it.
    void SetBudget(size_t aBudget);
    size_t GetBudget() const { return iBudget; }
    // Drops every image.
    void Clear();
    // Heap bytes of the images held (pixels, masks and image objects).
    size_t GetMemorySize() const { return iBytes; }
    // Files decoded so far (hits do not count).
    unsigned long GetDecodeCount() const { return iDecodes; }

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
        char* iPath;
        TImageRequest iRequest;
        TFileVersion iVersion;
        CImage* iImage;
        size_t iBytes;
        unsigned long iLastUse;
        };

    TEntry* Find(const char* aPath, const TImageRequest& aRequest);
    TEntry* FreeEntry();
    void Drop(TEntry& aEntry);
    void FitBudget(const TEntry* aKeep);
    static TFileVersion VersionOf(const struct stat& aStat);
    static bool SameVersion(const TFileVersion& aLeft, const TFileVersion& aRight);

private:
    size_t iBudget;
    size_t iBytes;
    unsigned long iClock;
    unsigned long iDecodes;
    TEntry iEntries[KMaxEntries];
    };

#endif
