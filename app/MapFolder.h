#ifndef FIELDMARK_APP_MAPFOLDER_H
#define FIELDMARK_APP_MAPFOLDER_H

// The current map folder, named by "/mnt/sdcard/CurrentMap.dat": 4 bytes that
// are not interpreted, then the folder text up to a NUL or the end of the
// file. Read on the first successful call and kept for the rest of the run
// in gMapFolder (at most 255 characters; a longer text is cut there).
// Returns false, and tries again next time, while the file cannot be read.
bool GetMapFolder();

#endif
