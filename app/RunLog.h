#ifndef FIELDMARK_APP_RUNLOG_H
#define FIELDMARK_APP_RUNLOG_H

#include "app/AppState.h"
#include "lib/FormatCheck.h"
#include "lib/TString.h"

// The run log: "Fieldmark.log" in the application folder. Every line goes to
// standard output and is appended to the log, which is opened and closed for
// each line so that nothing stays open between lines.

// The run log's device path ("/mnt/sdcard/Fieldmark/Fieldmark.log").
const char* RunLogPath();

// The run log never grows past this: a line that takes it past the bound
// drops the older half of the log (whole lines), written under a temporary
// name and renamed over the log; on a card too full for that copy, the
// newer half is moved to the file's start in place. About 1.4 KB a capture:
// the last 90 or more captures stay in the log.
const long KRunLogBound = 256L * 1024;

// Empties the run log (every start begins with an empty log).
void ClearRunLog();

// The processor-time stamp that starts every line ("%9d ").
int LogClock();

// Lines are cut at this size, the last kept byte then becoming the line end.
const int KLogLineSize = 256;

// Writes one finished line, the aLength bytes of aLine (cut at KLogLineSize
// bytes), to standard output and the log.
void WriteLogLine(const char* aLine, int aLength);

// Formats one line and writes it with WriteLogLine. The format starts with
// "%9d " and the first argument is LogClock().
void LogLine(const char* aFormat, ...) FM_FORMAT_CHECK(1, 2);

#endif
