// Names and sizes of incoming messages, through the link's poll: any marker
// name and any message size. A name that polling takes is handed on only
// when its message fits the bound, and both its files are gone afterwards;
// a larger message never reaches the handler; a name it does not take stays
// where it is, untouched.
//
// Input: byte 0 picks the message's size (0: as given, 1: padded to the
// bound, 2: one byte past it, 3: a sparse 1 MB file), then the marker's
// stem (the name without ".finished") up to a NUL, then the message.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/MCommandHandlerInterface.h"
#include "sdk/SdkCommands.h"
#include "tests/support/MessageExchange.h"

namespace
{
std::string gRoot;
// The link of the whole run, as the program keeps one.
CNavigationLink gLink;

class TCounter : public MCommandHandlerInterface
    {
public:
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession*) override
        {
        ++iCalls;
        for (int tmpIndex = 0; tmpIndex < aLayer->ArgumentCount(); ++tmpIndex)
            {
            iTotal += strlen(aLayer->Argument(tmpIndex));
            }
        return 0;
        }
    int iCalls = 0;
    size_t iTotal = 0;
    };

bool Exists(const std::string& aDevicePath)
    {
    return access(TDevicePath(aDevicePath.c_str()).Ptr(), F_OK) == 0;
    }

void Remove(const std::string& aDevicePath)
    {
    unlink(TDevicePath(aDevicePath.c_str()).Ptr());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (gRoot.empty())
        {
        gRoot = MakeRunRoot("fieldmark-fuzz-link");
        if (gRoot.empty())
            {
            abort();
            }
        }
    if (aSize < 2)
        {
        return 0;
        }
    const int tmpSizeKind = aData[0] & 3;
    const char* tmpStemStart = reinterpret_cast<const char*>(aData + 1);
    const size_t tmpStemLength = strnlen(tmpStemStart, aSize - 1);
    if (tmpStemLength == 0 || tmpStemLength > 200 || tmpStemLength == aSize - 1
        || memchr(tmpStemStart, '/', tmpStemLength) != nullptr)
        {
        return 0; // no name, or none that a folder can hold
        }
    const std::string tmpStem(tmpStemStart, tmpStemLength);
    if (tmpStem == "." || tmpStem == "..")
        {
        return 0;
        }
    std::string tmpContent(reinterpret_cast<const char*>(aData) + 2 + tmpStemLength, aSize - 2 - tmpStemLength);
    const size_t KBound = CTomTomFileLayer::KMaxMessageSize;
    if (tmpSizeKind == 1 || tmpSizeKind == 2)
        {
        tmpContent.resize(KBound + (tmpSizeKind == 2 ? 1 : 0), 'x');
        }
    if (!WriteMessagePair(tmpStem, tmpContent.data(), tmpContent.size()))
        {
        return 0;
        }
    const std::string tmpMessage = std::string(KSdkMessageFolder) + tmpStem + ".message";
    const std::string tmpMarker = std::string(KSdkMessageFolder) + tmpStem + ".finished";
    size_t tmpFileSize = tmpContent.size();
    if (tmpSizeKind == 3)
        {
        tmpFileSize = 1 << 20;
        if (truncate(TDevicePath(tmpMessage.c_str()).Ptr(), static_cast<off_t>(tmpFileSize)) != 0)
            {
            abort();
            }
        }

    TMarkerName tmpParsed;
    const bool tmpTaken = ParseMarkerName((tmpStem + ".finished").c_str(), "Fieldmark", &tmpParsed);
    TCounter tmpHandler;
    gLink.PollCommands("Fieldmark", &tmpHandler);
    if (tmpTaken)
        {
        // Handed on exactly when it fits; either way both files are gone.
        if (tmpHandler.iCalls != (tmpFileSize <= KBound ? 1 : 0) || Exists(tmpMarker) || Exists(tmpMessage))
            {
            abort();
            }
        if (tmpHandler.iTotal > tmpFileSize)
            {
            abort(); // fields longer than the text they came from
            }
        }
    else if (tmpHandler.iCalls != 0 || !Exists(tmpMarker) || !Exists(tmpMessage))
        {
        abort(); // a name the poll does not take is left alone
        }
    Remove(tmpMarker);
    Remove(tmpMessage);
    return 0;
    }
