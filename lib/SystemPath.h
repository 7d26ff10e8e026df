#ifndef FIELDMARK_LIB_SYSTEMPATH_H
#define FIELDMARK_LIB_SYSTEMPATH_H

// The device's fixed directories (the card, the message folder, the flash)
// named by identifier and built into device paths.

#include "lib/TString.h"

// Identifiers of the device's fixed directories (those the program uses).
const unsigned int KSystemDirSdCard = 1;
const unsigned int KSystemDirSdkMessages = 24; // "/var/run/"
const unsigned int KSystemDirFlash = 26;

// Both return the same shared 256-byte string and overwrite it on every
// call: use the result before the next call. Not reentrant.
// The identifier's folder name ("art/", "microbrowser/cache/", or empty).
TString& SystemDirectoryName(unsigned int aIdentifier);
// The identifier's full directory path, ending in '/', zero-terminated.
// Identifier 0 and those above 33 give "/mnt/sdcard/" like unnamed ones.
TString& SystemPath(unsigned int aIdentifier);

#endif
