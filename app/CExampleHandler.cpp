#include "app/CExampleHandler.h"

#include <string.h>
#include <unistd.h>

#include "app/CKeptCaptures.h"
#include "app/CaptureSession.h"
#include "app/RunLog.h"
#include "dava/CGOInputReader.h"
#include "lib/UIRegistration.h"
#include "sdk/CTomTomFileLayer.h"

namespace
{
// The navigation application writes this process's id into the
// registration word when it gives the screen, just before or just after it
// sends "Dropmark". A session starts only once the word names this process:
// a command read while the screen is someone else's (a second "Dropmark"
// during a session, read after that session handed the screen back) would
// otherwise run a session that reads the GPS but takes no tap. Records that
// waited in the touch and remote devices meanwhile are not this session's.
bool TakeScreenForSession()
    {
    if (!WaitForUIOwner(static_cast<int32_t>(getpid()), KSessionOwnerWaitMilliseconds))
        {
        LogLine("%9d Dropmark dropped: the screen was not handed over\n", LogClock());
        return false;
        }
    GetInputReader().DiscardQueued();
    return true;
    }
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
        KeptCaptures().RememberLink(tmpLink->OwnName(), tmpLink->PeerName(), tmpLink->ProcessId());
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
    RunCaptureSession(aLayer);
    return 0;
    }
