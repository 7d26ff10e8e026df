#ifndef FIELDMARK_LIB_DEVICEFILES_H
#define FIELDMARK_LIB_DEVICEFILES_H

// File operations on device paths (resolved through the device root) and
// what they came to.

#include "lib/TString.h"

// What a file operation of the library came to.
enum EFileResult
    {
    EFileOk = 0,
    EFileRefused = -1,    // the file system refused: open, sync, rename or delete failed
    EFileShortWrite = -23 // a write wrote fewer bytes than asked
    };

// The outcome in a few words, for a log line.
const char* DescribeFileResult(EFileResult aResult);

// Writes the file-system form (device root + path) of the device path held
// in aPath (its whole length, buffer or view) into aOut, zero-terminated, and
// returns aOut; aPath itself is left untouched.
const char* ResolvePath(TString& aPath, char* aOut, int aSize);

// Path operations on device paths.
EFileResult DeleteFile(TString& aPath); // EFileRefused for a missing file too
int IsReadableDirectory(TString& aPath); // 1 or 0

// Writes aLength bytes of aData as the new file aPath and syncs it: whatever
// stood under the name is removed first (a link is removed, never followed)
// and the file is created exclusively without following links, so the bytes
// can only ever land in a file of this name, never in one a link points at.
// EFileOk when all is written and synced; EFileRefused when the file could
// not be made; EFileShortWrite when the data could not be written whole (the
// file is then removed).
EFileResult WriteNewFile(TString& aPath, const void* aData, int aLength);

#endif
