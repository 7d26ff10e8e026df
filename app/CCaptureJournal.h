#ifndef FIELDMARK_APP_CCAPTUREJOURNAL_H
#define FIELDMARK_APP_CCAPTUREJOURNAL_H

#include <stdint.h>

#include "app/CaptureRecord.h"

// The capture journal on the card, "/mnt/sdcard/Fieldmark/captures.csv": a
// header line, then one line a capture event (the capture's whole record and
// its new state), appended whole and synced. The latest line of a capture is
// what it is now. A line that cannot be read is skipped and logged; a last
// line without its line feed (power lost mid-write) is ignored. A journal
// that is not a regular file is never read or written.
class CCaptureJournal
    {
public:
    // Past this size the journal is rewritten, keeping every capture that is
    // not yet stored and the last KKeptEvents events.
    static constexpr long KRewriteSize = 256L * 1024;
    static constexpr int KKeptEvents = 1000;
    // Events between two rewrites at least, so that a journal whose kept
    // lines alone fill the bound is not rewritten at every event.
    static constexpr int KEventsBetweenRewrites = 256;

    // The journal's device path ("/mnt/sdcard/Fieldmark/captures.csv").
    static const char* const KPath;

    struct TReadCounts
        {
        int iLines;    // complete lines, the header included
        int iRecords;  // lines read as records
        int iSkipped;  // lines that could not be read
        bool iTorn;    // a last line without its line feed was ignored
        };
    typedef void (*TRecordSink)(const TCaptureRecord& aRecord, void* aContext);
    // Reads back what the sink kept; false when a line does not read whole.
    typedef bool (*TReadBack)(void* aContext);

    CCaptureJournal();

    // Reads every readable line in order into aSink, then logs the lines
    // skipped. False when there is no journal to read (missing, not a
    // regular file, not readable).
    // With aReadBack, the lines' shape, id and state alone are read (the
    // sink's record holds iId, iState and iReason; a line damaged only in
    // other columns is read all the same), then aReadBack is called to read
    // back whole the lines the sink kept (ReadAt). When it returns false,
    // having forgotten what the sink kept, the journal is read again with
    // every column checked, as without aReadBack.
    bool Read(TRecordSink aSink, void* aContext, TReadCounts& aCounts, TReadBack aReadBack = nullptr);

    // While Read calls its sink: where the record's line starts, and
    // whether the record holds its id and state alone.
    int32_t LineOffset() const { return iLineOffset; }
    bool StatesOnly() const { return iStatesOnly; }
    // Where the line of the last Append that worked starts.
    int32_t LastOffset() const { return iLastOffset; }

    // Reads the one line that starts at aOffset. False when there is no
    // such readable line.
    bool ReadAt(int32_t aOffset, TCaptureRecord& aRecord);

    // Appends the record's line (after the header when the journal is new),
    // synced; a line cut by a failed write is taken back. False when it was
    // not written; the first failure after a success is logged.
    bool Append(const TCaptureRecord& aRecord);

    // True when the journal has grown past its bound and enough events have
    // come since the last rewrite for one to shrink it.
    bool NeedsRewrite() const;

    // Rewrites the journal under a temporary name (synced, renamed over it):
    // the header, the last KKeptEvents readable lines, then the latest line
    // of each capture in aPending, then the line at each of aOffsets (set to
    // where it starts in the new journal). False, leaving the journal as it
    // was, when that fails.
    bool Rewrite(const TCaptureRecord* const* aPending, int aCount, int32_t* aOffsets = nullptr, int aOffsetCount = 0);

    long Size() const { return iSize; }

private:
    // Skipped lines are named one by one up to this many, then counted.
    static constexpr int KNamedSkips = 10;

    // One pass over the journal open at aDescriptor (see Read); the lines
    // to log are noted in iSkippedLines. Returns where the pass ended.
    long Pass(int aDescriptor, TRecordSink aSink, void* aContext, TReadCounts& aCounts, bool aStatesOnly);
    // Opens the journal with aFlags; -1 (logged once) when it is not a
    // regular file or cannot be opened.
    int Open(int aFlags, bool aLogMissing);
    void NoteFailure(const char* aWhat);
    // Logs once that the journal's path leads to no regular file.
    void NoteNotRegular();

    long iSize;
    int32_t iLineOffset;
    int32_t iLastOffset;
    int iLines;
    int iEventsSinceRewrite;
    int iReadDescriptor;  // the journal as Read has it open for its read-back; -1 outside
    bool iStatesOnly;
    int iSkippedLines[KNamedSkips];
    uint8_t iSkippedReasons[KNamedSkips];
    bool iFailureLogged;
    bool iNotRegularLogged;
    };

#endif
