#ifndef FIELDMARK_SDK_CCSVARGUMENTS_H
#define FIELDMARK_SDK_CCSVARGUMENTS_H

// The argument lists of the message files: CCsvArguments and the empty base
// of the link's classes.

#include <stdint.h>

#include "sdk/MArguments.h"

// Empty base of the SDK's concrete classes.
class CSdkBase
    {
public:
    virtual ~CSdkBase() {}
    };

// The argument list of the message files. Short texts (up to 1023
// characters) and short field lists (up to 31 pieces) live inside the
// object; longer ones move to the heap.
//
// A heap allocation that fails never loses or corrupts the current text:
// Append then leaves the text as it was and returns -1, and Parse of a text
// whose field table cannot be allocated yields no fields at all rather than
// a cut list whose later fields would be silently missing.
class CCsvArguments : public MArguments, public CSdkBase
    {
public:
    static constexpr int KInlineBufferSize = 1024;
    static constexpr int KInlineFieldCount = 32;
    static constexpr int KFirstHeapSize = 2048;
    static constexpr int KHeapStep = 1024;

    explicit CCsvArguments(char aSeparator);
    virtual ~CCsvArguments();
    CCsvArguments(const CCsvArguments&) = delete;
    CCsvArguments& operator=(const CCsvArguments&) = delete;

    virtual void Reset();
    virtual int Append(const char* aText);
    virtual char* Buffer();
    virtual void Parse();
    virtual int Count();
    virtual const char* Get(int32_t aIndex);
    virtual int Allocate(int aSize);

    // Capacity of the current text storage in bytes.
    int BufferSize() const { return iBuffer != nullptr ? iBufferSize : KInlineBufferSize; }
    bool HasHeapFields() const { return iFields != nullptr; }

private:
    bool Reserve(int aNeeded);

    char iInlineBuffer[KInlineBufferSize];
    char* iBuffer;
    int32_t iBufferSize;
    char* iInlineFields[KInlineFieldCount];
    char** iFields;
    int32_t iCount;
    char iSeparator;
    };

#endif
