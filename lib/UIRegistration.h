#ifndef FIELDMARK_LIB_UIREGISTRATION_H
#define FIELDMARK_LIB_UIREGISTRATION_H

#include <stdint.h>

// The UI registration word shared by every process that draws on the screen:
// the process id of the owner of the user interface, kept in
// "/var/run/uipidshm" (4 bytes, little-endian) and mapped shared.

void OpenUIRegistration(bool aMaster);
int32_t GetUIOwner();
void SetUIOwner(int32_t aPid);

// Unmaps and closes the registration so the next GetUIOwner opens it again.
// The program itself keeps it open for its whole run; tests and host tools
// use this to start over with another device root.
void CloseUIRegistration();

#endif
