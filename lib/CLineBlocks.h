#ifndef FIELDMARK_LIB_CLINEBLOCKS_H
#define FIELDMARK_LIB_CLINEBLOCKS_H

#include <stddef.h>

// A file read in blocks through one fixed buffer, for a reader that finds
// its own line ends: the bytes not yet taken lie from Start() to End(), and
// a line feed always follows them, so that a scan for one stops in the
// buffer. The buffer is word-aligned and readable a word at a time up to
// the word that line feed is in.
class CLineBlocks
    {
public:
    // The buffer's size: room for a whole line of up to KLineRoom bytes, the
    // line feed after the bytes read, and the rest of that word.
    static constexpr size_t KLineRoom = 4096;

    explicit CLineBlocks(int aDescriptor);

    const char* Start() const { return iStart; }
    const char* End() const { return iEnd; }
    // Where Start() lies in the file.
    long Offset() const { return iOffset; }

    // Takes the bytes up to and including aLineFeed (one in the buffer).
    void Take(const char* aLineFeed);

    // Reads more after End(), first moving the bytes not taken to the
    // buffer's start. False when nothing came: the end of the file, a read
    // error, or a buffer full of one line.
    bool More();

    // Takes the bytes not taken and the rest of their line, up to and
    // including the next line feed in the file. False when the file ends
    // (or a read fails) first: everything is then taken.
    bool SkipLine();

private:
    int iDescriptor;
    char* iStart;
    char* iEnd;
    long iOffset;
    alignas(4) char iBuffer[KLineRoom + 4];
    };

#endif
