#ifndef FIELDMARK_LIB_UIREGISTRATION_H
#define FIELDMARK_LIB_UIREGISTRATION_H

#include <stdint.h>

// The UI registration word shared by every process that draws on the screen:
// the process id of the owner of the user interface, kept in
// "/var/run/uipidshm" (4 bytes, little-endian) and mapped shared.

void OpenUIRegistration(bool aMaster);
int32_t GetUIOwner();
void SetUIOwner(int32_t aPid);

#endif
