// Reads "CurrentMap.dat" into the map folder prefix the category files
// and icons are written under.
#include "app/MapFolder.h"

#include <stdio.h>
#include <string.h>

#include "app/AppState.h"
#include "app/RunLog.h"
#include "lib/DeviceRoot.h"

namespace
{
const long KMapFileHeaderSize = 4;

// Leaves the stream rewound to the start. A failed seek gives -1, which Get rejects by the same
// test as a file shorter than the header.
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

bool IsTrailingBlank(char aChar)
    {
    return aChar == ' ' || aChar == '\t' || aChar == '\r' || aChar == '\n' || aChar == '\v' || aChar == '\f';
    }
}

// aText needs no NUL within aLength. Every refusal returns with iFolder still "", because the copy
// comes after all the checks. A text that is empty or all blanks is no refusal: iProblem stays
// null and the folder is "".
TMapFolderText ParseMapFolder(const char* aText, int aLength)
    {
    TMapFolderText tmpResult;
    tmpResult.iProblem = nullptr;
    tmpResult.iFolder[0] = '\0';
    int tmpLength = 0;
    while (tmpLength < aLength && aText[tmpLength] != '\0')
        {
        ++tmpLength;
        }
    while (tmpLength > 0 && IsTrailingBlank(aText[tmpLength - 1]))
        {
        --tmpLength;
        }
    for (int tmpIndex = 0; tmpIndex < tmpLength; ++tmpIndex)
        {
        // Where char is signed, a byte of 0x80 or more, as in a UTF-8 name, would be negative and
        // fail the control character test below.
        const unsigned char tmpByte = static_cast<unsigned char>(aText[tmpIndex]);
        if (tmpByte == '|')
            {
            tmpResult.iProblem = "it holds '|'";
            return tmpResult;
            }
        if (tmpByte < 0x20 || tmpByte == 0x7F)
            {
            tmpResult.iProblem = "it holds a control character";
            return tmpResult;
            }
        }
    // An empty text gets no slash; with one, the prefix would become "/", the root folder.
    const bool tmpNeedsSlash = tmpLength > 0 && aText[tmpLength - 1] != '/';
    // One byte is kept for the NUL: "maps" needs 4 + 1 characters plus the NUL, so a buffer of 6,
    // while "maps/" needs the same 6.
    if (tmpLength + (tmpNeedsSlash ? 1 : 0) > KMapFolderSize - 1)
        {
        tmpResult.iProblem = "it is too long";
        return tmpResult;
        }
    memcpy(tmpResult.iFolder, aText, tmpLength);
    if (tmpNeedsSlash)
        {
        tmpResult.iFolder[tmpLength++] = '/';
        }
    tmpResult.iFolder[tmpLength] = '\0';
    return tmpResult;
    }

CMapFolder::CMapFolder()
    {
    Forget();
    }

void CMapFolder::Forget()
    {
    memset(iFolder, 0, sizeof(iFolder));
    iKnown = false;
    iRefused = false;
    }

bool CMapFolder::Get()
    {
    if (iKnown)
        {
        return true;
        }
    if (iRefused)
        {
        return false;
        }
    LogLine("%9d Getting map folder\n", LogClock());
    FILE* tmpFile = fopen(TDevicePath(KCurrentMapFile).Ptr(), "rb");
    if (tmpFile == nullptr)
        {
        return false;
        }
    // A file shorter than its 4-byte header names no folder: treat it as
    // unreadable rather than reading a negative length.
    const long tmpSize = FileSize(tmpFile);
    // iRefused stays false on this path, so a later Get opens the file again.
    if (tmpSize < KMapFileHeaderSize || fseek(tmpFile, KMapFileHeaderSize, SEEK_SET) != 0)
        {
        fclose(tmpFile);
        return false;
        }
    // One byte more than the folder can hold, so that a text too long for
    // it is seen as such.
    long tmpLength = tmpSize - KMapFileHeaderSize;
    if (tmpLength > KMapFolderSize)
        {
        tmpLength = KMapFolderSize;
        }
    char tmpText[KMapFolderSize];
    const size_t tmpRead = fread(tmpText, 1, static_cast<size_t>(tmpLength), tmpFile);
    fclose(tmpFile);
    const TMapFolderText tmpFolder = ParseMapFolder(tmpText, static_cast<int>(tmpRead));
    if (tmpFolder.iProblem != nullptr)
        {
        // Only a refused text sets this; later calls then return before the file is opened or the
        // log written, until Forget clears it.
        iRefused = true;
        // tmpText has no NUL of its own after the bytes read, so the precision keeps the print
        // within tmpRead.
        LogLine("%9d Map folder '%.*s' refused, %s: no category files, no map switch\n", LogClock(),
                static_cast<int>(strnlen(tmpText, tmpRead)), tmpText, tmpFolder.iProblem);
        return false;
        }
    memcpy(iFolder, tmpFolder.iFolder, strlen(tmpFolder.iFolder) + 1);
    iKnown = true;
    LogLine("%9d Map folder: %s\n", LogClock(), iFolder);
    return true;
    }
