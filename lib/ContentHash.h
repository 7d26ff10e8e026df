#ifndef FIELDMARK_LIB_CONTENTHASH_H
#define FIELDMARK_LIB_CONTENTHASH_H

#include <stddef.h>
#include <stdint.h>

// The hash that files made by the program (the glyph atlas, the stored
// pictures) carry of their contents, and that tells a damaged or stale file
// from a good one: FNV-style, a 32-bit little-endian word at a time, a last
// partial word taken with zero bytes after it. Blocks hashed one after the
// other give the hash of their bytes in a row as long as every block but the
// last is a whole number of words.
const uint32_t KContentHashStart = 2166136261u;
uint32_t HashContent(uint32_t aHash, const void* aData, size_t aLength);

// The hash of every byte of the file open on aDescriptor, read from its
// start a block at a time (the file position is left alone), and its size;
// false when a read fails or the file's size is not what was read.
bool HashFileContent(int aDescriptor, uint32_t& aHash, uint64_t& aSize);

#endif
