#ifndef FIELDMARK_APP_MAPFOLDER_H
#define FIELDMARK_APP_MAPFOLDER_H

#include "app/AppState.h"

// The map folder as "/mnt/sdcard/CurrentMap.dat" writes it, made into the
// prefix that file names are appended to.
struct TMapFolderText
    {
    const char* iProblem;         // null when the folder can be used, else why not
    char iFolder[KMapFolderSize]; // the folder, ending in '/' unless empty
    };

// Reads the folder text after the file's 4-byte header: up to the first NUL
// or aLength bytes. Trailing white space and line ends are cut and a
// missing '/' is added. A folder holding '|' (the field separator of the
// requests, which would name another folder to the navigation application)
// or a control character, or one too long for its buffer with its '/', is
// refused.
TMapFolderText ParseMapFolder(const char* aText, int aLength);

// The current map folder, named by "/mnt/sdcard/CurrentMap.dat": 4 bytes that
// are not interpreted, then the folder text. Read on the first successful
// Get and kept for the rest of the run.
class CMapFolder
    {
public:
    CMapFolder();

    // True once the folder is known. False, trying again next time, while
    // the file cannot be read; false for the rest of the run (logged once)
    // when the folder is refused.
    bool Get();

    // The folder Get read ("" until then), ending in '/'.
    const char* Folder() const { return iFolder; }

    // Forgets what was read or refused: the next Get reads the file again.
    void Forget();

private:
    char iFolder[KMapFolderSize];
    bool iKnown;
    bool iRefused; // the file names a folder that cannot be used
    };

#endif
