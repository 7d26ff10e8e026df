#ifndef FIELDMARK_LIB_CFILESCANNER_H
#define FIELDMARK_LIB_CFILESCANNER_H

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
    };

// Lists a directory one entry at a time. Construct with the directory's
// device path (ending in '/') or "<ROOT>" (the volumes under "/mnt/"), call
// First once, then Next until it returns null.
class CFileScanner
    {
public:
    static const uint32_t KDescend = 0x1;          // descend into sub-directories
    static const uint32_t KRoot = 0x2;             // set for "<ROOT>"
    static const uint32_t KDirectoryOpen = 0x100;  // set while a directory is open
    static const uint32_t KRootVolumes = 0x200;    // set for "<ROOT>" with directories only
    static const uint32_t KFilesOnly = 0x10000;
    static const uint32_t KDirectoriesOnly = 0x20000;

    static const int KPathCapacity = 256;
    static const int KPendingSize = 2048;

    CFileScanner(const TString& aPath, uint32_t aFlags);
    virtual ~CFileScanner();
    CFileScanner(const CFileScanner&) = delete;
    CFileScanner& operator=(const CFileScanner&) = delete;

    TFileScanEntry* First();
    TFileScanEntry* Next();

    uint32_t Flags() const { return iFlags; }

private:
    void CloseDirectory();
    bool OpenDirectory();
    bool SetEntryPath(const char* aName, int aNameLength);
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
    };

#endif
