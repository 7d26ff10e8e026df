#include "dava/DAVAUtil.h"

#include <unistd.h>

#include "lib/UIRegistration.h"

// Device diagnostics are checked but not shown: the device has no console
// the driver could read, and the log is kept for the application's own lines.
void PrintOSMessage(const char* aPreffix, const char* aErrorText, const char* aDeviceName, int)
    {
    FM_CHECK(__null != aPreffix);
    FM_CHECK(__null != aErrorText);
    FM_CHECK(__null != aDeviceName);
    }

bool IsUIOwner(bool aCheck)
    {
    if (!aCheck)
        {
        return true;
        }
    return GetUIOwner() == static_cast<int32_t>(getpid());
    }
