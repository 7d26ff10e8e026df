/*
 * Renders a list of captures as CSV, GPX, GeoJSON, OpenStreetMap XML or OV2, each as one string
 * built in memory. WriteCaptures picks the writer. The four text writers call FieldsOf for each
 * capture, which turns codes and texts into words and checked numbers, and then format the result.
 * CsvField, XmlText and JsonString convert to UTF-8 and escape for their format, while GpxElement
 * and JsonMember paste in values as given. The OV2 writer works on the captures directly and
 * leaves out removed cameras, removal reports and custom captures.
 */
#include "tools/captures/CaptureWriters.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/CaptureName.h"
#include "app/PoiSubmission.h"
#include "tools/captures/CaptureDecoder.h"
#include "tools/captures/Ov2Record.h"

// Namespace of the fm: elements in the GPX output. XML readers match the elements by this text and
// not by the prefix, so changing it hides the fields from readers that look for it.
const char KCaptureGpxNamespace[] = "urn:fieldmark:capture:1";

namespace
{
// OpenStreetMap takes tag values of up to 255 characters.
const size_t KOsmMaxValue = 255;

// Ties a format's name to its code, for CaptureFormatByName.
struct TFormatName
    {
    const char* iName;
    ECaptureFormat iFormat;
    };

// A format added here needs its own case in WriteCaptures as well; without one the default there
// writes CSV.
const TFormatName KFormatNames[] = {
    {"csv", EFormatCsv}, {"gpx", EFormatGpx}, {"geojson", EFormatGeoJson}, {"osm", EFormatOsm}, {"ov2", EFormatOv2},
};

// Turns the stored hundred-thousandths into degrees without losing a digit: 1234567 gives
// "12.34567" and -50000 gives "-0.50000".
std::string Degrees(int32_t aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%.5f", aValue / 100000.0);
    return tmpText;
    }

// Prints up to ten significant digits without trailing zeros, so 45 gives "45" and 12.5 gives
// "12.5". Very large values come out with an exponent, which JSON numbers allow too.
std::string Number(double aValue)
    {
    char tmpText[32];
    snprintf(tmpText, sizeof(tmpText), "%.10g", aValue);
    return tmpText;
    }

// Takes an unsigned char so that the bytes of UTF-8 characters, 0x80 and up, do not turn negative
// and pass for control characters.
bool IsControl(unsigned char aChar)
    {
    return aChar < 0x20 || aChar == 0x7F;
    }

// Control characters become "\xHH" so that one capture stays one plain
// line; a field holding ',' or '"' is quoted.
std::string CsvField(const std::string& aRaw)
    {
    const std::string aText = TextAsUtf8(aRaw);
    std::string tmpText;
    for (unsigned char tmpChar : aText)
        {
        if (IsControl(tmpChar))
            {
            char tmpEscape[8];
            // A line feed becomes the four characters \x0A, so a record cannot break across lines.
            snprintf(tmpEscape, sizeof(tmpEscape), "\\x%02X", tmpChar);
            tmpText += tmpEscape;
            }
        else
            {
            tmpText += static_cast<char>(tmpChar);
            }
        }
    // Checked after the escaping, when line ends are gone and only commas and quotes can still
    // call for quoting.
    if (tmpText.find_first_of(",\"") == std::string::npos)
        {
        return tmpText;
        }
    std::string tmpOut = "\"";
    for (char tmpChar : tmpText)
        {
        tmpOut += tmpChar;
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (tmpChar == '"')
            {
            tmpOut += '"';
            }
        }
    return tmpOut + "\"";
    }

// aRaw as XML 1.0 text, for elements and attributes alike: characters XML
// does not allow become '?', line ends and tabs character references.
std::string XmlText(const std::string& aRaw)
    {
    const std::string aText = TextAsUtf8(aRaw);
    std::string tmpOut;
    for (size_t tmpAt = 0; tmpAt < aText.size(); ++tmpAt)
        {
        const unsigned char tmpChar = static_cast<unsigned char>(aText[tmpAt]);
        // U+FFFE and U+FFFF are no XML characters either.
        if (tmpChar == 0xEF && aText.compare(tmpAt, 2, "\xEF\xBF") == 0 && tmpAt + 2 < aText.size()
            && (aText[tmpAt + 2] == '\xBE' || aText[tmpAt + 2] == '\xBF'))
            {
            tmpOut += '?';
            // Skips two bytes and the loop's own step passes the first, so the three-byte
            // character becomes a single '?'.
            tmpAt += 2;
            continue;
            }
        switch (tmpChar)
            {
            case '&': tmpOut += "&amp;"; break;
            case '<': tmpOut += "&lt;"; break;
            case '>': tmpOut += "&gt;"; break;
            case '"': tmpOut += "&quot;"; break;
            // A literal tab or line end in an attribute would be read back as a space; a character
            // reference keeps it.
            case '\t': tmpOut += "&#9;"; break;
            case '\n': tmpOut += "&#10;"; break;
            case '\r': tmpOut += "&#13;"; break;
            default:
                // What is left below 0x20 cannot appear in XML 1.0 even as a reference, so it is
                // replaced.
                tmpOut += tmpChar < 0x20 ? '?' : static_cast<char>(tmpChar);
            }
        }
    return tmpOut;
    }

// Returns the value with its surrounding quotes, ready to be placed in the output. Bytes from 0x80
// up go through as UTF-8, which JSON allows unescaped.
std::string JsonString(const std::string& aRaw)
    {
    const std::string aText = TextAsUtf8(aRaw);
    std::string tmpOut = "\"";
    for (unsigned char tmpChar : aText)
        {
        if (tmpChar == '"' || tmpChar == '\\')
            {
            tmpOut += '\\';
            tmpOut += static_cast<char>(tmpChar);
            }
        else if (tmpChar < 0x20)
            {
            char tmpEscape[8];
            snprintf(tmpEscape, sizeof(tmpEscape), "\\u%04x", tmpChar);
            tmpOut += tmpEscape;
            }
        else
            {
            tmpOut += static_cast<char>(tmpChar);
            }
        }
    return tmpOut + "\"";
    }

// At most aMost characters of UTF-8 text.
std::string FirstCharacters(const std::string& aText, size_t aMost)
    {
    size_t tmpCount = 0;
    for (size_t tmpAt = 0; tmpAt < aText.size(); ++tmpAt)
        {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With aMost 2, "aéb"
        // is cut at the "b", the third character to start, so a character is never split.
        if ((static_cast<unsigned char>(aText[tmpAt]) & 0xC0) != 0x80 && tmpCount++ == aMost)
            {
            return aText.substr(0, tmpAt);
            }
        }
    return aText;
    }

// The fields every format shares, worked out once a capture.
struct TFields
    {
    std::string iType;       // camera type word, a custom capture's category, or ""
    std::string iSpeedLimit; // "30 mph", "variable", "unknown", "invalid"; "" without metadata
    // Each number or time below holds a value only when its iHas flag is true; test the flag
    // before using it.
    bool iHasMph;
    int iMph;
    std::string iDirection;  // "this side", ...; "" without metadata
    bool iHasHeading;
    double iHeading;
    bool iHasSpeed;
    double iSpeed;
    bool iHasTime;
    std::string iTime;       // ISO 8601
    };

// Does the decoding in one place so that the text formats agree on what is known. A POI that is
// neither camera nor custom gets an empty type, speed limit and direction.
TFields FieldsOf(const TCapture& aCapture)
    {
    TFields tmpFields = TFields();
    if (aCapture.iCamera)
        {
        tmpFields.iType = CameraTypeName(aCapture.iType);
        tmpFields.iSpeedLimit = SpeedLimitName(aCapture.iSpeedCode);
        tmpFields.iDirection = DirectionName(aCapture.iDirection);
        }
    else if (aCapture.iCustom)
        {
        tmpFields.iType = aCapture.iCategory;
        }
    // The helper writes iMph only on success, so after false it keeps the zero from the
    // initialisation above. The three calls below work the same way.
    tmpFields.iHasMph = CaptureSpeedLimitMph(aCapture, tmpFields.iMph);
    tmpFields.iHasHeading = CaptureHeading(aCapture, tmpFields.iHeading);
    tmpFields.iHasSpeed = CaptureSpeed(aCapture, tmpFields.iSpeed);
    tmpFields.iHasTime = CaptureIsoTime(aCapture.iTimestamp, tmpFields.iTime);
    return tmpFields;
    }

// One line of prose about the capture, used as the GPX description. The caller has to escape it,
// as it may contain a category or device id as read.
std::string Describe(const TCapture& aCapture, const TFields& aFields)
    {
    // Tested before iCamera, because a custom capture from the journal is no camera either and
    // would be described as lacking metadata.
    if (aCapture.iCustom)
        {
        return "custom capture in " + TextAsUtf8(aCapture.iCategory);
        }
    if (!aCapture.iCamera)
        {
        return "no capture metadata: " + aCapture.iProblem;
        }
    std::string tmpText = "type " + aFields.iType + "; speed limit " + aFields.iSpeedLimit + "; direction "
                          + aFields.iDirection + "; speed " + TextAsUtf8(aCapture.iSpeed) + " km/h; heading "
                          + TextAsUtf8(aCapture.iHeading) + "; device " + TextAsUtf8(aCapture.iDeviceId);
    if (aFields.iHasTime)
        {
        // Cuts "YYYY-MM-DDThh:mm:ssZ" apart: characters 0 to 9 are the date and 11 to 18 the time,
        // leaving out the "T" and the "Z".
        tmpText += "; GPS " + aFields.iTime.substr(0, 10) + " " + aFields.iTime.substr(11, 8) + " UTC";
        }
    return tmpText;
    }

std::string WriteCsv(const std::vector<TCapture>& aCaptures)
    {
    std::string tmpOut = "latitude,longitude,name,camera_type,speed_limit,direction,speed_kmh,heading,"
                         "device_id,gps_date,gps_time_utc,problem,sightings,removed\n";
    for (const TCapture& tmpCapture : aCaptures)
        {
        const TFields tmpFields = FieldsOf(tmpCapture);
        // The order must follow the header line above. The speed limit and direction go in
        // unquoted, which relies on their words holding no comma, quote or line end.
        tmpOut += Degrees(tmpCapture.iLatitude) + "," + Degrees(tmpCapture.iLongitude) + "," + CsvField(tmpCapture.iName)
                  + "," + CsvField(tmpFields.iType) + "," + tmpFields.iSpeedLimit + "," + tmpFields.iDirection + ","
                  + CsvField(tmpCapture.iSpeed) + "," + CsvField(tmpCapture.iHeading) + ","
                  + CsvField(tmpCapture.iDeviceId) + ",";
        // Date and time are two columns, so without a time both stay empty and the two commas keep
        // the later columns in place.
        tmpOut += tmpFields.iHasTime ? tmpFields.iTime.substr(0, 10) + "," + tmpFields.iTime.substr(11, 8) + "," : ",,";
        tmpOut += CsvField(tmpCapture.iProblem) + "," + std::to_string(tmpCapture.iSightings) + ","
                  + (tmpCapture.iRemoved ? "yes" : "") + "\n";
        }
    return tmpOut;
    }

// Neither argument is escaped here: free text has to go through XmlText first, as the device id
// does, while numbers and fixed words can be passed plain.
std::string GpxElement(const char* aName, const std::string& aText)
    {
    return std::string("      <fm:") + aName + ">" + aText + "</fm:" + aName + ">\n";
    }

// GPX 1.1 fixes the order of the elements inside a wpt: time, name, desc, type, extensions. A new
// element has to go in at its place in the schema.
std::string WriteGpx(const std::vector<TCapture>& aCaptures)
    {
    std::string tmpOut = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<gpx version=\"1.1\" creator=\"fieldmark-sim decode\" "
                                     "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:fm=\"")
                         + KCaptureGpxNamespace + "\">\n";
    for (const TCapture& tmpCapture : aCaptures)
        {
        const TFields tmpFields = FieldsOf(tmpCapture);
        // GPX longitudes run from -180 up to but not including 180.
        const int32_t tmpLongitude = tmpCapture.iLongitude == 18000000 ? -18000000 : tmpCapture.iLongitude;
        tmpOut += "  <wpt lat=\"" + Degrees(tmpCapture.iLatitude) + "\" lon=\"" + Degrees(tmpLongitude) + "\">\n";
        if (tmpFields.iHasTime)
            {
            tmpOut += "    <time>" + tmpFields.iTime + "</time>\n";
            }
        tmpOut += "    <name>" + XmlText(tmpCapture.iName) + "</name>\n";
        tmpOut += "    <desc>" + XmlText(Describe(tmpCapture, tmpFields)) + "</desc>\n";
        if (!tmpFields.iType.empty())
            {
            tmpOut += "    <type>" + XmlText(tmpFields.iType) + "</type>\n";
            }
        tmpOut += "    <extensions>\n";
        if (tmpCapture.iCamera)
            {
            // Numbers alone, so that readers type the fields: the limit
            // in mph when it has one, a flag for a variable one.
            if (tmpFields.iHasMph)
                {
                tmpOut += GpxElement("speed_limit_mph", std::to_string(tmpFields.iMph));
                }
            if (tmpFields.iSpeedLimit == "variable")
                {
                tmpOut += GpxElement("variable_speed_limit", "1");
                }
            tmpOut += GpxElement("direction", tmpFields.iDirection);
            }
        // Heading and car speed depend on their own flags and not on iCamera, so a custom capture
        // with a known fix gets them too.
        if (tmpFields.iHasHeading)
            {
            tmpOut += GpxElement("heading", Number(tmpFields.iHeading));
            }
        if (tmpFields.iHasSpeed)
            {
            tmpOut += GpxElement("car_speed_kmh", Number(tmpFields.iSpeed));
            }
        if (!tmpCapture.iDeviceId.empty())
            {
            tmpOut += GpxElement("device_id", XmlText(tmpCapture.iDeviceId));
            }
        tmpOut += GpxElement("sightings", std::to_string(tmpCapture.iSightings));
        tmpOut += GpxElement("removed", tmpCapture.iRemoved ? "1" : "0");
        tmpOut += "    </extensions>\n  </wpt>\n";
        }
    return tmpOut + "</gpx>\n";
    }

// Begins with the comma, so it can only follow another member; WriteGeoJson writes "name" first
// for that reason. aValue must already be JSON, such as a number, null or a JsonString result.
std::string JsonMember(const char* aName, const std::string& aValue)
    {
    return std::string(",\n        \"") + aName + "\": " + aValue;
    }

// Keeps a missing value apart from the word for it: a camera with an unknown limit gives the
// string "unknown", a POI without metadata gives null.
std::string JsonTextOrNull(bool aKnown, const std::string& aText)
    {
    return aKnown ? JsonString(aText) : "null";
    }

std::string WriteGeoJson(const std::vector<TCapture>& aCaptures)
    {
    std::string tmpOut = "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [";
    bool tmpFirst = true;
    for (const TCapture& tmpCapture : aCaptures)
        {
        const TFields tmpFields = FieldsOf(tmpCapture);
        // The separator goes before each feature except the first, since JSON allows no comma
        // after the last one.
        tmpOut += tmpFirst ? "\n" : ",\n";
        tmpFirst = false;
        // GeoJSON puts the longitude first, the reverse of the CSV columns.
        tmpOut += "    {\n      \"type\": \"Feature\",\n      \"geometry\": {\"type\": \"Point\", \"coordinates\": ["
                  + Degrees(tmpCapture.iLongitude) + ", " + Degrees(tmpCapture.iLatitude) + "]},\n"
                  + "      \"properties\": {\n        \"name\": " + JsonString(tmpCapture.iName);
        tmpOut += JsonMember("type", JsonTextOrNull(!tmpFields.iType.empty(), tmpFields.iType));
        tmpOut += JsonMember("speed_limit", JsonTextOrNull(tmpCapture.iCamera, tmpFields.iSpeedLimit));
        tmpOut += JsonMember("speed_limit_mph", tmpFields.iHasMph ? std::to_string(tmpFields.iMph) : "null");
        tmpOut += JsonMember("direction", JsonTextOrNull(tmpCapture.iCamera, tmpFields.iDirection));
        tmpOut += JsonMember("heading", tmpFields.iHasHeading ? Number(tmpFields.iHeading) : "null");
        tmpOut += JsonMember("car_speed_kmh", tmpFields.iHasSpeed ? Number(tmpFields.iSpeed) : "null");
        tmpOut += JsonMember("time", JsonTextOrNull(tmpFields.iHasTime, tmpFields.iTime));
        tmpOut += JsonMember("device_id", JsonTextOrNull(!tmpCapture.iDeviceId.empty(), tmpCapture.iDeviceId));
        tmpOut += JsonMember("sightings", std::to_string(tmpCapture.iSightings));
        tmpOut += JsonMember("removed", tmpCapture.iRemoved ? "true" : "false");
        tmpOut += JsonMember("problem", JsonTextOrNull(!tmpCapture.iProblem.empty(), tmpCapture.iProblem));
        tmpOut += "\n      }\n    }";
        }
    // tmpFirst is still true when there were no captures, and the list then closes on the same
    // line as an empty "[]".
    return tmpOut + (tmpFirst ? "]\n}\n" : "\n  ]\n}\n");
    }

// Cuts the value before escaping it. The limit then counts the characters of the value itself, and
// the cut cannot fall inside an "&amp;".
std::string OsmTag(const std::string& aKey, const std::string& aValue)
    {
    return "    <tag k=\"" + XmlText(aKey) + "\" v=\"" + XmlText(FirstCharacters(TextAsUtf8(aValue), KOsmMaxValue))
           + "\"/>\n";
    }

// Changes only A to Z, so the bytes of other UTF-8 characters stay as they are.
std::string LowerCase(std::string aText)
    {
    for (char& tmpChar : aText)
        {
        if (tmpChar >= 'A' && tmpChar <= 'Z')
            {
            tmpChar = static_cast<char>(tmpChar - 'A' + 'a');
            }
        }
    return aText;
    }

// The remainder is taken after rounding: 359.6 rounds to 360 and comes out as "0".
std::string WholeDegrees(double aHeading)
    {
    return std::to_string(static_cast<int>(lround(aHeading)) % 360);
    }

// The tags of a camera; the unknowns go into one note.
std::string CameraTags(const TCapture& aCapture, const TFields& aFields)
    {
    std::string tmpTags = OsmTag("highway", "speed_camera");
    std::vector<std::string> tmpUnknown;
    // A type without a usable word goes to the note, so that no speed_camera:type tag claims one.
    if (aFields.iType == "unknown" || aFields.iType == "invalid")
        {
        tmpUnknown.push_back("camera type " + aFields.iType);
        }
    else
        {
        tmpTags += OsmTag("speed_camera:type", LowerCase(aFields.iType));
        }
    if (aFields.iHasMph)
        {
        // The unit is written out because a bare number in maxspeed means km/h in OpenStreetMap.
        tmpTags += OsmTag("maxspeed", std::to_string(aFields.iMph) + " mph");
        }
    else if (aFields.iSpeedLimit == "variable")
        {
        // OpenStreetMap's value for a limit shown on changeable signs.
        tmpTags += OsmTag("maxspeed", "signals");
        }
    else
        {
        tmpUnknown.push_back("speed limit " + aFields.iSpeedLimit);
        }
    // This side: the heading; other side: against it; reversible: both.
    const std::string tmpDirection = LowerCase(aFields.iDirection);
    // Without a heading no direction can be worked out, so the note keeps the word for the side
    // instead.
    if (!aFields.iHasHeading)
        {
        tmpUnknown.push_back("heading unknown (direction " + aFields.iDirection + ")");
        }
    else if (aCapture.iDirection >= 0 && aCapture.iDirection <= 2 && tmpDirection != "unknown"
             && tmpDirection != "invalid")
        {
        const std::string tmpAlong = WholeDegrees(aFields.iHeading);
        // The opposite heading, kept below 360: from 350 the sum 530 leaves 170.
        const std::string tmpAgainst = WholeDegrees(fmod(aFields.iHeading + 180.0, 360.0));
        // Indexed by the direction code, so the order must stay that of codes 0, 1 and 2; the
        // check above keeps other codes out. A heading of 90 gives "90", "270" and "90;270".
        const std::string tmpValues[] = {tmpAlong, tmpAgainst, tmpAlong + ";" + tmpAgainst};
        tmpTags += OsmTag("direction", tmpValues[aCapture.iDirection]);
        }
    else
        {
        tmpUnknown.push_back("direction " + aFields.iDirection);
        }
    if (!tmpUnknown.empty())
        {
        std::string tmpNote = "Fieldmark capture:";
        for (size_t tmpIndex = 0; tmpIndex < tmpUnknown.size(); ++tmpIndex)
            {
            // The first entry follows the colon after a space, later ones after a semicolon.
            tmpNote += (tmpIndex == 0 ? " " : "; ") + tmpUnknown[tmpIndex];
            }
        tmpTags += OsmTag("note", tmpNote);
        }
    return tmpTags;
    }

// Describes captures that must not appear as a standing camera: a camera later removed, a removal
// report, a custom capture or a POI without metadata. They get a note tag and no highway tag.
std::string NoteOnly(const TCapture& aCapture, const TFields& aFields)
    {
    std::string tmpNote;
    if (aCapture.iRemoved || IsRemovalCapture(aCapture))
        {
        tmpNote = "speed camera reported removed (Fieldmark capture";
        // A removed camera takes the time of the later removal capture, while a removal report
        // carries its own. If that time is unknown, the bracket is closed without one.
        const std::string tmpWhen = aCapture.iRemoved ? aCapture.iRemovedAt : aCapture.iTimestamp;
        std::string tmpIso;
        tmpNote += CaptureIsoTime(tmpWhen, tmpIso) ? ", GPS time " + tmpIso + ")" : ")";
        // Only a removed camera is described further; for a removal report the type word would
        // just be "Remove".
        if (aCapture.iRemoved)
            {
            tmpNote += ": " + aFields.iType + ", " + aFields.iSpeedLimit + ", " + aFields.iDirection;
            }
        }
    else
        {
        tmpNote = "Fieldmark POI " + (aCapture.iCustom ? "in " + TextAsUtf8(aCapture.iCategory) + " " : std::string())
                  + "named \"" + TextAsUtf8(aCapture.iName) + "\"";
        }
    return OsmTag("note", tmpNote);
    }

std::string WriteOsm(const std::vector<TCapture>& aCaptures)
    {
    std::string tmpOut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<osm version=\"0.6\" generator=\"fieldmark-sim decode\" upload=\"false\">\n";
    long tmpId = 0;
    for (const TCapture& tmpCapture : aCaptures)
        {
        const TFields tmpFields = FieldsOf(tmpCapture);
        // Ids count down from -1, as OpenStreetMap files use negative ids for nodes that the
        // server does not have yet.
        tmpOut += "  <node id=\"" + std::to_string(--tmpId) + "\" lat=\"" + Degrees(tmpCapture.iLatitude) + "\" lon=\""
                  + Degrees(tmpCapture.iLongitude) + "\">\n";
        // A removal report has iCamera set as well, so the flag alone would map it as a camera.
        const bool tmpCamera = tmpCapture.iCamera && !tmpCapture.iRemoved && !IsRemovalCapture(tmpCapture);
        tmpOut += tmpCamera ? CameraTags(tmpCapture, tmpFields) : NoteOnly(tmpCapture, tmpFields);
        tmpOut += "  </node>\n";
        }
    return tmpOut + "</osm>\n";
    }

// Shared by WriteOv2 and CapturesLeftOutOfOv2, so that the reported count matches what was
// written. POIs without metadata are not left out.
bool LeftOutOfOv2(const TCapture& aCapture)
    {
    return aCapture.iRemoved || IsRemovalCapture(aCapture) || aCapture.iCustom;
    }

std::string WriteOv2(const std::vector<TCapture>& aCaptures)
    {
    // The same start as the file the application creates.
    std::string tmpOut(reinterpret_cast<const char*>(KEmptyCategoryFile), KEmptyCategoryFileSize);
    for (const TCapture& tmpCapture : aCaptures)
        {
        if (!LeftOutOfOv2(tmpCapture))
            {
            // The name is passed with its length and without TextAsUtf8, so its bytes go in just
            // as the capture holds them.
            AppendOv2PoiRecord(tmpOut, tmpCapture.iLongitude, tmpCapture.iLatitude, tmpCapture.iName.data(),
                               tmpCapture.iName.size());
            }
        }
    return tmpOut;
    }
}

// The name must match exactly, in lower case; on false aFormat is left as it was.
bool CaptureFormatByName(const char* aName, ECaptureFormat& aFormat)
    {
    for (const TFormatName& tmpFormat : KFormatNames)
        {
        if (strcmp(aName, tmpFormat.iName) == 0)
            {
            aFormat = tmpFormat.iFormat;
            return true;
            }
        }
    return false;
    }

std::string WriteCaptures(const std::vector<TCapture>& aCaptures, ECaptureFormat aFormat)
    {
    switch (aFormat)
        {
        case EFormatGpx: return WriteGpx(aCaptures);
        case EFormatGeoJson: return WriteGeoJson(aCaptures);
        case EFormatOsm: return WriteOsm(aCaptures);
        case EFormatOv2: return WriteOv2(aCaptures);
        // EFormatCsv has no case of its own and is served here.
        default: return WriteCsv(aCaptures);
        }
    }

// Counts without writing anything, so a caller can tell how many captures an OV2 output will lack.
int CapturesLeftOutOfOv2(const std::vector<TCapture>& aCaptures)
    {
    int tmpCount = 0;
    for (const TCapture& tmpCapture : aCaptures)
        {
        tmpCount += LeftOutOfOv2(tmpCapture) ? 1 : 0;
        }
    return tmpCount;
    }
