// Widening narrow text in place into the library's wide form.
#include "lib/WideText.h"

int WidenText(char* aText, int aLength, int aCapacity)
    {
    if (aText == nullptr || aLength < 0)
        {
        return 0;
        }
    if (StartsWithWideMarker(aText, aLength) || aCapacity < 2)
        {
        return aLength;
        }
    const int tmpRoom = (aCapacity - 2) / 2;
    const int tmpKeep = aLength < tmpRoom ? aLength : tmpRoom;
    // Last character first: each pair lands at or after the byte it comes from.
    for (int tmpIndex = tmpKeep - 1; tmpIndex >= 0; --tmpIndex)
        {
        aText[2 + 2 * tmpIndex] = aText[tmpIndex];
        aText[3 + 2 * tmpIndex] = KWidePairTag;
        }
    aText[0] = KWideMarker;
    aText[1] = KWideMarker;
    return 2 * tmpKeep + 2;
    }
