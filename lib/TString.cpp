// TString's operations: bounded copies, appends, comparisons and searches
// on length-counted text, narrow or wide, never past the capacity.
#include "lib/TString.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lib/WideText.h"

namespace
{
// Handed out for empty strings; nobody writes into it.
char gEmptyText[1] = {0};

int PairToChar(unsigned char aLow, unsigned char aHigh)
    {
    if (aHigh == static_cast<unsigned char>(KWidePairTag))
        {
        return aLow;
        }
    if (aLow == 0)
        {
        return 0;
        }
    return aLow + 256 * aHigh;
    }

// Takes a long long so that a doubled character count can be clamped before it would overflow an
// int.
int ClampCount(long long aValue, int aMaximum)
    {
    if (aValue < 0)
        {
        return 0;
        }
    return aValue > aMaximum ? aMaximum : static_cast<int>(aValue);
    }
}

// Makes a view without copying, so the characters must outlive it. Its capacity is its own length,
// which leaves no room to grow.
TString::TString(const char* aCString)
    {
    const char* tmpText = aCString != nullptr ? aCString : gEmptyText;
    const int tmpLength = static_cast<int>(strlen(tmpText) & KCapacityMask);
    iLength = tmpLength;
    iType = KViewBit | static_cast<uint32_t>(tmpLength);
    iText.iPointer = const_cast<char*>(tmpText);
    }

TString::TString(const char* aText, int aLength)
    {
    const int tmpLength = (aText == nullptr || aLength < 0) ? 0 : (aLength & static_cast<int>(KCapacityMask));
    iLength = tmpLength;
    iType = KViewBit | static_cast<uint32_t>(tmpLength);
    iText.iPointer = const_cast<char*>(aText != nullptr ? aText : gEmptyText);
    }

// Copying a string makes a view of the other's characters, not a second set. The source must stay
// alive, and an edit through the copy writes into the source's text but leaves the source's length
// as it was.
TString::TString(const TString& aOther)
    {
    iLength = aOther.iLength;
    iType = KViewBit | (aOther.iType & (KWideBit | KCapacityMask));
    iText.iPointer = aOther.Ptr();
    }

// Makes an empty buffer: with the view bit clear, Ptr() finds the text inside the object. The
// second parameter only selects this overload.
TString::TString(int aCapacity, int /*aBufferTag*/)
    {
    iLength = 0;
    iType = static_cast<uint32_t>(aCapacity < 0 ? 0 : aCapacity) & KCapacityMask;
    iText.iPointer = nullptr;
    }

char* TString::InlineText() const
    {
    // The buffer's text starts at the third word and runs on into the
    // derived buffer's storage.
    return reinterpret_cast<char*>(&const_cast<TString*>(this)->iText);
    }

char* TString::Ptr() const
    {
    if ((iType & KViewBit) != 0)
        {
        return iText.iPointer;
        }
    return InlineText();
    }

bool TString::IsWide() const
    {
    if (iLength < 2)
        {
        return false;
        }
    return (iType & KWideBit) != 0 || StartsWithWideMarker(Ptr(), iLength);
    }

int TString::Length() const
    {
    // ">>a!b!c!" is 8 bytes long and holds (8 - 2) / 2 = 3 characters.
    return IsWide() ? (iLength - 2) / 2 : iLength;
    }

int TString::MaxLength() const
    {
    return IsWide() ? (Capacity() - 2) / 2 : Capacity();
    }

int TString::CharAt(int aIndex) const
    {
    if (aIndex < 0 || aIndex >= Length())
        {
        return 0;
        }
    const unsigned char* tmpText = reinterpret_cast<const unsigned char*>(Ptr());
    if (!IsWide())
        {
        return tmpText[aIndex];
        }
    // The pairs start after the marker, so index 1 reads bytes 4 and 5.
    return PairToChar(tmpText[2 + 2 * aIndex], tmpText[3 + 2 * aIndex]);
    }

// The first differing character decides; if the shorter text matches the start of the longer, the
// longer is greater. Mixed narrow and wide texts are compared by decoded character, so "a" equals
// ">>a!".
int TString::Compare(const TString& aOther) const
    {
    const int tmpLength = Length();
    const int tmpOtherLength = aOther.Length();
    const int tmpShorter = tmpLength < tmpOtherLength ? tmpLength : tmpOtherLength;
    if (IsWide() || aOther.IsWide())
        {
        for (int tmpIndex = 0; tmpIndex < tmpShorter; ++tmpIndex)
            {
            const int tmpMine = CharAt(tmpIndex);
            const int tmpTheirs = aOther.CharAt(tmpIndex);
            if (tmpMine != tmpTheirs)
                {
                return tmpMine > tmpTheirs ? 1 : -1;
                }
            }
        }
    else
        {
        // Unsigned bytes make characters above 127 sort after ASCII.
        const unsigned char* tmpMine = reinterpret_cast<const unsigned char*>(Ptr());
        const unsigned char* tmpTheirs = reinterpret_cast<const unsigned char*>(aOther.Ptr());
        for (int tmpIndex = 0; tmpIndex < tmpShorter; ++tmpIndex)
            {
            if (tmpMine[tmpIndex] != tmpTheirs[tmpIndex])
                {
                return tmpMine[tmpIndex] > tmpTheirs[tmpIndex] ? 1 : -1;
                }
            }
        }
    if (tmpLength == tmpOtherLength)
        {
        return 0;
        }
    return tmpLength > tmpOtherLength ? 1 : -1;
    }

// Works on the raw bytes and stops at the first one that is not a digit: " -42abc" gives -42, and
// text without leading digits gives 0. Text that begins with the wide marker therefore gives 0.
int TString::ToInt() const
    {
    const char* tmpText = Ptr();
    int tmpIndex = 0;
    while (tmpIndex < iLength && (tmpText[tmpIndex] == ' ' || tmpText[tmpIndex] == '\t'))
        {
        ++tmpIndex;
        }
    bool tmpNegative = false;
    if (tmpIndex < iLength && (tmpText[tmpIndex] == '-' || tmpText[tmpIndex] == '+'))
        {
        tmpNegative = tmpText[tmpIndex] == '-';
        ++tmpIndex;
        }
    // Unsigned arithmetic: overflow wraps like the 32-bit register it models.
    uint32_t tmpValue = 0;
    while (tmpIndex < iLength && tmpText[tmpIndex] >= '0' && tmpText[tmpIndex] <= '9')
        {
        tmpValue = tmpValue * 10u + static_cast<uint32_t>(tmpText[tmpIndex] - '0');
        ++tmpIndex;
        }
    if (tmpNegative)
        {
        tmpValue = 0u - tmpValue;
        }
    return static_cast<int>(tmpValue);
    }

int TString::TextToInt(const char* aText)
    {
    return TString(aText).ToInt();
    }

// Takes a count of characters and leaves the bytes alone, so a longer length exposes whatever the
// storage holds. Zero or less also drops the wide bit, which makes the string narrow again.
void TString::SetLength(int aLength)
    {
    if (aLength <= 0)
        {
        iLength = 0;
        iType &= ~KWideBit;
        return;
        }
    // Three wide characters take 2 * 3 + 2 = 8 bytes.
    const long long tmpBytes = IsWide() ? 2LL * aLength + 2 : aLength;
    iLength = ClampCount(tmpBytes, Capacity());
    }

void TString::Copy(const char* aText, int aLength)
    {
    const int tmpCount = aText == nullptr ? 0 : ClampCount(aLength, Capacity());
    if (tmpCount > 0)
        {
        // The source may overlap this string's own text, which memmove allows.
        memmove(Ptr(), aText, static_cast<size_t>(tmpCount));
        }
    iLength = tmpCount;
    // Copied wide text is still recognised by its marker, so a bit left from the old contents must
    // go.
    iType &= ~KWideBit;
    }

void TString::Copy(const TString& aOther)
    {
    if (!aOther.IsWide())
        {
        Copy(aOther.Ptr(), aOther.iLength);
        return;
        }
    // A wide copy keeps whole pairs only, so later appends stay aligned.
    int tmpBytes = ClampCount(aOther.iLength, Capacity());
    if (tmpBytes < 2)
        {
        tmpBytes = 0;
        }
    tmpBytes -= tmpBytes % 2;
    Copy(aOther.Ptr(), tmpBytes);
    if (iLength >= 2)
        {
        Ptr()[0] = KWideMarker;
        Ptr()[1] = KWideMarker;
        }
    }

void TString::Append(const char* aText, int aLength)
    {
    if (aText == nullptr || aLength <= 0)
        {
        return;
        }
    const bool tmpSourceWide = StartsWithWideMarker(aText, aLength);
    if (tmpSourceWide)
        {
        ToWide();
        if (!IsWide())
            {
            return; // no room for wide text at all
            }
        }
    char* tmpText = Ptr();
    const int tmpFree = Capacity() - iLength;
    if (IsWide() && tmpSourceWide)
        {
        int tmpCount = ClampCount(aLength - 2, tmpFree);
        tmpCount -= tmpCount % 2;
        memmove(tmpText + iLength, aText + 2, static_cast<size_t>(tmpCount));
        iLength += tmpCount;
        return;
        }
    if (IsWide())
        {
        for (int tmpIndex = 0; tmpIndex < aLength && Capacity() - iLength >= 2; ++tmpIndex)
            {
            const char tmpByte = aText[tmpIndex];
            tmpText[iLength] = tmpByte;
            tmpText[iLength + 1] = KWidePairTag;
            iLength += 2;
            }
        return;
        }
    const int tmpCount = ClampCount(aLength, tmpFree);
    memmove(tmpText + iLength, aText, static_cast<size_t>(tmpCount));
    iLength += tmpCount;
    }

void TString::Append(const TString& aOther)
    {
    if (!aOther.IsWide())
        {
        Append(aOther.Ptr(), aOther.iLength);
        return;
        }
    ToWide();
    if (!IsWide())
        {
        return;
        }
    const int tmpCount = ClampCount(aOther.Length(), (Capacity() - iLength) / 2);
    memmove(Ptr() + iLength, aOther.Ptr() + 2, 2u * static_cast<size_t>(tmpCount));
    iLength += 2 * tmpCount;
    }

void TString::AppendChar(unsigned int aChar)
    {
    if ((aChar & 0xffff0000u) == 0 && ((aChar >> 8) & 0xffu) == static_cast<unsigned int>(KWidePairTag))
        {
        aChar &= 0xffu;
        }
    const int tmpFree = Capacity() - iLength;
    if (aChar >= 256)
        {
        ToWide();
        if (IsWide() && Capacity() - iLength >= 2)
            {
            Ptr()[iLength] = static_cast<char>(aChar & 0xffu);
            Ptr()[iLength + 1] = static_cast<char>((aChar >> 8) & 0xffu);
            iLength += 2;
            }
        return;
        }
    if (IsWide())
        {
        if (tmpFree >= 2)
            {
            Ptr()[iLength] = static_cast<char>(aChar);
            Ptr()[iLength + 1] = KWidePairTag;
            iLength += 2;
            }
        return;
        }
    if (tmpFree >= 1)
        {
        Ptr()[iLength] = static_cast<char>(aChar);
        iLength += 1;
        }
    }

void TString::Insert(int aIndex, const TString& aOther)
    {
    if (aOther.IsWide())
        {
        ToWide();
        if (!IsWide())
            {
            return;
            }
        }
    // An index outside the string inserts nothing.
    if (aIndex < 0 || aIndex > Length())
        {
        return;
        }
    char* tmpText = Ptr();
    const int tmpFree = Capacity() - iLength;
    if (IsWide())
        {
        const int tmpCount = ClampCount(aOther.Length(), tmpFree / 2);
        if (tmpCount <= 0)
            {
            return;
            }
        const int tmpAt = 2 + 2 * aIndex;
        memmove(tmpText + tmpAt + 2 * static_cast<ptrdiff_t>(tmpCount), tmpText + tmpAt,
                static_cast<size_t>(iLength - tmpAt));
        const char* tmpSource = aOther.Ptr();
        if (aOther.IsWide())
            {
            memmove(tmpText + tmpAt, tmpSource + 2, 2u * static_cast<size_t>(tmpCount));
            }
        else
            {
            for (int tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
                {
                tmpText[tmpAt + 2 * tmpIndex] = tmpSource[tmpIndex];
                tmpText[tmpAt + 2 * tmpIndex + 1] = KWidePairTag;
                }
            }
        iLength += 2 * tmpCount;
        return;
        }
    const int tmpCount = ClampCount(aOther.iLength, tmpFree);
    if (tmpCount <= 0)
        {
        return;
        }
    memmove(tmpText + aIndex + tmpCount, tmpText + aIndex, static_cast<size_t>(iLength - aIndex));
    memmove(tmpText + aIndex, aOther.Ptr(), static_cast<size_t>(tmpCount));
    iLength += tmpCount;
    }

// Does nothing when the capacity cannot hold the marker, which is why callers test IsWide
// afterwards. An empty string becomes the bare marker, and longer text is cut to fit: a capacity
// of 10 keeps four characters.
void TString::ToWide()
    {
    if (IsWide() || Capacity() < 2)
        {
        return;
        }
    iLength = WidenText(Ptr(), iLength, Capacity());
    }

char* TString::ZeroTerminate()
    {
    const int tmpCapacity = Capacity();
    if (tmpCapacity <= 0)
        {
        return gEmptyText; // no room even for the zero byte
        }
    if (iLength >= tmpCapacity)
        {
        // Asked before iLength shrinks: with a capacity of 2, a bare marker drops to length 1,
        // which IsWide would call narrow, leaving half a marker behind.
        const bool tmpWide = IsWide();
        iLength = tmpCapacity - 1;
        if (tmpWide && iLength % 2 != 0)
            {
            iLength -= 1; // keep whole pairs
            }
        }
    Ptr()[iLength] = 0;
    return Ptr();
    }

// Writes only when no zero already follows the text. A full string gives up its last character, or
// its last pair when wide, to make room.
char* TString::ZeroTerminatedPtr()
    {
    if (iLength <= 0)
        {
        return gEmptyText;
        }
    const int tmpCapacity = Capacity();
    char* tmpText = Ptr();
    // The byte at iLength may be read only while it lies inside the capacity, so the length test
    // comes first.
    if (iLength < tmpCapacity && tmpText[iLength] == 0)
        {
        return tmpText;
        }
    if (iLength > tmpCapacity - 1)
        {
        const bool tmpWide = IsWide();
        iLength = tmpCapacity - 1;
        if (tmpWide && iLength % 2 != 0)
            {
            iLength -= 1;
            }
        }
    tmpText[iLength] = 0;
    return tmpText;
    }

void TString::Format(const char* aFormat, ...)
    {
    const int tmpCapacity = Capacity();
    if (tmpCapacity == 0 || aFormat == nullptr)
        {
        SetLength(0);
        ZeroTerminate();
        return;
        }
    char* tmpText = Ptr();
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpWanted = vsnprintf(tmpText, static_cast<size_t>(tmpCapacity), aFormat, tmpArguments);
    va_end(tmpArguments);
    int tmpLength = tmpWanted < 0 ? 0 : (tmpWanted < tmpCapacity ? tmpWanted : tmpCapacity - 1);
    if (tmpLength % 2 != 0 && StartsWithWideMarker(tmpText, tmpLength))
        {
        --tmpLength;
        }
    tmpText[tmpLength] = 0;
    iLength = tmpLength;
    }

// Returns a view into this string's characters, valid only as long as they are. For wide text the
// marker is included: Left(2) spans 6 bytes.
TString TString::Left(int aCount) const
    {
    const long long tmpWanted = IsWide() ? 2LL * aCount + 2 : aCount;
    const int tmpBytes = ClampCount(tmpWanted, iLength);
    TString tmpView(Ptr(), tmpBytes);
    // Needed when this string is itself wide by its bit alone.
    tmpView.iType |= iType & KWideBit;
    return tmpView;
    }

TString TString::Right(int aCount) const
    {
    if (!IsWide() || aCount <= 0)
        {
        const int tmpBytes = ClampCount(aCount, iLength);
        return TString(Ptr() + iLength - tmpBytes, tmpBytes);
        }
    // The view starts two bytes early, and those bytes stand where a marker would be: Right(1) of
    // ">>a!b!c!" covers "b!c!" and, with the wide bit set, reads as "c".
    const long long tmpWanted = 2LL * aCount + 2;
    if (tmpWanted < iLength)
        {
        const int tmpBytes = static_cast<int>(tmpWanted);
        TString tmpView(Ptr() + iLength - tmpBytes, tmpBytes);
        tmpView.iType |= KWideBit;
        return tmpView;
        }
    return TString(*this);
    }

int TextLength(const char* aText)
    {
    return aText == nullptr ? 0 : static_cast<int>(strlen(aText));
    }

int TextCompare(const char* aLeft, const char* aRight)
    {
    // strcmp compares bytes as unsigned char.
    return strcmp(aLeft != nullptr ? aLeft : "", aRight != nullptr ? aRight : "");
    }

// The target must have room for the source and its zero byte, and the two must not overlap.
char* TextCopy(char* aTarget, const char* aSource)
    {
    return strcpy(aTarget, aSource != nullptr ? aSource : "");
    }

// Returns where the appended text begins, not the start of aTarget: adding "cd" to "ab" returns a
// pointer to "cd".
char* TextAppend(char* aTarget, const char* aSource)
    {
    char* tmpEnd = aTarget + strlen(aTarget);
    strcpy(tmpEnd, aSource != nullptr ? aSource : "");
    return tmpEnd;
    }

bool TextEndsWith(const char* aText, const char* aSuffix)
    {
    const size_t tmpTextLength = aText != nullptr ? strlen(aText) : 0;
    const size_t tmpSuffixLength = aSuffix != nullptr ? strlen(aSuffix) : 0;
    // Must come before the subtraction below, which is unsigned and would wrap for a suffix longer
    // than the text.
    if (tmpSuffixLength > tmpTextLength)
        {
        return false;
        }
    // An empty or null suffix matches any text, null included, without memcmp being given a null
    // pointer.
    return tmpSuffixLength == 0 || memcmp(aText + tmpTextLength - tmpSuffixLength, aSuffix, tmpSuffixLength) == 0;
    }

int TextCopyCut(char* aTarget, int aSize, const char* aSource)
    {
    if (aTarget == nullptr || aSize <= 0)
        {
        return 0;
        }
    const char* tmpSource = aSource != nullptr ? aSource : "";
    const size_t tmpLength = strnlen(tmpSource, static_cast<size_t>(aSize) - 1);
    memcpy(aTarget, tmpSource, tmpLength);
    aTarget[tmpLength] = '\0';
    return static_cast<int>(tmpLength);
    }

int TextJoin(char* aTarget, int aSize, const char* const* aParts, int aCount)
    {
    if (aTarget == nullptr || aSize <= 0)
        {
        return 0;
        }
    aTarget[0] = '\0';
    int tmpLength = 0;
    for (int tmpPart = 0; tmpPart < aCount; ++tmpPart)
        {
        tmpLength += TextCopyCut(aTarget + tmpLength, aSize - tmpLength, aParts[tmpPart]);
        }
    return tmpLength;
    }

// Returns null when the allocation fails, so callers must test the result; the block is released
// with FreeMemory.
void* AllocZeroed(unsigned int aSize)
    {
    void* tmpMemory = malloc(aSize);
    if (tmpMemory != nullptr)
        {
        memset(tmpMemory, 0, aSize);
        }
    return tmpMemory;
    }

void FreeMemory(void* aMemory)
    {
    free(aMemory);
    }

// A signal can end the sleep early, so the time is not a guaranteed minimum.
void SleepMicroseconds(unsigned int aMicroseconds)
    {
    usleep(aMicroseconds);
    }
