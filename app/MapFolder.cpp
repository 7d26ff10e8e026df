#include "app/MapFolder.h"

#include <stdio.h>
#include <string.h>

#include "app/AppState.h"
#include "app/RunLog.h"
#include "lib/DeviceRoot.h"

namespace
{
const long KMapFileHeaderSize = 4;

long FileSize(FILE* aFile)
    {
    if (fseek(aFile, 0, SEEK_END) != 0)
        {
        return -1;
        }
    const long tmpSize = ftell(aFile);
    if (fseek(aFile, 0, SEEK_SET) != 0)
        {
        return -1;
        }
    return tmpSize;
    }
}

bool GetMapFolder()
    {
    if (gMapFolderKnown)
        {
        return true;
        }
    LogLine("%9d Getting map folder\n", LogClock());
    FILE* tmpFile = fopen(TDevicePath(KCurrentMapFile).Ptr(), "rb");
    if (tmpFile == NULL)
        {
        return false;
        }
    // A file shorter than its 4-byte header names no folder: treat it as
    // unreadable rather than reading a negative length.
    const long tmpSize = FileSize(tmpFile);
    if (tmpSize < KMapFileHeaderSize || fseek(tmpFile, KMapFileHeaderSize, SEEK_SET) != 0)
        {
        fclose(tmpFile);
        return false;
        }
    long tmpLength = tmpSize - KMapFileHeaderSize;
    if (tmpLength > KMapFolderSize - 1)
        {
        tmpLength = KMapFolderSize - 1;
        }
    char tmpText[KMapFolderSize];
    const size_t tmpRead = fread(tmpText, 1, static_cast<size_t>(tmpLength), tmpFile);
    fclose(tmpFile);
    tmpText[tmpRead] = '\0';
    memcpy(gMapFolder, tmpText, strlen(tmpText) + 1);
    gMapFolderKnown = true;
    LogLine("%9d Map folder: %s\n", LogClock(), gMapFolder);
    return true;
    }
