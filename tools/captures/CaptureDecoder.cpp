/*
 * Turns the raw bytes of an OV2 file into POIs and problems, and splits a POI name into capture
 * metadata. DecodeOv2 walks the records from offset 0, each record's length giving the start of
 * the next, and collects what it finds in a TOv2Contents. Names stay raw bytes there; TextAsUtf8
 * converts them, and CoordinateProblem judges positions, as separate calls. DecodeCaptureName
 * leaves the parsing to ParseCaptureName and only reshapes its result. The functions share no
 * mutable state.
 */
#include "tools/captures/CaptureDecoder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const uint32_t KSkipperLength = 21;
const uint32_t KMinPoiLength = 14; // type, length, two coordinates, the NUL

// The casts come before the shifts so that a high byte of 0x80 or more is not shifted into the
// sign bit of an int. Bytes 15 00 00 00 give 21.
uint32_t ReadLe32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | (static_cast<uint32_t>(aAt[1]) << 8) |
           (static_cast<uint32_t>(aAt[2]) << 16) | (static_cast<uint32_t>(aAt[3]) << 24);
    }

// Stops at aMax when there is no zero, so a result of exactly aMax characters means the terminator
// is missing; DecodeOv2 relies on this.
std::string TextUpTo(const unsigned char* aAt, size_t aMax)
    {
    size_t tmpLength = 0;
    while (tmpLength < aMax && aAt[tmpLength] != 0)
        {
        ++tmpLength;
        }
    return std::string(reinterpret_cast<const char*>(aAt), tmpLength);
    }

// Problems start out fatal; a caller that carries on with the walk must clear the flag itself.
void AddProblem(TOv2Contents& aContents, size_t aOffset, const std::string& aText)
    {
    aContents.iProblems.push_back({static_cast<uint32_t>(aOffset), aText, true});
    }

std::string Text(const TCaptureText& aText)
    {
    return std::string(aText.iText, aText.iLength);
    }

// Units of 1/100000 degree, so five decimals lose nothing: 5212345 becomes "52.12345".
std::string CoordinateText(int32_t aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%.5f", aValue / 100000.0);
    return tmpText;
    }

// Characters 0x80 to 0x9F of Windows-1252; 0 where the code page has none.
const uint16_t KWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough for codes up to 0xFFFF. 0x20AC becomes E2 82 AC.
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

}

bool IsValidUtf8(const std::string& aText)
    {
    size_t tmpAt = 0;
    while (tmpAt < aText.size())
        {
        const unsigned char tmpLead = static_cast<unsigned char>(aText[tmpAt]);
        int tmpFollow = 0;
        uint32_t tmpCode = 0;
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
            return false;
            }
        // The lead byte counts among the bytes left, so equality already means one is missing: a
        // final C3 has 1 left and needs 1 more.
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
            const uint16_t tmpCode = KWindows1252High[tmpChar - 0x80];
            AppendUtf8(tmpOut, tmpCode != 0 ? tmpCode : 0xFFFD);
            }
        else
            {
            // From 0xA0 up, Windows-1252 bytes equal their code points: E9 becomes C3 A9.
            AppendUtf8(tmpOut, tmpChar);
            }
        }
    return tmpOut;
    }

std::string CoordinateProblem(const TOv2Poi& aPoi)
    {
    std::string tmpProblem;
    // The limits themselves pass, so the poles and the 180 degree meridian are accepted.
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
        // A skipper has a fixed length; the four bytes after its type are not a length.
        const uint32_t tmpLength = tmpType == 1 ? KSkipperLength : ReadLe32(aData + tmpAt + 1);
        const uint32_t tmpMinimum = tmpType >= 2 ? KMinPoiLength : 5;
        // Comparing with the bytes left avoids an overflowing sum. The minimum keeps the walk
        // moving forward and, for POIs, keeps tmpLength - 13 at 1 or more.
        if (tmpLength < tmpMinimum || tmpLength > aSize - tmpAt)
            {
            AddProblem(tmpContents, tmpAt, "record length " + std::to_string(tmpLength) + " does not fit");
            break;
            }
        if (tmpType >= 2)
            {
            TOv2Poi tmpPoi;
            tmpPoi.iOffset = static_cast<uint32_t>(tmpAt);
            // The cast restores the sign: FF FF FF FF is -1, just west of Greenwich.
            tmpPoi.iLongitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 5));
            tmpPoi.iLatitude = static_cast<int32_t>(ReadLe32(aData + tmpAt + 9));
            tmpPoi.iName = TextUpTo(aData + tmpAt + 13, tmpLength - 13);
            if (tmpPoi.iName.size() == tmpLength - 13)
                {
                AddProblem(tmpContents, tmpAt, "name without its terminating zero");
                // The record's length is still good, so the POI is kept and the walk goes on.
                tmpContents.iProblems.back().iFatal = false;
                }
            tmpContents.iPois.push_back(tmpPoi);
            }
        tmpAt += tmpLength;
        }
    return tmpContents;
    }

TCaptureMetadata DecodeCaptureName(const std::string& aName)
    {
    // Value-initialised, so a failed parse returns iValid false and zero codes.
    TCaptureMetadata tmpMeta = TCaptureMetadata();
    std::vector<char> tmpWork(CaptureNameWorkSize(aName.size()));
    TCaptureName tmpName;
    if (!ParseCaptureName(aName.data(), aName.size(), tmpWork.data(), tmpWork.size(), tmpName))
        {
        tmpMeta.iProblem = DescribeCaptureNameProblem(tmpName.iProblem);
        return tmpMeta;
        }
    tmpMeta.iReadable = Text(tmpName.iReadable);
    tmpMeta.iSpeed = Text(tmpName.iSpeed);
    tmpMeta.iHeading = Text(tmpName.iHeading);
    tmpMeta.iDeviceId = Text(tmpName.iDeviceId);
    const std::string tmpStamp = Text(tmpName.iTimestamp); // YYYYMMDD hhmmss
    // Position 8 is the space, so the time starts at 9: "20240131 093005" gives 2024-01-31 and
    // 09:30:05. substr throws when its start lies past the end, so a parsed stamp must be full
    // length.
    tmpMeta.iDate = tmpStamp.substr(0, 4) + "-" + tmpStamp.substr(4, 2) + "-" + tmpStamp.substr(6, 2);
    tmpMeta.iStamp = tmpStamp;
    tmpMeta.iTime = tmpStamp.substr(9, 2) + ":" + tmpStamp.substr(11, 2) + ":" + tmpStamp.substr(13, 2);
    tmpMeta.iType = tmpName.iType;
    tmpMeta.iSpeedCode = tmpName.iSpeedCode;
    tmpMeta.iDirection = tmpName.iDirection;
    tmpMeta.iValid = true;
    return tmpMeta;
    }

bool Ov2StartsWithRecord(const unsigned char* aData, size_t aSize)
    {
    if (aSize == 0)
        {
        return false;
        }
    const TOv2Contents tmpContents = DecodeOv2(aData, aSize);
    // Problems are added in file order, so the first one alone tells whether the record at offset
    // 0 failed. A missing name terminator there is not fatal and still counts as a record.
    return tmpContents.iProblems.empty() || tmpContents.iProblems[0].iOffset > 0 || !tmpContents.iProblems[0].iFatal;
    }
