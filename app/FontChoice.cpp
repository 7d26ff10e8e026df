// Chooses the font file the menus are drawn with (FontChoice.h).
#include "app/FontChoice.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "dava/CGlyphAtlas.h"
#include "lib/CDurableFile.h"
#include "lib/CFile.h"
#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"

namespace
{
// A count that holds every digit the timer's status line can show.
const int KEveryDigit = 1234567890;
const int KCharactersSize = 256;
const int KKeySize = 160;
const int KVerdictLineSize = 256;
const char KVerdictFormat[] = "fieldmark-font-verdict 1";

// "11,14,16".
void SizesText(const unsigned int* aSizes, int aSizeCount, char* aOut, int aSize)
    {
    int tmpUsed = snprintf(aOut, aSize, "%s", "");
    for (int tmpIndex = 0; tmpIndex < aSizeCount && tmpUsed >= 0 && tmpUsed < aSize; ++tmpIndex)
        {
        tmpUsed += snprintf(aOut + tmpUsed, aSize - tmpUsed, "%s%u", tmpIndex == 0 ? "" : ",", aSizes[tmpIndex]);
        }
    }

// FNV-1a of a text.
uint32_t TextHash(const char* aText)
    {
    uint32_t tmpHash = 2166136261u;
    for (const char* tmpChar = aText; *tmpChar != '\0'; ++tmpChar)
        {
        tmpHash = (tmpHash ^ static_cast<unsigned char>(*tmpChar)) * 16777619u;
        }
    return tmpHash;
    }

// What a kept verdict holds for: the font file's size and hash (as its
// glyph atlas records them), the sizes and the characters checked.
void VerdictKey(uint32_t aFileSize, uint32_t aFileHash, const unsigned int* aSizes, int aSizeCount,
                const char* aCharacters, char* aOut, int aSize)
    {
    char tmpSizes[64];
    SizesText(aSizes, aSizeCount, tmpSizes, sizeof(tmpSizes));
    snprintf(aOut, aSize, "%s size=%u hash=%08x sizes=%s chars=%08x", KVerdictFormat,
             static_cast<unsigned int>(aFileSize), static_cast<unsigned int>(aFileHash), tmpSizes,
             static_cast<unsigned int>(TextHash(aCharacters)));
    }

// The kept verdict for aKey; false when there is none, it is for another
// key, or it cannot be read as one.
bool ReadVerdict(const char* aKey, TFontCheck& aCheck)
    {
    char tmpLine[KVerdictLineSize];
    // Opened without waiting, and read only when it is a plain file: what
    // stands under the name cannot hold up the start-up.
    const int tmpDescriptor = open(TDevicePath(KFontVerdictFile).Ptr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    struct stat tmpStat;
    const bool tmpPlain = fstat(tmpDescriptor, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode);
    const uint64_t tmpRead = tmpPlain ? ReadWhole(tmpDescriptor, tmpLine, sizeof(tmpLine) - 1) : 0;
    close(tmpDescriptor);
    tmpLine[tmpRead] = '\0';
    const size_t tmpKeyLength = strlen(aKey);
    if (strncmp(tmpLine, aKey, tmpKeyLength) != 0)
        {
        return false;
        }
    // " verdict=N char=N at=N\n" follows the key.
    const char* tmpAt = tmpLine + tmpKeyLength;
    unsigned long tmpNumbers[3] = {0, 0, 0};
    const char* const tmpNames[3] = {" verdict=", " char=", " at="};
    for (int tmpIndex = 0; tmpIndex < 3; ++tmpIndex)
        {
        const size_t tmpNameLength = strlen(tmpNames[tmpIndex]);
        char* tmpEnd = nullptr;
        if (strncmp(tmpAt, tmpNames[tmpIndex], tmpNameLength) != 0 || tmpAt[tmpNameLength] < '0' ||
            tmpAt[tmpNameLength] > '9')
            {
            return false;
            }
        tmpNumbers[tmpIndex] = strtoul(tmpAt + tmpNameLength, &tmpEnd, 10);
        tmpAt = tmpEnd;
        }
    const unsigned long tmpVerdict = tmpNumbers[0];
    const unsigned int tmpChar = static_cast<unsigned int>(tmpNumbers[1]);
    const unsigned int tmpSize = static_cast<unsigned int>(tmpNumbers[2]);
    if (strcmp(tmpAt, "\n") != 0 || tmpVerdict >= static_cast<unsigned long>(EFontVerdictCount))
        {
        return false;
        }
    aCheck.iVerdict = static_cast<EFontVerdict>(tmpVerdict);
    aCheck.iChar = tmpChar;
    aCheck.iSize = tmpSize;
    return true;
    }

// Keeps the verdict for the next start-up; a card that cannot take it only
// means the check runs again then.
void KeepVerdict(const char* aKey, const TFontCheck& aCheck)
    {
    char tmpLine[KVerdictLineSize];
    const int tmpLength = snprintf(tmpLine, sizeof(tmpLine), "%s verdict=%d char=%u at=%u\n", aKey,
                                   static_cast<int>(aCheck.iVerdict), aCheck.iChar, aCheck.iSize);
    if (tmpLength <= 0 || tmpLength >= static_cast<int>(sizeof(tmpLine)) ||
        WriteFileDurably(KFontVerdictFile, tmpLine, static_cast<size_t>(tmpLength), true) != KErrNone)
        {
        LogLine("%9d Cannot keep the font check's verdict in %s\n", LogClock(), KFontVerdictFile);
        }
    }

// The font file's verdict, read back when the same file was checked at the
// same sizes before, else checked now and kept.
TFontCheck FontFileVerdict(const unsigned int* aSizes, int aSizeCount, bool& aChecked)
    {
    aChecked = false;
    TFontCheck tmpCheck = {EFontUnreadable, 0, 0};
    uint32_t tmpFileHash = 0;
    uint32_t tmpFileSize = 0;
    if (!CGlyphAtlas::HashFile(KFontFile, tmpFileHash, tmpFileSize))
        {
        return tmpCheck;
        }
    char tmpCharacters[KCharactersSize];
    MenuCheckCharacters(tmpCharacters, sizeof(tmpCharacters));
    char tmpKey[KKeySize];
    VerdictKey(tmpFileSize, tmpFileHash, aSizes, aSizeCount, tmpCharacters, tmpKey, sizeof(tmpKey));
    if (ReadVerdict(tmpKey, tmpCheck))
        {
        return tmpCheck;
        }
    tmpCheck = CheckFontFile(KFontFile, aSizes, aSizeCount, tmpCharacters);
    aChecked = true;
    KeepVerdict(tmpKey, tmpCheck);
    return tmpCheck;
    }
}

void MenuCheckCharacters(char* aOut, int aSize)
    {
    aOut[0] = '\0';
    AddMenuCharacters(aOut, aSize);
    char tmpCountdown[64];
    FormatCountdown(tmpCountdown, sizeof(tmpCountdown), KEveryDigit);
    const char* const tmpTexts[] = {KLoadingText, KCancelText, KVersionText, "Turn timer off", "...", tmpCountdown};
    for (const char* tmpText : tmpTexts)
        {
        AddCharacters(aOut, aSize, tmpText);
        }
    }

TFontChoice ChooseFontFile(const unsigned int* aSizes, int aSizeCount)
    {
    TFontChoice tmpChoice = {KFontFile, EFontFromFontFile, {EFontUnreadable, 0, 0}, false};
    tmpChoice.iCheck = FontFileVerdict(aSizes, aSizeCount, tmpChoice.iChecked);
    char tmpWhy[160];
    DescribeFontCheck(tmpChoice.iCheck, aSizes, aSizeCount, tmpWhy, sizeof(tmpWhy));
    if (tmpChoice.iCheck.iVerdict == EFontServes)
        {
        if (tmpChoice.iChecked)
            {
            LogLine("%9d Font file %s checked: %s\n", LogClock(), KFontFile, tmpWhy);
            }
        return tmpChoice;
        }
    if (tmpChoice.iCheck.iVerdict == EFontUnreadable)
        {
        LogLine("%9d Font file %s is missing or cannot be read\n", LogClock(), KFontFile);
        }
    else
        {
        LogLine("%9d Font file %s refused: %s\n", LogClock(), KFontFile, tmpWhy);
        }
    // Where the shipped font's glyph atlas takes over once there is one: the
    // shipped glyphs are kept apart from the font file, so a font file that
    // cannot serve never leaves the menus without text.
    tmpChoice.iFontFile = KShippedFontFile;
    tmpChoice.iSource = EFontFromShipped;
    LogLine("%9d Menus drawn with the shipped font %s\n", LogClock(), KShippedFontFile);
    return tmpChoice;
    }
