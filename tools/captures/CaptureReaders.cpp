/*
 * Turns the bytes of one input into a list of captures, plus notes on what was refused or left
 * out. ReadCaptureFile loads a file and hands its bytes to ReadCaptureData, which lets
 * RecogniseCaptureFile judge the content and then runs ReadOv2 or ReadJournal. Both readers append
 * to one TCaptureInput, put positions through the same CoordinateProblem check and limit repeated
 * notes with TNoteCounter. The journal reader first folds its lines into one record per capture id
 * and only then converts the records. The functions at the end derive numbers and times from the
 * text and codes a capture holds.
 */
#include "tools/captures/CaptureReaders.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>

#include "app/CaptureName.h"
#include "app/CaptureRecord.h"
#include "app/Ov2PoiScan.h"
#include "tools/captures/CaptureDecoder.h"
#include "tools/captures/Counted.h"

namespace
{
// Problems of one kind are named one by one up to this many, then counted.
const int KNamedNotes = 10;

// Names and counts the notes of one kind.
class TNoteCounter
    {
public:
    // Keeps references to both arguments, so the input and the file name must outlive the counter.
    TNoteCounter(TCaptureInput& aInput, const std::string& aFile) : iInput(aInput), iFile(aFile), iCount(0) {}
    void Note(const std::string& aText)
        {
        // Counts past the limit too, because Close needs the full number: after 13 notes ten are
        // named and Close reports "3 more".
        if (++iCount <= KNamedNotes)
            {
            iInput.iNotes.push_back(iFile + ": " + aText);
            }
        }
    // Call it once, after the last Note of its kind; with ten notes or fewer it adds nothing, as
    // each has been named already.
    void Close(const char* aWhat)
        {
        if (iCount > KNamedNotes)
            {
            iInput.iNotes.push_back(iFile + ": " + std::to_string(iCount - KNamedNotes) + " more " + aWhat);
            }
        }
    int Count() const { return iCount; }
private:
    TCaptureInput& iInput;
    const std::string& iFile;
    int iCount;
    };

TCapture NewCapture(const std::string& aFile)
    {
    // The value initialisation zeroes the numbers and flags, so a capture starts as neither camera
    // nor custom and not removed.
    TCapture tmpCapture = TCapture();
    tmpCapture.iFile = aFile;
    tmpCapture.iSightings = 1;
    return tmpCapture;
    }

// Wraps a bare position so that journal captures can go through CoordinateProblem, which takes a
// POI.
TOv2Poi AsPoi(int32_t aLongitude, int32_t aLatitude)
    {
    TOv2Poi tmpPoi = TOv2Poi();
    tmpPoi.iLongitude = aLongitude;
    tmpPoi.iLatitude = aLatitude;
    return tmpPoi;
    }

// The metadata of aName into aCapture; false when it carries none.
bool TakeMetadata(const std::string& aName, TCapture& aCapture)
    {
    const TCaptureMetadata tmpMeta = DecodeCaptureName(aName);
    if (!tmpMeta.iValid)
        {
        // On failure only the reason is stored. The type, speed limit and direction codes stay
        // zero and mean nothing while iCamera is false.
        aCapture.iProblem = tmpMeta.iProblem;
        return false;
        }
    aCapture.iCamera = true;
    aCapture.iType = tmpMeta.iType;
    aCapture.iSpeedCode = tmpMeta.iSpeedCode;
    aCapture.iDirection = tmpMeta.iDirection;
    aCapture.iSpeed = tmpMeta.iSpeed;
    aCapture.iHeading = tmpMeta.iHeading;
    aCapture.iDeviceId = tmpMeta.iDeviceId;
    aCapture.iTimestamp = tmpMeta.iStamp;
    return true;
    }

// Reads what DecodeOv2 found: problems become notes, POIs become captures. POIs listed before a
// fatal problem are still kept.
void ReadOv2(const std::string& aFile, const unsigned char* aData, size_t aSize, TCaptureInput& aInput)
    {
    const TOv2Contents tmpContents = DecodeOv2(aData, aSize);
    for (const TOv2Problem& tmpProblem : tmpContents.iProblems)
        {
        aInput.iNotes.push_back(aFile + ": offset " + std::to_string(tmpProblem.iOffset) + ": " + tmpProblem.iText
                                + (tmpProblem.iFatal ? "; the rest of the file is skipped" : ""));
        // Only problems in the records set this flag. A POI left out for its coordinates gets a
        // note but does not count as broken input.
        aInput.iSkipped = true;
        }
    TNoteCounter tmpOffEarth(aInput, aFile);
    int tmpWithoutMetadata = 0;
    for (const TOv2Poi& tmpPoi : tmpContents.iPois)
        {
        const std::string tmpCoordinates = CoordinateProblem(tmpPoi);
        if (!tmpCoordinates.empty())
            {
            tmpOffEarth.Note("offset " + std::to_string(tmpPoi.iOffset) + ": " + tmpCoordinates + "; left out");
            continue;
            }
        TCapture tmpCapture = NewCapture(aFile);
        tmpCapture.iLongitude = tmpPoi.iLongitude;
        tmpCapture.iLatitude = tmpPoi.iLatitude;
        tmpCapture.iName = tmpPoi.iName;
        // A POI without metadata is still a capture: it keeps its position and name, and iProblem
        // says why the rest is unknown.
        if (!TakeMetadata(tmpPoi.iName, tmpCapture))
            {
            ++tmpWithoutMetadata;
            }
        aInput.iCaptures.push_back(tmpCapture);
        }
    tmpOffEarth.Close("POIs off the earth left out");
    // The total is what this file put into iCaptures, as ReadCaptureData starts each file with an
    // empty list. Of five POIs with one off the earth and two without metadata, the note speaks of
    // 2 of 4.
    if (tmpWithoutMetadata > 0)
        {
        aInput.iNotes.push_back(aFile + ": " + std::to_string(tmpWithoutMetadata) + " of "
                                + Counted(aInput.iCaptures.size(), "POI carries", "POIs carry")
                                + " no capture metadata");
        }
    }

// A journal record as a capture; false (with the reason) when its position
// is no number or not on the earth.
bool FromRecord(const std::string& aFile, const TCaptureRecord& aRecord, TCapture& aOut, std::string& aReason)
    {
    // Resets aOut before anything can fail, so the caller may pass an uninitialised capture. After
    // false it can hold a partly filled position and must not be used.
    aOut = NewCapture(aFile);
    if (!Ov2Coordinate(aRecord.iLongitude, aOut.iLongitude) || !Ov2Coordinate(aRecord.iLatitude, aOut.iLatitude))
        {
        aReason = "its position is not a number";
        return false;
        }
    // An empty reason means the position is good; otherwise the text goes to the caller for its
    // note.
    aReason = CoordinateProblem(AsPoi(aOut.iLongitude, aOut.iLatitude));
    if (!aReason.empty())
        {
        return false;
        }
    aOut.iName = aRecord.iPoiName;
    aOut.iCategory = aRecord.iCategory;
    aOut.iTimestamp = aRecord.iTimestamp;
    aOut.iSpeed = aRecord.iSpeed;
    aOut.iHeading = aRecord.iHeading;
    if (aRecord.iKind == ECaptureCustom)
        {
        // Its name is the place, known only once the capture went out.
        aOut.iCustom = true;
        if (aOut.iName.empty())
            {
            aOut.iName = aOut.iCategory;
            }
        return true;
        }
    aOut.iCamera = true;
    aOut.iType = aRecord.iTypeValue;
    aOut.iSpeedCode = aRecord.iSpeedValue;
    aOut.iDirection = aRecord.iDirectionValue;
    // The device id is known once the name is; until then the name is the
    // one the device gives a capture without it.
    TCapture tmpFromName = NewCapture(aFile);
    // The name is decoded into a scratch capture because TakeMetadata would overwrite the type,
    // speed and other values just taken from the record. Only the device id is wanted; a name that
    // does not decode leaves it "".
    if (!aOut.iName.empty() && TakeMetadata(aOut.iName, tmpFromName))
        {
        aOut.iDeviceId = tmpFromName.iDeviceId;
        }
    if (aOut.iName.empty())
        {
        char tmpMetadata[KCaptureTextSize];
        // Only the name says "unknown" for the device here; iDeviceId itself stays "", which the
        // writers treat as not known.
        FormatCaptureMetadata(tmpMetadata, sizeof(tmpMetadata), aRecord.iSpeed, aRecord.iHeading, "unknown",
                              aRecord.iTimestamp, aRecord.iTypeValue, aRecord.iSpeedValue, aRecord.iDirectionValue);
        char tmpName[KCaptureTextSize];
        FormatCaptureName(tmpName, sizeof(tmpName), aRecord.iTypeLabel, aRecord.iSpeedLabel, tmpMetadata);
        aOut.iName = tmpName;
        }
    return true;
    }

// True when aLine starts as the journal's header does, up to its third
// column: a header of this version or of another one that adds columns.
bool LooksLikeJournalHeader(const char* aLine, size_t aLength)
    {
    // Measures the header up to and including its third comma, or all of it if it has fewer.
    size_t tmpPrefix = 0;
    for (int tmpCommas = 0; KCaptureHeader[tmpPrefix] != '\0' && tmpCommas < 3; ++tmpPrefix)
        {
        tmpCommas += KCaptureHeader[tmpPrefix] == ',' ? 1 : 0;
        }
    // The length test comes first so that memcmp does not read past the end of a short line.
    return aLength >= tmpPrefix && memcmp(aLine, KCaptureHeader, tmpPrefix) == 0;
    }

// Works in two passes: the lines are folded into one record per id, then the records become
// captures. A bad position in an early line therefore does no harm when a later line of the same
// capture corrects it.
void ReadJournal(const std::string& aFile, const unsigned char* aData, size_t aSize, TCaptureInput& aInput)
    {
    const char* const tmpText = reinterpret_cast<const char*>(aData);
    // The latest line of a capture is what it is now.
    std::map<uint32_t, size_t> tmpById;
    // Keeps the order in which ids first appear, while tmpById holds each id's index here. Lines
    // for captures 7, 8 and 7 give two records: the second line of 7 at index 0, then 8.
    std::vector<TCaptureRecord> tmpRecords;
    TNoteCounter tmpSkipped(aInput, aFile);
    size_t tmpAt = 0;
    int tmpLine = 0;
    while (tmpAt < aSize)
        {
        // The search is bounded by the bytes left, since the data need not end in a zero byte.
        const char* tmpEnd = static_cast<const char*>(memchr(tmpText + tmpAt, '\n', aSize - tmpAt));
        ++tmpLine;
        if (tmpEnd == nullptr)
            {
            // Only the last line can lack its end, so reading stops here. It gets a note of its
            // own and is not counted among the skipped lines.
            aInput.iNotes.push_back(aFile + ": line " + std::to_string(tmpLine)
                                    + " has no line end (a write cut short); ignored");
            break;
            }
        const size_t tmpLength = static_cast<size_t>(tmpEnd - (tmpText + tmpAt)) + 1;
        const char* tmpStart = tmpText + tmpAt;
        // Moves on before the line is judged, because the branches below leave with continue and
        // would otherwise read the same line for ever.
        tmpAt += tmpLength;
        TCaptureRecord tmpRecord;
        // The length includes the '\n'. A line of KCaptureLineSize bytes or more is reported as
        // too long without being parsed.
        const ECaptureLineResult tmpRead = tmpLength < static_cast<size_t>(KCaptureLineSize)
                                               ? ParseCaptureLine(tmpStart, tmpLength, tmpRecord)
                                               : ECaptureLineTooLong;
        if (tmpRead == ECaptureLineRead)
            {
            const auto tmpKnown = tmpById.find(tmpRecord.iId);
            if (tmpKnown == tmpById.end())
                {
                tmpById[tmpRecord.iId] = tmpRecords.size();
                tmpRecords.push_back(tmpRecord);
                }
            else
                {
                tmpRecords[tmpKnown->second] = tmpRecord;
                }
            continue;
            }
        // A header is accepted on whichever line it stands, silently, so a repeated one does not
        // count as a skipped line.
        if (IsCaptureHeaderLine(tmpStart, tmpLength))
            {
            continue;
            }
        // A header with other columns is tolerated on the first line only; further down it counts
        // as a skipped line.
        if (tmpLine == 1 && LooksLikeJournalHeader(tmpStart, tmpLength))
            {
            aInput.iNotes.push_back(aFile + ": the header names other columns than this version's; lines read as "
                                            "far as they are this version's");
            continue;
            }
        tmpSkipped.Note("line " + std::to_string(tmpLine) + " skipped (" + DescribeCaptureLine(tmpRead) + ")");
        }
    tmpSkipped.Close("lines skipped");
    // Keeps a flag set earlier and adds this file's skipped lines. Captures left out below for
    // their position do not set it.
    aInput.iSkipped = aInput.iSkipped || tmpSkipped.Count() > 0;
    TNoteCounter tmpLeftOut(aInput, aFile);
    for (const TCaptureRecord& tmpRecord : tmpRecords)
        {
        TCapture tmpCapture;
        std::string tmpReason;
        if (!FromRecord(aFile, tmpRecord, tmpCapture, tmpReason))
            {
            tmpLeftOut.Note("capture " + std::to_string(tmpRecord.iId) + ": " + TextAsUtf8(tmpReason) + "; left out");
            continue;
            }
        aInput.iCaptures.push_back(tmpCapture);
        }
    tmpLeftOut.Close("captures left out");
    }

// Running past the end counts as no digit, so a text too short for the range gives false.
bool IsDigits(const std::string& aText, size_t aAt, size_t aCount)
    {
    for (size_t tmpIndex = aAt; tmpIndex < aAt + aCount; ++tmpIndex)
        {
        if (tmpIndex >= aText.size() || aText[tmpIndex] < '0' || aText[tmpIndex] > '9')
            {
            return false;
            }
        }
    return true;
    }

// Expects IsDigits to have passed for the range. atoi reads base ten whatever the leading zeros,
// so "08" is 8.
int NumberAt(const std::string& aText, size_t aAt, size_t aCount)
    {
    return atoi(aText.substr(aAt, aCount).c_str());
    }

// aText whole as a finite number.
bool WholeNumber(const std::string& aText, double& aValue)
    {
    if (aText.empty() || aText.size() > 32)
        {
        return false;
        }
    char* tmpEnd = nullptr;
    // strtod sets errno only on failure, so an old value has to be cleared to tell a range error
    // such as "1e999".
    errno = 0;
    const double tmpValue = strtod(aText.c_str(), &tmpEnd);
    // Refuses trailing text ("30km"), text without a number, and "inf" or "nan", which strtod
    // itself accepts. aValue is left untouched then.
    if (errno != 0 || *tmpEnd != '\0' || !isfinite(tmpValue) || tmpEnd == aText.c_str())
        {
        return false;
        }
    aValue = tmpValue;
    return true;
    }
}

ECaptureFileKind RecogniseCaptureFile(const unsigned char* aData, size_t aSize)
    {
    // An empty input is settled before its pointer is used.
    if (aSize == 0)
        {
        return ECaptureFileUnknown;
        }
    const char* tmpText = reinterpret_cast<const char*>(aData);
    const char* tmpEnd = static_cast<const char*>(memchr(tmpText, '\n', aSize));
    const size_t tmpFirstLine = tmpEnd != nullptr ? static_cast<size_t>(tmpEnd - tmpText) + 1 : aSize;
    TCaptureRecord tmpRecord;
    // The journal tests come first and OV2 is tried only when they fail. A capture line must have
    // its line end to count, while a header is recognised without one.
    if (IsCaptureHeaderLine(tmpText, tmpFirstLine) || LooksLikeJournalHeader(tmpText, tmpFirstLine)
        || (tmpEnd != nullptr && tmpFirstLine < static_cast<size_t>(KCaptureLineSize)
            && ParseCaptureLine(tmpText, tmpFirstLine, tmpRecord) == ECaptureLineRead))
        {
        return ECaptureFileJournal;
        }
    return Ov2StartsWithRecord(aData, aSize) ? ECaptureFileOv2 : ECaptureFileUnknown;
    }

// Starts from a zeroed result, so the kind, the lists and both flags describe this input alone.
TCaptureInput ReadCaptureData(const std::string& aFile, const unsigned char* aData, size_t aSize)
    {
    TCaptureInput tmpInput = TCaptureInput();
    tmpInput.iKind = RecogniseCaptureFile(aData, aSize);
    switch (tmpInput.iKind)
        {
        case ECaptureFileOv2:
            ReadOv2(aFile, aData, aSize, tmpInput);
            break;
        case ECaptureFileJournal:
            ReadJournal(aFile, aData, aSize, tmpInput);
            break;
        default:
            tmpInput.iRefused = true;
            tmpInput.iNotes.push_back(aFile + (aSize == 0 ? ": empty file, refused"
                                                          : ": not an OV2 file or a capture journal, refused"));
            break;
        }
    return tmpInput;
    }

TCaptureInput ReadCaptureFile(const std::string& aPath)
    {
    std::string tmpData;
    std::string tmpProblem;
    struct stat tmpInfo;
    FILE* tmpFile = nullptr;
    // The type is checked before opening: fopen can block on a pipe, and on some systems it opens
    // a directory that then fails to read.
    if (stat(aPath.c_str(), &tmpInfo) != 0)
        {
        tmpProblem = strerror(errno);
        }
    else if (!S_ISREG(tmpInfo.st_mode))
        {
        tmpProblem = "not a regular file";
        }
    else if ((tmpFile = fopen(aPath.c_str(), "rb")) == nullptr)
        {
        tmpProblem = strerror(errno);
        }
    else
        {
        char tmpChunk[65536];
        size_t tmpRead;
        // fread returns 0 both at the end and on an error; ferror below tells them apart. After an
        // error the bytes read so far are dropped and the file is refused whole.
        while ((tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpFile)) > 0)
            {
            tmpData.append(tmpChunk, tmpRead);
            }
        if (ferror(tmpFile))
            {
            tmpProblem = "read failed";
            }
        fclose(tmpFile);
        }
    if (!tmpProblem.empty())
        {
        TCaptureInput tmpInput = TCaptureInput();
        tmpInput.iKind = ECaptureFileUnknown;
        tmpInput.iRefused = true;
        tmpInput.iNotes.push_back(aPath + ": cannot be read (" + tmpProblem + ")");
        return tmpInput;
        }
    return ReadCaptureData(aPath, reinterpret_cast<const unsigned char*>(tmpData.data()), tmpData.size());
    }

bool IsRemovalCapture(const TCapture& aCapture)
    {
    // iType has a meaning only for a camera, hence the test of iCamera first.
    return aCapture.iCamera && strcmp(CameraTypeName(aCapture.iType), "Remove") == 0;
    }

bool CaptureHeading(const TCapture& aCapture, double& aDegrees)
    {
    double tmpValue = 0;
    if (!WholeNumber(aCapture.iHeading, tmpValue) || tmpValue < 0 || tmpValue > 360)
        {
        return false;
        }
    // 360 is folded to 0, so callers get a value from 0 up to but not including 360.
    aDegrees = tmpValue == 360 ? 0 : tmpValue;
    return true;
    }

bool CaptureSpeed(const TCapture& aCapture, double& aKmh)
    {
    double tmpValue = 0;
    if (!WholeNumber(aCapture.iSpeed, tmpValue) || tmpValue < 0)
        {
        return false;
        }
    aKmh = tmpValue;
    return true;
    }

bool CaptureSpeedLimitMph(const TCapture& aCapture, int& aMph)
    {
    if (!aCapture.iCamera)
        {
        return false;
        }
    // The limit's word is its button's label, "30 mph".
    const char* tmpWord = SpeedLimitName(aCapture.iSpeedCode);
    char* tmpEnd = nullptr;
    const long tmpValue = strtol(tmpWord, &tmpEnd, 10);
    // "30 mph" parses to 30 and leaves " mph". "variable" has no digits, so tmpEnd stays at its
    // start and the result is false.
    if (tmpEnd == tmpWord || strcmp(tmpEnd, " mph") != 0 || tmpValue <= 0)
        {
        return false;
        }
    aMph = static_cast<int>(tmpValue);
    return true;
    }

bool CaptureIsoTime(const std::string& aTimestamp, std::string& aIso)
    {
    // "YYYYMMDD hhmmss"
    if (aTimestamp.size() != 15 || aTimestamp[8] != ' ' || !IsDigits(aTimestamp, 0, 8) || !IsDigits(aTimestamp, 9, 6))
        {
        return false;
        }
    // The ranges need no lower bound for hours, minutes and seconds, as digits alone cannot give a
    // negative number. The year is not checked beyond its digits.
    const int tmpMonth = NumberAt(aTimestamp, 4, 2);
    const int tmpDay = NumberAt(aTimestamp, 6, 2);
    const int tmpHour = NumberAt(aTimestamp, 9, 2);
    const int tmpMinute = NumberAt(aTimestamp, 11, 2);
    const int tmpSecond = NumberAt(aTimestamp, 13, 2);
    if (tmpMonth < 1 || tmpMonth > 12 || tmpDay < 1 || tmpDay > 31 || tmpHour > 23 || tmpMinute > 59
        || tmpSecond > 59)
        {
        return false;
        }
    // Only puts separators between the digits, with no zone conversion: "070809" becomes
    // "07:08:09", and the "Z" marks it as UTC.
    aIso = aTimestamp.substr(0, 4) + "-" + aTimestamp.substr(4, 2) + "-" + aTimestamp.substr(6, 2) + "T"
           + aTimestamp.substr(9, 2) + ":" + aTimestamp.substr(11, 2) + ":" + aTimestamp.substr(13, 2) + "Z";
    return true;
    }
