/*
 * Loads the settings file into the program's global state and writes changes back.
 * ReadSettingsFile reads the raw bytes, ParseSettings turns them into a TSettingsFile without
 * touching any global, and ApplySettings copies that into gSettings, gLayout and gMenuTable. The
 * menu table must be built before this, because the custom names and the timer label are written
 * over its starting entries. In the other direction ToggleTimerSetting changes gSettings and
 * RewriteSettingsFile stores only the first four bytes.
 */
#include "app/Settings.h"

#include <stdio.h>
#include <string.h>

#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "lib/CDurableFile.h"
#include "lib/CFile.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KNamesOffset = 6;
// The names start at byte 6, so a file needs at least one byte more to have a custom part.
const int KMinCustomSize = 7;
const int KLineFeed = 10;
const int KLastDroppedByte = 13;

unsigned char gSettingsBytes[KSettingsMaxRead];

void SettingsPath(char* aOut, int aSize)
    {
    snprintf(aOut, aSize, "%s", KSettingsFile);
    }
}

// Takes the rotation from byte 0, the timer from byte 3 and the names from byte 6 on, one to a
// line. A short file sets only the flags of the parts it reaches, and the caller must test these
// before using the values.
TSettingsFile ParseSettings(const unsigned char* aBytes, int aSize)
    {
    TSettingsFile tmpSettings;
    memset(&tmpSettings, 0, sizeof(tmpSettings));
    if (aBytes == nullptr || aSize < 1)
        {
        return tmpSettings;
        }
    tmpSettings.iHasRotation = true;
    // The low two bits of the digits '0' to '3' are their values: '2' is 0x32 and gives 2. The
    // timer digit works the same way with one bit.
    tmpSettings.iRotationMode = aBytes[0] & 3u;
    if (aSize >= 4)
        {
        tmpSettings.iHasTimer = true;
        tmpSettings.iTimerSetting = aBytes[3] & 1;
        }
    if (aSize < KMinCustomSize)
        {
        return tmpSettings;
        }
    tmpSettings.iHasCustom = true;
    char tmpName[KCustomNameSize];
    int tmpLength = 0;
    for (int tmpIndex = KNamesOffset; tmpIndex < aSize; ++tmpIndex)
        {
        const unsigned char tmpByte = aBytes[tmpIndex];
        // Bytes up to 13 other than the line feed are dropped, which removes the carriage return
        // of a CR LF line end and also tabs and NULs. Control bytes from 14 on are kept here and
        // make CategoryFileNameProblem refuse the name.
        if (tmpByte > KLastDroppedByte)
            {
            // The excess of a long name is discarded, but reading goes on to its line feed so that
            // the next name starts clean.
            if (tmpLength < KCustomNameSize - 1)
                {
                tmpName[tmpLength++] = static_cast<char>(tmpByte);
                }
            }
        else if (tmpByte == KLineFeed)
            {
            tmpName[tmpLength] = '\0';
            tmpLength = 0;
            // A refused name takes no slot, so the next good one moves up; an empty line is not
            // refused and does take one.
            if (CategoryFileNameProblem(tmpName) != nullptr)
                {
                // Only the first KMaxCustomCategories refused names are stored, but all that are
                // met are counted, so that ReadSettingsFile can report how many more there were.
                if (tmpSettings.iLeftOutCount < KMaxCustomCategories)
                    {
                    memcpy(tmpSettings.iLeftOutNames[tmpSettings.iLeftOutCount], tmpName, strlen(tmpName) + 1);
                    }
                ++tmpSettings.iLeftOutCount;
                continue;
                }
            memcpy(tmpSettings.iCustomNames[tmpSettings.iCustomCount], tmpName, strlen(tmpName) + 1);
            // Stopping at the full count keeps the next copy from going past the last slot.
            if (++tmpSettings.iCustomCount == KMaxCustomCategories)
                {
                break;
                }
            }
        }
    return tmpSettings;
    }

void ApplySettings(const TSettingsFile& aSettings)
    {
    if (aSettings.iHasRotation)
        {
        gSettings.iRotationMode = aSettings.iRotationMode;
        if (IsQuarterTurn(gSettings.iRotationMode))
            {
            gLayout.iLayoutWidth = gLayout.iScreenVertical;
            gLayout.iLayoutHeight = gLayout.iScreenHorizontal;
            }
        }
    if (aSettings.iHasTimer)
        {
        gSettings.iTimerSetting = aSettings.iTimerSetting;
        }
    // Tests gSettings and not aSettings, so a value set earlier still counts when the file has no
    // timer byte. The label names what the next press does, hence "off" while the timer runs.
    if (gSettings.iTimerSetting == 1)
        {
        SetMenuText(gMenuTable[KTimerIndex].iLabel, "Turn timer off");
        gSettings.iTimerRunning = true;
        }
    if (!aSettings.iHasCustom)
        {
        return;
        }
    gMenuTable[KCustomPoiIndex].iNextPage = 7;
    for (int tmpSlot = 0; tmpSlot < aSettings.iCustomCount; ++tmpSlot)
        {
        // Slot 0 fills entry 43, the first button of page 7, and slot 1 fills entry 44. Entries
        // past iCustomCount stay as they were.
        TMenuEntry& tmpEntry = gMenuTable[KFirstCustomIndex + tmpSlot];
        tmpEntry.iNextPage = KChoiceComplete;
        SetMenuText(tmpEntry.iLabel, aSettings.iCustomNames[tmpSlot]);
        }
    }

void ReadSettingsFile()
    {
    char tmpPath[KMapFolderSize];
    SettingsPath(tmpPath, sizeof(tmpPath));
    FILE* tmpFile = fopen(TDevicePath(tmpPath).Ptr(), "r");
    if (tmpFile == nullptr)
        {
        return;
        }
    const int tmpSize = static_cast<int>(fread(gSettingsBytes, 1, sizeof(gSettingsBytes), tmpFile));
    LogLine("%9d ini file loaded\n", LogClock());
    const TSettingsFile tmpSettings = ParseSettings(gSettingsBytes, tmpSize);
    ApplySettings(tmpSettings);
    if (tmpSettings.iHasCustom)
        {
        LogLine("%9d Loading custom POI\n", LogClock());
        // The bytes read have no terminating NUL, so the precision bounds the output. It is at
        // least 1, because iHasCustom requires 7 bytes.
        LogLine("%9d Buffer '%.*s' \n", LogClock(), tmpSize - KNamesOffset,
                reinterpret_cast<const char*>(gSettingsBytes + KNamesOffset));
        for (int tmpSlot = 0; tmpSlot < tmpSettings.iCustomCount; ++tmpSlot)
            {
            LogLine("%9d Loaded custom POI '%s' for %d\n", LogClock(), tmpSettings.iCustomNames[tmpSlot],
                    KFirstCustomIndex + tmpSlot);
            }
        const int tmpLeftOut = tmpSettings.iLeftOutCount < KMaxCustomCategories ? tmpSettings.iLeftOutCount
                                                                                 : KMaxCustomCategories;
        for (int tmpIndex = 0; tmpIndex < tmpLeftOut; ++tmpIndex)
            {
            const char* tmpName = tmpSettings.iLeftOutNames[tmpIndex];
            LogLine("%9d Custom POI '%s' left out: %s\n", LogClock(), tmpName, CategoryFileNameProblem(tmpName));
            }
        if (tmpSettings.iLeftOutCount > tmpLeftOut)
            {
            LogLine("%9d %d more custom POI names left out\n", LogClock(), tmpSettings.iLeftOutCount - tmpLeftOut);
            }
        }
    fclose(tmpFile);
    LogLine("%9d Loaded custom POI\n", LogClock());
    }

// The setting changes in memory even when the write fails; false then tells that the file does not
// have it. The menu label and iTimerRunning are not touched here.
bool ToggleTimerSetting()
    {
    gSettings.iTimerSetting = (gSettings.iTimerSetting + 1) & 1;
    return RewriteSettingsFile();
    }

void StopAutomaticSave()
    {
    // The setting itself stays, in memory and in the file, so a timer that was turned on starts
    // again when the settings are next applied.
    gSettings.iTimerRunning = false;
    }

bool RewriteSettingsFile()
    {
    char tmpPath[KMapFolderSize];
    SettingsPath(tmpPath, sizeof(tmpPath));
    // Rotation 2 with the timer on gives "2", CR, LF, "1", the layout that ParseSettings reads
    // back.
    const char tmpBytes[4] = {static_cast<char>('0' + (gSettings.iRotationMode & 3u)), '\r', '\n',
        static_cast<char>('0' + (gSettings.iTimerSetting & 1))};
    // Mode "r+" does not truncate, so the custom names behind the first four bytes survive the
    // rewrite.
    FILE* tmpFile = fopen(TDevicePath(tmpPath).Ptr(), "r+");
    if (tmpFile == nullptr)
        {
        // No file yet: it is made whole under a temporary name and renamed,
        // so a full or pulled card cannot leave a cut settings file.
        if (WriteFileDurably(tmpPath, tmpBytes, sizeof(tmpBytes)) != KErrNone)
            {
            LogLine("%9d Cannot write ini file\n", LogClock());
            return false;
            }
        return true;
        }
    fseek(tmpFile, 0, SEEK_SET);
    const size_t tmpWritten = fwrite(tmpBytes, 1, sizeof(tmpBytes), tmpFile);
    // Buffered bytes may reach the file only at the close, so a failed write can first show in its
    // result.
    const int tmpClosed = fclose(tmpFile);
    if (tmpWritten != sizeof(tmpBytes) || tmpClosed != 0)
        {
        LogLine("%9d Cannot write ini file\n", LogClock());
        return false;
        }
    return true;
    }

// Refuses ".." anywhere in the name, even in "a..b", which CategoryFileNameProblem lets through.
bool IsSafeCategoryFileName(const char* aName)
    {
    return aName != nullptr && strchr(aName, '/') == nullptr && strstr(aName, "..") == nullptr;
    }

// Returns null for a usable name, else a constant text that ReadSettingsFile puts at the end of
// its log line.
const char* CategoryFileNameProblem(const char* aName)
    {
    if (aName == nullptr)
        {
        return "no name";
        }
    if (strcmp(aName, ".") == 0 || strcmp(aName, "..") == 0)
        {
        return "'.' and '..' name folders, not files";
        }
    for (const char* tmpChar = aName; *tmpChar != '\0'; ++tmpChar)
        {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 letters, would be negative and
        // pass for control characters without this cast.
        const unsigned char tmpByte = static_cast<unsigned char>(*tmpChar);
        if (tmpByte < 0x20 || tmpByte == 0x7F)
            {
            return "it holds a control character, which a file name cannot hold";
            }
        if (strchr("\\/:*?\"<>|", tmpByte) != nullptr)
            {
            return "it holds one of \\ / : * ? \" < > |, which a file name cannot hold";
            }
        }
    return nullptr;
    }
