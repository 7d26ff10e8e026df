#ifndef FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H
#define FIELDMARK_SDK_CMESSAGEFOLDERWATCH_H

// Waiting for the next command or reply on the message folder in
// "/var/run/" without polling it.

#include <stdint.h>

#include "lib/DeviceRoot.h"
#include "lib/MonotonicClock.h"

// The longest a wait sleeps without a look at the folder: an event that was
// missed (a full event queue, a folder replaced, a file made in a way that
// reports nothing) costs at most this much latency, never a command.
const unsigned int KSafetyNetMilliseconds = 3000;
// The poll interval when the folder cannot be watched (no inotify in the
// kernel, no instance left, no folder yet).
const unsigned int KFallbackMilliseconds = 100;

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
    void Wait(TMonotonicTime aDeadline);

    // Counts the marker events seen by every Wait so far.
    uint32_t MarkerEvents() const { return iMarkerEvents; }
    bool IsWatching() const { return iWatch >= 0; }

    // Tests only: run without inotify, or with another safety net.
    void SetTiming(bool aUseInotify, unsigned int aSafetyNetMilliseconds);

private:
    // True with a live watch on the folder under the current device root.
    bool EnsureWatch(TMonotonicTime aNow);
    void DropWatch();
    void CloseNotify();
    // Reads the queued events; true when one of them asks for a look.
    bool TakeEvents();

    int iNotify;
    int iWatch;
    bool iFresh;
    bool iUseInotify;
    unsigned int iSafetyNet;
    TMonotonicTime iRetryAt;
    uint32_t iMarkerEvents;
    char iFolder[KMaxDevicePathSize];
    };

// The process's one watch, made on first use (after the device root is set).
CMessageFolderWatch& MessageFolderWatch();

// A wait inside an exchange (the reply to a request): as Wait on the one
// watch.
void WaitForMessageFolder(TMonotonicTime aDeadline);

// The idle wait for commands, between two polls: returns at once when a
// marker event was taken by another wait since the last idle wait (a command
// that came during a session), else as Wait.
void WaitForCommands(TMonotonicTime aDeadline);

#endif
