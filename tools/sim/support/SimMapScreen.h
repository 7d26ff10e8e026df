#ifndef FIELDMARK_TOOLS_SIM_SIMMAPSCREEN_H
#define FIELDMARK_TOOLS_SIM_SIMMAPSCREEN_H

#include <stdint.h>

#include <deque>
#include <string>

#include "lib/MonotonicClock.h"

class MFont;
class MFrameBuffer;

// What the simulated navigation application shows while the screen is its
// own: a plain map and the messages it was asked to flash, each for as long
// as the request said, one after the other.

// The messages of "FlashMessageV01" requests, read from the simulated
// navigation application's request log of the current device root as they
// come.
class CFlashFeed
    {
public:
    // Starts after what the log holds now: earlier messages are not shown.
    CFlashFeed();

    // Takes the requests added to the log since the last call.
    void Poll(TMonotonicTime aNow);
    // The message to show at aNow (empty: none). The first message shows
    // from the moment it was read for its duration; one that comes while
    // another shows follows when that one ends.
    std::string Current(TMonotonicTime aNow);

private:
    struct TFlash
        {
        std::string iText;
        TMonotonicTime iMilliseconds;
        };
    long iOffset;               // where the next unread request starts in the log
    std::string iPartial;       // a line not yet ended
    std::deque<TFlash> iWaiting;
    TFlash iShown;
    TMonotonicTime iShownUntil; // 0: nothing shown
    };

// Reads one "FlashMessageV01|TEXT|MILLISECONDS" request line into aText and
// aMilliseconds (3000 when the duration is missing or not a number); false
// for any other line.
bool ParseFlashRequest(const std::string& aLine, std::string& aText, TMonotonicTime& aMilliseconds);

// Draws the map screen on aSurface, with aMessage (empty: none) in a box
// near its foot, in aFont (no text without one).
void DrawMapScreen(MFrameBuffer& aSurface, MFont* aFont, const std::string& aMessage);

// The process registered as owner of the screen in the current device root
// ("/var/run/uipidshm"); 0 when it cannot be read.
int32_t ReadScreenOwner();

#endif
