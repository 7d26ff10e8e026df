// The capture readers, the merge and every writer on arbitrary bytes (read
// as an OV2 file or a capture journal, whichever they look like): nothing may
// fault, and each output must be sound in its format, checked by a parser of
// that format: well-formed XML for GPX and OpenStreetMap, JSON for GeoJSON,
// one CSV line a capture, and an OV2 file that reads back whole.
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tools/captures/CaptureDecoder.h"
#include "tools/captures/CaptureMerge.h"
#include "tools/captures/CaptureReaders.h"
#include "tools/captures/CaptureWriters.h"

namespace
{
// libFuzzer takes the abort as a crash and keeps the input that led to it; unlike assert, the
// check stays in builds with NDEBUG.
void Require(bool aCondition)
    {
    if (!aCondition)
        {
        abort();
        }
    }

// A JSON value (RFC 8259), read by recursive descent.
class TJson
    {
public:
    // Only a reference to the text is kept, so the string must outlive the parser. iAt only moves
    // forward, which makes an object good for one parse.
    explicit TJson(const std::string& aText) : iText(aText), iAt(0) {}
    bool Document()
        {
        return Value(0) && (Blanks(), iAt == iText.size());
        }
private:
    void Blanks()
        {
        while (iAt < iText.size() && strchr(" \t\r\n", iText[iAt]) != nullptr)
            {
            ++iAt;
            }
        }
    // Skips blanks, then moves past aChar only on a match, so that a caller can try something else
    // after a false.
    bool Take(char aChar)
        {
        Blanks();
        if (iAt < iText.size() && iText[iAt] == aChar)
            {
            ++iAt;
            return true;
            }
        return false;
        }
    bool String()
        {
        if (!Take('"'))
            {
            return false;
            }
        while (iAt < iText.size())
            {
            const unsigned char tmpChar = static_cast<unsigned char>(iText[iAt++]);
            if (tmpChar == '"')
                {
                return true;
                }
            // JSON wants control characters escaped inside strings, so a raw newline or tab is
            // refused.
            if (tmpChar < 0x20)
                {
                return false;
                }
            if (tmpChar == '\\')
                {
                if (iAt >= iText.size())
                    {
                    return false;
                    }
                const char tmpEscape = iText[iAt++];
                if (tmpEscape == 'u')
                    {
                    for (int tmpDigit = 0; tmpDigit < 4; ++tmpDigit, ++iAt)
                        {
                        if (iAt >= iText.size() || strchr("0123456789abcdefABCDEF", iText[iAt]) == nullptr)
                            {
                            return false;
                            }
                        }
                    }
                else if (strchr("\"\\/bfnrt", tmpEscape) == nullptr)
                    {
                    return false;
                    }
                }
            }
        return false;
        }
    // Gathers a run of characters that numbers are made of and lets strtod judge its form: strtod
    // must consume the whole run, so 1.2.3 is refused.
    bool Number()
        {
        Blanks();
        const size_t tmpStart = iAt;
        if (iAt < iText.size() && iText[iAt] == '-')
            {
            ++iAt;
            }
        size_t tmpDigits = 0;
        while (iAt < iText.size() && (isdigit(static_cast<unsigned char>(iText[iAt])) || iText[iAt] == '.'
                                      || iText[iAt] == 'e' || iText[iAt] == 'E' || iText[iAt] == '+'))
            {
            ++iAt;
            ++tmpDigits;
            }
        if (tmpDigits == 0)
            {
            return false;
            }
        const std::string tmpNumber = iText.substr(tmpStart, iAt - tmpStart);
        char* tmpEnd = nullptr;
        strtod(tmpNumber.c_str(), &tmpEnd);
        // The last character must be a digit, which refuses "1." although strtod takes it. The
        // comparison with '-' serves as an index, 0 or 1, to the first character after the sign:
        // 0, -0 and 0.5 pass, 012 and -012 do not.
        return *tmpEnd == '\0' && isdigit(static_cast<unsigned char>(tmpNumber.back()))
               && (tmpNumber[tmpNumber[0] == '-'] != '0' || tmpNumber.size() == 1u + (tmpNumber[0] == '-')
                   || tmpNumber[1 + (tmpNumber[0] == '-')] == '.');
        }
    // A mismatch moves iAt past blanks only, so Value can try one word after another and then a
    // number. A remainder shorter than aWord compares as unequal.
    bool Word(const char* aWord)
        {
        Blanks();
        const size_t tmpLength = strlen(aWord);
        if (iText.compare(iAt, tmpLength, aWord) == 0)
            {
            iAt += tmpLength;
            return true;
            }
        return false;
        }
    bool Value(int aDepth)
        {
        // Bounds the recursion, and with it the stack: the outermost value has depth 0, the
        // deepest accepted one 16.
        if (aDepth > 16)
            {
            return false;
            }
        Blanks();
        if (iAt >= iText.size())
            {
            return false;
            }
        const char tmpChar = iText[iAt];
        if (tmpChar == '{' || tmpChar == '[')
            {
            const bool tmpObject = tmpChar == '{';
            ++iAt;
            // An empty object or array ends here. Past this point each comma needs a value after
            // it, so [1,] fails when Value meets the bracket.
            if (Take(tmpObject ? '}' : ']'))
                {
                return true;
                }
            do
                {
                if (tmpObject && !(String() && Take(':')))
                    {
                    return false;
                    }
                if (!Value(aDepth + 1))
                    {
                    return false;
                    }
                }
            while (Take(','));
            return Take(tmpObject ? '}' : ']');
            }
        if (tmpChar == '"')
            {
            return String();
            }
        return Word("true") || Word("false") || Word("null") || Number();
        }

    const std::string& iText;
    size_t iAt;
    };

// The cast is needed because isalnum is undefined for negative values other than EOF, which bytes
// above 127 can be where char is signed.
bool IsNameChar(char aChar)
    {
    return isalnum(static_cast<unsigned char>(aChar)) || aChar == ':' || aChar == '_' || aChar == '-' || aChar == '.';
    }

// Well-formed XML of the shape the writers make: a declaration, elements
// with quoted attributes, text, and the five entities or character
// references; every character one XML 1.0 allows, every element closed.
bool WellFormedXml(const std::string& aText)
    {
    // U+FFFE and U+FFFF are valid UTF-8 but not allowed in XML 1.0, so they are searched for by
    // their bytes.
    if (!IsValidUtf8(aText) || aText.find("\xef\xbf\xbe") != std::string::npos
        || aText.find("\xef\xbf\xbf") != std::string::npos)
        {
        return false;
        }
    // Names of the elements open at tmpAt, innermost last; a closing tag must name the last one.
    std::vector<std::string> tmpOpen;
    size_t tmpAt = aText.find("?>");
    if (aText.compare(0, 5, "<?xml") != 0 || tmpAt == std::string::npos)
        {
        return false;
        }
    tmpAt += 2;
    bool tmpRootSeen = false;
    while (tmpAt < aText.size())
        {
        const char tmpChar = aText[tmpAt];
        // Stricter than XML itself: a tab or carriage return must come as a character reference,
        // #9 or #13.
        if (static_cast<unsigned char>(tmpChar) < 0x20 && tmpChar != '\n')
            {
            return false;
            }
        if (tmpChar == '&')
            {
            const size_t tmpEnd = aText.find(';', tmpAt);
            if (tmpEnd == std::string::npos)
                {
                return false;
                }
            const std::string tmpEntity = aText.substr(tmpAt + 1, tmpEnd - tmpAt - 1);
            if (tmpEntity != "amp" && tmpEntity != "lt" && tmpEntity != "gt" && tmpEntity != "quot"
                && tmpEntity != "#9" && tmpEntity != "#10" && tmpEntity != "#13")
                {
                return false;
                }
            tmpAt = tmpEnd + 1;
            continue;
            }
        // Tags consume their own closing bracket further down, so one met here stands bare in the
        // text.
        if (tmpChar == '>')
            {
            return false;
            }
        if (tmpChar != '<')
            {
            if (tmpOpen.empty() && tmpChar != '\n' && tmpChar != ' ')
                {
                return false; // text outside the root
                }
            ++tmpAt;
            continue;
            }
        const bool tmpClosing = tmpAt + 1 < aText.size() && aText[tmpAt + 1] == '/';
        size_t tmpName = tmpAt + (tmpClosing ? 2 : 1);
        size_t tmpEnd = tmpName;
        while (tmpEnd < aText.size() && IsNameChar(aText[tmpEnd]))
            {
            ++tmpEnd;
            }
        // Comments and CDATA sections end here too, as '!' is no name character.
        if (tmpEnd == tmpName)
            {
            return false;
            }
        const std::string tmpElement = aText.substr(tmpName, tmpEnd - tmpName);
        if (tmpClosing)
            {
            if (tmpOpen.empty() || tmpOpen.back() != tmpElement || tmpEnd >= aText.size() || aText[tmpEnd] != '>')
                {
                return false;
                }
            tmpOpen.pop_back();
            tmpAt = tmpEnd + 1;
            continue;
            }
        if (tmpOpen.empty() && tmpRootSeen)
            {
            return false; // a second root
            }
        tmpRootSeen = true;
        // Attributes: name="value", the value without '<' or '"'.
        tmpAt = tmpEnd;
        // The break is taken only with '>' or '/>' at tmpAt, which keeps the index after the loop
        // within the text.
        for (;;)
            {
            while (tmpAt < aText.size() && aText[tmpAt] == ' ')
                {
                ++tmpAt;
                }
            if (tmpAt >= aText.size())
                {
                return false;
                }
            if (aText[tmpAt] == '>' || aText.compare(tmpAt, 2, "/>") == 0)
                {
                break;
                }
            size_t tmpAttribute = tmpAt;
            while (tmpAt < aText.size() && IsNameChar(aText[tmpAt]))
                {
                ++tmpAt;
                }
            if (tmpAt == tmpAttribute || aText.compare(tmpAt, 2, "=\"") != 0)
                {
                return false;
                }
            const size_t tmpClose = aText.find('"', tmpAt + 2);
            if (tmpClose == std::string::npos)
                {
                return false;
                }
            const std::string tmpValue = aText.substr(tmpAt + 2, tmpClose - tmpAt - 2);
            // The value is checked as the text of a small document, so the same rules for entities
            // and control characters apply: a bare ampersand fails. The search for '<' must come
            // first, since a value holding a whole element would pass as a child; it also keeps
            // the recursion to one level, as the inner document then has no attributes.
            if (tmpValue.find('<') != std::string::npos || !WellFormedXml("<?xml?><a>" + tmpValue + "</a>"))
                {
                return false;
                }
            tmpAt = tmpClose + 1;
            }
        if (aText[tmpAt] == '>')
            {
            tmpOpen.push_back(tmpElement);
            tmpAt += 1;
            }
        else
            {
            tmpAt += 2;
            }
        }
    return tmpRootSeen && tmpOpen.empty();
    }

size_t Count(const std::string& aText, char aChar)
    {
    size_t tmpCount = 0;
    for (char tmpChar : aText)
        {
        tmpCount += tmpChar == aChar ? 1 : 0;
        }
    return tmpCount;
    }
}

// An input that yields no captures still goes through every writer, so the output for an empty set
// is checked as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    const TCaptureInput tmpInput = ReadCaptureData("input", aData, aSize);
    for (const TCapture& tmpCapture : tmpInput.iCaptures)
        {
        // Checked before the merge, so that a coordinate out of range is laid to the reader and
        // not to a later step; the bounds themselves are allowed.
        Require(tmpCapture.iLatitude >= -9000000 && tmpCapture.iLatitude <= 9000000);
        Require(tmpCapture.iLongitude >= -18000000 && tmpCapture.iLongitude <= 18000000);
        }
    const std::vector<TCapture> tmpSet = MergeCaptures(tmpInput.iCaptures);
    Require(tmpSet.size() <= tmpInput.iCaptures.size());

    const std::string tmpCsv = WriteCaptures(tmpSet, EFormatCsv);
    // One line besides those of the captures: three captures give four newlines. A line break let
    // through from a field would raise the count and fail here.
    Require(IsValidUtf8(tmpCsv) && Count(tmpCsv, '\n') == tmpSet.size() + 1 && Count(tmpCsv, '\r') == 0);
    Require(WellFormedXml(WriteCaptures(tmpSet, EFormatGpx)));
    Require(WellFormedXml(WriteCaptures(tmpSet, EFormatOsm)));
    const std::string tmpJson = WriteCaptures(tmpSet, EFormatGeoJson);
    // TJson looks at single bytes and accepts those above 127 in strings as they are, so the
    // encoding is checked apart.
    Require(IsValidUtf8(tmpJson) && TJson(tmpJson).Document());

    const std::string tmpOv2 = WriteCaptures(tmpSet, EFormatOv2);
    const TCaptureInput tmpBack =
        ReadCaptureData("back", reinterpret_cast<const unsigned char*>(tmpOv2.data()), tmpOv2.size());
    // The written bytes must be recognised as OV2 again with nothing skipped, even when the set is
    // empty.
    Require(tmpBack.iKind == ECaptureFileOv2 && !tmpBack.iSkipped);
    // Captures that do not go into OV2 are taken off the expected count: of five with two left
    // out, three must come back.
    Require(tmpBack.iCaptures.size() == tmpSet.size() - static_cast<size_t>(CapturesLeftOutOfOv2(tmpSet)));
    return 0;
    }
