#ifndef FIELDMARK_LIB_UIREGISTRATION_H
#define FIELDMARK_LIB_UIREGISTRATION_H

#include <stdint.h>

// The UI registration word shared by every process that draws on the screen:
// the process id of the owner of the user interface, kept in
// "/var/run/uipidshm" (4 bytes, little-endian), read and written in place.
// Only a regular file of exactly those 4 bytes is used: a link is never
// followed, and anything else under the name is left alone (logged once) and
// looked at again at the next ownership test.

void OpenUIRegistration(bool aMaster);
int32_t GetUIOwner();
void SetUIOwner(int32_t aPid);

// Notices that "/var/run/uipidshm" is no longer the file that is open
// (its device or inode changed: the file or /var/run was removed and made
// again) and opens the new one. Returns true when it did. Nothing happens
// while the registration is not open yet or the file is missing.
bool RefreshUIRegistration();

// Waits up to aMilliseconds for the word to name aPid, looking every
// KUIOwnerPollMilliseconds and opening the file again when it was replaced.
// True as soon as it does.
bool WaitForUIOwner(int32_t aPid, int aMilliseconds);
const int KUIOwnerPollMilliseconds = 10;

// Closes the registration so the next GetUIOwner opens it again.
// The program itself keeps it open for its whole run; tests and host tools
// use this to start over with another device root.
void CloseUIRegistration();

#endif
