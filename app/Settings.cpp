// Reads the settings file at start-up and writes the timer digit back after a toggle.
#include "app/Settings.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/MenuTable.h"
#include "app/RunLog.h"
#include "lib/CDurableFile.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceFiles.h"
#include "lib/DeviceRoot.h"

namespace
{
// AddNameChar drops every character code up to this one from a name, so a tab inside a name
// vanishes: "A", tab, "B" is kept as "AB".
const int KLastDroppedByte = 13;
// Stands in for an unpaired UTF-16 surrogate; in a name it is stored as the three UTF-8 bytes EF
// BF BD.
const uint32_t KReplacementChar = 0xFFFD;

// Shared by ReadSettingsFile and RewriteSettingsFile: each read overwrites the bytes of the last
// one. ParseSettings copies the names out, so its result stays valid after that.
unsigned char gSettingsBytes[KSettingsMaxRead];

void SettingsPath(char* aOut, int aSize)
    {
    snprintf(aOut, aSize, "%s", KSettingsFile);
    }

// Walks the file's text one character at a time, each with the file offset
// where it starts; for UTF-16 a character is a code point.
struct TTextCursor
    {
    const unsigned char* iBytes;
    int iSize;
    // Offset of the next unread byte, counted from the start of the file with the byte-order mark
    // included, so that WriteDigitAt can seek to an offset found here.
    int iPos;
    ESettingsEncoding iEncoding;
    };

// Picks the encoding from the byte-order mark and places the cursor behind it. The bytes FF FE 31
// 00 give UTF-16 little-endian with iPos 2; without a mark the text is taken as plain bytes from
// offset 0.
TTextCursor StartText(const unsigned char* aBytes, int aSize)
    {
    TTextCursor tmpCursor = {aBytes, aSize, 0, ESettingsBytes};
    if (aSize >= 3 && aBytes[0] == 0xEF && aBytes[1] == 0xBB && aBytes[2] == 0xBF)
        {
        tmpCursor.iEncoding = ESettingsUtf8Bom;
        tmpCursor.iPos = 3;
        }
    else if (aSize >= 2 && aBytes[0] == 0xFF && aBytes[1] == 0xFE)
        {
        tmpCursor.iEncoding = ESettingsUtf16Le;
        tmpCursor.iPos = 2;
        }
    else if (aSize >= 2 && aBytes[0] == 0xFE && aBytes[1] == 0xFF)
        {
        tmpCursor.iEncoding = ESettingsUtf16Be;
        tmpCursor.iPos = 2;
        }
    return tmpCursor;
    }

bool IsUtf16(ESettingsEncoding aEncoding)
    {
    return aEncoding == ESettingsUtf16Le || aEncoding == ESettingsUtf16Be;
    }

// The UTF-16 code unit at aPos, or -1 past the end (a lone last byte too).
int32_t CodeUnit(const TTextCursor& aCursor, int aPos)
    {
    // A unit needs two bytes: with iSize 5 and aPos 4 only one is left, which counts as the end.
    if (aPos + 1 >= aCursor.iSize)
        {
        return -1;
        }
    const unsigned char tmpFirst = aCursor.iBytes[aPos];
    const unsigned char tmpSecond = aCursor.iBytes[aPos + 1];
    return aCursor.iEncoding == ESettingsUtf16Le ? (tmpSecond << 8) | tmpFirst : (tmpFirst << 8) | tmpSecond;
    }

// The next character and its offset; false at the end of the text.
bool NextChar(TTextCursor& aCursor, uint32_t& aChar, int& aOffset)
    {
    // Set before the end is tested, so the caller learns where the text stopped even when the
    // result is false.
    aOffset = aCursor.iPos;
    if (!IsUtf16(aCursor.iEncoding))
        {
        if (aCursor.iPos >= aCursor.iSize)
            {
            return false;
            }
        // Without UTF-16 a character is one byte. A multi-byte UTF-8 sequence comes out as
        // separate values from 0x80 up, which AddNameChar stores unchanged.
        aChar = aCursor.iBytes[aCursor.iPos++];
        return true;
        }
    const int32_t tmpUnit = CodeUnit(aCursor, aCursor.iPos);
    if (tmpUnit < 0)
        {
        return false;
        }
    // Only this unit is consumed so far; if it proves to be a lone surrogate, the unit after it is
    // still read as a character of its own.
    aCursor.iPos += 2;
    aChar = static_cast<uint32_t>(tmpUnit);
    if (tmpUnit < 0xD800 || tmpUnit > 0xDFFF)
        {
        return true;
        }
    const int32_t tmpLow = CodeUnit(aCursor, aCursor.iPos);
    // Catches a low surrogate that comes first, a high one followed by something else, and a high
    // one at the end of the text, where tmpLow is -1.
    if (tmpUnit > 0xDBFF || tmpLow < 0xDC00 || tmpLow > 0xDFFF)
        {
        aChar = KReplacementChar; // a surrogate without its other half
        return true;
        }
    aCursor.iPos += 2;
    // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    aChar = 0x10000u + ((static_cast<uint32_t>(tmpUnit) - 0xD800u) << 10) + (static_cast<uint32_t>(tmpLow) - 0xDC00u);
    return true;
    }

// True, consuming it, when the next character is aChar.
bool TakeChar(TTextCursor& aCursor, uint32_t aChar)
    {
    // Reads ahead on a copy, so that aCursor stays where it was when the character does not match.
    TTextCursor tmpAhead = aCursor;
    uint32_t tmpChar = 0;
    int tmpOffset = 0;
    if (NextChar(tmpAhead, tmpChar, tmpOffset) && tmpChar == aChar)
        {
        aCursor = tmpAhead;
        return true;
        }
    return false;
    }

// One line as it is gathered: for the two digit lines their first
// character that is not a blank, for a name line its bytes without the
// blanks at either end (held back until something follows them).
struct TLine
    {
    bool iAny;              // a character was met on the line
    uint32_t iFirst;        // digit lines: the first character that is not a blank
    int iFirstOffset;       // and its offset, -1 before it
    char iName[KCustomNameSize];
    int iLength;            // the name's whole length, kept bytes or not
    int iPendingBlanks;     // blanks met after the name's last other byte
    };

// iName needs no clearing: iLength 0 makes PutNameByte start over, and EndNameLine terminates the
// text before it is used.
void ClearLine(TLine& aLine)
    {
    aLine.iAny = false;
    aLine.iFirst = 0;
    aLine.iFirstOffset = -1;
    aLine.iLength = 0;
    aLine.iPendingBlanks = 0;
    }

// Counts the byte even when iName is full, so that an overlong name is recognised and reported
// with its whole length. The last place in iName is kept for the terminator.
void PutNameByte(TLine& aLine, unsigned char aByte)
    {
    if (aLine.iLength < KCustomNameSize - 1)
        {
        aLine.iName[aLine.iLength] = static_cast<char>(aByte);
        }
    ++aLine.iLength;
    }

// Trims the name while it grows. Blanks before the first other character are dropped, later ones
// are only counted, and they are written once another character follows. " Ab  c " becomes "Ab  c"
// with iLength 5; the last blank stays pending and is lost at the line's end.
void AddNameChar(TLine& aLine, uint32_t aChar, bool aAsUtf8)
    {
    if (aChar <= static_cast<uint32_t>(KLastDroppedByte))
        {
        return;
        }
    if (aChar == ' ')
        {
        if (aLine.iLength > 0)
            {
            ++aLine.iPendingBlanks;
            }
        return;
        }
    for (; aLine.iPendingBlanks > 0; --aLine.iPendingBlanks)
        {
        PutNameByte(aLine, ' ');
        }
    // Text that was not UTF-16 is stored byte for byte, so a name keeps the encoding it has in the
    // file; below 0x80 both ways give the same single byte.
    if (!aAsUtf8 || aChar < 0x80)
        {
        PutNameByte(aLine, static_cast<unsigned char>(aChar));
        return;
        }
    // Encodes the code point as two, three or four UTF-8 bytes, the lead byte first: U+00E9
    // becomes C3 A9 and U+1F600 becomes F0 9F 98 80. The last byte is common to all three lengths.
    if (aChar < 0x800)
        {
        PutNameByte(aLine, static_cast<unsigned char>(0xC0 | (aChar >> 6)));
        }
    else
        {
        if (aChar < 0x10000)
            {
            PutNameByte(aLine, static_cast<unsigned char>(0xE0 | (aChar >> 12)));
            }
        else
            {
            PutNameByte(aLine, static_cast<unsigned char>(0xF0 | (aChar >> 18)));
            PutNameByte(aLine, static_cast<unsigned char>(0x80 | ((aChar >> 12) & 0x3F)));
            }
        PutNameByte(aLine, static_cast<unsigned char>(0x80 | ((aChar >> 6) & 0x3F)));
        }
    PutNameByte(aLine, static_cast<unsigned char>(0x80 | (aChar & 0x3F)));
    }

// Notes a name that gets no button. aLine.iName must be terminated already, which EndNameLine sees
// to before its tests.
void LeaveOut(TSettingsFile& aSettings, const TLine& aLine, ELeftOutReason aReason)
    {
    // The count goes on after the arrays are full, so it can exceed KMaxCustomCategories; readers
    // must bound their index, and ReadSettingsFile logs the surplus as a number.
    const int tmpIndex = aSettings.iLeftOutCount++;
    if (tmpIndex >= KMaxCustomCategories)
        {
        return;
        }
    memcpy(aSettings.iLeftOutNames[tmpIndex], aLine.iName, strlen(aLine.iName) + 1);
    // The whole length, which can be greater than that of the stored text.
    aSettings.iLeftOutLengths[tmpIndex] = aLine.iLength;
    aSettings.iLeftOutReasons[tmpIndex] = aReason;
    }

// Compares byte for byte, so names that differ only in case count as different. Only loaded names
// are searched, not those left out.
bool IsLoaded(const TSettingsFile& aSettings, const char* aName)
    {
    for (int tmpSlot = 0; tmpSlot < aSettings.iCustomCount; ++tmpSlot)
        {
        if (strcmp(aSettings.iCustomNames[tmpSlot], aName) == 0)
            {
            return true;
            }
        }
    return false;
    }

// Files a finished name as loaded or left out; the order of the tests decides which reason is
// reported. Length comes first, because the later tests would otherwise judge a cut name.
// Repetition comes before room, so a duplicate is called one even when all places are taken.
void EndNameLine(TSettingsFile& aSettings, TLine& aLine)
    {
    if (aLine.iLength == 0)
        {
        return; // a blank line
        }
    // An overlong name is terminated at the end of the buffer, since iLength may then lie beyond
    // it.
    aLine.iName[aLine.iLength < KCustomNameSize ? aLine.iLength : KCustomNameSize - 1] = '\0';
    if (aLine.iLength > KMaxCustomNameLength)
        {
        LeaveOut(aSettings, aLine, ELeftOutTooLong);
        }
    else if (CategoryFileNameProblem(aLine.iName) != ECategoryNameFits)
        {
        LeaveOut(aSettings, aLine, ELeftOutNotAFileName);
        }
    else if (IsLoaded(aSettings, aLine.iName))
        {
        LeaveOut(aSettings, aLine, ELeftOutRepeated);
        }
    else if (aSettings.iCustomCount == KMaxCustomCategories)
        {
        LeaveOut(aSettings, aLine, ELeftOutNoRoom);
        }
    else
        {
        // The room test above keeps this index below KMaxCustomCategories; the extra byte copied
        // is the terminator.
        memcpy(aSettings.iCustomNames[aSettings.iCustomCount++], aLine.iName, aLine.iLength + 1);
        }
    }

// Lines 1 and 2: the digit that starts them, if they start with one.
void EndDigitLine(const TLine& aLine, bool& aHas, int& aOffset, bool& aUnread, uint32_t& aDigit)
    {
    // An empty or blank line is no complaint: neither aHas nor aUnread is set, and the current
    // value stays.
    if (aLine.iFirstOffset < 0)
        {
        return;
        }
    if (aLine.iFirst < '0' || aLine.iFirst > '9')
        {
        aUnread = true;
        return;
        }
    // Only the first character that is not a blank counts: "12" and "1 on" both give 1. Its offset
    // is kept so that RewriteSettingsFile can overwrite just that character.
    aHas = true;
    aOffset = aLine.iFirstOffset;
    aDigit = aLine.iFirst - '0';
    }

// Sends the line to its meaning by its position, rotation, then timer, then names, and clears it
// for the next one.
void EndLine(TSettingsFile& aSettings, TLine& aLine, int aLineIndex)
    {
    if (aLineIndex == 0)
        {
        uint32_t tmpDigit = 0;
        EndDigitLine(aLine, aSettings.iHasRotation, aSettings.iRotationOffset, aSettings.iRotationUnread, tmpDigit);
        // Brings any digit into 0 to 3: 7 becomes 3 and 4 becomes 0. Without a digit this stores
        // 0, which ApplySettings ignores because iHasRotation is false.
        aSettings.iRotationMode = tmpDigit & 3u;
        }
    else if (aLineIndex == 1)
        {
        uint32_t tmpDigit = 0;
        EndDigitLine(aLine, aSettings.iHasTimer, aSettings.iTimerOffset, aSettings.iTimerUnread, tmpDigit);
        // Odd digits mean on and even ones off, so 3 is stored as 1.
        aSettings.iTimerSetting = static_cast<int32_t>(tmpDigit & 1u);
        }
    else
        {
        EndNameLine(aSettings, aLine);
        }
    ClearLine(aLine);
    }

// How reading the file went.
enum ESettingsRead
    {
    ESettingsReadDone, // gSettingsBytes holds the file's first bytes
    ESettingsNotAFile  // a folder, a FIFO or a device: nothing read, so nothing can block
    };

// Opens the settings file without waiting for a writer (a FIFO there would
// otherwise hold up the start-up); -1 when it cannot be opened.
int OpenSettings(const char* aPath, int aMode)
    {
    return open(TDevicePath(aPath).Ptr(), aMode | O_NONBLOCK | O_CLOEXEC);
    }

// Fills gSettingsBytes from an open descriptor, which the caller still has to close. aSize is what
// was read and aFileSize what the file holds; they differ when the file is larger than the buffer.
ESettingsRead ReadSettingsBytes(int aDescriptor, int& aSize, int64_t& aFileSize)
    {
    aSize = 0;
    aFileSize = 0;
    struct stat tmpStat;
    // Asks the descriptor, not the path, so the file that is checked is the one that is read.
    if (fstat(aDescriptor, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode))
        {
        return ESettingsNotAFile;
        }
    aFileSize = static_cast<int64_t>(tmpStat.st_size);
    aSize = static_cast<int>(ReadWhole(aDescriptor, gSettingsBytes, sizeof(gSettingsBytes)));
    return ESettingsReadDone;
    }

// The log lines for what is not plain: the encoding, where a NUL byte ended
// the text, digit lines that hold no digit.
void LogSettingsText(const TSettingsFile& aSettings, int aSize, const TSettings& aKept)
    {
    if (aSettings.iEncoding != ESettingsBytes)
        {
        LogLine("%9d ini file read as %s\n", LogClock(), DescribeSettingsEncoding(aSettings.iEncoding));
        }
    if (aSettings.iTextEnd < aSize)
        {
        LogLine("%9d ini file holds a NUL byte at offset %d: read as text up to there\n", LogClock(),
                aSettings.iTextEnd);
        }
    if (aSettings.iRotationUnread)
        {
        LogLine("%9d ini file line 1 does not start with the rotation digit: rotation %u kept\n", LogClock(),
                aKept.iRotationMode);
        }
    if (aSettings.iTimerUnread)
        {
        LogLine("%9d ini file line 2 does not start with the timer digit: timer %s kept\n", LogClock(),
                aKept.iTimerSetting == 1 ? "on" : "off");
        }
    }

// Writes aDigit as one character of aEncoding at aOffset.
bool WriteDigitAt(int aDescriptor, ESettingsEncoding aEncoding, int aOffset, char aDigit)
    {
    // A digit is one byte in plain or UTF-8 text and two in UTF-16: '1' is written as 31 00
    // little-endian and 00 31 big-endian.
    char tmpBytes[2] = {aDigit, 0};
    int tmpLength = 1;
    if (IsUtf16(aEncoding))
        {
        tmpLength = 2;
        if (aEncoding == ESettingsUtf16Be)
            {
            tmpBytes[0] = 0;
            tmpBytes[1] = aDigit;
            }
        }
    // The new digit takes exactly the bytes of the old one, so the file keeps its length and its
    // other text.
    return lseek(aDescriptor, aOffset, SEEK_SET) == aOffset && WriteWhole(aDescriptor, tmpBytes, tmpLength);
    }
}

const char* DescribeSettingsEncoding(ESettingsEncoding aEncoding)
    {
    switch (aEncoding)
        {
        case ESettingsBytes:
            return "text without a byte-order mark";
        case ESettingsUtf8Bom:
            return "UTF-8 text with a byte-order mark";
        case ESettingsUtf16Le:
            return "UTF-16 little-endian text";
        case ESettingsUtf16Be:
            return "UTF-16 big-endian text";
        }
    return "unknown text";
    }

// Parses bytes in memory without touching the file, the values or the menu, so that start-up and
// RewriteSettingsFile read the text by the same rules.
TSettingsFile ParseSettings(const unsigned char* aBytes, int aSize)
    {
    TSettingsFile tmpSettings;
    memset(&tmpSettings, 0, sizeof(tmpSettings));
    // Offset 0 is a valid place for a digit, so -1 has to mean "not found"; the zero fill alone
    // would not do.
    tmpSettings.iRotationOffset = -1;
    tmpSettings.iTimerOffset = -1;
    tmpSettings.iNamesOffset = -1;
    if (aBytes == nullptr || aSize < 1)
        {
        return tmpSettings;
        }
    tmpSettings.iTextEnd = aSize;
    TTextCursor tmpCursor = StartText(aBytes, aSize);
    tmpSettings.iEncoding = tmpCursor.iEncoding;
    // Only UTF-16 names need converting; the bytes of other texts go into the names as they are.
    const bool tmpAsUtf8 = IsUtf16(tmpCursor.iEncoding);
    TLine tmpLine;
    ClearLine(tmpLine);
    int tmpLineIndex = 0;
    for (;;)
        {
        uint32_t tmpChar = 0;
        int tmpOffset = 0;
        // tmpChar is set to 0 on every turn, so it is 0 both at a NUL character and at the end of
        // the text; tmpOffset tells them apart below.
        if (!NextChar(tmpCursor, tmpChar, tmpOffset) || tmpChar == 0)
            {
            if (tmpChar == 0 && tmpOffset < aSize)
                {
                tmpSettings.iTextEnd = tmpOffset;
                }
            // A last line without a line end still counts, while a text that ends in a line break
            // gets no extra empty line.
            if (tmpLine.iAny)
                {
                EndLine(tmpSettings, tmpLine, tmpLineIndex);
                }
            break;
            }
        if (tmpChar == '\r' || tmpChar == '\n')
            {
            if (tmpChar == '\r')
                {
                // CR LF is one line break. Counted as two, it would shift the timer digit and the
                // names to the wrong lines.
                TakeChar(tmpCursor, '\n');
                }
            EndLine(tmpSettings, tmpLine, tmpLineIndex);
            if (++tmpLineIndex == 2)
                {
                tmpSettings.iNamesOffset = tmpCursor.iPos;
                }
            continue;
            }
        tmpLine.iAny = true;
        if (tmpLineIndex >= 2)
            {
            AddNameChar(tmpLine, tmpChar, tmpAsUtf8);
            }
        else if (tmpLine.iFirstOffset < 0 && tmpChar != ' ' && tmpChar != '\t')
            {
            tmpLine.iFirst = tmpChar;
            tmpLine.iFirstOffset = tmpOffset;
            }
        }
    tmpSettings.iHasCustom = tmpSettings.iCustomCount > 0;
    return tmpSettings;
    }

// aIndex must be below both iLeftOutCount and KMaxCustomCategories, since further names were
// counted but not stored.
void DescribeLeftOut(const TSettingsFile& aSettings, int aIndex, char* aOut, int aSize)
    {
    const char* tmpName = aSettings.iLeftOutNames[aIndex];
    const int tmpLength = aSettings.iLeftOutLengths[aIndex];
    // A long name is named by its start, so that the line stays readable.
    const int KShownBytes = 48;
    // A name of 60 bytes shows its first 48 and then "...".
    const char* tmpMore = tmpLength > KShownBytes ? "..." : "";
    switch (aSettings.iLeftOutReasons[aIndex])
        {
        case ELeftOutTooLong:
            snprintf(aOut, aSize, "Custom POI '%.*s%s' left out: %d bytes long, a category name holds at most %d",
                     KShownBytes, tmpName, tmpMore, tmpLength, KMaxCustomNameLength);
            return;
        case ELeftOutNotAFileName:
            // Only the reason was stored, so the exact problem is worked out again from the name.
            snprintf(aOut, aSize, "Custom POI '%s' left out: %s", tmpName,
                     DescribeCategoryNameProblem(CategoryFileNameProblem(tmpName)));
            return;
        case ELeftOutRepeated:
            snprintf(aOut, aSize, "Custom POI '%s' left out: it is named once already", tmpName);
            return;
        case ELeftOutNoRoom:
            snprintf(aOut, aSize, "Custom POI '%s' left out: the %d custom buttons are taken", tmpName,
                     KMaxCustomCategories);
            return;
        }
    snprintf(aOut, aSize, "Custom POI '%s' left out", tmpName);
    }

// Puts the parsed settings into effect. What the file did not give keeps the value the caller
// passed in.
void ApplySettings(const TSettingsFile& aSettings, TSettings& aValues, TLayout& aLayout, TMenuTable& aTable)
    {
    if (aSettings.iHasRotation)
        {
        aValues.iRotationMode = aSettings.iRotationMode;
        if (IsQuarterTurn(aValues.iRotationMode))
            {
            // On a quarter turn the sides change places: a screen 480 across and 272 down gets a
            // layout 272 wide and 480 high.
            aLayout.iLayoutWidth = aLayout.iScreenVertical;
            aLayout.iLayoutHeight = aLayout.iScreenHorizontal;
            }
        }
    if (aSettings.iHasTimer)
        {
        aValues.iTimerSetting = aSettings.iTimerSetting;
        }
    // Tests the value in force, not iHasTimer, so a timer that is on by default starts too.
    if (aValues.iTimerSetting == 1)
        {
        SetMenuText(aTable.iEntries[KTimerIndex].iLabel, "Turn timer off");
        aValues.iTimerRunning = true;
        }
    // Without a loaded name the custom entries keep the labels and pages they came with.
    if (!aSettings.iHasCustom)
        {
        return;
        }
    aTable.iEntries[KCustomPoiIndex].iNextPage = 7;
    for (int tmpSlot = 0; tmpSlot < aSettings.iCustomCount; ++tmpSlot)
        {
        // Names take consecutive entries in file order; EndNameLine has limited iCustomCount to
        // KMaxCustomCategories.
        TMenuEntry& tmpEntry = aTable.iEntries[KFirstCustomIndex + tmpSlot];
        tmpEntry.iNextPage = KChoiceComplete;
        SetMenuText(tmpEntry.iLabel, aSettings.iCustomNames[tmpSlot]);
        }
    }

// Opens, reads, parses, logs and applies the settings in that order. aValues must hold the
// defaults on entry, because they stay in force for whatever the file lacks.
void ReadSettingsFile(TSettings& aValues, TLayout& aLayout, TMenuTable& aTable)
    {
    char tmpPath[KMapFolderSize];
    SettingsPath(tmpPath, sizeof(tmpPath));
    int tmpSize = 0;
    int64_t tmpFileSize = 0;
    const int tmpDescriptor = OpenSettings(tmpPath, O_RDONLY);
    if (tmpDescriptor < 0)
        {
        return; // no file: the defaults, nothing logged
        }
    const ESettingsRead tmpRead = ReadSettingsBytes(tmpDescriptor, tmpSize, tmpFileSize);
    close(tmpDescriptor);
    if (tmpRead == ESettingsNotAFile)
        {
        LogLine("%9d ini file %s is not a regular file: not read, the defaults kept\n", LogClock(), tmpPath);
        return;
        }
    LogLine("%9d ini file loaded\n", LogClock());
    if (tmpFileSize > tmpSize)
        {
        LogLine("%9d ini file is %lld bytes: only its first %d read\n", LogClock(),
                static_cast<long long>(tmpFileSize), tmpSize);
        }
    const TSettingsFile tmpSettings = ParseSettings(gSettingsBytes, tmpSize);
    // Must come before ApplySettings: the messages name the values that are kept, and aValues
    // still holds them here.
    LogSettingsText(tmpSettings, tmpSize, aValues);
    ApplySettings(tmpSettings, aValues, aLayout, aTable);
    if (tmpSettings.iNamesOffset >= 0 && tmpSettings.iNamesOffset < tmpSettings.iTextEnd)
        {
        LogLine("%9d Loading custom POI\n", LogClock());
        // UTF-16 text is not logged raw, because the zero byte in each plain letter would end the
        // string early.
        if (!IsUtf16(tmpSettings.iEncoding))
            {
            // The buffer has no terminator, so the precision stops the output at iTextEnd; LogLine
            // cuts whatever exceeds its line size.
            LogLine("%9d Buffer '%.*s' \n", LogClock(), tmpSettings.iTextEnd - tmpSettings.iNamesOffset,
                    reinterpret_cast<const char*>(gSettingsBytes + tmpSettings.iNamesOffset));
            }
        for (int tmpSlot = 0; tmpSlot < tmpSettings.iCustomCount; ++tmpSlot)
            {
            LogLine("%9d Loaded custom POI '%s' for %d\n", LogClock(), tmpSettings.iCustomNames[tmpSlot],
                    KFirstCustomIndex + tmpSlot);
            }
        // Only this many reasons were stored; the names beyond them are reported as a count after
        // the loop.
        const int tmpLeftOut = tmpSettings.iLeftOutCount < KMaxCustomCategories ? tmpSettings.iLeftOutCount
                                                                                 : KMaxCustomCategories;
        for (int tmpIndex = 0; tmpIndex < tmpLeftOut; ++tmpIndex)
            {
            char tmpWhy[160];
            DescribeLeftOut(tmpSettings, tmpIndex, tmpWhy, sizeof(tmpWhy));
            LogLine("%9d %s\n", LogClock(), tmpWhy);
            }
        if (tmpSettings.iLeftOutCount > tmpLeftOut)
            {
            LogLine("%9d %d more custom POI names left out\n", LogClock(), tmpSettings.iLeftOutCount - tmpLeftOut);
            }
        }
    LogLine("%9d Loaded custom POI\n", LogClock());
    }

// Switches 0 to 1 and 1 to 0 in memory first, then writes the file. When the write fails, the
// result is false but the new value stays in aSettings.
bool ToggleTimerSetting(TSettings& aSettings)
    {
    aSettings.iTimerSetting = (aSettings.iTimerSetting + 1) & 1;
    return RewriteSettingsFile(aSettings);
    }

// Stops the timer for this run only: iTimerSetting and the file keep their value, so the next
// start reads the old choice again.
void StopAutomaticSave(TSettings& aSettings)
    {
    aSettings.iTimerRunning = false;
    }

// Saves both digits while disturbing the file as little as possible. Digits already there are
// overwritten in place, a file without digits or names gets a new start, and one with names but
// not both digits is left alone.
bool RewriteSettingsFile(const TSettings& aSettings)
    {
    char tmpPath[KMapFolderSize];
    SettingsPath(tmpPath, sizeof(tmpPath));
    const char tmpRotation = static_cast<char>('0' + (aSettings.iRotationMode & 3u));
    const char tmpTimer = static_cast<char>('0' + (aSettings.iTimerSetting & 1));
    // The smallest file ParseSettings reads both digits from: rotation 1 and timer 0 give "1", CR,
    // LF, "0", with the digits at offsets 0 and 3.
    const char tmpBytes[4] = {tmpRotation, '\r', '\n', tmpTimer};
    const int tmpDescriptor = OpenSettings(tmpPath, O_RDWR);
    if (tmpDescriptor < 0)
        {
        // No file yet: it is made whole under a temporary name and renamed,
        // so a full or pulled card cannot leave a cut settings file.
        if (WriteFileDurably(tmpPath, tmpBytes, sizeof(tmpBytes)) != EFileOk)
            {
            LogLine("%9d Cannot write ini file\n", LogClock());
            return false;
            }
        return true;
        }
    int tmpSize = 0;
    int64_t tmpFileSize = 0;
    // Reads the file afresh rather than relying on offsets from start-up, since the file may have
    // changed since then.
    if (ReadSettingsBytes(tmpDescriptor, tmpSize, tmpFileSize) == ESettingsNotAFile)
        {
        close(tmpDescriptor);
        LogLine("%9d ini file %s is not a regular file: not written\n", LogClock(), tmpPath);
        return false;
        }
    const TSettingsFile tmpSettings = ParseSettings(gSettingsBytes, tmpSize);
    bool tmpWritten = false;
    if (tmpSettings.iRotationOffset >= 0 && tmpSettings.iTimerOffset >= 0)
        {
        tmpWritten = WriteDigitAt(tmpDescriptor, tmpSettings.iEncoding, tmpSettings.iRotationOffset, tmpRotation) &&
                     WriteDigitAt(tmpDescriptor, tmpSettings.iEncoding, tmpSettings.iTimerOffset, tmpTimer);
        }
    else if (tmpSettings.iCustomCount == 0 && tmpSettings.iLeftOutCount == 0)
        {
        // Reached only when no name was found, loaded or left out, so writing over the start costs
        // no category.
        tmpWritten = lseek(tmpDescriptor, 0, SEEK_SET) == 0 && WriteWhole(tmpDescriptor, tmpBytes, sizeof(tmpBytes));
        }
    else
        {
        // Writing four bytes at the start here could run into the names, so the file is only
        // closed.
        close(tmpDescriptor);
        LogLine("%9d ini file left as it is: its names do not follow a rotation line and a timer line\n", LogClock());
        return false;
        }
    // Closes on success and failure alike; its result counts because a write error may be reported
    // only at this point.
    const int tmpClosed = close(tmpDescriptor);
    if (!tmpWritten || tmpClosed != 0)
        {
        LogLine("%9d Cannot write ini file\n", LogClock());
        return false;
        }
    return true;
    }

// Refuses ".." anywhere in the name, so "a..b" fails here, while CategoryFileNameProblem objects
// to it only as the whole name.
bool IsSafeCategoryFileName(const char* aName)
    {
    return aName != nullptr && strchr(aName, '/') == nullptr && strstr(aName, "..") == nullptr;
    }

// Reports the first problem found. An empty name passes, so callers sort it out themselves, as
// EndNameLine does with blank lines.
ECategoryNameProblem CategoryFileNameProblem(const char* aName)
    {
    if (aName == nullptr)
        {
        return ECategoryNameMissing;
        }
    if (strcmp(aName, ".") == 0 || strcmp(aName, "..") == 0)
        {
        return ECategoryNameDots;
        }
    for (const char* tmpChar = aName; *tmpChar != '\0'; ++tmpChar)
        {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; the cast lets UTF-8 names such as C3 A9 through.
        const unsigned char tmpByte = static_cast<unsigned char>(*tmpChar);
        if (tmpByte < 0x20 || tmpByte == 0x7F)
            {
            return ECategoryNameControl;
            }
        // strchr would also find the terminator, but the loop ends before a zero byte gets here.
        if (strchr("\\/:*?\"<>|", tmpByte) != nullptr)
            {
            return ECategoryNameReserved;
            }
        }
    return ECategoryNameFits;
    }

// The words complete the "left out: ..." text that DescribeLeftOut builds, hence the missing
// capital and full stop.
const char* DescribeCategoryNameProblem(ECategoryNameProblem aProblem)
    {
    switch (aProblem)
        {
        case ECategoryNameFits:
            return "it can be a file name";
        case ECategoryNameMissing:
            return "no name";
        case ECategoryNameDots:
            return "'.' and '..' name folders, not files";
        case ECategoryNameControl:
            return "it holds a control character, which a file name cannot hold";
        case ECategoryNameReserved:
            return "it holds one of \\ / : * ? \" < > |, which a file name cannot hold";
        }
    return "unknown";
    }
