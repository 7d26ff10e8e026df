#ifndef FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H
#define FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H

// Waiting for the next command or reply on the message folder in
// "/var/run/" without polling it.

#include <stdint.h>
#include <sys/types.h>

struct inotify_event;

#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"

// The longest a wait inside an exchange sleeps without a look at the
// folder: an event that was missed (a full event queue, a folder replaced, a
// file made in a way that reports nothing) costs at most this much latency,
// never a command.
const unsigned int KSafetyNetMilliseconds = 3000;
// The same for the idle wait for commands. Every new name in the folder is
// reported (made, linked or moved in), so its look is only the watch's check
// that the folder's path still leads to the folder watched (one mounted
// over reports nothing); it never lists the folder.
const unsigned int KIdleSafetyNetMilliseconds = 60000;
// A marker made in the folder but not yet closed after writing nor moved in
// is looked at this long after it was made: one linked in, or made and never
// written, reports nothing more.
const unsigned int KMadeMarkerMilliseconds = 100;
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
// there ("... .finished") is closed after writing or moved in, or made and
// left as it is. Nothing is read from the files; a return only says "look
// again".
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

    // Makes the idle watch ahead of a listing of the folder that follows at
    // once: the listing sees what came before the watch, the watch what
    // comes after, so the next wait does not return at once for a look.
    void WatchBeforeListing();

    // Counts the waits so far that returned because something may have come
    // (a marker, lost events, a watch made, lost or broken).
    uint32_t Looks() const { return iLooks; }
    bool IsWatching() const { return iWatch >= 0; }

    // Tests only: run without inotify, or with another safety net.
    void SetTiming(bool aUseInotify, unsigned int aSafetyNetMilliseconds);
    void SetIdleSafetyNet(unsigned int aMilliseconds) { iIdleSafetyNet = aMilliseconds; }

private:
    // True with a live watch on the folder under the current device root.
    // aMask: the events the folder's watch reports in this wait.
    bool EnsureWatch(TMonotonicTime aNow, uint32_t aMask);
    bool ChangeMask(uint32_t aMask);
    void DropWatch();
    void CloseNotify();
    // Watches the entry of aFolder in its parent folder; aFolder is cut to
    // the parent's path.
    void WatchParent(char* aFolder);
    // Reads the queued events; true when one of them asks for a look.
    bool TakeEvents();
    // One event, with its name (null without one); true when it asks for a look.
    bool TakeEvent(const struct inotify_event& aEvent, const char* aName);
    EFolderWait WaitWithin(TMonotonicTime aDeadline, unsigned int aSafetyNet, uint32_t aMask);

    int iNotify;
    int iWatch;
    int iParentWatch; // the folder's entry in its parent; -1 without
    uint32_t iMask;   // the events iWatch reports
    bool iFresh;
    bool iUseInotify;
    unsigned int iSafetyNet;
    unsigned int iIdleSafetyNet;
    // A marker was made and has not been reported closed or moved in yet;
    // it is looked at by iMadeLookAt (0: none).
    bool iMarkerMade;
    TMonotonicTime iMadeLookAt;
    TMonotonicTime iRetryAt;
    uint32_t iLooks;
    dev_t iWatchedDevice;
    ino_t iWatchedInode;
    char iFolder[KMaxDevicePathSize];
    // The device root's generation iFolder was resolved under: the same
    // root, the same path, not resolved and compared again at every wait.
    unsigned int iRootGeneration;
    char iFolderName[256]; // the folder's name in its parent
    };

// The process's one watch, made on first use (after the device root is set).
CMessageFolderWatch& MessageFolderWatch();

// A wait inside an exchange (the reply to a request): as Wait on the one
// watch.
void WaitForMessageFolder(TMonotonicTime aDeadline);

// Before the first poll of the idle loop: the watch is made first, so the
// folder is listed once, not again at the first idle wait.
void WatchForCommands();

// The idle wait for commands, between two polls: returns at once when
// another wait returned for a look since the last idle wait (a command that
// came during a session, a folder replaced meanwhile), else as WaitIdle.
// True when the folder is to be listed: a marker may have come, there is no
// watch, or the deadline had passed already.
bool WaitForCommands(TMonotonicTime aDeadline);

#endif
