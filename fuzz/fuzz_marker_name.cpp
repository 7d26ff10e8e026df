// Marker names: a name that polling accepts rebuilds, through the same
// formats the message files use, to exactly itself, so the message and the
// replies it leads to can always be found again.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sdk/SdkCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    char tmpName[512];
    if (aSize >= sizeof(tmpName))
        {
        return 0;
        }
    memcpy(tmpName, aData, aSize);
    tmpName[aSize] = '\0';
    TMarkerName tmpMarker;
    if (!ParseMarkerName(tmpName, "Fieldmark", &tmpMarker))
        {
        return 0;
        }
    char tmpRebuilt[600];
    const int tmpLength = snprintf(tmpRebuilt, sizeof(tmpRebuilt), "%s.%s.%u.%u.finished", tmpMarker.iSender,
                                   tmpMarker.iReceiver, tmpMarker.iProcessId, tmpMarker.iMessageId);
    if (strcmp(tmpRebuilt, tmpName) != 0 || tmpLength + 9 > 255)
        {
        abort();
        }
    return 0;
    }
