#ifndef FIELDMARK_LIB_CFILE_H
#define FIELDMARK_LIB_CFILE_H

// Files on device paths: CFile over a stdio stream, the library's result
// codes, and the path operations beside it.

#include <stdio.h>

#include "lib/TString.h"

// Result codes of the library's file operations.
const int KErrNone = 0;
const int KErrGeneral = -1;     // open failed, end of file, path operation failed
const int KErrShortWrite = -23; // a write wrote fewer bytes than asked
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

    int OpenRead(TString& aPath);
    int OpenWrite(TString& aPath);
    int ReadLine(char* aBuffer, int aSize);
    int Write(const void* aData, int aLength);
    int Tell();
    int Size();
    void Close();

    bool IsOpen() const { return iOpen != 0; }
    FILE* Stream() const { return iStream; }

private:
    int Open(TString& aPath, const char* aMode, int aWritten, int aSizeState);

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
int DeleteFile(TString& aPath);          // 0, or -1 (a missing file too)
int IsReadableDirectory(TString& aPath); // 1 or 0

// Writes aLength bytes of aData as the new file aPath and syncs it: whatever
// stood under the name is removed first (a link is removed, never followed)
// and the file is created exclusively without following links, so the bytes
// can only ever land in a file of this name, never in one a link points at.
// 0 when all is written and synced; -1 when the file could not be made;
// -23 when the data could not be written whole (the file is then removed).
int WriteNewFile(TString& aPath, const void* aData, int aLength);

#endif
