// The run log: one line at a time to standard output and the card, kept
// within its bound.
#include "app/RunLog.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "lib/DeviceRoot.h"

namespace
{
char gRunLogPath[KMapFolderSize];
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
    if (gRunLogPath[0] == '\0')
        {
        snprintf(gRunLogPath, sizeof(gRunLogPath), "%s", KRunLogFile);
        }
    return gRunLogPath;
    }

void ClearRunLog()
    {
    FILE* tmpFile = fopen(TDevicePath(RunLogPath()).Ptr(), "w");
    if (tmpFile != nullptr)
        {
        fclose(tmpFile);
        }
    }

int LogClock()
    {
    return static_cast<int>(clock());
    }

void WriteLogLine(const char* aLine)
    {
    // Every line ends in a line feed; one cut at the line size keeps its end.
    char tmpLine[KLogLineSize];
    snprintf(tmpLine, sizeof(tmpLine), "%s", aLine);
    const size_t tmpLength = strlen(tmpLine);
    if (tmpLength == sizeof(tmpLine) - 1 && tmpLine[tmpLength - 1] != '\n')
        {
        tmpLine[tmpLength - 1] = '\n';
        }
    printf("%s", tmpLine);
    fflush(stdout);
    const TDevicePath tmpPath(RunLogPath());
    FILE* tmpFile = fopen(tmpPath.Ptr(), "a+");
    if (tmpFile == nullptr)
        {
        return;
        }
    fprintf(tmpFile, "%s", tmpLine);
    fflush(tmpFile);
    const long tmpSize = ftell(tmpFile);
    if (tmpSize > KRunLogBound)
        {
        BoundRunLog(tmpFile, tmpSize, tmpPath.Ptr());
        }
    fclose(tmpFile);
    }

void LogLine(const char* aFormat, ...)
    {
    char tmpLine[KLogLineSize];
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    vsnprintf(tmpLine, sizeof(tmpLine), aFormat, tmpArguments);
    va_end(tmpArguments);
    WriteLogLine(tmpLine);
    }
