#ifndef FIELDMARK_APP_CEXAMPLEHANDLER_H
#define FIELDMARK_APP_CEXAMPLEHANDLER_H

#include <stdint.h>

#include "lib/MonotonicClock.h"
#include "sdk/MCommandHandlerInterface.h"

class CCaptureSession;
class CKeptCaptures;
class CNavigationLink;

// The application's command handler: "Dropmark" starts a capture session
// once the UI registration word names this process (waiting up to
// KSessionOwnerWaitMilliseconds for it, else the command is logged and
// dropped, and a word that names this process after all is put back to what
// it held when the command came); any other command is read and dropped.
// The navigation application hands the screen over after it has closed its
// own menu, which on a busy device (a route being calculated, a map being
// drawn) takes a few seconds; 5 s covers that with room, and is still short
// enough that a driver who tapped "Dropmark" and saw nothing is not left
// with a frozen screen for long.
const int KSessionOwnerWaitMilliseconds = 5000;
// After a dropped "Dropmark", a hand-over that still comes this late is put
// back; the idle loop wakes to check for it this often (the registration
// word changes without a file event).
const int KLateHandOverMilliseconds = 60000;
const int KLateHandOverCheckMilliseconds = 1000;

// HandleCommand returns 0 for a "Dropmark" (the session's requests log their
// own outcomes), the field count when there is no field 0, and the
// comparison with "Dropmark" for any other command; PollCommands ignores it.
class CExampleHandler : public MCommandHandlerInterface
    {
public:
    // Sessions run as aSession; kept captures in aKept go out again on the
    // link of the last command. aLink tells whether a command waits.
    CExampleHandler(CCaptureSession& aSession, CKeptCaptures& aKept, CNavigationLink& aLink);
    virtual int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession);

    // Idle-loop work: a registration word that names this program after its
    // "Dropmark" was dropped for want of it (and with no command waiting) is
    // put back to what it held when that command came.
    void PutBackLateHandOver();
    // When the idle loop is to wake next for PutBackLateHandOver (a second
    // from now while a hand-over is watched for); KNoDeadline otherwise.
    TMonotonicTime WakeUpTime() const;

private:
    bool TakeScreenForSession();

    CCaptureSession& iSession;
    CKeptCaptures& iKept;
    CNavigationLink& iLink;

    bool iWatchingHandOver;
    int32_t iOwnerBefore;
    TMonotonicTime iWatchUntil;
    };

#endif
