#ifndef FIELDMARK_APP_CAPTURERECORD_H
#define FIELDMARK_APP_CAPTURERECORD_H

#include <stddef.h>
#include <stdint.h>

#include "app/AppState.h"

// One capture as the journal keeps it: everything needed to submit it again
// (the fix texts, the choices, its kind and category, and once known the POI
// name and the confirmation), where it stands, and the link it came in on.

enum ECaptureKind
    {
    ECaptureStandard, // a camera POI in "Roadwatchcameras", name with metadata
    ECaptureCustom    // a custom category's POI, name from the place
    };

enum ECaptureState
    {
    ECaptureKept,   // chosen, not stored yet
    ECaptureStored, // the navigation application has it
    ECaptureFailed, // "AddPoiV01" refused it (iReason says why); "gave up" is final
    ECaptureMerged  // the same camera as a capture still kept (iReason: "into N"); that one is stored
    };

const int KCaptureTextSize = 256;   // POI name, confirmation (as the submission's texts)
const int KCaptureReasonSize = 48;  // the text after "failed: "
const int KCapturePeerSize = 64;    // the navigation application's name in the message files
const int KCaptureLineSize = 2048;  // one journal line, line feed and NUL included

struct TCaptureRecord
    {
    uint32_t iId;
    char iLatitude[KFixTextSize];
    char iLongitude[KFixTextSize];
    char iSpeed[KFixTextSize];
    char iHeading[KFixTextSize];
    char iTimestamp[KTimestampSize];
    int32_t iTypeValue;
    char iTypeLabel[KMenuTextSize];
    int32_t iSpeedValue;
    char iSpeedLabel[KMenuTextSize];
    int32_t iDirectionValue;
    char iDirectionLabel[KMenuTextSize];
    ECaptureKind iKind;
    char iCategory[KMenuTextSize];         // the first "AddPoiV01" field
    char iPoiName[KCaptureTextSize];       // "" until known
    char iConfirmation[KCaptureTextSize];  // "" until known
    ECaptureState iState;
    char iReason[KCaptureReasonSize];      // failed: why ("status 2", "gave up")
    int32_t iTries;                        // submissions after the first one
    char iPeer[KCapturePeerSize];          // "" when not known
    uint32_t iPid;
    char iMapFolder[KMapFolderSize];       // the map folder it was made in; "" when not known
    };

// The reason of a capture that was given up: final, never submitted again.
extern const char KCaptureGaveUp[]; // "gave up"

// The journal's header line, without its line feed.
extern const char KCaptureHeader[];

// True when aLine (with or without its line feed) is the header line, or the
// header of a journal written before the map folder was a column.
bool IsCaptureHeaderLine(const char* aLine, size_t aLength);

// True while the capture still waits to be stored: kept, or failed for any
// reason but "gave up".
bool IsCapturePending(const TCaptureRecord& aRecord);

// Two captures of one camera: the same kind, category, type, speed and
// direction, made within KMergeCaptureMetres and KMergeCaptureSeconds (by their
// GPS fixes) of each other. A driver who captures a camera again while the
// first capture still waits (the device used to ask for that after a map
// reload) gets one POI, at the first capture's position: the first press is
// the nearer one to the camera.
const int KMergeCaptureMetres = 100;
const int KMergeCaptureSeconds = 5 * 60;
bool IsSameCamera(const TCaptureRecord& aFirst, const TCaptureRecord& aNext);

// Writes the record as one CSV line with its line feed into aOut (aSize
// bytes). Fields holding ',', '"' or a blank at either end are quoted with
// '"' (inner '"' doubled); line ends inside texts become blanks. Returns the
// length, or -1 when it does not fit (aOut is then "").
int FormatCaptureLine(const TCaptureRecord& aRecord, char* aOut, int aSize);

// What reading one journal line came to: read, or why it was skipped.
enum ECaptureLineResult
    {
    ECaptureLineRead,
    ECaptureLineMissing,
    ECaptureLineHeader,
    ECaptureLineEmpty,
    ECaptureLineTooLong,
    ECaptureLineTooManyColumns,
    ECaptureLineTooFewColumns,
    ECaptureLineTextAfterQuote,
    ECaptureLineNulByte,
    ECaptureLineOpenQuote,
    ECaptureLineLongText,
    ECaptureLineNoNumber,
    ECaptureLineNumberRange,
    ECaptureLineLongReason,
    ECaptureLineUnknownState,
    ECaptureLineUnknownKind
    };

// The outcome as the few words a log line gives in parentheses.
const char* DescribeCaptureLine(ECaptureLineResult aResult);

// Reads one journal line (without or with its line feed; it ends at its
// first line feed) into aRecord; a line without the last column
// (map_folder, a journal from before it) has an empty map folder.
// ECaptureLineRead, or why the line is no record: the header, a wrong
// number of columns, a number that is not one, a text longer than its
// field, an unknown state or kind, or KCaptureLineSize bytes or more.
ECaptureLineResult ParseCaptureLine(const char* aLine, size_t aLength, TCaptureRecord& aRecord);

// The same for a line in a reader's buffer, read in one pass: the line
// starts at aLine and ends at its first line feed (the buffer holds one
// after every line and is readable a word at a time up to the word that
// line feed is in), which aLineFeed is set to whatever the result. Every
// column is checked as ParseCaptureLine checks it; a capture that is done
// (stored, merged, given up) comes with its texts empty unless
// aWholeWhenDone. The line's length is the caller's to check.
ECaptureLineResult ParseCaptureLineInBlock(const char* aLine, const char*& aLineFeed, TCaptureRecord& aRecord,
                                           bool aWholeWhenDone);

// The same pass for a reader that wants to know only where the capture
// stands: the line's shape, its id and its state are checked and read
// (iId, iState, iReason); its other columns are not looked at, and the
// record's other fields are left as they were.
ECaptureLineResult ParseCaptureStateInBlock(const char* aLine, const char*& aLineFeed, TCaptureRecord& aRecord);

#endif
