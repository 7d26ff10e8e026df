// The run log: one line at a time to standard output and the card, kept
// within its bound.
#include "app/RunLog.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

namespace
{
const int KCopyChunk = 4096;

// The offset of the first whole line at or after the log's middle; -1 when
// there is none.
long SecondHalfStart(FILE* aLog, long aSize)
    {
    if (fseek(aLog, aSize / 2, SEEK_SET) != 0)
        {
        return -1;
        }
    int tmpChar = 0;
    while ((tmpChar = fgetc(aLog)) != EOF && tmpChar != '\n')
        {
        }
    return tmpChar == EOF ? -1 : ftell(aLog);
    }

// Copies the log from aFrom on into a temporary file and renames it over the
// log. False (nothing changed) when the card does not take the copy.
bool KeepTailThroughCopy(FILE* aLog, long aFrom, const char* aLogPath)
    {
    char tmpTemporary[KMaxDevicePathSize + 8];
    snprintf(tmpTemporary, sizeof(tmpTemporary), "%s.tmp", aLogPath);
    FILE* tmpCopy = fopen(tmpTemporary, "wb");
    if (tmpCopy == nullptr)
        {
        return false;
        }
    bool tmpWritten = fseek(aLog, aFrom, SEEK_SET) == 0;
    char tmpChunk[KCopyChunk];
    size_t tmpRead = 0;
    while (tmpWritten && (tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), aLog)) > 0)
        {
        tmpWritten = fwrite(tmpChunk, 1, tmpRead, tmpCopy) == tmpRead;
        }
    tmpWritten = fflush(tmpCopy) == 0 && tmpWritten && ferror(aLog) == 0;
    tmpWritten = fclose(tmpCopy) == 0 && tmpWritten;
    if (!tmpWritten || rename(tmpTemporary, aLogPath) != 0)
        {
        unlink(tmpTemporary);
        return false;
        }
    return true;
    }

// Moves the log's bytes from aFrom on to its start and cuts it there; needs
// no room on the card.
void KeepTailInPlace(const char* aLogPath, long aFrom, long aSize)
    {
    const int tmpFile = open(aLogPath, O_RDWR);
    if (tmpFile < 0)
        {
        return;
        }
    char tmpChunk[KCopyChunk];
    long tmpAt = 0;
    bool tmpMoved = true;
    while (tmpMoved && aFrom + tmpAt < aSize)
        {
        const ssize_t tmpRead = pread(tmpFile, tmpChunk, sizeof(tmpChunk), aFrom + tmpAt);
        tmpMoved = tmpRead > 0 && pwrite(tmpFile, tmpChunk, static_cast<size_t>(tmpRead), tmpAt) == tmpRead;
        tmpAt += tmpMoved ? tmpRead : 0;
        }
    if (tmpMoved && ftruncate(tmpFile, tmpAt) != 0)
        {
        tmpMoved = false;
        }
    close(tmpFile);
    }

// Drops the older half of a log that has grown past its bound.
void BoundRunLog(FILE* aLog, long aSize, const char* aLogPath)
    {
    const long tmpFrom = SecondHalfStart(aLog, aSize);
    if (tmpFrom <= 0 || tmpFrom >= aSize)
        {
        return;
        }
    if (!KeepTailThroughCopy(aLog, tmpFrom, aLogPath))
        {
        KeepTailInPlace(aLogPath, tmpFrom, aSize);
        }
    }
}

const char* RunLogPath()
    {
    return KRunLogFile;
    }

namespace
{
// The run log's file-system path: resolved once, and again only when the
// device root changed, not for every line.
const char* ResolvedRunLogPath()
    {
    static char sPath[KMaxDevicePathSize];
    static unsigned int sGeneration = 0;
    const unsigned int tmpGeneration = DeviceRootGeneration();
    if (sGeneration != tmpGeneration)
        {
        ResolveDevicePath(KRunLogFile, static_cast<int>(sizeof(KRunLogFile)) - 1, sPath, sizeof(sPath));
        sGeneration = tmpGeneration;
        }
    return sPath;
    }
}

void ClearRunLog()
    {
    FILE* tmpFile = fopen(ResolvedRunLogPath(), "w");
    if (tmpFile != nullptr)
        {
        fclose(tmpFile);
        }
    }

int LogClock()
    {
    return static_cast<int>(clock());
    }

namespace
{
// Appends aLength bytes (one whole line) to standard output and the run log.
// Plain descriptor writes: the line is formatted once, and nothing of it is
// formatted again on its way out.
void WriteRunLog(const char* aLine, size_t aLength)
    {
    // Whatever the stream still holds goes first, so lines keep their order.
    fflush(stdout);
    WriteWhole(STDOUT_FILENO, aLine, aLength);
    const char* tmpPath = ResolvedRunLogPath();
    const int tmpFile = open(tmpPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (tmpFile < 0)
        {
        return;
        }
    const bool tmpWritten = WriteWhole(tmpFile, aLine, aLength);
    const off_t tmpSize = lseek(tmpFile, 0, SEEK_END);
    close(tmpFile);
    if (!tmpWritten || tmpSize <= KRunLogBound)
        {
        return;
        }
    FILE* tmpLog = fopen(tmpPath, "rb");
    if (tmpLog != nullptr)
        {
        BoundRunLog(tmpLog, static_cast<long>(tmpSize), tmpPath);
        fclose(tmpLog);
        }
    }

// Writes the first aLength bytes of aLine (a KLogLineSize buffer), cut to
// a log line's size; a cut line still ends in a line feed.
void WriteCutLine(char* aLine, size_t aLength)
    {
    const size_t KLongest = static_cast<size_t>(KLogLineSize) - 1;
    if (aLength >= KLongest)
        {
        aLength = KLongest;
        aLine[aLength - 1] = '\n';
        }
    WriteRunLog(aLine, aLength);
    }
}

void WriteLogLine(const char* aLine, int aLength)
    {
    const size_t tmpLength = aLength < 0 ? 0 : static_cast<size_t>(aLength) < KLogLineSize - 1U
                                                   ? static_cast<size_t>(aLength)
                                                   : KLogLineSize - 1U;
    if (tmpLength < static_cast<size_t>(KLogLineSize) - 1)
        {
        // Nothing to cut: written as it came, not copied first.
        WriteRunLog(aLine, tmpLength);
        return;
        }
    char tmpLine[KLogLineSize];
    memcpy(tmpLine, aLine, tmpLength);
    tmpLine[tmpLength] = '\0';
    WriteCutLine(tmpLine, tmpLength);
    }

void LogLine(const char* aFormat, ...)
    {
    char tmpLine[KLogLineSize];
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpLength = vsnprintf(tmpLine, sizeof(tmpLine), aFormat, tmpArguments);
    va_end(tmpArguments);
    WriteCutLine(tmpLine, tmpLength < 0 ? 0 : static_cast<size_t>(tmpLength));
    }
