// The POI name of a camera capture, written from a capture's choices and
// read back from a stored name (its labels and base64 metadata).
#include "app/CaptureName.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/AppState.h"
#include "app/Base64.h"
#include "app/MenuTable.h"

const char KCapturePayloadVersion[] = "01";

namespace
{
const char KPayloadMarker[] = " !01";
const size_t KPayloadMarkerLength = sizeof(KPayloadMarker) - 1;
const int KMetadataFieldCount = 8;
const size_t KTimestampLength = 15; // YYYYMMDD hhmmss
// Longest code field read as a number.
const size_t KCodeDigits = 9;

// Values above this have no word (no choice of the menu has one).
const int KMaxChoiceValue = 8;

// A code field as a number: up to nine characters that strtol takes whole
// (up to a NUL inside the field).
bool ParseCode(const TCaptureText& aField, int& aValue)
    {
    // Nine characters keep the value within an int (at most 999999999) and fit tmpText with its
    // NUL.
    if (aField.iLength == 0 || aField.iLength > KCodeDigits)
        {
        return false;
        }
    char tmpText[KCodeDigits + 1];
    memcpy(tmpText, aField.iText, aField.iLength);
    tmpText[aField.iLength] = '\0';
    char* tmpEnd = nullptr;
    const long tmpValue = strtol(tmpText, &tmpEnd, 10);
    // Catches "4x" as well as "x", where strtol stops at the start. A sign passes: "-1" becomes
    // -1, for which ChoiceWord says "invalid".
    if (*tmpEnd != '\0')
        {
        return false;
        }
    aValue = static_cast<int>(tmpValue);
    return true;
    }

// Splits aText (aLength bytes) at ';' into exactly aCount fields; false for
// any other number of fields.
bool SplitFields(const char* aText, size_t aLength, TCaptureText* aFields, int aCount)
    {
    int tmpField = 0;
    size_t tmpStart = 0;
    // Runs one step past the last byte so that the end of the text closes the last field; an empty
    // text is one empty field.
    for (size_t tmpAt = 0; tmpAt <= aLength; ++tmpAt)
        {
        if (tmpAt < aLength && aText[tmpAt] != ';')
            {
            continue;
            }
        // Tested before the write, so a surplus field never lands outside aFields.
        if (tmpField == aCount)
            {
            return false;
            }
        aFields[tmpField].iText = aText + tmpStart;
        aFields[tmpField].iLength = tmpAt - tmpStart;
        ++tmpField;
        tmpStart = tmpAt + 1;
        }
    return tmpField == aCount;
    }

bool Refuse(TCaptureName& aOut, ECaptureNameProblem aProblem)
    {
    aOut.iProblem = aProblem;
    return false;
    }

// The word of aChoice's value aValue (see CameraTypeName).
const char* ChoiceWord(ECaptureChoice aChoice, int aValue, bool aSmallFirstLetter)
    {
    // Each choice and value has its own buffer, so a returned word is not overwritten by a call
    // for another code. aChoice must be 0 to 2.
    static char sWords[3][KMaxChoiceValue + 1][KMenuTextSize];
    const char* tmpLabel = aValue >= 0 && aValue <= KMaxChoiceValue ? ChoiceLabel(aChoice, aValue) : nullptr;
    if (tmpLabel == nullptr)
        {
        return "invalid";
        }
    // Comes before the letter case is looked at, so these choices read "unknown" with either
    // setting.
    if (strncmp(tmpLabel, "Unknown", 7) == 0)
        {
        return "unknown";
        }
    if (!aSmallFirstLetter)
        {
        return tmpLabel;
        }
    char* tmpWord = sWords[aChoice][aValue];
    SetMenuText(tmpWord, tmpLabel);
    if (tmpWord[0] >= 'A' && tmpWord[0] <= 'Z')
        {
        tmpWord[0] = static_cast<char>(tmpWord[0] - 'A' + 'a');
        }
    return tmpWord;
    }
}

// A speed of 50 and a heading of 90 begin the text with "50;090;". ParseCaptureName insists on the
// G and on the number of fields, so both must change together.
void FormatCaptureMetadata(char* aOut, int aSize, const char* aSpeed, const char* aHeading, const char* aDeviceId,
                           const char* aTimestamp, int aType, int aSpeedCode, int aDirection)
    {
    snprintf(aOut, static_cast<size_t>(aSize), "%s;0%s;%s;G;%s;%d;%d;%d", aSpeed, aHeading, aDeviceId, aTimestamp,
             aType, aSpeedCode, aDirection);
    }

// The closing '!' must be the last byte for ParseCaptureName, so a name cut short by aSize cannot
// be read back.
void FormatCaptureName(char* aOut, int aSize, const char* aTypeLabel, const char* aSpeedLabel, const char* aMetadata)
    {
    snprintf(aOut, static_cast<size_t>(aSize), "%s %s !%s%s!", aTypeLabel, aSpeedLabel, KCapturePayloadVersion,
             Base64Encode(aMetadata));
    }

// Works in place and keeps the length. A ';' left in a device id would give nine fields instead of
// eight, and the name would be refused.
void MakeMetadataFieldSafe(char* aText)
    {
    for (; *aText != '\0'; ++aText)
        {
        if (*aText == ';' || *aText == '!')
            {
            *aText = '/';
            }
        }
    }

const char* DescribeCaptureNameProblem(ECaptureNameProblem aProblem)
    {
    switch (aProblem)
        {
        case ECaptureNameRead:
            return "read";
        case ECaptureNameNoPayload:
            return "the name holds no \"!01...!\" payload";
        case ECaptureNameNotBase64:
            return "the payload is not base64";
        case ECaptureNameNoRoom:
            return "the work buffer is too small for the payload";
        case ECaptureNameFieldsMissing:
            return "the payload does not hold the eight metadata fields";
        }
    return "unknown";
    }

size_t CaptureNameWorkSize(size_t aLength)
    {
    // Base64 turns four characters into three bytes: a name of 40 bytes gets 31. The payload is
    // shorter than the name, so this is more than it needs.
    return aLength * 3 / 4 + 1;
    }

bool ParseCaptureName(const char* aName, size_t aLength, char* aWork, size_t aWorkSize, TCaptureName& aOut)
    {
    memset(&aOut, 0, sizeof(aOut));
    size_t tmpMarker = aLength;
    for (size_t tmpAt = 0; tmpAt + KPayloadMarkerLength <= aLength; ++tmpAt)
        {
        if (memcmp(aName + tmpAt, KPayloadMarker, KPayloadMarkerLength) == 0)
            {
            tmpMarker = tmpAt;
            break;
            }
        }
    if (tmpMarker == aLength || aLength < tmpMarker + KPayloadMarkerLength + 1 || aName[aLength - 1] != '!')
        {
        return Refuse(aOut, ECaptureNameNoPayload);
        }
    aOut.iReadable.iText = aName;
    aOut.iReadable.iLength = tmpMarker;
    const char* tmpEncoded = aName + tmpMarker + KPayloadMarkerLength;
    const size_t tmpEncodedLength = aLength - tmpMarker - KPayloadMarkerLength - 1;
    size_t tmpLength = 0;
    const EBase64Result tmpDecoded = Base64Decode(tmpEncoded, tmpEncodedLength, aWork, aWorkSize, tmpLength);
    if (tmpDecoded != EBase64Decoded)
        {
        return Refuse(aOut, tmpDecoded == EBase64NoRoom ? ECaptureNameNoRoom : ECaptureNameNotBase64);
        }
    while (tmpLength > 0 && aWork[tmpLength - 1] == ';')
        {
        --tmpLength; // padding to a multiple of three
        }
    TCaptureText tmpFields[KMetadataFieldCount];
    if (!SplitFields(aWork, tmpLength, tmpFields, KMetadataFieldCount) || tmpFields[3].iLength != 1
        || tmpFields[3].iText[0] != 'G' || tmpFields[4].iLength != KTimestampLength
        || !ParseCode(tmpFields[5], aOut.iType) || !ParseCode(tmpFields[6], aOut.iSpeedCode)
        || !ParseCode(tmpFields[7], aOut.iDirection))
        {
        return Refuse(aOut, ECaptureNameFieldsMissing);
        }
    aOut.iSpeed = tmpFields[0];
    // The heading is stored behind a literal 0.
    aOut.iHeading = tmpFields[1];
    if (aOut.iHeading.iLength > 0)
        {
        ++aOut.iHeading.iText;
        --aOut.iHeading.iLength;
        }
    aOut.iDeviceId = tmpFields[2];
    aOut.iTimestamp = tmpFields[4];
    return true;
    }

const char* CameraTypeName(int aType)
    {
    return ChoiceWord(EChoiceCameraType, aType, false);
    }

const char* SpeedLimitName(int aCode)
    {
    return ChoiceWord(EChoiceSpeedLimit, aCode, true);
    }

const char* DirectionName(int aDirection)
    {
    return ChoiceWord(EChoiceDirection, aDirection, true);
    }
