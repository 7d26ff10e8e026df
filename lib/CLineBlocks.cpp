// A file read in blocks through one fixed buffer, each block followed by a
// line feed, for readers that scan for their own line ends.
#include "lib/CLineBlocks.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

CLineBlocks::CLineBlocks(int aDescriptor) : iDescriptor(aDescriptor), iStart(iBuffer), iEnd(iBuffer), iOffset(0)
    {
    iBuffer[0] = '\n';
    }

void CLineBlocks::Take(const char* aLineFeed)
    {
    char* const tmpNext = iStart + (aLineFeed + 1 - iStart);
    iOffset += static_cast<long>(tmpNext - iStart);
    iStart = tmpNext;
    }

bool CLineBlocks::More()
    {
    const size_t tmpKept = static_cast<size_t>(iEnd - iStart);
    if (iStart != iBuffer)
        {
        memmove(iBuffer, iStart, tmpKept);
        iStart = iBuffer;
        iEnd = iBuffer + tmpKept;
        }
    ssize_t tmpRead = 0;
    while (tmpKept < KLineRoom && (tmpRead = read(iDescriptor, iEnd, KLineRoom - tmpKept)) < 0 && errno == EINTR)
        {
        }
    if (tmpRead <= 0)
        {
        *iEnd = '\n';
        return false;
        }
    iEnd += tmpRead;
    *iEnd = '\n';
    return true;
    }

bool CLineBlocks::SkipLine()
    {
    for (;;)
        {
        const char* const tmpLineFeed = static_cast<const char*>(memchr(iStart, '\n', static_cast<size_t>(iEnd - iStart)));
        if (tmpLineFeed != nullptr)
            {
            Take(tmpLineFeed);
            return true;
            }
        iOffset += static_cast<long>(iEnd - iStart);
        iStart = iEnd;
        if (!More())
            {
            return false;
            }
        }
    }
