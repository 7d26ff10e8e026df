#ifndef FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H
#define FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H

// Waiting for the next command or reply on the message folder in
// "/var/run/" without polling it.

#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"

// The longest a wait inside an exchange sleeps without a look at the
// folder: an event that was missed (a full event queue, a folder replaced, a
// file made in a way that reports nothing) costs at most this much latency,
// never a command.
const unsigned int KSafetyNetMilliseconds = 3000;
// The same for the idle wait for commands. Its look is a stat of the folder;
// the folder is listed only when that stat differs from the one taken before
// the last listing (or that listing found markers, or was too close to the
// folder's last change for its times to tell). A folder replaced while held
// open reports nothing to the watch: the stat finds it.
const unsigned int KIdleSafetyNetMilliseconds = 3000;
// The poll interval when the folder cannot be watched (no inotify in the
// kernel, no instance left, no folder yet).
const unsigned int KFallbackMilliseconds = 100;

// Why a wait returned.
enum EFolderWait
    {
    EWaitMayHaveCome, // a marker, lost events, a new watch or a broken one
    EWaitDeadline,    // the caller's deadline
    EWaitSafetyNet,   // the safety net's time, with no marker seen
    EWaitUnwatched    // the fallback interval, without a watch
    };
const char* DescribeFolderWait(EFolderWait aWait);

// Waits on the message folder "/var/run/" with inotify (inotify_init and
// inotify_add_watch, both in Linux since 2.6.13): blocks until a marker
// there ("... .finished") is closed after writing or moved in. Nothing is
// read from the files; a return only says "look again".
class CMessageFolderWatch
    {
public:
    CMessageFolderWatch();
    ~CMessageFolderWatch();
    CMessageFolderWatch(const CMessageFolderWatch&) = delete;
    CMessageFolderWatch& operator=(const CMessageFolderWatch&) = delete;

    // Returns when a marker may have come, when aDeadline has come, or after
    // at most the safety net, whichever is first; at once when the watch has
    // just been (re)made, since what happened before it was not seen. Without
    // a watch it sleeps the fallback interval, cut to the deadline.
    EFolderWait Wait(TMonotonicTime aDeadline);
    // As Wait, with the idle safety net.
    EFolderWait WaitIdle(TMonotonicTime aDeadline);

    // Around a listing of the folder: the folder's stat is taken before it,
    // and trusted after it when the listing found no marker left to take.
    void BeginListing();
    void EndListing(bool aFoundMarkers);
    // True when the folder's stat is as trusted at the last listing: a
    // listing now would find what that one found.
    bool ListingStillHolds() const;

    // Counts the marker events seen by every Wait so far.
    uint32_t MarkerEvents() const { return iMarkerEvents; }
    // Counts the waits so far that returned because something may have come
    // (a marker, lost events, a watch made, lost or broken).
    uint32_t Looks() const { return iLooks; }
    bool IsWatching() const { return iWatch >= 0; }

    // Tests only: run without inotify, or with another safety net.
    void SetTiming(bool aUseInotify, unsigned int aSafetyNetMilliseconds);
    void SetIdleSafetyNet(unsigned int aMilliseconds) { iIdleSafetyNet = aMilliseconds; }

private:
    // True with a live watch on the folder under the current device root.
    bool EnsureWatch(TMonotonicTime aNow);
    void DropWatch();
    void CloseNotify();
    // Reads the queued events; true when one of them asks for a look.
    bool TakeEvents();
    EFolderWait WaitWithin(TMonotonicTime aDeadline, unsigned int aSafetyNet);

    // What a stat of the folder says of its entries.
    struct TFolderStat
        {
        bool iValid;
        dev_t iDevice;
        ino_t iInode;
        time_t iModified;
        long iModifiedNanoseconds;
        time_t iChanged;
        long iChangedNanoseconds;
        };
    TFolderStat StatFolder() const;

    int iNotify;
    int iWatch;
    bool iFresh;
    bool iUseInotify;
    unsigned int iSafetyNet;
    unsigned int iIdleSafetyNet;
    TFolderStat iListed;
    bool iListedTrusted;
    TMonotonicTime iRetryAt;
    uint32_t iMarkerEvents;
    uint32_t iLooks;
    dev_t iWatchedDevice;
    ino_t iWatchedInode;
    char iFolder[KMaxDevicePathSize];
    };

// The process's one watch, made on first use (after the device root is set).
CMessageFolderWatch& MessageFolderWatch();

// A wait inside an exchange (the reply to a request): as Wait on the one
// watch.
void WaitForMessageFolder(TMonotonicTime aDeadline);

// The idle wait for commands, between two polls: returns at once when
// another wait returned for a look since the last idle wait (a command that
// came during a session, a folder replaced meanwhile), else as WaitIdle. True when the folder is to
// be listed: a marker may have come, there is no watch, the deadline had
// passed already, or the safety net found the folder other than at the last
// listing.
bool WaitForCommands(TMonotonicTime aDeadline);

#endif
