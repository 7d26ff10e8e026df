// The outbox of the captures: journal, retry schedule and duplicate check.
#include "app/CKeptCaptures.h"

#include <stdio.h>
#include <string.h>

#include "app/AppState.h"
#include "app/MapFolder.h"
#include "app/Ov2PoiScan.h"
#include "app/RunLog.h"
#include "lib/TString.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

const CKeptCaptures::TTiming CKeptCaptures::KProductTiming = {INT64_C(10) * 1000, INT64_C(30) * 60 * 1000, 10};

namespace
{
// Captures not yet in the journal (a full or read-only card) are tried
// again at most this often.
const int64_t KFlushIntervalMs = 1000;
const int KPathSize = 512;

// The category file of aCapture in aFolder; false when there is none to
// look at.
bool CategoryFile(const char* aFolder, const TCaptureRecord& aCapture, char* aPath, size_t aSize)
    {
    if (aFolder[0] != '/' || aCapture.iCategory[0] == '\0' || strchr(aCapture.iCategory, '/') != nullptr)
        {
        return false;
        }
    const char* const tmpParts[] = {aFolder, aCapture.iCategory, ".ov2"};
    const int tmpLength = TextJoin(aPath, static_cast<int>(aSize), tmpParts, 3);
    // A path that fills the buffer may have been cut: not looked at.
    return tmpLength > 0 && static_cast<size_t>(tmpLength) + 1 < aSize;
    }

// True when the category file of aCapture in aFolder holds its POI; with
// aMark, only what came after it when the file only grew.
bool FolderHoldsCapture(const char* aFolder, const TCaptureRecord& aCapture, const TOv2Mark* aMark,
                        int32_t aLongitude, int32_t aLatitude)
    {
    char tmpPath[KPathSize];
    return CategoryFile(aFolder, aCapture, tmpPath, sizeof(tmpPath))
           && Ov2FileHoldsPoiSince(tmpPath, aMark, aLongitude, aLatitude, aCapture.iPoiName);
    }

// True when a category file already holds the capture's POI (a submission
// whose reply never came may have stored it): the one in the map folder it
// was made in (after aMark, when given: that file as it stood before the
// capture's first "AddPoiV01"), and the one in the current map folder
// (aMapFolder).
bool AlreadyInCategory(const TCaptureRecord& aCapture, CMapFolder& aMapFolder, const TOv2Mark* aMark)
    {
    int32_t tmpLongitude = 0;
    int32_t tmpLatitude = 0;
    if (aCapture.iPoiName[0] == '\0' || !Ov2Coordinate(aCapture.iLongitude, tmpLongitude)
        || !Ov2Coordinate(aCapture.iLatitude, tmpLatitude))
        {
        return false;
        }
    if (strstr(aCapture.iMapFolder, "..") == nullptr
        && FolderHoldsCapture(aCapture.iMapFolder, aCapture, aMark, tmpLongitude, tmpLatitude))
        {
        return true;
        }
    return aMapFolder.Get() && strcmp(aMapFolder.Folder(), aCapture.iMapFolder) != 0
           && FolderHoldsCapture(aMapFolder.Folder(), aCapture, nullptr, tmpLongitude, tmpLatitude);
    }
}

CKeptCaptures::CKeptCaptures(CMapFolder& aMapFolder, CNavigationLink& aLink)
    : iMapFolder(aMapFolder), iLink(aLink), iTiming(KProductTiming), iNextId(1), iWaitingHead(0), iWaitingCount(0), iLoadedSlots(0), iOverflow(false), iNoLinkLogged(false), iLastFlushMs(0),
      iProcessId(0), iLinkSeen(false), iCategoryHidden(false), iLayer(nullptr)
    {
    memset(&iTexts, 0, sizeof(iTexts));
    memset(iSlots, 0, sizeof(iSlots));
    memset(&iOverflowRecord, 0, sizeof(iOverflowRecord));
    memset(iWaitingIds, 0, sizeof(iWaitingIds));
    memset(iWaitingOffsets, 0xff, sizeof(iWaitingOffsets));
    iOwnName[0] = '\0';
    iPeerName[0] = '\0';
    }

CKeptCaptures::~CKeptCaptures()
    {
    // The layer belongs to this object; it is null until LayerFor has made one.
    delete iLayer;
    }

// Affects only times worked out from now on: slots already held keep their iDueMs.
void CKeptCaptures::SetTiming(const TTiming& aTiming)
    {
    iTiming = aTiming;
    }

// Finds the slot by address, not by id. The overflow record and the record of a slot already let
// go give null, which tells Note that there is no slot to update.
CKeptCaptures::TSlot* CKeptCaptures::SlotOf(const TCaptureRecord& aRecord)
    {
    for (TSlot& tmpSlot : iSlots)
        {
        if (&tmpSlot.iRecord == &aRecord)
            {
            return tmpSlot.iInUse ? &tmpSlot : nullptr;
            }
        }
    return nullptr;
    }

// Does not reserve the slot: the caller must set iInUse before the next call, or it gets the same
// one again.
CKeptCaptures::TSlot* CKeptCaptures::FreeSlot()
    {
    for (TSlot& tmpSlot : iSlots)
        {
        if (!tmpSlot.iInUse)
            {
            return &tmpSlot;
            }
        }
    return nullptr;
    }

// Picks the earliest due time among pending captures, so that one that keeps failing cannot hold
// back those that have waited longer. Finished captures that still wait for the journal are passed
// over.
CKeptCaptures::TSlot* CKeptCaptures::DueSlot(int64_t aNow)
    {
    TSlot* tmpFirst = nullptr;
    for (TSlot& tmpSlot : iSlots)
        {
        if (tmpSlot.iInUse && IsCapturePending(tmpSlot.iRecord) && tmpSlot.iDueMs <= aNow
            && (tmpFirst == nullptr || tmpSlot.iDueMs < tmpFirst->iDueMs))
            {
            tmpFirst = &tmpSlot;
            }
        }
    return tmpFirst;
    }

// Doubles the first interval once per try made and caps the result: with the product timing 1 try
// gives 20 s, 7 give 1280 s, and 8 give 1800 s instead of 2560 s. The loop ends once the cap is
// reached, so a large count of tries cannot overflow the delay.
int64_t CKeptCaptures::RetryDelay(int32_t aTries) const
    {
    int64_t tmpDelay = iTiming.iFirstRetryMs;
    for (int32_t tmpTry = 0; tmpTry < aTries && tmpDelay < iTiming.iLongestRetryMs; ++tmpTry)
        {
        tmpDelay *= 2;
        }
    return tmpDelay < iTiming.iLongestRetryMs ? tmpDelay : iTiming.iLongestRetryMs;
    }

void CKeptCaptures::TakeLoaded(const TCaptureRecord& aRecord, void* aContext)
    {
    CKeptCaptures& tmpThis = *static_cast<CKeptCaptures*>(aContext);
    if (aRecord.iId >= tmpThis.iNextId)
        {
        tmpThis.iNextId = aRecord.iId + 1;
        }
    TSlot* tmpSlot = nullptr;
    // Slots are taken lowest first: none in use lies past iLoadedSlots.
    for (int tmpIndex = 0; tmpIndex < tmpThis.iLoadedSlots && tmpSlot == nullptr; ++tmpIndex)
        {
        TSlot& tmpHeld = tmpThis.iSlots[tmpIndex];
        tmpSlot = tmpHeld.iInUse && tmpHeld.iRecord.iId == aRecord.iId ? &tmpHeld : nullptr;
        }
    const int32_t tmpOffset = tmpThis.iJournal.LineOffset();
    if (!IsCapturePending(aRecord))
        {
        if (tmpSlot != nullptr)
            {
            tmpSlot->iInUse = false;
            }
        tmpThis.NoteWaiting(aRecord, tmpOffset);
        return;
        }
    if (tmpSlot == nullptr)
        {
        tmpSlot = tmpThis.FreeSlot();
        if (tmpSlot == nullptr || tmpThis.WaitingOf(aRecord.iId) >= 0)
            {
            tmpThis.NoteWaiting(aRecord, tmpOffset);
            return;
            }
        tmpSlot->iInUse = true;
        tmpSlot->iDueMs = NowMs() + tmpThis.iTiming.iFirstRetryMs;
        const int tmpTaken = static_cast<int>(tmpSlot - tmpThis.iSlots) + 1;
        tmpThis.iLoadedSlots = tmpTaken > tmpThis.iLoadedSlots ? tmpTaken : tmpThis.iLoadedSlots;
        }
    if (tmpThis.iJournal.StatesOnly())
        {
        // The rest is read back from the latest line once all are read.
        tmpSlot->iRecord.iId = aRecord.iId;
        tmpSlot->iRecord.iState = aRecord.iState;
        memcpy(tmpSlot->iRecord.iReason, aRecord.iReason, sizeof(aRecord.iReason));
        }
    else
        {
        tmpSlot->iRecord = aRecord;
        }
    tmpSlot->iJournaled = true;
    tmpSlot->iOffset = tmpOffset;
    }

bool CKeptCaptures::ReadBackLoaded(void* aContext)
    {
    CKeptCaptures& tmpThis = *static_cast<CKeptCaptures*>(aContext);
    bool tmpWhole = true;
    for (TSlot& tmpSlot : tmpThis.iSlots)
        {
        const uint32_t tmpId = tmpSlot.iRecord.iId;
        tmpWhole = tmpWhole
                   && (!tmpSlot.iInUse
                       || (tmpThis.iJournal.ReadAt(tmpSlot.iOffset, tmpSlot.iRecord) && tmpSlot.iRecord.iId == tmpId));
        }
    // The captures the journal alone holds: their lines are read again
    // when they are taken up, so only checked here.
    TCaptureRecord tmpRecord;
    for (int tmpTurn = 0; tmpWhole && tmpTurn < tmpThis.iWaitingCount; ++tmpTurn)
        {
        const int tmpIndex = (tmpThis.iWaitingHead + tmpTurn) % KMaxWaiting;
        const uint32_t tmpId = tmpThis.iWaitingIds[tmpIndex];
        tmpWhole = tmpId == 0
                   || (tmpThis.iJournal.ReadAt(tmpThis.iWaitingOffsets[tmpIndex], tmpRecord) && tmpRecord.iId == tmpId);
        }
    if (!tmpWhole)
        {
        tmpThis.Forget();
        }
    return tmpWhole;
    }

int CKeptCaptures::WaitingOf(uint32_t aId) const
    {
    for (int tmpTurn = 0; tmpTurn < iWaitingCount; ++tmpTurn)
        {
        const int tmpIndex = (iWaitingHead + tmpTurn) % KMaxWaiting;
        if (iWaitingIds[tmpIndex] == aId)
            {
            return tmpIndex;
            }
        }
    return -1;
    }

void CKeptCaptures::NoteWaiting(const TCaptureRecord& aRecord, int32_t aOffset)
    {
    int tmpIndex = WaitingOf(aRecord.iId);
    if (!IsCapturePending(aRecord) || aOffset < 0)
        {
        // Done, or its latest state not on the card: the journal no longer
        // holds it.
        if (tmpIndex >= 0 && IsCapturePending(aRecord))
            {
            LogLine("%9d Capture %u could not be journaled again; it is not kept\n", LogClock(), aRecord.iId);
            }
        if (tmpIndex >= 0)
            {
            iWaitingIds[tmpIndex] = 0;
            iWaitingOffsets[tmpIndex] = -1;
            }
        return;
        }
    if (tmpIndex < 0 && iWaitingCount == KMaxWaiting && iWaitingIds[iWaitingHead] == 0)
        {
        iWaitingHead = (iWaitingHead + 1) % KMaxWaiting;
        --iWaitingCount;
        }
    if (tmpIndex < 0 && iWaitingCount < KMaxWaiting)
        {
        tmpIndex = (iWaitingHead + iWaitingCount++) % KMaxWaiting;
        iWaitingIds[tmpIndex] = aRecord.iId;
        }
    if (tmpIndex < 0)
        {
        // It stays in the journal and is taken up at the next start.
        if (!iOverflow)
            {
            LogLine("%9d Capture journal: more than %d captures wait; capture %u and later are taken up at the next start\n",
                    LogClock(), KMaxKept + KMaxWaiting, aRecord.iId);
            }
        iOverflow = true;
        return;
        }
    iWaitingOffsets[tmpIndex] = aOffset;
    }

bool CKeptCaptures::MoveToJournal(TSlot& aSlot)
    {
    if (!aSlot.iInUse || !aSlot.iJournaled || aSlot.iOffset < 0 || !IsCapturePending(aSlot.iRecord)
        || iWaitingCount == KMaxWaiting)
        {
        return false;
        }
    NoteWaiting(aSlot.iRecord, aSlot.iOffset);
    aSlot.iInUse = false;
    return true;
    }

void CKeptCaptures::TakeUpWaiting()
    {
    TSlot* tmpSlot = nullptr;
    while (iWaitingCount > 0 && (tmpSlot = FreeSlot()) != nullptr)
        {
        const uint32_t tmpId = iWaitingIds[iWaitingHead];
        const int32_t tmpOffset = iWaitingOffsets[iWaitingHead];
        iWaitingIds[iWaitingHead] = 0;
        iWaitingOffsets[iWaitingHead] = -1;
        iWaitingHead = (iWaitingHead + 1) % KMaxWaiting;
        --iWaitingCount;
        if (tmpId == 0)
            {
            continue;
            }
        TCaptureRecord& tmpRecord = tmpSlot->iRecord;
        if (!iJournal.ReadAt(tmpOffset, tmpRecord) || tmpRecord.iId != tmpId)
            {
            LogLine("%9d Capture journal: capture %u cannot be read back; it is taken up at the next start\n",
                    LogClock(), tmpId);
            iOverflow = true;
            continue;
            }
        tmpSlot->iInUse = true;
        tmpSlot->iJournaled = true;
        tmpSlot->iOffset = tmpOffset;
        tmpSlot->iDueMs = NowMs() + iTiming.iFirstRetryMs;
        }
    }

void CKeptCaptures::Forget()
    {
    for (TSlot& tmpSlot : iSlots)
        {
        tmpSlot.iInUse = false;
        }
    iWaitingHead = 0;
    iWaitingCount = 0;
    memset(iWaitingIds, 0, sizeof(iWaitingIds));
    memset(iWaitingOffsets, 0xff, sizeof(iWaitingOffsets));
    iOverflow = false;
    iNextId = 1;
    iLoadedSlots = 0;
    }

void CKeptCaptures::Load()
    {
    Forget();
    CCaptureJournal::TReadCounts tmpCounts;
    // Only the latest line of a capture still waiting is read whole: an
    // earlier line says nothing the latest does not.
    if (iJournal.Read(&TakeLoaded, this, tmpCounts, &ReadBackLoaded))
        {
        LogLine("%9d Capture journal: %d events read, %d captures wait to be stored\n", LogClock(),
                tmpCounts.iRecords, PendingCount());
        }
    if (iWaitingCount > 0)
        {
        LogLine("%9d Capture journal: more than %d captures wait; the rest follow as these are stored\n",
                LogClock(), KMaxKept);
        }
    RewriteWhenDue();
    }

CKeptCaptures::TSlot* CKeptCaptures::SameCameraSlot(const TCaptureRecord& aCapture)
    {
    for (TSlot& tmpSlot : iSlots)
        {
        if (tmpSlot.iInUse && IsCapturePending(tmpSlot.iRecord) && IsSameCamera(tmpSlot.iRecord, aCapture))
            {
            return &tmpSlot;
            }
        }
    return nullptr;
    }

TCaptureRecord& CKeptCaptures::Keep(const TCaptureRecord& aCapture)
    {
    TSlot* tmpSame = SameCameraSlot(aCapture);
    if (tmpSame != nullptr)
        {
        // The same camera again while its first capture waits: one POI,
        // at the first capture's position; this capture is journaled as
        // merged into it, and the first one goes out now.
        TCaptureRecord tmpMerged = aCapture;
        tmpMerged.iId = iNextId++;
        tmpMerged.iState = ECaptureMerged;
        snprintf(tmpMerged.iReason, sizeof(tmpMerged.iReason), "into %u", tmpSame->iRecord.iId);
        tmpMerged.iTries = 0;
        iJournal.Append(tmpMerged);
        LogLine("%9d Capture %u is the same camera as kept capture %u: merged, one POI at its position\n", LogClock(),
                tmpMerged.iId, tmpSame->iRecord.iId);
        return tmpSame->iRecord;
        }
    TSlot* tmpSlot = FreeSlot();
    for (int tmpIndex = 0; tmpSlot == nullptr && tmpIndex < KMaxKept; ++tmpIndex)
        {
        // The journal holds a capture that waits, so that this one, which
        // may not reach the card, is held here.
        if (MoveToJournal(iSlots[tmpIndex]))
            {
            tmpSlot = &iSlots[tmpIndex];
            }
        }
    TCaptureRecord& tmpRecord = tmpSlot != nullptr ? tmpSlot->iRecord : iOverflowRecord;
    tmpRecord = aCapture;
    tmpRecord.iId = iNextId++;
    tmpRecord.iState = ECaptureKept;
    tmpRecord.iReason[0] = '\0';
    tmpRecord.iTries = 0;
    if (iLinkSeen)
        {
        TextCopyCut(tmpRecord.iPeer, sizeof(tmpRecord.iPeer), iPeerName);
        tmpRecord.iPid = iProcessId;
        }
    const bool tmpJournaled = iJournal.Append(tmpRecord);
    if (tmpSlot == nullptr)
        {
        // Every slot holds a capture not yet on the card: this one goes out
        // now, and is held by the journal only if it reached it.
        LogLine(tmpJournaled ? "%9d Capture %u: %d captures already wait; this one waits in the journal\n"
                             : "%9d Capture %u: %d captures wait to be journaled; this one is not kept if its first try fails\n",
                LogClock(), tmpRecord.iId, KMaxKept);
        NoteWaiting(tmpRecord, tmpJournaled ? iJournal.LastOffset() : -1);
        return tmpRecord;
        }
    tmpSlot->iInUse = true;
    tmpSlot->iJournaled = tmpJournaled;
    tmpSlot->iOffset = tmpJournaled ? iJournal.LastOffset() : -1;
    tmpSlot->iDueMs = NowMs() + iTiming.iFirstRetryMs;
    tmpSlot->iFreshId = tmpRecord.iId;
    return tmpRecord;
    }

void CKeptCaptures::Note(TCaptureRecord& aRecord)
    {
    TSlot* tmpSlot = SlotOf(aRecord);
    const bool tmpJournaled = iJournal.Append(aRecord);
    if (tmpSlot == nullptr)
        {
        NoteWaiting(aRecord, tmpJournaled ? iJournal.LastOffset() : -1);
        return;
        }
    tmpSlot->iJournaled = tmpJournaled;
    tmpSlot->iOffset = tmpJournaled ? iJournal.LastOffset() : -1;
    // A capture that is done is let go once its end is on the card; until
    // then it is held so that its end is written when the card takes it.
    if (!IsCapturePending(aRecord) && tmpJournaled)
        {
        tmpSlot->iInUse = false;
        }
    }

void CKeptCaptures::RememberLink(const char* aOwnName, const char* aPeerName, uint32_t aProcessId)
    {
    if (aOwnName == nullptr || aPeerName == nullptr)
        {
        return;
        }
    TextCopyCut(iOwnName, sizeof(iOwnName), aOwnName);
    TextCopyCut(iPeerName, sizeof(iPeerName), aPeerName);
    iProcessId = aProcessId;
    iLinkSeen = true;
    }

void CKeptCaptures::JournalSlot(TSlot& aSlot)
    {
    aSlot.iJournaled = iJournal.Append(aSlot.iRecord);
    aSlot.iOffset = aSlot.iJournaled ? iJournal.LastOffset() : -1;
    if (aSlot.iJournaled && !IsCapturePending(aSlot.iRecord))
        {
        aSlot.iInUse = false;
        }
    }

void CKeptCaptures::FlushUnjournaled()
    {
    const int64_t tmpNow = NowMs();
    // Uses the time of the last attempt, whether or not it wrote anything: after one at 5000 ms
    // the next comes at 6000 ms at the earliest. WakeUpTime adds the same interval, so the two
    // must change together.
    if (tmpNow - iLastFlushMs < KFlushIntervalMs)
        {
        return;
        }
    iLastFlushMs = tmpNow;
    for (TSlot& tmpSlot : iSlots)
        {
        if (tmpSlot.iInUse && !tmpSlot.iJournaled)
            {
            JournalSlot(tmpSlot);
            if (!tmpSlot.iJournaled)
                {
                // Stops at the first failure, as the other slots would go to the same journal;
                // they get their turn in a later flush.
                return;
                }
            }
        }
    }

void CKeptCaptures::RewriteWhenDue()
    {
    if (!iJournal.NeedsRewrite())
        {
        return;
        }
    if (iOverflow)
        {
        // Captures that only the journal holds, unknown here, would be lost
        // with its old lines; it waits until the next start.
        return;
        }
    const TCaptureRecord* tmpPending[KMaxKept];
    int tmpCount = 0;
    for (TSlot& tmpSlot : iSlots)
        {
        if (tmpSlot.iInUse)
            {
            tmpPending[tmpCount++] = &tmpSlot.iRecord;
            }
        }
    // The waiting captures' lines go along, their places updated.
    if (!iJournal.Rewrite(tmpPending, tmpCount, iWaitingOffsets, KMaxWaiting))
        {
        return;
        }
    for (int tmpIndex = 0; tmpIndex < KMaxWaiting; ++tmpIndex)
        {
        iWaitingIds[tmpIndex] = iWaitingOffsets[tmpIndex] < 0 ? 0 : iWaitingIds[tmpIndex];
        }
    for (TSlot& tmpSlot : iSlots)
        {
        // Their lines moved; each is journaled again at its next try.
        tmpSlot.iOffset = -1;
        }
    }

CTomTomFileLayer* CKeptCaptures::LayerFor(const TCaptureRecord* aRecord)
    {
    if (!iLinkSeen && aRecord == nullptr)
        {
        return nullptr;
        }
    const char* tmpOwn = iLinkSeen ? iOwnName : KAppName;
    const char* tmpPeer = iLinkSeen ? iPeerName : aRecord->iPeer;
    const uint32_t tmpPid = iLinkSeen ? iProcessId : aRecord->iPid;
    if (tmpPeer[0] == '\0')
        {
        return nullptr;
        }
    if (iLayer != nullptr && strcmp(iLayer->OwnName(), tmpOwn) == 0 && strcmp(iLayer->PeerName(), tmpPeer) == 0
        && iLayer->ProcessId() == tmpPid)
        {
        return iLayer;
        }
    delete iLayer;
    // One layer for every resubmission on this link, so that their message
    // ids keep counting up.
    iLayer = CTomTomFileLayer::Create(tmpOwn, tmpPeer, static_cast<int>(tmpPid));
    return iLayer;
    }

void CKeptCaptures::Resubmit(TSlot& aSlot)
    {
    TCaptureRecord& tmpRecord = aSlot.iRecord;
    const int64_t tmpNow = NowMs();
    if (tmpRecord.iTries < iTiming.iMostRetries)
        {
        CTomTomFileLayer* tmpLayer = LayerFor(&tmpRecord);
        if (tmpLayer == nullptr)
            {
            if (!iNoLinkLogged)
                {
                LogLine("%9d Kept capture %u waits for a command from the navigation application\n", LogClock(),
                        tmpRecord.iId);
                iNoLinkLogged = true;
                }
            aSlot.iDueMs = tmpNow + iTiming.iFirstRetryMs;
            return;
            }
        ++tmpRecord.iTries;
        LogLine("%9d Submitting kept capture %u again (try %d of %d)\n", LogClock(), tmpRecord.iId,
                static_cast<int>(tmpRecord.iTries), static_cast<int>(iTiming.iMostRetries));
        // The try is on the card before its first request, so that a
        // program stopped during it still counts it.
        Note(tmpRecord);
        CGiveWayToCommands tmpBreak(iLink, KAppName);
        const TSubmitRequest tmpRequest = {iLink, tmpLayer, &tmpBreak, true};
        const TSubmitResult tmpResult = Submit(tmpRecord, tmpRequest);
        if (!TakeOutcome(tmpRecord, tmpResult))
            {
            // The driver comes first: the try does not count, and the
            // capture goes out again a little later.
            LogLine("%9d Kept capture %u gave way to a command from the navigation application\n", LogClock(),
                    tmpRecord.iId);
            --tmpRecord.iTries;
            Note(tmpRecord);
            aSlot.iDueMs = NowMs() + iTiming.iFirstRetryMs;
            return;
            }
        }
    if (!aSlot.iInUse || !IsCapturePending(tmpRecord))
        {
        return;
        }
    if (tmpRecord.iTries >= iTiming.iMostRetries)
        {
        tmpRecord.iState = ECaptureFailed;
        TextCopyCut(tmpRecord.iReason, sizeof(tmpRecord.iReason), KCaptureGaveUp);
        LogLine("%9d Kept capture %u given up after %d tries\n", LogClock(), tmpRecord.iId,
                static_cast<int>(tmpRecord.iTries));
        Note(tmpRecord);
        return;
        }
    aSlot.iDueMs = NowMs() + RetryDelay(tmpRecord.iTries);
    if (iWaitingCount > 0)
        {
        // Captures wait in the journal: this one makes room for the next.
        MoveToJournal(aSlot);
        }
    }

TSubmitResult CKeptCaptures::SubmitFirst(TCaptureRecord& aRecord, MTomTomCommunicationLayerInterface* aLayer)
    {
    const TSubmitRequest tmpRequest = {iLink, aLayer, nullptr, false};
    const TSubmitResult tmpResult = Submit(aRecord, tmpRequest);
    TakeOutcome(aRecord, tmpResult);
    return tmpResult;
    }

TSubmitResult CKeptCaptures::Submit(TCaptureRecord& aRecord, const TSubmitRequest& aRequest)
    {
    // Named before: an earlier submission may have stored it.
    const bool tmpSentBefore = aRequest.iAgain || aRecord.iPoiName[0] != '\0';
    TSlot* const tmpSlot = SlotOf(aRecord);
    TSubmitResult tmpResult;
    if (!BeginSubmission(aRecord, aRequest, iMapFolder, iTexts, tmpResult))
        {
        return tmpResult;
        }
    if (tmpSlot != nullptr && tmpSlot->iFreshId == aRecord.iId)
        {
        // Before its first add: a later try reads only what the category
        // file gained since.
        char tmpPath[KPathSize];
        const bool tmpMarked = strstr(aRecord.iMapFolder, "..") == nullptr
                               && CategoryFile(aRecord.iMapFolder, aRecord, tmpPath, sizeof(tmpPath))
                               && Ov2FileMark(tmpPath, tmpSlot->iCategoryMark);
        tmpSlot->iMarkedId = tmpMarked ? aRecord.iId : 0;
        tmpSlot->iFreshId = 0;
        }
    const TOv2Mark* const tmpMark
        = tmpSlot != nullptr && tmpSlot->iMarkedId == aRecord.iId ? &tmpSlot->iCategoryMark : nullptr;
    // The name is on the card before the add: a program stopped before the
    // reply finds it there, and the next try looks for it.
    Note(aRecord);
    const bool tmpStored = tmpSentBefore && AlreadyInCategory(aRecord, iMapFolder, tmpMark);
    if (tmpStored)
        {
        LogLine("%9d Capture %u is already in its category file, not added again\n", LogClock(), aRecord.iId);
        }
    EndSubmission(aRecord, aRequest, iTexts, tmpStored, tmpResult);
    return tmpResult;
    }

bool CKeptCaptures::TakeOutcome(TCaptureRecord& aRecord, const TSubmitResult& aResult)
    {
    if (aResult.iCategoryHidden)
        {
        iCategoryHidden = true;
        }
    else if (aResult.iCategoryShown)
        {
        iCategoryHidden = false;
        }
    switch (aResult.iOutcome)
        {
        case ESubmitStored:
        case ESubmitAlreadyStored:
            aRecord.iState = ECaptureStored;
            aRecord.iReason[0] = '\0';
            Note(aRecord);
            return true;
        case ESubmitRefused:
            aRecord.iState = ECaptureFailed;
            snprintf(aRecord.iReason, sizeof(aRecord.iReason), "status %d", static_cast<int>(aResult.iAdd.iStatus));
            Note(aRecord);
            return true;
        case ESubmitGaveWay:
            return false;
        case ESubmitUnconfirmed:
        case ESubmitMapReloading:
            break;
        }
    return true;
    }

void CKeptCaptures::ShowCategoryWhenHidden()
    {
    if (!iCategoryHidden || iLink.IsLinkDown())
        {
        return;
        }
    CTomTomFileLayer* tmpLayer = LayerFor(nullptr);
    if (tmpLayer == nullptr)
        {
        return;
        }
    LogLine("%9d Showing the camera category again after a sequence that was cut short\n", LogClock());
    CGiveWayToCommands tmpBreak(iLink, KAppName);
    iCategoryHidden = !ShowCategoryAgain(iLink, tmpLayer, &tmpBreak);
    }

void CKeptCaptures::Tick()
    {
    ShowCategoryWhenHidden();
    FlushUnjournaled();
    RewriteWhenDue();
    TakeUpWaiting();
    TSlot* tmpDue = iLink.IsLinkDown() ? nullptr : DueSlot(NowMs());
    if (tmpDue != nullptr)
        {
        Resubmit(*tmpDue);
        }
    }

// Looks at due times alone and, unlike WakeUpTime, does not consider whether the link is down. An
// overdue capture gives 0.
int64_t CKeptCaptures::MillisecondsToNextTry() const
    {
    int64_t tmpNext = -1;
    for (const TSlot& tmpSlot : iSlots)
        {
        if (tmpSlot.iInUse && IsCapturePending(tmpSlot.iRecord) && (tmpNext < 0 || tmpSlot.iDueMs < tmpNext))
            {
            tmpNext = tmpSlot.iDueMs;
            }
        }
    if (tmpNext < 0)
        {
        return -1;
        }
    const int64_t tmpLeft = tmpNext - NowMs();
    return tmpLeft > 0 ? tmpLeft : 0;
    }

TMonotonicTime CKeptCaptures::WakeUpTime() const
    {
    int64_t tmpWake = -1;
    for (const TSlot& tmpSlot : iSlots)
        {
        if (!tmpSlot.iInUse)
            {
            // A free slot takes up a capture that waits in the journal.
            tmpWake = iWaitingCount > 0 ? NowMs() : tmpWake;
            continue;
            }
        if (!tmpSlot.iJournaled && (tmpWake < 0 || iLastFlushMs + KFlushIntervalMs < tmpWake))
            {
            tmpWake = iLastFlushMs + KFlushIntervalMs;
            }
        if (IsCapturePending(tmpSlot.iRecord) && !iLink.IsLinkDown() && (tmpWake < 0 || tmpSlot.iDueMs < tmpWake))
            {
            tmpWake = tmpSlot.iDueMs;
            }
        }
    return tmpWake < 0 ? KNoDeadline : static_cast<TMonotonicTime>(tmpWake);
    }

int CKeptCaptures::PendingCount() const
    {
    int tmpCount = 0;
    for (const TSlot& tmpSlot : iSlots)
        {
        tmpCount += tmpSlot.iInUse && IsCapturePending(tmpSlot.iRecord) ? 1 : 0;
        }
    for (int tmpIndex = 0; tmpIndex < iWaitingCount; ++tmpIndex)
        {
        tmpCount += iWaitingIds[(iWaitingHead + tmpIndex) % KMaxWaiting] != 0 ? 1 : 0;
        }
    return tmpCount;
    }
