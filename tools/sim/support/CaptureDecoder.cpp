/*
 * Turns a buffer of binary POI records into a list, reads the capture metadata packed into each
 * POI's name, and writes the list as CSV or GPX. DecodeOv2 comes first; the formatters and
 * SummariseCaptures then go through its iPois and call DecodeCaptureName and CoordinateProblem
 * afresh, as neither result is stored with the POI. Trouble is handed back as text beside whatever
 * could be read. Names stay raw bytes until they are written out, when TextAsUtf8 has to come
 * before the CSV or XML escaping.
 */
#include "tools/sim/support/CaptureDecoder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const uint32_t KSkipperLength = 21;
const uint32_t KMinPoiLength = 14; // type, length, two coordinates, the NUL

// Puts the value together byte by byte, lowest first, so it works at any alignment and on any host
// byte order. The caller makes sure that four bytes are there.
uint32_t ReadLe32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | (static_cast<uint32_t>(aAt[1]) << 8) |
           (static_cast<uint32_t>(aAt[2]) << 16) | (static_cast<uint32_t>(aAt[3]) << 24);
    }

// Stops at the first zero byte or after aMax bytes. A result of exactly aMax bytes therefore means
// that no zero was found, which DecodeOv2 relies on.
std::string TextUpTo(const unsigned char* aAt, size_t aMax)
    {
    size_t tmpLength = 0;
    while (tmpLength < aMax && aAt[tmpLength] != 0)
        {
        ++tmpLength;
        }
    return std::string(reinterpret_cast<const char*>(aAt), tmpLength);
    }

// aOffset is where the record begins, not the byte that is wrong.
void AddProblem(TOv2Contents& aContents, size_t aOffset, const std::string& aText)
    {
    aContents.iProblems.push_back({static_cast<uint32_t>(aOffset), aText});
    }

// Keeps empty fields: "a;;b" gives three, and an empty text gives one empty field. At the last
// field tmpAt is npos, and the over-long count makes substr take the rest.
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

// Nine characters at most keep the value within an int, as 999999999 still fits. Anything left
// behind the number refuses the text, and aValue is then untouched. A minus sign is accepted, so
// callers have to expect negative values.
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

// Coordinates are whole numbers of 1/100000 degree: 5234567 becomes "52.34567".
std::string CoordinateText(int32_t aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%.5f", aValue / 100000.0);
    return tmpText;
    }

bool IsControl(unsigned char aChar)
    {
    return aChar < 0x20 || aChar == 0x7F;
    }

// Control characters become "\xHH" so that one POI stays one plain line;
// a field holding ',' or '"' is quoted.
std::string CsvField(const std::string& aText)
    {
    std::string tmpText;
    // The unsigned type matters: a signed char above 0x7F would be negative and pass for a control
    // character. A line feed comes out as the four characters \x0A.
    for (unsigned char tmpChar : aText)
        {
        if (IsControl(tmpChar))
            {
            char tmpEscape[8];
            snprintf(tmpEscape, sizeof(tmpEscape), "\\x%02X", tmpChar);
            tmpText += tmpEscape;
            }
        else
            {
            tmpText += static_cast<char>(tmpChar);
            }
        }
    if (tmpText.find_first_of(",\"") == std::string::npos)
        {
        return tmpText;
        }
    // A quote inside a quoted field is doubled, so a"b is written as "a""b".
    std::string tmpOut = "\"";
    for (char tmpChar : tmpText)
        {
        tmpOut += tmpChar;
        if (tmpChar == '"')
            {
            tmpOut += '"';
            }
        }
    return tmpOut + "\"";
    }

// Characters 0x80 to 0x9F of Windows-1252; 0 where the code page has none.
const uint16_t KWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, enough for code points up to U+FFFF, and the callers here pass none
// above U+FFFD. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& aOut, uint32_t aCode)
    {
    if (aCode < 0x80)
        {
        aOut += static_cast<char>(aCode);
        }
    else if (aCode < 0x800)
        {
        aOut += static_cast<char>(0xC0 | (aCode >> 6));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
        }
    else
        {
        aOut += static_cast<char>(0xE0 | (aCode >> 12));
        aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
        }
    }

// aText is UTF-8 (TextAsUtf8).
std::string XmlText(const std::string& aText)
    {
    std::string tmpOut;
    // Goes by bytes, which is sound for UTF-8: the bytes of a longer character are all 0x80 or
    // above and cannot be mistaken for a character escaped below.
    for (size_t tmpAt = 0; tmpAt < aText.size(); ++tmpAt)
        {
        const unsigned char tmpChar = static_cast<unsigned char>(aText[tmpAt]);
        // U+FFFE and U+FFFF are no XML characters either.
        if (tmpChar == 0xEF && aText.compare(tmpAt, 2, "\xEF\xBF") == 0 && tmpAt + 2 < aText.size()
            && (aText[tmpAt + 2] == '\xBE' || aText[tmpAt + 2] == '\xBF'))
            {
            tmpOut += '?';
            // Together with the loop's own step this passes the three bytes, for which a single
            // '?' stands.
            tmpAt += 2;
            continue;
            }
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

// Plain text, not yet escaped for XML; FormatCapturesGpx does that to the whole line. The fields
// cut from the payload are raw bytes and are converted one by one.
std::string Describe(const TCaptureMetadata& aMeta)
    {
    if (!aMeta.iValid)
        {
        return "no capture metadata: " + aMeta.iProblem;
        }
    return std::string("type ") + CameraTypeName(aMeta.iType) + "; speed limit " +
           SpeedLimitName(aMeta.iSpeedCode) + "; direction " + DirectionName(aMeta.iDirection) +
           "; speed " + TextAsUtf8(aMeta.iSpeed) + " km/h; heading " + TextAsUtf8(aMeta.iHeading) + "; device " +
           TextAsUtf8(aMeta.iDeviceId) + "; GPS " + TextAsUtf8(aMeta.iDate) + " " + TextAsUtf8(aMeta.iTime) + " UTC";
    }

// The problem column: why the name carries no metadata, and a position that
// cannot be on the earth.
std::string ProblemText(const TOv2Poi& aPoi, const TCaptureMetadata& aMeta)
    {
    // Both problems can apply to one POI and then share the cell, joined by "; ". An empty result
    // means there is none.
    std::string tmpProblem = aMeta.iValid ? "" : aMeta.iProblem;
    const std::string tmpCoordinates = CoordinateProblem(aPoi);
    if (!tmpCoordinates.empty())
        {
        tmpProblem += (tmpProblem.empty() ? "" : "; ") + tmpCoordinates;
        }
    return tmpProblem;
    }
}

// Checks each character in three steps: the lead byte tells how many bytes follow, those bytes
// must have the form 10xxxxxx, and the code they add up to must be allowed. An empty text is
// valid.
bool IsValidUtf8(const std::string& aText)
    {
    size_t tmpAt = 0;
    while (tmpAt < aText.size())
        {
        const unsigned char tmpLead = static_cast<unsigned char>(aText[tmpAt]);
        int tmpFollow = 0;
        uint32_t tmpCode = 0;
        // The smallest code that needs this many bytes. C0 80 would decode to 0, below the 0x80 of
        // a two-byte form, and is refused for that.
        uint32_t tmpMinimum = 0;
        if (tmpLead < 0x80)
            {
            ++tmpAt;
            continue;
            }
        if ((tmpLead & 0xE0) == 0xC0)
            {
            tmpFollow = 1;
            tmpCode = tmpLead & 0x1F;
            tmpMinimum = 0x80;
            }
        else if ((tmpLead & 0xF0) == 0xE0)
            {
            tmpFollow = 2;
            tmpCode = tmpLead & 0x0F;
            tmpMinimum = 0x800;
            }
        else if ((tmpLead & 0xF8) == 0xF0)
            {
            tmpFollow = 3;
            tmpCode = tmpLead & 0x07;
            tmpMinimum = 0x10000;
            }
        else
            {
            // A byte that can only follow another, or one from 0xF8 up, cannot begin a character.
            return false;
            }
        // The lead byte and its followers must all be there, or the loop below would read past the
        // end of the text.
        if (aText.size() - tmpAt <= static_cast<size_t>(tmpFollow))
            {
            return false;
            }
        for (int tmpIndex = 1; tmpIndex <= tmpFollow; ++tmpIndex)
            {
            const unsigned char tmpNext = static_cast<unsigned char>(aText[tmpAt + tmpIndex]);
            if ((tmpNext & 0xC0) != 0x80)
                {
                return false;
                }
            // Every following byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
            // 0xE9.
            tmpCode = (tmpCode << 6) | (tmpNext & 0x3F);
            }
        // Over-long forms, UTF-16 surrogates and code points past U+10FFFF
        // are not UTF-8.
        if (tmpCode < tmpMinimum || (tmpCode >= 0xD800 && tmpCode <= 0xDFFF) || tmpCode > 0x10FFFF)
            {
            return false;
            }
        tmpAt += static_cast<size_t>(tmpFollow) + 1;
        }
    return true;
    }

// Decides for the text as a whole: valid UTF-8 is returned unchanged, and anything else is taken
// byte by byte as Windows-1252. One stray byte thus also converts the rest of the text that way.
// The result is valid UTF-8 in both cases.
std::string TextAsUtf8(const std::string& aText)
    {
    if (IsValidUtf8(aText))
        {
        return aText;
        }
    std::string tmpOut;
    for (unsigned char tmpChar : aText)
        {
        if (tmpChar < 0x80)
            {
            tmpOut += static_cast<char>(tmpChar);
            }
        else if (tmpChar < 0xA0)
            {
            // Byte 0x80 is entry 0 and gives U+20AC, the euro sign. 0x81 has no character there
            // and becomes U+FFFD, the replacement character.
            const uint16_t tmpCode = KWindows1252High[tmpChar - 0x80];
            AppendUtf8(tmpOut, tmpCode != 0 ? tmpCode : 0xFFFD);
            }
        else
            {
            // From 0xA0 up, Windows-1252 and Unicode use the same numbers.
            AppendUtf8(tmpOut, tmpChar);
            }
        }
    return tmpOut;
    }

// Returns an empty string for a possible position. The limits themselves are allowed: 9000000 is
// exactly 90 degrees. Latitude and longitude are tested separately, so both can be named.
std::string CoordinateProblem(const TOv2Poi& aPoi)
    {
    std::string tmpProblem;
    if (aPoi.iLatitude < -9000000 || aPoi.iLatitude > 9000000)
        {
        tmpProblem = "latitude " + CoordinateText(aPoi.iLatitude) + " is outside -90..90";
        }
    if (aPoi.iLongitude < -18000000 || aPoi.iLongitude > 18000000)
        {
        tmpProblem += (tmpProblem.empty() ? "" : "; ") + std::string("longitude ") + CoordinateText(aPoi.iLongitude)
                      + " is outside -180..180";
        }
    return tmpProblem;
    }

// The two counts are independent: a POI with a plain name and an impossible position adds to both.
TCaptureSummary SummariseCaptures(const TOv2Contents& aContents)
    {
    TCaptureSummary tmpSummary = TCaptureSummary();
    for (const TOv2Poi& tmpPoi : aContents.iPois)
        {
        if (!DecodeCaptureName(tmpPoi.iName).iValid)
            {
            ++tmpSummary.iWithoutMetadata;
            }
        if (!CoordinateProblem(tmpPoi).empty())
            {
            ++tmpSummary.iOutOfRange;
            }
        }
    return tmpSummary;
    }

// Walks from record to record by their lengths. When a type or length makes no sense, the start of
// the next record is unknown, so the walk ends with a problem noted and the POIs found so far
// kept. An empty buffer gives empty contents.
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
        // Type byte and four length bytes: ReadLe32 below needs all five.
        if (aSize - tmpAt < 5)
            {
            AddProblem(tmpContents, tmpAt, "record header cut short");
            break;
            }
        // A type 1 record has a fixed length and is stepped over without reading its next four
        // bytes as one.
        const uint32_t tmpLength = tmpType == 1 ? KSkipperLength : ReadLe32(aData + tmpAt + 1);
        const uint32_t tmpMinimum = tmpType >= 2 ? KMinPoiLength : 5;
        // Compared with the bytes left rather than by adding to tmpAt, which cannot overflow. The
        // minimum also keeps the length above zero, so the walk moves on every time.
        if (tmpLength < tmpMinimum || tmpLength > aSize - tmpAt)
            {
            AddProblem(tmpContents, tmpAt, "record length " + std::to_string(tmpLength) + " does not fit");
            break;
            }
        if (tmpType >= 2)
            {
            TOv2Poi tmpPoi;
            tmpPoi.iOffset = static_cast<uint32_t>(tmpAt);
            // Longitude comes first in the record. The cast brings back the sign: FF FF FF FF is
            // -1, or -0.00001 degrees.
            tmpPoi.iLongitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 5));
            tmpPoi.iLatitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 9));
            // The name starts at byte 13 and has the rest of the record: a length of 20 leaves 7
            // bytes, six characters and the zero. Bytes behind an earlier zero are dropped.
            tmpPoi.iName = TextUpTo(aData + tmpAt + 13, tmpLength - 13);
            // Noted, but the POI is kept and the walk goes on, since the record's length is still
            // good.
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

// Returns false at the first character outside the alphabet, with aOut holding the bytes decoded
// until then. Reading ends at the first '=', and what comes after it is not checked.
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
        // strchr also finds the terminating zero of the alphabet, so a zero byte has to be kept
        // away from it.
        const char* tmpFound = tmpChar != '\0' ? strchr(KAlphabet, tmpChar) : nullptr;
        if (tmpFound == nullptr)
            {
            return false;
            }
        // Six bits come in and eight go out as soon as they are there. For "QU", 16 and 20 make
        // 1044 in twelve bits; shifted right by 4 that is 65, "A", and four bits wait for the next
        // character.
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

// Expects a readable part, a space, "!01", base64 and a closing "!". Check iValid before using the
// fields: when a late check fails, iReadable and some of the numbers may already be set.
TCaptureMetadata DecodeCaptureName(const std::string& aName)
    {
    TCaptureMetadata tmpMeta = TCaptureMetadata();
    const size_t tmpMarker = aName.find(" !01");
    // The size check makes sure that the closing "!" is not the one that opens the payload.
    if (tmpMarker == std::string::npos || aName.size() < tmpMarker + 5 || aName.back() != '!')
        {
        tmpMeta.iProblem = "the name holds no \"!01...!\" payload";
        return tmpMeta;
        }
    tmpMeta.iReadable = aName.substr(0, tmpMarker);
    // Skips the four marker characters and drops the last "!". In "A12 !01QUJD!" the marker is at
    // 3 and the size is 12, so four characters from 7 are taken: "QUJD", which decodes to "ABC".
    const std::string tmpEncoded = aName.substr(tmpMarker + 4, aName.size() - tmpMarker - 5);
    std::string tmpText;
    if (!DecodeBase64(tmpEncoded, tmpText))
        {
        tmpMeta.iProblem = "the payload is not base64";
        return tmpMeta;
        }
    while (!tmpText.empty() && tmpText.back() == ';')
        {
        tmpText.pop_back(); // padding to a multiple of three
        }
    std::vector<std::string> tmpFields = SplitFields(tmpText, ';');
    // Eight fields need exactly seven separators, and the length of 15 makes the substr calls on
    // the stamp below stay in range. The numbers are only parsed here; whether they name a known
    // type, limit or direction is left to the name functions.
    if (tmpFields.size() != 8 || tmpFields[3] != "G" || tmpFields[4].size() != 15 ||
        !ParseSmallInt(tmpFields[5], tmpMeta.iType) || !ParseSmallInt(tmpFields[6], tmpMeta.iSpeedCode) ||
        !ParseSmallInt(tmpFields[7], tmpMeta.iDirection))
        {
        tmpMeta.iProblem = "the payload does not hold the eight metadata fields";
        return tmpMeta;
        }
    // An empty heading stays as it is, because substr(1) throws on an empty string; "0270" gives
    // "270".
    tmpMeta.iSpeed = tmpFields[0];
    // The heading is stored behind a literal 0.
    tmpMeta.iHeading = tmpFields[1].empty() ? tmpFields[1] : tmpFields[1].substr(1);
    tmpMeta.iDeviceId = tmpFields[2];
    // Characters 0 to 7 are the date and 9 to 14 the time; the one between them is skipped unseen.
    // Nothing checks that they are digits, which is why the CSV escapes these two as well.
    const std::string& tmpStamp = tmpFields[4]; // YYYYMMDD hhmmss
    tmpMeta.iDate = tmpStamp.substr(0, 4) + "-" + tmpStamp.substr(4, 2) + "-" + tmpStamp.substr(6, 2);
    tmpMeta.iTime = tmpStamp.substr(9, 2) + ":" + tmpStamp.substr(11, 2) + ":" + tmpStamp.substr(13, 2);
    tmpMeta.iValid = true;
    return tmpMeta;
    }

const char* CameraTypeName(int aType)
    {
    static const char* const KNames[] = {"unknown", "Gatso", "Mobile", "Temporary", "Specs",
                                         "Redlight", "Truvelo", "Remove", "Monitron"};
    // The code comes from a POI's name and can be any number, so the range is tested before it is
    // used as an index. The two functions below do the same.
    return aType >= 0 && aType <= 8 ? KNames[aType] : "invalid";
    }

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

// Writes one line for each POI, in the order of the records, including those with a problem. The
// texts go through CsvField, so commas and line breaks in a name cannot shift the columns.
std::string FormatCapturesCsv(const TOv2Contents& aContents)
    {
    std::string tmpOut = "latitude,longitude,name,camera_type,speed_limit,direction,speed_kmh,heading,"
                         "device_id,gps_date,gps_time_utc,problem\n";
    for (const TOv2Poi& tmpPoi : aContents.iPois)
        {
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpPoi.iName);
        tmpOut += CoordinateText(tmpPoi.iLatitude) + "," + CoordinateText(tmpPoi.iLongitude) + "," +
                  CsvField(TextAsUtf8(tmpPoi.iName)) + ",";
        if (tmpMeta.iValid)
            {
            tmpOut += std::string(CameraTypeName(tmpMeta.iType)) + "," + SpeedLimitName(tmpMeta.iSpeedCode) + "," +
                      DirectionName(tmpMeta.iDirection) + "," + CsvField(TextAsUtf8(tmpMeta.iSpeed)) + "," +
                      CsvField(TextAsUtf8(tmpMeta.iHeading)) + "," + CsvField(TextAsUtf8(tmpMeta.iDeviceId)) + "," +
                      CsvField(TextAsUtf8(tmpMeta.iDate)) + "," + CsvField(TextAsUtf8(tmpMeta.iTime)) + ",";
            }
        else
            {
            // Eight empty columns, camera_type to gps_time_utc, keep the problem text in the
            // twelfth column.
            tmpOut += ",,,,,,,,";
            }
        tmpOut += CsvField(ProblemText(tmpPoi, tmpMeta)) + "\n";
        }
    return tmpOut;
    }

// POIs without metadata still become waypoints, with the reason in their description. With no POIs
// the result is a gpx element without waypoints.
std::string FormatCapturesGpx(const TOv2Contents& aContents)
    {
    std::string tmpOut =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"fieldmark-sim decode\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const TOv2Poi& tmpPoi : aContents.iPois)
        {
        if (!CoordinateProblem(tmpPoi).empty())
            {
            continue; // no waypoint can stand there; the CSV names it
            }
        const TCaptureMetadata tmpMeta = DecodeCaptureName(tmpPoi.iName);
        tmpOut += "  <wpt lat=\"" + CoordinateText(tmpPoi.iLatitude) + "\" lon=\"" +
                  CoordinateText(tmpPoi.iLongitude) + "\">\n";
        tmpOut += "    <name>" + XmlText(TextAsUtf8(tmpPoi.iName)) + "</name>\n";
        tmpOut += "    <desc>" + XmlText(Describe(tmpMeta)) + "</desc>\n";
        tmpOut += "  </wpt>\n";
        }
    return tmpOut + "</gpx>\n";
    }
