// Chooses the font file the menus are drawn with (FontChoice.h).
#include "app/FontChoice.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/MenuPages.h"
#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "dava/CGlyphAtlas.h"
#include "lib/CDurableFile.h"
#include "lib/DeviceFiles.h"
#include "lib/DescriptorIo.h"
#include "lib/DevicePaths.h"

namespace
{
// A count that holds every digit the timer's status line can show.
const int KEveryDigit = 1234567890;
const int KCharactersSize = 256;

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
TKeptFontVerdict VerdictKey(uint32_t aFileSize, uint32_t aFileHash, const unsigned int* aSizes, int aSizeCount,
                            const char* aCharacters)
    {
    TKeptFontVerdict tmpKept;
    memset(&tmpKept, 0, sizeof(tmpKept));
    memcpy(tmpKept.iMagic, KKeptFontVerdictMagic, sizeof(tmpKept.iMagic));
    tmpKept.iFontFileSize = aFileSize;
    tmpKept.iFontFileHash = aFileHash;
    tmpKept.iCharactersHash = TextHash(aCharacters);
    for (int tmpIndex = 0; tmpIndex < aSizeCount && tmpIndex < KKeptFontSizes; ++tmpIndex)
        {
        tmpKept.iSizes[tmpIndex] = aSizes[tmpIndex];
        }
    return tmpKept;
    }

// The kept verdict for aKey; false when there is none, it is for another
// key, or it is cut or damaged.
bool ReadVerdict(const TKeptFontVerdict& aKey, TFontCheck& aCheck)
    {
    // Opened without waiting, and read only when it is a plain file: what
    // stands under the name cannot hold up the start-up.
    const int tmpDescriptor = open(TDevicePath(KFontVerdictFile).Ptr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    TKeptFontVerdict tmpKept;
    struct stat tmpStat;
    const bool tmpRead = fstat(tmpDescriptor, &tmpStat) == 0 && S_ISREG(tmpStat.st_mode) &&
                         tmpStat.st_size == static_cast<off_t>(sizeof(tmpKept)) &&
                         ReadWhole(tmpDescriptor, &tmpKept, sizeof(tmpKept)) == sizeof(tmpKept);
    close(tmpDescriptor);
    if (!tmpRead || memcmp(&tmpKept, &aKey, offsetof(TKeptFontVerdict, iVerdict)) != 0 ||
        tmpKept.iVerdict >= static_cast<uint32_t>(EFontVerdictCount))
        {
        return false;
        }
    aCheck.iVerdict = static_cast<EFontVerdict>(tmpKept.iVerdict);
    aCheck.iChar = tmpKept.iChar;
    aCheck.iSize = tmpKept.iSize;
    return true;
    }

// Keeps the verdict for the next start-up; a card that cannot take it only
// means the check runs again then.
void KeepVerdict(TKeptFontVerdict aKept, const TFontCheck& aCheck)
    {
    aKept.iVerdict = static_cast<uint32_t>(aCheck.iVerdict);
    aKept.iChar = aCheck.iChar;
    aKept.iSize = aCheck.iSize;
    if (WriteFileDurably(KFontVerdictFile, &aKept, sizeof(aKept), true) != EFileOk)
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
    const TKeptFontVerdict tmpKey = VerdictKey(tmpFileSize, tmpFileHash, aSizes, aSizeCount, tmpCharacters);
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
