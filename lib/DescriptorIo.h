#ifndef FIELDMARK_LIB_DESCRIPTORIO_H
#define FIELDMARK_LIB_DESCRIPTORIO_H

#include <stddef.h>
#include <stdint.h>

// Whole reads and writes on a file descriptor: short transfers are continued
// and EINTR is retried, so a signal or a pipe's partial write never cuts data.

// Writes all aLength bytes; false when a write fails or writes nothing.
bool WriteWhole(int aDescriptor, const void* aData, size_t aLength);

// Reads up to aSize bytes from the file position; returns the bytes read
// (fewer at the end of the file or on an error).
uint64_t ReadWhole(int aDescriptor, void* aBuffer, uint64_t aSize);

// The same at file offset aOffset, leaving the file position alone.
uint64_t ReadWholeAt(int aDescriptor, void* aBuffer, uint64_t aSize, uint64_t aOffset);

// Reads the decimal integers at the start of the small text file
// aDevicePath (resolved through the device root), as "%d,%d" would: blanks
// and a sign before each, the next after one aSeparator. Returns how many of
// aCount were read, or -1 when the file does not open (errno says why).
// A value beyond the range of int is not read.
int ReadNumbersFile(const char* aDevicePath, char aSeparator, int* aValues, int aCount);

#endif
