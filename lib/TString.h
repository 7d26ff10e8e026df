#ifndef FIELDMARK_LIB_TSTRING_H
#define FIELDMARK_LIB_TSTRING_H

#include <stdint.h>

#include "lib/FormatCheck.h"
#include "lib/WideText.h"

// TString: a length-counted run of bytes with a fixed capacity, never
// reallocated. One layout serves as a buffer (text inside the object, see
// TStringBuffer) and as a view (text held elsewhere). Text may be wide:
// marked by ">>" and two bytes a character (see IsWide).
//
// Layout: iLength, iType, then the text (buffer) or a pointer to it (view).
//   iType bit 31: view;  bit 30: wide by declaration;  bits 0-29: capacity.

class TString
    {
public:
    static const uint32_t KViewBit = 0x80000000u;
    static const uint32_t KWideBit = 0x40000000u;
    static const uint32_t KCapacityMask = 0x3fffffffu;

    // A view over a zero-terminated C string (length = capacity = strlen).
    explicit TString(const char* aCString);
    // A view over aLength bytes at aText (capacity = aLength).
    TString(const char* aText, int aLength);
    // Copying a TString makes a view of the same text with the same length,
    // capacity and wide bit: views are values; buffers are never copied.
    TString(const TString& aOther);
    TString& operator=(const TString&) = delete;

    // Reading
    char* Ptr() const;
    bool IsWide() const;
    int Length() const;        // characters
    int MaxLength() const;     // characters
    int ByteLength() const { return iLength; }
    int Capacity() const { return static_cast<int>(iType & KCapacityMask); }
    uint32_t Type() const { return iType; }
    int CharAt(int aIndex) const;  // 0 outside the string
    int Compare(const TString& aOther) const;
    int ToInt() const;
    static int TextToInt(const char* aText);

    // Changing length and content (never past the capacity)
    void SetLength(int aLength);
    void Copy(const char* aText, int aLength);
    void Copy(const TString& aOther);
    void Append(const char* aText, int aLength);
    void Append(const TString& aOther);
    void AppendChar(unsigned int aChar);
    void Insert(int aIndex, const TString& aOther); // an index outside 0..Length() inserts nothing
    void ToWide();                 // needs a capacity of 2 or more; else nothing changes
    char* ZeroTerminate();         // capacity 0: stores nothing, returns ""
    char* ZeroTerminatedPtr();
    // Fills the string through vsnprintf, cut to the capacity (the zero byte
    // always fits). Arguments are copied byte for byte; text that comes out
    // starting with ">>" is wide and is never left with half a pair.
    void Format(const char* aFormat, ...) FM_FORMAT_CHECK(2, 3);

    // Views into this string's text; keep this string alive while used.
    TString Left(int aCount) const;
    TString Right(int aCount) const;

protected:
    // Buffer form of aCapacity bytes; the bytes follow the header (TStringBuffer).
    explicit TString(int aCapacity, int /*aBufferTag*/);

private:
    char* InlineText() const;

    int32_t iLength;
    uint32_t iType;
    union
        {
        char* iPointer;                  // view form
        char iFirstBytes[sizeof(char*)]; // buffer form: start of the text
        } iText;
    };

// A TString that holds its text: N bytes of capacity (N >= 1).
template <int N>
class TStringBuffer : public TString
    {
public:
    TStringBuffer() : TString(N, 0) {}
    TStringBuffer(const TStringBuffer&) = delete;
    TStringBuffer& operator=(const TStringBuffer&) = delete;
private:
    // The text runs from the base's last word into these bytes.
    char iRest[N > static_cast<int>(sizeof(char*)) ? N - static_cast<int>(sizeof(char*)) : 1];
    };

// C-string helpers: thin wrappers over the C library.
int TextLength(const char* aText);
int TextCompare(const char* aLeft, const char* aRight); // bytes as unsigned
char* TextCopy(char* aTarget, const char* aSource);
// Like strcat; returns where the appended text begins (the old end).
char* TextAppend(char* aTarget, const char* aSource);
bool TextEndsWith(const char* aText, const char* aSuffix);
// Copies aSource into aTarget (aSize bytes), cut to fit and always
// terminated: what snprintf(aTarget, aSize, "%s", aSource) writes, without
// the formatter. Returns the length written.
int TextCopyCut(char* aTarget, int aSize, const char* aSource);
// The aCount texts of aParts one after the other, cut and terminated alike.
int TextJoin(char* aTarget, int aSize, const char* const* aParts, int aCount);
// The same into a text array: TextJoinInto(tmpPath, aFolder, aName, ".ov2").
template <int N, typename... TParts>
int TextJoinInto(char (&aTarget)[N], TParts... aParts)
    {
    const char* const tmpParts[] = {aParts...};
    return TextJoin(aTarget, N, tmpParts, static_cast<int>(sizeof...(aParts)));
    }
void* AllocZeroed(unsigned int aSize); // null when the allocation fails
void FreeMemory(void* aMemory);
void SleepMicroseconds(unsigned int aMicroseconds);

#endif
