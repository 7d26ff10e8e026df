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
#include "lib/CLineBlocks.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceFiles.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

const char* const CCaptureJournal::KPath = KCaptureJournalFile;

namespace
{
// One line at a time from a journal read in blocks: complete lines (ending
// in a line feed) of up to KCaptureLineSize - 1 bytes, read as they are
// found. Longer lines come back as too long; a last line without its line
// feed comes back as torn.
enum ELineResult
    {
    ELineComplete,
    ELineTooLong,
    ELineTorn,
    ELineEnd
    };

// The next line of aBlocks, read into aRecord (aRead says what it came
// to): whole but for a done capture's texts, or with aStatesOnly its id and
// state alone. A complete line's bytes are left at aLine for aLength bytes
// until aBlocks reads on.
ELineResult NextLine(CLineBlocks& aBlocks, TCaptureRecord& aRecord, bool aStatesOnly, ECaptureLineResult& aRead,
                     const char*& aLine, size_t& aLength)
    {
    for (;;)
        {
        const char* const tmpLine = aBlocks.Start();
        const char* tmpLineFeed = nullptr;
        aRead = aStatesOnly ? ParseCaptureStateInBlock(tmpLine, tmpLineFeed, aRecord)
                            : ParseCaptureLineInBlock(tmpLine, tmpLineFeed, aRecord, false);
        if (tmpLineFeed != aBlocks.End())
            {
            aLine = tmpLine;
            aLength = static_cast<size_t>(tmpLineFeed + 1 - tmpLine);
            aBlocks.Take(tmpLineFeed);
            return aLength < static_cast<size_t>(KCaptureLineSize) ? ELineComplete : ELineTooLong;
            }
        // The line goes on past what the buffer holds.
        if (aBlocks.More())
            {
            continue;
            }
        if (aBlocks.Start() == aBlocks.End())
            {
            return ELineEnd;
            }
        if (static_cast<size_t>(aBlocks.End() - aBlocks.Start()) < CLineBlocks::KLineRoom)
            {
            return ELineTorn;
            }
        return aBlocks.SkipLine() ? ELineTooLong : ELineTorn;
        }
    }

// The complete lines from a descriptor's file position on, the too long
// ones among them.
int CountLines(int aDescriptor)
    {
    CLineBlocks tmpBlocks(aDescriptor);
    int tmpLines = 0;
    while (tmpBlocks.SkipLine())
        {
        ++tmpLines;
        }
    return tmpLines;
    }

// Lines read back at an offset; word-aligned for the line parse.
alignas(4) char gLine[KCaptureLineSize];
char gOutLine[KCaptureLineSize];
}

CCaptureJournal::CCaptureJournal()
    : iSize(0), iLineOffset(0), iLastOffset(-1), iLines(0), iEventsSinceRewrite(KEventsBetweenRewrites), iReadDescriptor(-1),
      iStatesOnly(false), iFailureLogged(false), iNotRegularLogged(false)
    {
    memset(iSkippedLines, 0, sizeof(iSkippedLines));
    memset(iSkippedReasons, 0, sizeof(iSkippedReasons));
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
            NoteNotRegular();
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
        NoteNotRegular();
        return -1;
        }
    // Back to ordinary blocking writes and reads on the card.
    fcntl(tmpDescriptor, F_SETFL, fcntl(tmpDescriptor, F_GETFL) & ~O_NONBLOCK);
    return tmpDescriptor;
    }

void CCaptureJournal::NoteNotRegular()
    {
    if (!iNotRegularLogged)
        {
        LogLine("%9d Capture journal %s is not a regular file, left alone\n", LogClock(), KPath);
        iNotRegularLogged = true;
        }
    }

void CCaptureJournal::NoteFailure(const char* aWhat)
    {
    // Stays silent until Append() succeeds and clears the flag, so a full or absent card does not
    // fill the log.
    if (iFailureLogged)
        {
        return;
        }
    iFailureLogged = true;
    LogLine("%9d Capture journal %s cannot be written (%s); captures go out all the same\n", LogClock(), KPath,
            aWhat);
    }

bool CCaptureJournal::Read(TRecordSink aSink, void* aContext, TReadCounts& aCounts, TReadBack aReadBack)
    {
    memset(&aCounts, 0, sizeof(aCounts));
    const int tmpDescriptor = Open(O_RDONLY, false);
    if (tmpDescriptor < 0)
        {
        iSize = 0;
        iLines = 0;
        return false;
        }
    long tmpEnd = Pass(tmpDescriptor, aSink, aContext, aCounts, aReadBack != nullptr);
    if (aReadBack != nullptr)
        {
        iReadDescriptor = tmpDescriptor;
        const bool tmpReadBack = aReadBack(aContext);
        iReadDescriptor = -1;
        // A latest line that does not read whole: every line read whole,
        // so that the line before it is what its capture is now. (A seek
        // to the start of a regular file cannot fail.)
        if (!tmpReadBack)
            {
            lseek(tmpDescriptor, 0, SEEK_SET);
            tmpEnd = Pass(tmpDescriptor, aSink, aContext, aCounts, false);
            }
        }
    for (int tmpSkip = 0; tmpSkip < aCounts.iSkipped && tmpSkip < KNamedSkips; ++tmpSkip)
        {
        LogLine("%9d Capture journal: line %d skipped (%s)\n", LogClock(), iSkippedLines[tmpSkip],
                DescribeCaptureLine(static_cast<ECaptureLineResult>(iSkippedReasons[tmpSkip])));
        }
    if (aCounts.iTorn)
        {
        LogLine("%9d Capture journal: a cut last line ignored\n", LogClock());
        }
    if (aCounts.iSkipped > KNamedSkips)
        {
        LogLine("%9d Capture journal: %d more lines skipped\n", LogClock(), aCounts.iSkipped - KNamedSkips);
        }
    struct stat tmpInfo;
    iSize = fstat(tmpDescriptor, &tmpInfo) == 0 ? static_cast<long>(tmpInfo.st_size) : tmpEnd;
    iLines = aCounts.iLines;
    // Read afresh (at start-up): a journal past its bound is cut at once.
    iEventsSinceRewrite = KEventsBetweenRewrites;
    close(tmpDescriptor);
    return true;
    }

long CCaptureJournal::Pass(int aDescriptor, TRecordSink aSink, void* aContext, TReadCounts& aCounts, bool aStatesOnly)
    {
    memset(&aCounts, 0, sizeof(aCounts));
    iStatesOnly = aStatesOnly;
    CLineBlocks tmpBlocks(aDescriptor);
    TCaptureRecord tmpRecord;
    const char* tmpLine = nullptr;
    size_t tmpLength = 0;
    for (;;)
        {
        iLineOffset = static_cast<int32_t>(tmpBlocks.Offset());
        ECaptureLineResult tmpRead = ECaptureLineRead;
        const ELineResult tmpResult = NextLine(tmpBlocks, tmpRecord, aStatesOnly, tmpRead, tmpLine, tmpLength);
        if (tmpResult == ELineEnd)
            {
            break;
            }
        if (tmpResult == ELineTorn)
            {
            aCounts.iTorn = true;
            break;
            }
        ++aCounts.iLines;
        tmpRead = tmpResult == ELineComplete ? tmpRead : ECaptureLineTooLong;
        if (tmpRead == ECaptureLineRead)
            {
            ++aCounts.iRecords;
            aSink(tmpRecord, aContext);
            continue;
            }
        if (tmpRead == ECaptureLineHeader)
            {
            continue;
            }
        if (aCounts.iSkipped < KNamedSkips)
            {
            iSkippedLines[aCounts.iSkipped] = aCounts.iLines;
            iSkippedReasons[aCounts.iSkipped] = static_cast<uint8_t>(tmpRead);
            }
        ++aCounts.iSkipped;
        }
    iStatesOnly = false;
    return tmpBlocks.Offset();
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
    // Both are needed: size alone would trigger a rewrite at every event when the kept lines by
    // themselves exceed the bound.
    return iSize > KRewriteSize && iEventsSinceRewrite >= KEventsBetweenRewrites;
    }

bool CCaptureJournal::ReadAt(int32_t aOffset, TCaptureRecord& aRecord)
    {
    // Inside Read's read-back, through the journal Read has open.
    const int tmpDescriptor = aOffset < 0 ? -1 : iReadDescriptor >= 0 ? iReadDescriptor : Open(O_RDONLY, false);
    if (tmpDescriptor < 0)
        {
        return false;
        }
    const ssize_t tmpRead = pread(tmpDescriptor, gLine, sizeof(gLine) - 1, aOffset);
    if (tmpDescriptor != iReadDescriptor)
        {
        close(tmpDescriptor);
        }
    const char* tmpEnd = tmpRead > 0 ? static_cast<const char*>(memchr(gLine, '\n', static_cast<size_t>(tmpRead))) : nullptr;
    // The line feed found ends the line for the parse too.
    return tmpEnd != nullptr && ParseCaptureLineInBlock(gLine, tmpEnd, aRecord, true) == ECaptureLineRead;
    }

bool CCaptureJournal::Rewrite(const TCaptureRecord* const* aPending, int aCount, int32_t* aOffsets, int aOffsetCount)
    {
    const int tmpOld = Open(O_RDONLY, false);
    if (tmpOld < 0)
        {
        return false;
        }
    const int tmpLines = CountLines(tmpOld);
    CLineBlocks tmpBlocks(tmpOld);
    CDurableFile tmpOut;
    bool tmpOk = lseek(tmpOld, 0, SEEK_SET) == 0 && tmpOut.Open(KPath) == EFileOk
                 && tmpOut.Write(KCaptureHeader, strlen(KCaptureHeader)) == EFileOk && tmpOut.Write("\n", 1) == EFileOk;
    long tmpSize = static_cast<long>(strlen(KCaptureHeader)) + 1;
    int tmpKept = 1;
    int tmpLine = 0;
    TCaptureRecord tmpRecord;
    const char* tmpText = nullptr;
    size_t tmpLength = 0;
    ECaptureLineResult tmpParsed = ECaptureLineRead;
    ELineResult tmpResult = ELineEnd;
    long tmpLineStart = 0;
    while (tmpOk && (tmpLineStart = tmpBlocks.Offset(),
                     tmpResult = NextLine(tmpBlocks, tmpRecord, false, tmpParsed, tmpText, tmpLength)) != ELineEnd
           && tmpResult != ELineTorn)
        {
        ++tmpLine;
        if (tmpResult != ELineComplete || tmpLine <= tmpLines - KKeptEvents || tmpParsed != ECaptureLineRead)
            {
            continue;
            }
        for (int tmpIndex = 0; tmpIndex < aOffsetCount; ++tmpIndex)
            {
            // Kept with the last events: found at its new place (marked
            // below -1 until the end).
            aOffsets[tmpIndex] = aOffsets[tmpIndex] == tmpLineStart ? static_cast<int32_t>(-2 - tmpSize) : aOffsets[tmpIndex];
            }
        tmpOk = tmpOut.Write(tmpText, tmpLength) == EFileOk;
        tmpSize += static_cast<long>(tmpLength);
        ++tmpKept;
        }
    // The latest lines of captures held only here, read from the old
    // journal by where they start.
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
    close(tmpOld);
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
