#ifndef FIELDMARK_LIB_CFILE_H
#define FIELDMARK_LIB_CFILE_H

// Files on device paths: CFile over a stdio stream, the library's result
// codes, and the path operations beside it.

#include <stdio.h>

#include "lib/TString.h"

// What a file operation of the library came to; each outcome one value
// (they stay negative so that ReadLine can return them beside a count).
enum EFileResult
    {
    EFileOk = 0,
    EFileRefused = -1,     // the file system refused: open, sync, rename or delete failed
    EFileBadCall = -6,     // no open stream, or a buffer too small to hold anything
    EFileShortWrite = -23, // a write wrote fewer bytes than asked
    EFileEnd = -25         // a read found nothing more: the end of the file
    };

// The outcome in a few words, for a log line.
const char* DescribeFileResult(EFileResult aResult);

// What Tell and Size return when the stream has no position or size.
const int KErrNoPosition = -9000;

// A thin layer over a stdio stream. Paths are device paths and are resolved
// through the device root. Close after writing flushes and fsyncs.
class CFile
    {
public:
    CFile();
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    EFileResult OpenRead(TString& aPath);
    EFileResult OpenWrite(TString& aPath);
    // The count of bytes read (up to and with a '\n', zero-terminated), or
    // EFileEnd at the end of the file, or EFileBadCall.
    int ReadLine(char* aBuffer, int aSize);
    EFileResult Write(const void* aData, int aLength);
    int Tell();
    int Size();
    void Close();

    bool IsOpen() const { return iOpen != 0; }
    FILE* Stream() const { return iStream; }

private:
    EFileResult Open(TString& aPath, const char* aMode, int aWritten, int aSizeState);

    int iOpen;
    int iSize;
    FILE* iStream;
    int iWritten;
    };

// Writes the file-system form (device root + path) of the device path held
// in aPath into aOut, zero-terminated, and returns aOut. A buffer is
// zero-terminated in place; a view's text is copied and left untouched.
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
