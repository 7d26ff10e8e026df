#ifndef FIELDMARK_SDK_MARGUMENTS_H
#define FIELDMARK_SDK_MARGUMENTS_H

#include <stdint.h>

// A '|'-terminated argument list: every field of the text is followed by one
// separator. Built field by field for sending, or filled from a file and
// split in place for reading.
class MArguments
    {
public:
    virtual ~MArguments() {}
    virtual void Reset() = 0;
    // Adds aText and one separator; returns the text length before the
    // separator was added (-1 when the text could not be stored).
    virtual int Append(const char* aText) = 0;
    // The current text storage, writable.
    virtual char* Buffer() = 0;
    // Splits the current text into fields in place.
    virtual void Parse() = 0;
    virtual int Count() = 0;
    // The field at aIndex, or null outside 0 .. Count() - 1.
    virtual const char* Get(int32_t aIndex) = 0;
    // Resets the list and gives it a heap buffer of aSize bytes: 1, or 0
    // when the buffer could not be allocated (the list is then empty).
    virtual int Allocate(int aSize) = 0;
    };

#endif
