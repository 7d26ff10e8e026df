// The capture journal on the card: lines appended whole and synced, read
// back line by line, and rewritten with only the captures still pending.
#include "app/CCaptureJournal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/RunLog.h"
#include "lib/CDurableFile.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceFiles.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

const char* const CCaptureJournal::KPath = KCaptureJournalFile;

namespace
{
// Skipped lines are named one by one up to this many, then counted.
const int KNamedSkips = 10;

// One line at a time from a stream: complete lines (ending in a line feed)
// of up to KCaptureLineSize - 1 bytes. Longer lines come back as too long;
// a last line without its line feed comes back as torn.
enum ELineResult
    {
    ELineComplete,
    ELineTooLong,
    ELineTorn,
    ELineEnd
    };

ELineResult NextLine(FILE* aStream, char* aBuffer, size_t& aLength)
    {
    aLength = 0;
    if (fgets(aBuffer, KCaptureLineSize, aStream) == nullptr)
        {
        return ELineEnd;
        }
    aLength = strlen(aBuffer);
    if (aLength > 0 && aBuffer[aLength - 1] == '\n')
        {
        return ELineComplete;
        }
    if (feof(aStream))
        {
        return ELineTorn;
        }
    // The rest of an over-long line, up to its line feed (or the end).
    int tmpChar = 0;
    while ((tmpChar = fgetc(aStream)) != EOF && tmpChar != '\n')
        {
        }
    return tmpChar == '\n' ? ELineTooLong : ELineTorn;
    }

char gLine[KCaptureLineSize];
char gOutLine[KCaptureLineSize];
}

CCaptureJournal::CCaptureJournal()
    : iSize(0), iLineOffset(0), iLastOffset(-1), iLines(0), iEventsSinceRewrite(KEventsBetweenRewrites), iFailureLogged(false),
      iNotRegularLogged(false)
    {
    }

int CCaptureJournal::Open(int aFlags, bool aLogMissing)
    {
    // Non-blocking, so that a FIFO in its place cannot stop the program;
    // whatever it turns out to be, only a regular file is used.
    const int tmpDescriptor = open(TDevicePath(KPath).Ptr(), aFlags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (tmpDescriptor < 0)
        {
        struct stat tmpInfo;
        if (stat(TDevicePath(KPath).Ptr(), &tmpInfo) == 0 && !S_ISREG(tmpInfo.st_mode))
            {
            if (!iNotRegularLogged)
                {
                LogLine("%9d Capture journal %s is not a regular file, left alone\n", LogClock(), KPath);
                iNotRegularLogged = true;
                }
            }
        else if (aLogMissing || errno != ENOENT)
            {
            NoteFailure(strerror(errno));
            }
        return -1;
        }
    struct stat tmpInfo;
    if (fstat(tmpDescriptor, &tmpInfo) != 0 || !S_ISREG(tmpInfo.st_mode))
        {
        close(tmpDescriptor);
        if (!iNotRegularLogged)
            {
            LogLine("%9d Capture journal %s is not a regular file, left alone\n", LogClock(), KPath);
            iNotRegularLogged = true;
            }
        return -1;
        }
    // Back to ordinary blocking writes and reads on the card.
    fcntl(tmpDescriptor, F_SETFL, fcntl(tmpDescriptor, F_GETFL) & ~O_NONBLOCK);
    return tmpDescriptor;
    }

void CCaptureJournal::NoteFailure(const char* aWhat)
    {
    if (iFailureLogged)
        {
        return;
        }
    iFailureLogged = true;
    LogLine("%9d Capture journal %s cannot be written (%s); captures go out all the same\n", LogClock(), KPath,
            aWhat);
    }

FILE* CCaptureJournal::OpenForReading()
    {
    const int tmpDescriptor = Open(O_RDONLY, false);
    if (tmpDescriptor < 0)
        {
        return nullptr;
        }
    FILE* tmpStream = fdopen(tmpDescriptor, "rb");
    if (tmpStream == nullptr)
        {
        close(tmpDescriptor);
        }
    return tmpStream;
    }

bool CCaptureJournal::Read(TRecordSink aSink, void* aContext, TReadCounts& aCounts)
    {
    memset(&aCounts, 0, sizeof(aCounts));
    FILE* tmpStream = OpenForReading();
    if (tmpStream == nullptr)
        {
        iSize = 0;
        iLines = 0;
        return false;
        }
    size_t tmpLength = 0;
    long tmpOffset = 0;
    for (;;)
        {
        iLineOffset = static_cast<int32_t>(tmpOffset);
        const ELineResult tmpResult = NextLine(tmpStream, gLine, tmpLength);
        tmpOffset = tmpResult == ELineComplete ? tmpOffset + static_cast<long>(tmpLength) : ftell(tmpStream);
        if (tmpResult == ELineEnd)
            {
            break;
            }
        if (tmpResult == ELineTorn)
            {
            aCounts.iTorn = true;
            LogLine("%9d Capture journal: a cut last line ignored\n", LogClock());
            break;
            }
        ++aCounts.iLines;
        TCaptureRecord tmpRecord;
        const ECaptureLineResult tmpRead
            = tmpResult == ELineComplete ? ParseCaptureLine(gLine, tmpLength, tmpRecord) : ECaptureLineTooLong;
        if (tmpRead == ECaptureLineRead)
            {
            ++aCounts.iRecords;
            aSink(tmpRecord, aContext);
            continue;
            }
        if (tmpResult == ELineComplete && IsCaptureHeaderLine(gLine, tmpLength))
            {
            continue;
            }
        ++aCounts.iSkipped;
        if (aCounts.iSkipped <= KNamedSkips)
            {
            LogLine("%9d Capture journal: line %d skipped (%s)\n", LogClock(), aCounts.iLines,
                    DescribeCaptureLine(tmpRead));
            }
        }
    if (aCounts.iSkipped > KNamedSkips)
        {
        LogLine("%9d Capture journal: %d more lines skipped\n", LogClock(), aCounts.iSkipped - KNamedSkips);
        }
    fseek(tmpStream, 0, SEEK_END);
    iSize = ftell(tmpStream);
    iLines = aCounts.iLines;
    // Read afresh (at start-up): a journal past its bound is cut at once.
    iEventsSinceRewrite = KEventsBetweenRewrites;
    fclose(tmpStream);
    return true;
    }

bool CCaptureJournal::Append(const TCaptureRecord& aRecord)
    {
    const int tmpLineLength = FormatCaptureLine(aRecord, gOutLine, sizeof(gOutLine));
    if (tmpLineLength < 0)
        {
        LogLine("%9d Capture journal: capture %u does not fit a line\n", LogClock(), aRecord.iId);
        return false;
        }
    const int tmpDescriptor = Open(O_RDWR | O_APPEND | O_CREAT, true);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    struct stat tmpInfo;
    bool tmpOk = fstat(tmpDescriptor, &tmpInfo) == 0;
    const off_t tmpOldSize = tmpOk ? tmpInfo.st_size : 0;
    if (tmpOk && tmpOldSize == 0)
        {
        tmpOk = WriteWhole(tmpDescriptor, KCaptureHeader, strlen(KCaptureHeader)) && WriteWhole(tmpDescriptor, "\n", 1);
        }
    else if (tmpOk)
        {
        // A cut last line gets its line feed, so that this line stands alone.
        char tmpLast = '\n';
        if (pread(tmpDescriptor, &tmpLast, 1, tmpOldSize - 1) == 1 && tmpLast != '\n')
            {
            tmpOk = WriteWhole(tmpDescriptor, "\n", 1);
            }
        }
    const off_t tmpLineStart = tmpOk ? lseek(tmpDescriptor, 0, SEEK_END) : -1;
    tmpOk = tmpOk && WriteWhole(tmpDescriptor, gOutLine, static_cast<size_t>(tmpLineLength));
    tmpOk = tmpOk && fsync(tmpDescriptor) == 0;
    const int tmpError = errno;
    if (!tmpOk)
        {
        // Whatever part of the line reached the file goes again.
        if (ftruncate(tmpDescriptor, tmpOldSize) == 0)
            {
            fsync(tmpDescriptor);
            }
        }
    if (close(tmpDescriptor) != 0)
        {
        tmpOk = false;
        }
    if (!tmpOk)
        {
        NoteFailure(strerror(tmpError != 0 ? tmpError : EIO));
        return false;
        }
    if (iFailureLogged)
        {
        LogLine("%9d Capture journal written again\n", LogClock());
        iFailureLogged = false;
        }
    iSize = static_cast<long>(tmpOldSize) + tmpLineLength + (tmpOldSize == 0 ? static_cast<long>(strlen(KCaptureHeader)) + 1 : 0);
    iLastOffset = static_cast<int32_t>(tmpLineStart);
    ++iLines;
    ++iEventsSinceRewrite;
    return true;
    }

bool CCaptureJournal::NeedsRewrite() const
    {
    return iSize > KRewriteSize && iEventsSinceRewrite >= KEventsBetweenRewrites;
    }

bool CCaptureJournal::ReadAt(int32_t aOffset, TCaptureRecord& aRecord)
    {
    const int tmpDescriptor = aOffset < 0 ? -1 : Open(O_RDONLY, false);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    const ssize_t tmpRead = pread(tmpDescriptor, gLine, sizeof(gLine) - 1, aOffset);
    close(tmpDescriptor);
    const char* tmpEnd = tmpRead > 0 ? static_cast<const char*>(memchr(gLine, '\n', static_cast<size_t>(tmpRead))) : nullptr;
    return tmpEnd != nullptr
           && ParseCaptureLine(gLine, static_cast<size_t>(tmpEnd - gLine) + 1, aRecord) == ECaptureLineRead;
    }

bool CCaptureJournal::Rewrite(const TCaptureRecord* const* aPending, int aCount, int32_t* aOffsets, int aOffsetCount)
    {
    FILE* tmpStream = OpenForReading();
    if (tmpStream == nullptr)
        {
        return false;
        }
    size_t tmpLength = 0;
    int tmpLines = 0;
    ELineResult tmpResult;
    while ((tmpResult = NextLine(tmpStream, gLine, tmpLength)) == ELineComplete || tmpResult == ELineTooLong)
        {
        ++tmpLines;
        }
    rewind(tmpStream);
    long tmpOldOffset = 0;
    CDurableFile tmpOut;
    bool tmpOk = tmpOut.Open(KPath) == EFileOk && tmpOut.Write(KCaptureHeader, strlen(KCaptureHeader)) == EFileOk
                 && tmpOut.Write("\n", 1) == EFileOk;
    long tmpSize = static_cast<long>(strlen(KCaptureHeader)) + 1;
    int tmpKept = 1;
    int tmpLine = 0;
    while (tmpOk && (tmpResult = NextLine(tmpStream, gLine, tmpLength)) != ELineEnd && tmpResult != ELineTorn)
        {
        ++tmpLine;
        const long tmpLineStart = tmpOldOffset;
        tmpOldOffset = tmpResult == ELineComplete ? tmpOldOffset + static_cast<long>(tmpLength) : ftell(tmpStream);
        TCaptureRecord tmpRecord;
        if (tmpResult != ELineComplete || tmpLine <= tmpLines - KKeptEvents
            || ParseCaptureLine(gLine, tmpLength, tmpRecord) != ECaptureLineRead)
            {
            continue;
            }
        for (int tmpIndex = 0; tmpIndex < aOffsetCount; ++tmpIndex)
            {
            // Kept with the last events: found at its new place (marked
            // below -1 until the end).
            aOffsets[tmpIndex] = aOffsets[tmpIndex] == tmpLineStart ? static_cast<int32_t>(-2 - tmpSize) : aOffsets[tmpIndex];
            }
        tmpOk = tmpOut.Write(gLine, tmpLength) == EFileOk;
        tmpSize += static_cast<long>(tmpLength);
        ++tmpKept;
        }
    // The latest lines of captures held only here, read from the old
    // journal by where they start.
    const int tmpOld = fileno(tmpStream);
    for (int tmpIndex = 0; tmpOk && tmpIndex < aOffsetCount; ++tmpIndex)
        {
        if (aOffsets[tmpIndex] < -1)
            {
            aOffsets[tmpIndex] = -2 - aOffsets[tmpIndex];
            continue;
            }
        const ssize_t tmpRead = aOffsets[tmpIndex] < 0 ? 0 : pread(tmpOld, gLine, sizeof(gLine) - 1, aOffsets[tmpIndex]);
        const char* tmpEnd = tmpRead > 0 ? static_cast<const char*>(memchr(gLine, '\n', static_cast<size_t>(tmpRead))) : nullptr;
        if (tmpEnd == nullptr)
            {
            aOffsets[tmpIndex] = -1;
            continue;
            }
        aOffsets[tmpIndex] = static_cast<int32_t>(tmpSize);
        tmpOk = tmpOut.Write(gLine, static_cast<size_t>(tmpEnd - gLine) + 1) == EFileOk;
        tmpSize += tmpEnd - gLine + 1;
        ++tmpKept;
        }
    fclose(tmpStream);
    for (int tmpIndex = 0; tmpOk && tmpIndex < aCount; ++tmpIndex)
        {
        const int tmpLineLength = FormatCaptureLine(*aPending[tmpIndex], gOutLine, sizeof(gOutLine));
        if (tmpLineLength < 0)
            {
            continue;
            }
        tmpOk = tmpOut.Write(gOutLine, static_cast<size_t>(tmpLineLength)) == EFileOk;
        tmpSize += tmpLineLength;
        ++tmpKept;
        }
    tmpOk = tmpOk && tmpOut.CommitReplacing() == EFileOk;
    iEventsSinceRewrite = 0;
    if (!tmpOk)
        {
        tmpOut.Abort();
        LogLine("%9d Capture journal could not be rewritten; it stays as it was\n", LogClock());
        return false;
        }
    LogLine("%9d Capture journal rewritten: %d lines, %ld bytes\n", LogClock(), tmpKept, tmpSize);
    iSize = tmpSize;
    iLines = tmpKept;
    return true;
    }
