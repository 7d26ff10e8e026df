/*
 * Turns the bytes of an OV2 file of captured places into CSV or GPX text. DecodeOv2 walks the
 * records and returns the places together with the problems met. Either formatter then takes that
 * result and calls DecodeCaptureName for each place, which unpacks the metadata carried as base64
 * in its name. A name without usable metadata still gives a row or waypoint, with the reason in
 * place of the values. The formatters do not output iProblems, so a caller must read those itself.
 */
#include "tools/sim/CaptureDecoder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const uint32_t KSkipperLength = 21;
const uint32_t KMinPoiLength = 14; // type, length, two coordinates, the NUL

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 01 02 00
// 00 gives 513. The caller must have checked that four bytes are there.
uint32_t ReadLe32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | (static_cast<uint32_t>(aAt[1]) << 8) |
           (static_cast<uint32_t>(aAt[2]) << 16) | (static_cast<uint32_t>(aAt[3]) << 24);
    }

// Stops at a zero or after aMax bytes. A result of exactly aMax bytes means that no zero was
// found, which DecodeOv2 relies on.
std::string TextUpTo(const unsigned char* aAt, size_t aMax)
    {
    size_t tmpLength = 0;
    while (tmpLength < aMax && aAt[tmpLength] != 0)
        {
        ++tmpLength;
        }
    return std::string(reinterpret_cast<const char*>(aAt), tmpLength);
    }

void AddProblem(TOv2Contents& aContents, size_t aOffset, const std::string& aText)
    {
    aContents.iProblems.push_back({static_cast<uint32_t>(aOffset), aText});
    }

// Keeps empty fields: "a;;b" gives three and an empty text gives one, so the count is always
// separators plus one.
std::vector<std::string> SplitFields(const std::string& aText, char aSeparator)
    {
    std::vector<std::string> tmpFields;
    size_t tmpStart = 0;
    for (;;)
        {
        size_t tmpAt = aText.find(aSeparator, tmpStart);
        tmpFields.push_back(aText.substr(tmpStart, tmpAt - tmpStart));
        if (tmpAt == std::string::npos)
            {
            return tmpFields;
            }
        tmpStart = tmpAt + 1;
        }
    }

// Nine characters at most keep the value inside a 32-bit int. strtol also takes a sign, so "-1"
// passes here and the name functions answer "invalid". aValue is unchanged on failure.
bool ParseSmallInt(const std::string& aText, int& aValue)
    {
    if (aText.empty() || aText.size() > 9)
        {
        return false;
        }
    char* tmpEnd = nullptr;
    long tmpValue = strtol(aText.c_str(), &tmpEnd, 10);
    if (*tmpEnd != '\0')
        {
        return false;
        }
    aValue = static_cast<int>(tmpValue);
    return true;
    }

// Coordinates are whole hundred-thousandths of a degree: 5212345 becomes 52.12345.
std::string CoordinateText(int32_t aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%.5f", aValue / 100000.0);
    return tmpText;
    }

// Quotes only when needed and doubles inner quotes: a"b becomes "a""b".
std::string CsvField(const std::string& aText)
    {
    if (aText.find_first_of(",\"\n\r") == std::string::npos)
        {
        return aText;
        }
    std::string tmpOut = "\"";
    for (char tmpChar : aText)
        {
        tmpOut += tmpChar;
        if (tmpChar == '"')
            {
            tmpOut += '"';
            }
        }
    return tmpOut + "\"";
    }

std::string XmlText(const std::string& aText)
    {
    std::string tmpOut;
    // Unsigned, because bytes from 0x80 up could otherwise be negative and be taken for control
    // characters below.
    for (unsigned char tmpChar : aText)
        {
        switch (tmpChar)
            {
            case '&': tmpOut += "&amp;"; break;
            case '<': tmpOut += "&lt;"; break;
            case '>': tmpOut += "&gt;"; break;
            case '"': tmpOut += "&quot;"; break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (tmpChar < 0x20 && tmpChar != '\t' && tmpChar != '\n')
                    {
                    tmpOut += '?';
                    }
                else
                    {
                    tmpOut += static_cast<char>(tmpChar);
                    }
            }
        }
    return tmpOut;
    }

std::string Describe(const TCaptureMetadata& aMeta)
    {
    if (!aMeta.iValid)
        {
        return "no capture metadata: " + aMeta.iProblem;
        }
    return std::string("type ") + CameraTypeName(aMeta.iType) + "; speed limit " +
           SpeedLimitName(aMeta.iSpeedCode) + "; direction " + DirectionName(aMeta.iDirection) +
           "; speed " + aMeta.iSpeed + " km/h; heading " + aMeta.iHeading + "; device " +
           aMeta.iDeviceId + "; GPS " + aMeta.iDate + " " + aMeta.iTime + " UTC";
    }
}

// Reads record after record and stops at the first one that does not fit, since the start of the
// next is then unknown; places found before it are kept.
TOv2Contents DecodeOv2(const unsigned char* aData, size_t aSize)
    {
    TOv2Contents tmpContents;
    size_t tmpAt = 0;
    while (tmpAt < aSize)
        {
        const unsigned char tmpType = aData[tmpAt];
        if (tmpType > 3)
            {
            AddProblem(tmpContents, tmpAt, "unknown record type " + std::to_string(tmpType));
            break;
            }
        if (aSize - tmpAt < 5)
            {
            AddProblem(tmpContents, tmpAt, "record header cut short");
            break;
            }
        // Type 1 moves on by a fixed 21 bytes, whatever length it stores, so the records it
        // encloses are read by this same loop.
        const uint32_t tmpLength = tmpType == 1 ? KSkipperLength : ReadLe32(aData + tmpAt + 1);
        const uint32_t tmpMinimum = tmpType >= 2 ? KMinPoiLength : 5;
        // Comparing with the bytes that remain avoids an overflowing sum, and the minimum of 5
        // makes sure the loop moves forward.
        if (tmpLength < tmpMinimum || tmpLength > aSize - tmpAt)
            {
            AddProblem(tmpContents, tmpAt, "record length " + std::to_string(tmpLength) + " does not fit");
            break;
            }
        if (tmpType >= 2)
            {
            TOv2Poi tmpPoi;
            tmpPoi.iOffset = static_cast<uint32_t>(tmpAt);
            tmpPoi.iLongitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 5));
            tmpPoi.iLatitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 9));
            tmpPoi.iName = TextUpTo(aData + tmpAt + 13, tmpLength - 13);
            // The name starts at 13 (1 + 4 + 4 + 4). One that fills the record has no zero; that
            // is reported, but the place is kept.
            if (tmpPoi.iName.size() == tmpLength - 13)
                {
                AddProblem(tmpContents, tmpAt, "name without its terminating zero");
                }
            tmpContents.iPois.push_back(tmpPoi);
            }
        tmpAt += tmpLength;
        }
    return tmpContents;
    }

// Collects 6 bits per character and takes out a byte once 8 are there: "TW" is 19 and 22, or 1238
// in 12 bits, whose top 8 give 77, "M". Left-over bits are dropped, and so is anything from "="
// on. On false, aOut may hold a partial result.
bool DecodeBase64(const std::string& aText, std::string& aOut)
    {
    static const char KAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    aOut.clear();
    uint32_t tmpBits = 0;
    int tmpBitCount = 0;
    for (char tmpChar : aText)
        {
        if (tmpChar == '=')
            {
            break;
            }
        // strchr would find the alphabet's own terminating zero, so a zero byte is turned away
        // first.
        const char* tmpFound = tmpChar != '\0' ? strchr(KAlphabet, tmpChar) : nullptr;
        if (tmpFound == nullptr)
            {
            return false;
            }
        tmpBits = (tmpBits << 6) | static_cast<uint32_t>(tmpFound - KAlphabet);
        tmpBitCount += 6;
        if (tmpBitCount >= 8)
            {
            tmpBitCount -= 8;
            aOut += static_cast<char>((tmpBits >> tmpBitCount) & 0xFF);
            }
        }
    return true;
    }

// Expects readable text, " !01", base64 and a closing "!". Callers must test iValid first: after a
// failure iProblem is set, while some other members may already be filled.
TCaptureMetadata DecodeCaptureName(const std::string& aName)
    {
    TCaptureMetadata tmpMeta = TCaptureMetadata();
    const size_t tmpMarker = aName.find(" !01");
    if (tmpMarker == std::string::npos || aName.size() < tmpMarker + 5 || aName.back() != '!')
        {
        tmpMeta.iProblem = "the name holds no \"!01...!\" payload";
        return tmpMeta;
        }
    tmpMeta.iReadable = aName.substr(0, tmpMarker);
    // Drops the 4 marker characters and the closing mark: "Gatso !01QUJD!" has 14 characters and
    // the marker at 5, which leaves 14 - 5 - 5 = 4.
    const std::string tmpEncoded = aName.substr(tmpMarker + 4, aName.size() - tmpMarker - 5);
    std::string tmpText;
    if (!DecodeBase64(tmpEncoded, tmpText))
        {
        tmpMeta.iProblem = "the payload is not base64";
        return tmpMeta;
        }
    // No needed field is lost, as the last one has to be a number.
    while (!tmpText.empty() && tmpText.back() == ';')
        {
        tmpText.pop_back(); // padding to a multiple of three
        }
    std::vector<std::string> tmpFields = SplitFields(tmpText, ';');
    // The length of 15 is what makes the fixed substr positions below valid.
    if (tmpFields.size() != 8 || tmpFields[3] != "G" || tmpFields[4].size() != 15 ||
        !ParseSmallInt(tmpFields[5], tmpMeta.iType) || !ParseSmallInt(tmpFields[6], tmpMeta.iSpeedCode) ||
        !ParseSmallInt(tmpFields[7], tmpMeta.iDirection))
        {
        tmpMeta.iProblem = "the payload does not hold the eight metadata fields";
        return tmpMeta;
        }
    // substr(1) throws on an empty string, hence the check on the heading below.
    tmpMeta.iSpeed = tmpFields[0];
    // The heading is stored behind a literal 0.
    tmpMeta.iHeading = tmpFields[1].empty() ? tmpFields[1] : tmpFields[1].substr(1);
    tmpMeta.iDeviceId = tmpFields[2];
    const std::string& tmpStamp = tmpFields[4]; // YYYYMMDD hhmmss
    tmpMeta.iDate = tmpStamp.substr(0, 4) + "-" + tmpStamp.substr(4, 2) + "-" + tmpStamp.substr(6, 2);
    tmpMeta.iTime = tmpStamp.substr(9, 2) + ":" + tmpStamp.substr(11, 2) + ":" + tmpStamp.substr(13, 2);
    tmpMeta.iValid = true;
    return tmpMeta;
    }

// The bound must follow the length of the list; other values give "invalid", never a null pointer.
const char* CameraTypeName(int aType)
    {
    static const char* const KNames[] = {"unknown", "Gatso", "Mobile", "Temporary", "Specs",
                                         "Redlight", "Truvelo", "Remove", "Monitron"};
    return aType >= 0 && aType <= 8 ? KNames[aType] : "invalid";
    }

// Takes a code, not a speed: 2 stands for 30 mph.
const char* SpeedLimitName(int aCode)
    {
    static const char* const KNames[] = {"unknown", "20 mph", "30 mph", "40 mph",
                                         "50 mph", "60 mph", "70 mph", "variable"};
    return aCode >= 0 && aCode <= 7 ? KNames[aCode] : "invalid";
    }

const char* DirectionName(int aDirection)
    {
    static const char* const KNames[] = {"this side", "other side", "reversible"};
    return aDirection >= 0 && aDirection <= 2 ? KNames[aDirection] : "invalid";
    }

std::string FormatCapturesCsv(const TOv2Contents& aContents)
    {
    std::string tmpOut = "latitude,longitude,name,camera_type,speed_limit,direction,speed_kmh,heading,"
                         "device_id,gps_date,gps_time_utc,problem\n";
    for (const TOv2Poi& tmpPoi : aContents.iPois)
        {
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpPoi.iName);
        tmpOut += CoordinateText(tmpPoi.iLatitude) + "," + CoordinateText(tmpPoi.iLongitude) + "," +
                  CsvField(tmpPoi.iName) + ",";
        if (tmpMeta.iValid)
            {
            tmpOut += std::string(CameraTypeName(tmpMeta.iType)) + "," + SpeedLimitName(tmpMeta.iSpeedCode) + "," +
                      DirectionName(tmpMeta.iDirection) + "," + CsvField(tmpMeta.iSpeed) + "," +
                      CsvField(tmpMeta.iHeading) + "," + CsvField(tmpMeta.iDeviceId) + "," + tmpMeta.iDate + "," +
                      tmpMeta.iTime + ",\n";
            }
        else
            {
            // Eight empty columns, camera_type to gps_time_utc, keep the problem in the twelfth
            // column; valid rows leave that one empty.
            tmpOut += ",,,,,,,," + CsvField(tmpMeta.iProblem) + "\n";
            }
        }
    return tmpOut;
    }

std::string FormatCapturesGpx(const TOv2Contents& aContents)
    {
    std::string tmpOut =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"fieldmark-sim decode\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const TOv2Poi& tmpPoi : aContents.iPois)
        {
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpPoi.iName);
        tmpOut += "  <wpt lat=\"" + CoordinateText(tmpPoi.iLatitude) + "\" lon=\"" +
                  CoordinateText(tmpPoi.iLongitude) + "\">\n";
        tmpOut += "    <name>" + XmlText(tmpPoi.iName) + "</name>\n";
        tmpOut += "    <desc>" + XmlText(Describe(tmpMeta)) + "</desc>\n";
        tmpOut += "  </wpt>\n";
        }
    return tmpOut + "</gpx>\n";
    }
