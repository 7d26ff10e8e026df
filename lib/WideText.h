#ifndef FIELDMARK_LIB_WIDETEXT_H
#define FIELDMARK_LIB_WIDETEXT_H

// Wide text as the library keeps it: the marker ">>", then two bytes a
// character (low byte, high byte), a narrow byte b widened to (b, '!').
// Used by TString.

const char KWideMarker = '>';
const char KWidePairTag = '!';

// True when aText (aLength bytes) starts with the wide marker.
inline bool StartsWithWideMarker(const char* aText, int aLength)
    {
    return aLength >= 2 && aText[0] == KWideMarker && aText[1] == KWideMarker;
    }

// Widens aLength narrow bytes of aText in place to ">>" and pairs (b, '!'),
// keeping min(aLength, (aCapacity - 2) / 2) characters; returns the new byte
// length. Text already starting with ">>" is left as it is.
int WidenText(char* aText, int aLength, int aCapacity);

#endif
