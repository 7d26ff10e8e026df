#ifndef FIELDMARK_LIB_CFILESCANNER_H
#define FIELDMARK_LIB_CFILESCANNER_H

// Directory listings for the link's polls and the tools: CFileScanner and
// the entries it hands out.

#include <stdint.h>

#include "lib/TString.h"

// One entry of a listing; owned by the scanner and overwritten by the next
// call. The path is a device path (no device root) ending in '/' for a
// directory; its last iNameLength characters are the entry's name.
struct TFileScanEntry
    {
    int iIsDirectory;
    TString* iPath;
    int iNameLength;
    // 1 for a regular file (after following links); 0 for a directory, a
    // FIFO, a socket or a device.
    int iIsRegularFile;
    };

// Decides from an entry's name alone (zero-terminated, without the folder)
// whether the entry may be wanted; refused entries are skipped before
// anything else is done with them.
typedef bool (*TScanNameFilter)(const char* aName, void* aContext);

// Lists a directory one entry at a time. Construct with the directory's
// device path (ending in '/') or "<ROOT>" (the volumes under "/mnt/"), call
// First once, then Next until it returns null. The kind of each entry comes
// from the directory listing itself where the file system gives it; only
// links and entries of unknown kind cost a stat. An entry that vanishes
// during the listing is skipped.
class CFileScanner
    {
public:
    static const uint32_t KDescend = 0x1;          // descend into sub-directories
    static const uint32_t KRoot = 0x2;             // set for "<ROOT>"
    static const uint32_t KDirectoryOpen = 0x100;  // set while a directory is open
    static const uint32_t KRootVolumes = 0x200;    // set for "<ROOT>" with directories only
    static const uint32_t KFilesOnly = 0x10000;
    static const uint32_t KDirectoriesOnly = 0x20000;
    // For a folder listed again and again (the message folder): the directory
    // stays open when a listing ends, and the next First lists it from its
    // start again, without opening it anew, as long as the path still names
    // that same directory. Not with KDescend or "<ROOT>".
    static const uint32_t KKeepOpen = 0x40000;

    static const int KPathCapacity = 256;
    static const int KPendingSize = 2048;

    CFileScanner(const TString& aPath, uint32_t aFlags);
    virtual ~CFileScanner();
    CFileScanner(const CFileScanner&) = delete;
    CFileScanner& operator=(const CFileScanner&) = delete;

    TFileScanEntry* First();
    TFileScanEntry* Next();

    // Names refused by aFilter are skipped (directories to descend into
    // included); null takes every name.
    void SetNameFilter(TScanNameFilter aFilter, void* aContext);

    uint32_t Flags() const { return iFlags; }

private:
    void CloseDirectory();
    bool OpenDirectory();
    // With KKeepOpen: the open directory listed again from its start; false
    // when none is open or the path now names another directory.
    bool RewindKept();
    bool SetEntryPath(const char* aName, int aNameLength);
    // The entry's kind from the listing, or stat of iPath when the listing
    // does not say; false when the entry is gone or unreachable.
    bool TakeKind(unsigned char aType, bool* aIsDirectory, bool* aIsRegular);
    void AddPending(const char* aPath, int aLength);
    bool TakePending();
    void QueueRootVolumes();

    TStringBuffer<KPathCapacity> iPath;
    uint16_t iBaseLength;
    uint16_t iPendingLength;
    char* iPending;
    TFileScanEntry iEntry;
    uint32_t iFlags;
    void** iDirectory; // heap cell holding the open DIR*
    TScanNameFilter iFilter;
    void* iFilterContext;
    };

#endif
