#ifndef FIELDMARK_APP_CKEPTCAPTURES_H
#define FIELDMARK_APP_CKEPTCAPTURES_H

#include <stdint.h>

#include "app/CCaptureJournal.h"
#include "app/CaptureRecord.h"
#include "app/Ov2PoiScan.h"
#include "app/PoiSubmission.h"
#include "sdk/CMessageFolderWatch.h"

class CMapFolder;
class CTomTomFileLayer;
class MTomTomCommunicationLayerInterface;

// The captures that are not stored yet, and their journal. A capture is
// kept as soon as the driver's choice is complete; one that is not stored
// by its submission (the first capture on a fresh map folder, a refused
// "AddPoiV01", a reply that never came, a program stopped before the reply)
// is submitted again from the idle loop: first about KFirstRetry after it
// was kept, then at doubling intervals up to KLongestRetry, at most
// KMostRetries times; then it is given up ("failed: gave up", logged).
// A capture sent again shows the driver nothing unless it is stored, and
// gives way to any command that comes meanwhile (it is tried again later,
// the try not counted). A category that a cut-short sequence left hidden is
// shown again once the link is up.
class CKeptCaptures
    {
public:
    // Captures held in memory; more wait in the journal, each known by
    // where its latest line starts, and take their turns with these.
    static constexpr int KMaxKept = 32;
    static constexpr int KMaxWaiting = 2048;

    struct TTiming
        {
        int64_t iFirstRetryMs;   // 10 s: the map reload after a fresh category has finished by then
        int64_t iLongestRetryMs; // 30 minutes
        int32_t iMostRetries;    // 10
        };
    static const TTiming KProductTiming;

    // aMapFolder is the current map folder: a capture is looked for in its
    // category file too, and its category files are made there. aLink is
    // the link every try goes out on.
    CKeptCaptures(CMapFolder& aMapFolder, CNavigationLink& aLink);
    ~CKeptCaptures();
    CKeptCaptures(const CKeptCaptures&) = delete;
    CKeptCaptures& operator=(const CKeptCaptures&) = delete;

    // Tests and the simulator shorten the intervals; the device keeps
    // KProductTiming.
    void SetTiming(const TTiming& aTiming);
    const TTiming& Timing() const { return iTiming; }

    // Start-up: reads the journal and keeps every capture that is not yet
    // stored, each due KFirstRetry from now. Forgets what was held before.
    void Load();

    // Makes aCapture a new kept capture (a new id, state kept, no tries) and
    // journals it. Returns the record to submit: the one held for later
    // tries, or, when all KMaxKept are taken, a copy that only the journal
    // keeps. The same camera as a capture still waiting (IsSameCamera) is
    // journaled as merged into it, and that capture is returned instead.
    TCaptureRecord& Keep(const TCaptureRecord& aCapture);

    // The first try of a capture just kept (the driver's own): sent on
    // aLayer as the driver waits, its outcome journaled.
    TSubmitResult SubmitFirst(TCaptureRecord& aRecord, MTomTomCommunicationLayerInterface* aLayer);

    // Journals the current state of aRecord (one returned by Keep or handed
    // to a resubmission); a capture that is stored or given up is let go
    // once that is on the card (until then the idle loop writes it).
    void Note(TCaptureRecord& aRecord);

    // The texts of the last submission.
    const TPoiTexts& LastTexts() const { return iTexts; }

    // True while a cut-short sequence may have left the category hidden.
    bool CategoryHidden() const { return iCategoryHidden; }

    // The link of the last incoming command: resubmissions go out on it.
    void RememberLink(const char* aOwnName, const char* aPeerName, uint32_t aProcessId);

    // Idle-loop work: journals what could not be journaled before, and
    // submits the capture that is due first, if any and the link is up (a
    // link that is down waits for the next incoming command).
    void Tick();

    // Milliseconds until the next capture is due (0: now), -1 when none waits.
    int64_t MillisecondsToNextTry() const;

    // When the idle loop must wake for the next Tick: the next capture due
    // (not while the link is down), or a journal line still to be written;
    // KNoDeadline when nothing waits.
    TMonotonicTime WakeUpTime() const;

    // Captures held or waiting in the journal that still wait to be stored.
    int PendingCount() const;

    CCaptureJournal& Journal() { return iJournal; }

    // The monotonic clock the intervals are measured on, in milliseconds.
    static int64_t NowMs() { return static_cast<int64_t>(MonotonicClock()); }

private:
    struct TSlot
        {
        bool iInUse;
        bool iJournaled;  // its latest state is in the journal
        int32_t iOffset;  // where its latest line starts in the journal (-1: unknown)
        int64_t iDueMs;
        TCaptureRecord iRecord;
        // The capture kept in this run whose first "AddPoiV01" is still to
        // come; the capture whose category file iCategoryMark marks as it
        // stood before then (0: none).
        uint32_t iFreshId;
        uint32_t iMarkedId;
        TOv2Mark iCategoryMark;
        };

    static void TakeLoaded(const TCaptureRecord& aRecord, void* aContext);
    // After a read of ids and states: the latest lines of the captures
    // still waiting read whole; false, all forgotten, when one does not.
    static bool ReadBackLoaded(void* aContext);
    // Forgets every capture held or waiting.
    void Forget();
    TSlot* SlotOf(const TCaptureRecord& aRecord);
    TSlot* FreeSlot();
    TSlot* SameCameraSlot(const TCaptureRecord& aCapture);
    TSlot* DueSlot(int64_t aNow);
    // The index in iWaitingIds of capture aId; -1 when it is not there.
    int WaitingOf(uint32_t aId) const;
    // Notes that aRecord's latest line starts at aOffset (-1: not journaled)
    // for a capture held by the journal only.
    void NoteWaiting(const TCaptureRecord& aRecord, int32_t aOffset);
    // Lets the journal hold aSlot's capture, freeing the slot; false when
    // that cannot be done (not journaled, no room).
    bool MoveToJournal(TSlot& aSlot);
    void TakeUpWaiting();
    int64_t RetryDelay(int32_t aTries) const;
    void JournalSlot(TSlot& aSlot);
    void FlushUnjournaled();
    void RewriteWhenDue();
    void Resubmit(TSlot& aSlot);
    // Both steps of a submission; between them the name goes on the card,
    // and a capture sent before (aAgain) is looked for in its category file.
    TSubmitResult Submit(TCaptureRecord& aRecord, const TSubmitRequest& aRequest);
    // Journals what a submission came to; false when it gave way.
    bool TakeOutcome(TCaptureRecord& aRecord, const TSubmitResult& aResult);
    void ShowCategoryWhenHidden();
    CTomTomFileLayer* LayerFor(const TCaptureRecord* aRecord);

    CMapFolder& iMapFolder;
    CNavigationLink& iLink;
    TTiming iTiming;
    TSlot iSlots[KMaxKept];
    TCaptureRecord iOverflowRecord;
    CCaptureJournal iJournal;
    uint32_t iNextId;
    // The captures that wait in the journal only, in turn from
    // iWaitingHead: their ids (0: taken up or done) and where their latest
    // lines start (-1 for none).
    uint32_t iWaitingIds[KMaxWaiting];
    int32_t iWaitingOffsets[KMaxWaiting];
    int iWaitingHead;
    int iWaitingCount;
    int iLoadedSlots;      // while loading: the slots taken lie below this one
    bool iOverflow;        // the journal holds more kept captures than are known
    bool iNoLinkLogged;
    int64_t iLastFlushMs;
    char iOwnName[KCapturePeerSize];
    char iPeerName[KCapturePeerSize];
    uint32_t iProcessId;
    bool iLinkSeen;
    bool iCategoryHidden;
    CTomTomFileLayer* iLayer;
    TPoiTexts iTexts;
    };

#endif
