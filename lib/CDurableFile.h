#ifndef FIELDMARK_LIB_CDURABLEFILE_H
#define FIELDMARK_LIB_CDURABLEFILE_H

#include <stddef.h>

#include "lib/DeviceFiles.h"
#include "lib/DeviceRoot.h"

// A file that appears under its name whole or not at all: the bytes go to
// "<name>.part" in the same folder, which is flushed and synced, renamed
// into place and synced again there (and the folder and the card synced).
// A failure at any step removes the temporary file, so neither it nor a cut
// target is left behind; a cut file would otherwise be taken for a good one
// for ever. Paths are device paths, resolved through the device root.
//
// It only ever creates: a file already under the name is never replaced
// (Commit then fails and leaves it as it was), so a file that exists but
// could not be opened for reading is not lost.
//
// Results are the library's file outcomes (EFileResult): EFileRefused when
// open, sync, close or rename failed, EFileShortWrite when a write wrote
// fewer bytes than asked.
class CDurableFile
    {
public:
    CDurableFile();
    // Removes the temporary file when Commit was not reached.
    ~CDurableFile();
    CDurableFile(const CDurableFile&) = delete;
    CDurableFile& operator=(const CDurableFile&) = delete;

    // Starts the temporary file for aDevicePath, replacing a stale one that
    // an interrupted earlier run may have left.
    EFileResult Open(const char* aDevicePath);
    // Appends aLength bytes; after a failure every later call fails too.
    EFileResult Write(const void* aData, size_t aLength);
    // Syncs, closes and renames into place, unless a file of the name has
    // appeared meanwhile. On failure nothing of this writer is left.
    EFileResult Commit();
    // The same, but takes the place of a file already under the name (for a
    // file that is rewritten whole, such as a journal cut to its bound).
    EFileResult CommitReplacing();
    // Drops the temporary file.
    void Abort();

    bool IsOpen() const { return iDescriptor >= 0; }

private:
    EFileResult Finish(bool aReplace);

    int iDescriptor;
    EFileResult iResult;
    char iTarget[KMaxDevicePathSize];    // resolved target path
    char iTemporary[KMaxDevicePathSize]; // resolved temporary path
    };

// The whole of aData as the file aDevicePath, through CDurableFile; a file
// already under the name is kept (Commit) unless aReplace (CommitReplacing).
EFileResult WriteFileDurably(const char* aDevicePath, const void* aData, size_t aLength, bool aReplace = false);

#endif
