// The command handler: "Dropmark" takes the screen once the navigation
// application hands it over and runs a capture session.
#include "app/CExampleHandler.h"

#include <string.h>
#include <unistd.h>

#include "app/CKeptCaptures.h"
#include "app/CaptureSession.h"
#include "app/RunLog.h"
#include "dava/CGOInputReader.h"
#include "lib/UIRegistration.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

CExampleHandler::CExampleHandler(CCaptureSession& aSession, CKeptCaptures& aKept, CNavigationLink& aLink)
    : iSession(aSession), iKept(aKept), iLink(aLink), iWatchingHandOver(false), iOwnerBefore(0), iWatchUntil(0)
    {
    }

// The navigation application writes this process's id into the
// registration word when it gives the screen, just before or just after it
// sends "Dropmark". A session starts only once the word names this process:
// a command read while the screen is someone else's (a second "Dropmark"
// during a session, read after that session handed the screen back) would
// otherwise run a session that reads the GPS but takes no tap. Records that
// waited in the touch and remote devices meanwhile are not this session's.
bool CExampleHandler::TakeScreenForSession()
    {
    const int32_t tmpSelf = static_cast<int32_t>(getpid());
    const int32_t tmpBefore = GetUIOwner();
    iWatchingHandOver = false;
    if (!WaitForUIOwner(tmpSelf, KSessionOwnerWaitMilliseconds))
        {
        LogLine("%9d Dropmark dropped: the screen was not handed over\n", LogClock());
        iWatchingHandOver = true;
        iOwnerBefore = tmpBefore == tmpSelf ? 0 : tmpBefore;
        iWatchUntil = MonotonicClock() + KLateHandOverMilliseconds;
        return false;
        }
    GetInputReader().DiscardQueued();
    return true;
    }

void CExampleHandler::PutBackLateHandOver()
    {
    if (!iWatchingHandOver)
        {
        return;
        }
    if (MonotonicClock() >= iWatchUntil)
        {
        iWatchingHandOver = false;
        return;
        }
    if (GetUIOwner() != static_cast<int32_t>(getpid()) || iLink.IsCommandWaiting(KAppName))
        {
        return;
        }
    iWatchingHandOver = false;
    SetUIOwner(iOwnerBefore);
    LogLine("%9d The screen was handed over after its Dropmark was dropped; registration word put back to %d\n",
            LogClock(), static_cast<int>(iOwnerBefore));
    }

TMonotonicTime CExampleHandler::WakeUpTime() const
    {
    return iWatchingHandOver ? MonotonicClock() + KLateHandOverCheckMilliseconds : KNoDeadline;
    }

int32_t CExampleHandler::HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*)
    {
    if (aLayer == nullptr)
        {
        return 0;
        }
    // Kept captures go out again on the link of the last command.
    const CTomTomFileLayer* tmpLink = aLayer->AsFileLayer();
    if (tmpLink != nullptr)
        {
        iKept.RememberLink(tmpLink->OwnName(), tmpLink->PeerName(), tmpLink->ProcessId());
        }
    const int tmpCount = aLayer->ArgumentCount();
    if (tmpCount < 1)
        {
        return tmpCount;
        }
    const char* tmpCommand = aLayer->Argument(0);
    const int tmpCompare = strcmp(tmpCommand == nullptr ? "" : tmpCommand, "Dropmark");
    if (tmpCompare != 0)
        {
        return tmpCompare;
        }
    if (!TakeScreenForSession())
        {
        return 0;
        }
    iSession.Run(aLayer);
    return 0;
    }
