#ifndef FIELDMARK_DAVA_DAVAUTIL_H
#define FIELDMARK_DAVA_DAVAUTIL_H

#include "lib/ContractCheck.h"

// Device diagnostics hook of the display and input code ("FB" / "IN").
// aPreffix is spelled as the contract-check texts name it: keep it.
void PrintOSMessage(const char* aPreffix, const char* aErrorText, const char* aDeviceName, int aCode);

// The screen-ownership test before every copy to the display and every touch
// read: true when aCheck is false, else whether this process owns the UI.
bool IsUIOwner(bool aCheck);

#endif
