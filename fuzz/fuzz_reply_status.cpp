// Any reply to a request read through SendCommand: only a field 0 that is a
// zero (decimal or hexadecimal) may count as success, and every reply-field slot must hold a
// prefix of its field that fits the slot and, for a field that is UTF-8,
// ends on a whole character.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/ReplyMatching.h"
#include "sdk/SdkCommands.h"
#include "tests/support/MessageExchange.h"

namespace
{
std::string gRoot;
// The link of the whole run, as the program keeps one.
CNavigationLink gLink;

void Quiet(const char*, int)
    {
    }

// Zero as a status: leading blanks, a sign, "0x", then zeros only.
bool IsZero(const char* aText)
    {
    while (*aText == ' ' || *aText == '\t')
        {
        ++aText;
        }
    if (*aText == '-' || *aText == '+')
        {
        ++aText;
        }
    if (aText[0] == '0' && (aText[1] == 'x' || aText[1] == 'X') && aText[2] != '\0')
        {
        aText += 2;
        }
    if (*aText == '\0')
        {
        return false;
        }
    for (; *aText != '\0'; ++aText)
        {
        if (*aText != '0')
            {
            return false;
            }
        }
    return true;
    }

// The number of bytes of a UTF-8 character starting at aText, or 0.
size_t CharacterLength(const unsigned char* aText)
    {
    const size_t tmpLength = aText[0] < 0x80 ? 1 : aText[0] >= 0xC2 && aText[0] <= 0xDF ? 2
                             : aText[0] >= 0xE0 && aText[0] <= 0xEF                     ? 3
                             : aText[0] >= 0xF0 && aText[0] <= 0xF4                     ? 4
                                                                                         : 0;
    for (size_t tmpAt = 1; tmpAt < tmpLength; ++tmpAt)
        {
        if ((aText[tmpAt] & 0xC0) != 0x80)
            {
            return 0;
            }
        }
    return tmpLength;
    }

bool IsUtf8(const char* aText, size_t aLength)
    {
    const unsigned char* tmpText = reinterpret_cast<const unsigned char*>(aText);
    size_t tmpAt = 0;
    while (tmpAt < aLength)
        {
        const size_t tmpLength = CharacterLength(tmpText + tmpAt);
        if (tmpLength == 0 || tmpAt + tmpLength > aLength)
            {
            return false;
            }
        tmpAt += tmpLength;
        }
    return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (gRoot.empty())
        {
        // In memory where there is a tmpfs: every request is synced.
        gRoot = MakeRunRoot("fieldmark-fuzz-reply");
        if (gRoot.empty())
            {
            abort();
            }
        gLink.SetLogWriter(&Quiet);
        gLink.SetReplyTimeout(100);
        }
    // The reply under the id the request will carry: ids grow through the run.
    if (!WriteMessagePair("nav.Fieldmark.7." + NextIdText(), aData, aSize))
        {
        abort();
        }
    // The fields as the peer meant them: the text up to a NUL or the first
    // line feed, split at '|', the piece after the last '|' no field.
    std::string tmpText(reinterpret_cast<const char*>(aData), aSize);
    tmpText = tmpText.substr(0, tmpText.find('\0'));
    const size_t tmpLineEnd = tmpText.find('\n');
    if (tmpLineEnd != std::string::npos)
        {
        tmpText = tmpText.substr(0, tmpLineEnd + 1);
        }

    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 7);
    if (tmpLayer == nullptr)
        {
        return 0;
        }
    const TSendResult tmpResult = gLink.SendCommand("GetLocationInfoExV01|1|2", tmpLayer);
    const bool tmpSuccess = tmpResult.IsSuccess();
    delete tmpLayer;
    gLink.SetLinkUp();
    // A command in the reply's place is handed on, never read as the reply:
    // the wait goes on for a reply that does not come.
    const size_t tmpFirstSeparator = tmpText.find('|');
    if (tmpFirstSeparator != std::string::npos && IsHandledCommand(tmpText.substr(0, tmpFirstSeparator).c_str()))
        {
        if (tmpResult.IsAnswered())
            {
            abort(); // a command taken for the reply
            }
        return 0;
        }
    if (!tmpResult.IsAnswered() && tmpText.find('|') != std::string::npos)
        {
        abort(); // a reply with fields, waiting under the request's name, not read
        }
    size_t tmpStart = 0;
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        const size_t tmpKept = strnlen(gLink.ReplyFields()[tmpIndex], KReplyFieldSize);
        if (tmpKept >= static_cast<size_t>(KReplyFieldSize))
            {
            abort(); // no NUL inside the slot
            }
        const size_t tmpSeparator = tmpText.find('|', tmpStart);
        if (tmpSeparator == std::string::npos)
            {
            if (tmpKept != 0)
                {
                abort(); // a slot without a field must be empty
                }
            continue;
            }
        const std::string tmpField = tmpText.substr(tmpStart, tmpSeparator - tmpStart);
        tmpStart = tmpSeparator + 1;
        if (tmpField.compare(0, tmpKept, gLink.ReplyFields()[tmpIndex], tmpKept) != 0 || tmpKept > tmpField.size())
            {
            abort(); // not a prefix of its field
            }
        if (tmpKept < tmpField.size() && tmpKept + 4 < static_cast<size_t>(KReplyFieldSize) - 1)
            {
            abort(); // cut shorter than a split character can explain
            }
        if (IsUtf8(tmpField.data(), tmpField.size()) && !IsUtf8(gLink.ReplyFields()[tmpIndex], tmpKept))
            {
            abort(); // a UTF-8 field cut inside a character
            }
        if (tmpIndex == 0 && tmpSuccess && !IsZero(tmpField.c_str()))
            {
            abort(); // success claimed by a status that is not zero
            }
        }
    if (tmpSuccess && tmpText.find('|') == std::string::npos)
        {
        abort(); // success without any field
        }
    return 0;
    }
