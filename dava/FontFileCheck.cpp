// Decides whether a font file can draw the menus (FontFileCheck.h).
#include "dava/FontFileCheck.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeFont.h"
#include "dava/CFreeTypeManager.h"
#include "lib/DescriptorIo.h"
#include "lib/DeviceRoot.h"

namespace
{
// sfnt tags and versions.
const uint32_t KTagTrueType = 0x00010000u;
const uint32_t KTagApple = 0x74727565u; // "true"
const uint32_t KTagCffFont = 0x4F54544Fu; // "OTTO"
const uint32_t KTagCollection = 0x74746366u; // "ttcf"
const uint32_t KTagWoff = 0x774F4646u; // "wOFF"
const uint32_t KTagWoff2 = 0x774F4632u; // "wOF2"
const uint32_t KTagGlyf = 0x676C7966u;
const uint32_t KTagLoca = 0x6C6F6361u;
const uint32_t KTagHead = 0x68656164u;
const uint32_t KTagMaxp = 0x6D617870u;
const uint32_t KTagCff = 0x43464620u; // "CFF "
const uint32_t KTagCff2 = 0x43464632u;
// Any of these tables marks a font with embedded bitmaps. They matter only when no outlines are
// found, to tell a bitmap-only font from one with nothing to draw.
const uint32_t KBitmapTags[] = {0x45424C43u /* EBLC */, 0x626C6F63u /* bloc */, 0x43424C43u /* CBLC */,
    0x73626978u /* sbix */};

// More tables than any font file holds: such a directory is not one.
const int KMaxTables = 256;
// Bytes of the index-to-location table read at a time.
const int KLocaChunk = 1024;

// Puts the big-endian bytes together one at a time, so neither the host's byte order nor the
// alignment of aBytes matters: 00 01 00 00 gives KTagTrueType. The bytes are widened before the
// shift, so a first byte of 0x80 or more does not reach a sign bit.
uint32_t Be32(const unsigned char* aBytes)
    {
    return (static_cast<uint32_t>(aBytes[0]) << 24) | (static_cast<uint32_t>(aBytes[1]) << 16) |
           (static_cast<uint32_t>(aBytes[2]) << 8) | aBytes[3];
    }

uint32_t Be16(const unsigned char* aBytes)
    {
    return (static_cast<uint32_t>(aBytes[0]) << 8) | aBytes[1];
    }

// A short read counts as a failure, which is how a table past the end of the file shows up in the
// checks below.
bool ReadAt(int aDescriptor, void* aBuffer, uint32_t aSize, uint32_t aOffset)
    {
    return ReadWholeAt(aDescriptor, aBuffer, aSize, aOffset) == aSize;
    }

struct TTable
    {
    // Counted from the start of the file, also for a font inside a collection, so it is never
    // added to the offset of that font's directory.
    uint32_t iOffset;
    uint32_t iLength;
    bool iFound;
    };

// The tables the format check needs, from an sfnt directory.
struct TDirectory
    {
    TTable iGlyf;
    TTable iLoca;
    TTable iHead;
    TTable iMaxp;
    bool iCff;
    bool iBitmaps;
    };

// A directory record is 16 bytes: tag, checksum, offset and length, four bytes each. The checksum
// is not looked at. When a tag comes twice, the later record replaces the earlier one.
void NoteTable(TDirectory& aDirectory, const unsigned char* aRecord)
    {
    const uint32_t tmpTag = Be32(aRecord);
    const TTable tmpTable = {Be32(aRecord + 8), Be32(aRecord + 12), true};
    if (tmpTag == KTagGlyf)
        {
        aDirectory.iGlyf = tmpTable;
        }
    else if (tmpTag == KTagLoca)
        {
        aDirectory.iLoca = tmpTable;
        }
    else if (tmpTag == KTagHead)
        {
        aDirectory.iHead = tmpTable;
        }
    else if (tmpTag == KTagMaxp)
        {
        aDirectory.iMaxp = tmpTable;
        }
    else if (tmpTag == KTagCff || tmpTag == KTagCff2)
        {
        aDirectory.iCff = true;
        }
    for (uint32_t tmpBitmapTag : KBitmapTags)
        {
        // Or-ed with the old value, so that a record after the bitmap table does not clear the
        // flag again.
        aDirectory.iBitmaps = aDirectory.iBitmaps || tmpTag == tmpBitmapTag;
        }
    }

enum EOutlines
    {
    EOutlinesFound,
    EOutlinesNone,
    EOutlinesCut // a table the check reads lies past the end of the file
    };

// Whether a glyph other than the first (the missing-glyph box) has an
// outline: the index-to-location table gives it a length.
EOutlines FindOutlineGlyphs(int aDescriptor, const TDirectory& aDirectory)
    {
    unsigned char tmpHead[54];
    unsigned char tmpMaxp[6];
    // Without these three tables no glyph length can be worked out. That counts as no outlines,
    // not as a cut file, so CheckSfnt still goes on to look for CFF and bitmap tables.
    if (!aDirectory.iLoca.iFound || !aDirectory.iHead.iFound || !aDirectory.iMaxp.iFound)
        {
        return EOutlinesNone;
        }
    if (!ReadAt(aDescriptor, tmpHead, sizeof(tmpHead), aDirectory.iHead.iOffset) ||
        !ReadAt(aDescriptor, tmpMaxp, sizeof(tmpMaxp), aDirectory.iMaxp.iOffset))
        {
        return EOutlinesCut;
        }
    // Bytes 50 and 51 of the head table give the format of the index-to-location table: 0 means
    // two-byte entries, otherwise they are read as four bytes.
    const uint32_t tmpEntrySize = Be16(tmpHead + 50) == 0 ? 2 : 4;
    const uint32_t tmpGlyphs = Be16(tmpMaxp + 4);
    // A glyph's length takes two entries, so there is one entry more than glyphs. The table's own
    // length caps the count: 100 glyphs in the short format need 101 entries, but a table of 120
    // bytes gives only 60.
    const uint32_t tmpEntries = tmpGlyphs + 1 < aDirectory.iLoca.iLength / tmpEntrySize
                                    ? tmpGlyphs + 1
                                    : aDirectory.iLoca.iLength / tmpEntrySize;
    unsigned char tmpChunk[KLocaChunk];
    uint32_t tmpPrevious = 0;
    // One pass takes 512 short or 256 long entries. tmpPrevious lives outside the loop, so a glyph
    // whose two entries fall into different chunks is still measured.
    for (uint32_t tmpFirst = 0; tmpFirst < tmpEntries; tmpFirst += KLocaChunk / tmpEntrySize)
        {
        uint32_t tmpCount = tmpEntries - tmpFirst;
        if (tmpCount > KLocaChunk / tmpEntrySize)
            {
            tmpCount = KLocaChunk / tmpEntrySize;
            }
        if (!ReadAt(aDescriptor, tmpChunk, tmpCount * tmpEntrySize, aDirectory.iLoca.iOffset + tmpFirst * tmpEntrySize))
            {
            return EOutlinesCut;
            }
        for (uint32_t tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
            {
            const unsigned char* tmpEntry = tmpChunk + static_cast<size_t>(tmpIndex) * tmpEntrySize;
            // The short format stores half the offset, so 00 32 stands for byte 100. Long entries
            // hold the offset itself.
            const uint32_t tmpAt = tmpEntrySize == 2 ? 2 * Be16(tmpEntry) : Be32(tmpEntry);
            // Entry n + 1 less entry n is the length of glyph n; glyph 0 is
            // the missing-glyph box.
            if (tmpFirst + tmpIndex >= 2 && tmpAt > tmpPrevious)
                {
                // The first glyph with a length decides. With entries 0, 100, 100, 180 glyph 1 is
                // empty and glyph 2 has 80 bytes, so the glyph table must be at least 180 bytes
                // long.
                return tmpAt <= aDirectory.iGlyf.iLength ? EOutlinesFound : EOutlinesCut;
                }
            // Also set for the first two entries, which are not tested themselves: entry 2 is
            // compared with entry 1.
            tmpPrevious = tmpAt;
            }
        }
    return EOutlinesNone;
    }

// Judges the one font whose table directory starts at aOffset. Usable TrueType outlines win over
// everything else in the file; CFF tables and then bitmaps are asked about only when no outlines
// were found and nothing was cut.
EFontVerdict CheckSfnt(int aDescriptor, uint32_t aOffset)
    {
    unsigned char tmpHeader[12];
    if (!ReadAt(aDescriptor, tmpHeader, sizeof(tmpHeader), aOffset))
        {
        return EFontNotTrueType;
        }
    const uint32_t tmpTag = Be32(tmpHeader);
    if (tmpTag == KTagCffFont)
        {
        return EFontCffOutlines;
        }
    if (tmpTag != KTagTrueType && tmpTag != KTagApple)
        {
        return EFontNotTrueType;
        }
    const uint32_t tmpTables = Be16(tmpHeader + 4);
    unsigned char tmpRecords[KMaxTables * 16];
    // The count is tested before the read, because it sets how many bytes go into tmpRecords: at
    // most 256 records of 16 bytes, which is its whole size.
    if (tmpTables == 0 || tmpTables > KMaxTables ||
        !ReadAt(aDescriptor, tmpRecords, tmpTables * 16, aOffset + sizeof(tmpHeader)))
        {
        return EFontNotTrueType;
        }
    TDirectory tmpDirectory;
    // Clears the iFound flags and the two bools, so a table without a record counts as absent.
    memset(&tmpDirectory, 0, sizeof(tmpDirectory));
    for (uint32_t tmpIndex = 0; tmpIndex < tmpTables; ++tmpIndex)
        {
        NoteTable(tmpDirectory, tmpRecords + static_cast<size_t>(16) * tmpIndex);
        }
    const EOutlines tmpOutlines = tmpDirectory.iGlyf.iFound ? FindOutlineGlyphs(aDescriptor, tmpDirectory)
                                                            : EOutlinesNone;
    if (tmpOutlines == EOutlinesFound)
        {
        // The glyph table's end must lie inside the file too.
        unsigned char tmpLast;
        const TTable& tmpGlyf = tmpDirectory.iGlyf;
        // One byte is enough: for a table at 5000 with 300 bytes, byte 5299 can be read only if
        // the file reaches the table's end.
        return tmpGlyf.iLength == 0 || ReadAt(aDescriptor, &tmpLast, 1, tmpGlyf.iOffset + tmpGlyf.iLength - 1)
                   ? EFontServes
                   : EFontCutShort;
        }
    if (tmpOutlines == EOutlinesCut)
        {
        return EFontCutShort;
        }
    if (tmpDirectory.iCff)
        {
        return EFontCffOutlines;
        }
    return tmpDirectory.iBitmaps ? EFontBitmapOnly : EFontNoOutlines;
    }

// Each size in turn: the face takes it, 'M' gives blank space a width, and
// every character draws ink.
TFontCheck CheckGlyphs(const char* aFontFile, const unsigned int* aSizes, int aSizeCount, const char* aCharacters)
    {
    TFontCheck tmpCheck = {EFontServes, 0, 0};
    for (int tmpSizeIndex = 0; tmpSizeIndex < aSizeCount; ++tmpSizeIndex)
        {
        const unsigned int tmpSize = aSizes[tmpSizeIndex];
        // Size and character are noted before their tests, so that each early return already names
        // the case that failed.
        tmpCheck.iSize = tmpSize;
        CFreeTypeFont tmpFont(aFontFile, static_cast<int>(tmpSize), false);
        FT_Face tmpFace = tmpFont.GetFace();
        if (nullptr == tmpFace)
            {
            tmpCheck.iVerdict = EFontNoSize;
            return tmpCheck;
            }
        if (0 == CCachedFreeTypeFont::DefaultWidth(tmpFont.GetCharWidth('M')))
            {
            tmpCheck.iVerdict = EFontTooNarrow;
            tmpCheck.iChar = 'M';
            return tmpCheck;
            }
        // Starts empty for each size, since a glyph with ink at 16 px may have none at 11 px. The
        // index is an unsigned char, so bytes from 0x80 up stay inside the 256 entries.
        bool tmpSeen[256] = {};
        for (const char* tmpText = aCharacters; '\0' != *tmpText; ++tmpText)
            {
            const unsigned char tmpChar = static_cast<unsigned char>(*tmpText);
            // A space has no ink by nature and would fail the ink test below.
            if (tmpSeen[tmpChar] || ' ' == tmpChar)
                {
                continue;
                }
            tmpSeen[tmpChar] = true;
            tmpCheck.iChar = tmpChar;
            const unsigned int tmpGlyph = tmpFont.GetGlyphIndex(tmpChar);
            // FreeType gives index 0 for a character the font does not map.
            if (0 == tmpGlyph)
                {
                tmpCheck.iVerdict = EFontNoGlyph;
                return tmpCheck;
                }
            if (FT_Load_Glyph(tmpFace, tmpGlyph, CFreeTypeFont::LoadFlags()) ||
                !CFreeTypeFont::LoadedHasPixels(tmpFace))
                {
                tmpCheck.iVerdict = EFontNoInk;
                return tmpCheck;
                }
            // Ink more than half the size again above the baseline, more
            // than half the size below it, or wider than twice the size
            // would leave the text line and so the button it is drawn in.
            const FT_GlyphSlot tmpSlot = tmpFace->glyph;
            const int tmpTop = tmpSlot->bitmap_top;
            // bitmap_top counts the rows above the baseline, so the remaining rows lie below it:
            // 15 rows with a top of 12 leave 3. The result is negative for ink wholly above the
            // baseline, which passes, hence the signed arithmetic.
            const int tmpBelow = static_cast<int>(tmpSlot->bitmap.rows) - tmpTop;
            // The halves are rounded down: at 11 px the ink may reach 16 rows above the baseline
            // and 5 below it, and be 22 pixels wide.
            if (tmpTop > static_cast<int>(tmpSize + tmpSize / 2) || tmpBelow > static_cast<int>(tmpSize / 2) ||
                tmpSlot->bitmap.width > 2 * tmpSize)
                {
                tmpCheck.iVerdict = EFontInkOutside;
                return tmpCheck;
                }
            }
        }
    // Reached only when every size passed, so a good result names no character and no size.
    tmpCheck.iChar = 0;
    tmpCheck.iSize = 0;
    return tmpCheck;
    }

// "11, 14 and 16 px".
void NameSizes(const unsigned int* aSizes, int aSizeCount, char* aOut, int aSize)
    {
    // Leaves an empty string and a count of 0 even without sizes. snprintf returns the length it
    // wanted to write, so a count of aSize or more means the text was cut, and the loop stops
    // before writing past the buffer.
    int tmpUsed = snprintf(aOut, aSize, "%s", "");
    for (int tmpIndex = 0; tmpIndex < aSizeCount && tmpUsed >= 0 && tmpUsed < aSize; ++tmpIndex)
        {
        // The first size is tested for before the last, so a single size gets no " and ".
        const char* tmpSeparator = tmpIndex == 0 ? "" : (tmpIndex + 1 == aSizeCount ? " and " : ", ");
        tmpUsed += snprintf(aOut + tmpUsed, aSize - tmpUsed, "%s%u", tmpSeparator, aSizes[tmpIndex]);
        }
    if (tmpUsed >= 0 && tmpUsed < aSize)
        {
        snprintf(aOut + tmpUsed, aSize - tmpUsed, " px");
        }
    }

// "'A'" for a printable ASCII character, "U+00E9" otherwise.
void NameChar(unsigned int aChar, char* aOut, int aSize)
    {
    // The quote itself is written as U+0027, as it would be hard to read between quotes; a space
    // becomes U+0020.
    if (aChar > ' ' && aChar < 0x7F && aChar != '\'')
        {
        snprintf(aOut, aSize, "'%c'", static_cast<char>(aChar));
        return;
        }
    snprintf(aOut, aSize, "U+%04X", aChar);
    }
}

EFontVerdict CheckFontFormat(const char* aFontFile)
    {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the fstat below
    // then turns away whatever is not a regular file.
    const int tmpDescriptor = open(TDevicePath(aFontFile).Ptr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (tmpDescriptor < 0)
        {
        return EFontUnreadable;
        }
    struct stat tmpStat;
    unsigned char tmpHeader[16];
    // Stays as it is for a file shorter than the 16 bytes read below. Those bytes reach as far as
    // the first font's offset in a collection header, at byte 12.
    EFontVerdict tmpVerdict = EFontNotTrueType;
    if (fstat(tmpDescriptor, &tmpStat) != 0 || !S_ISREG(tmpStat.st_mode))
        {
        tmpVerdict = EFontUnreadable;
        }
    else if (ReadAt(tmpDescriptor, tmpHeader, sizeof(tmpHeader), 0))
        {
        const uint32_t tmpTag = Be32(tmpHeader);
        if (tmpTag == KTagWoff || tmpTag == KTagWoff2)
            {
            tmpVerdict = EFontWoff;
            }
        else if (tmpTag == KTagCollection)
            {
            // FreeType opens the collection's first font (face index 0).
            tmpVerdict = CheckSfnt(tmpDescriptor, Be32(tmpHeader + 12));
            }
        else
            {
            tmpVerdict = CheckSfnt(tmpDescriptor, 0);
            }
        }
    // Every branch after a successful open comes through here, so a new early return above would
    // have to close the descriptor itself.
    close(tmpDescriptor);
    return tmpVerdict;
    }

TFontCheck CheckFontFile(const char* aFontFile, const unsigned int* aSizes, int aSizeCount, const char* aCharacters)
    {
    // The format is checked with plain reads first, so FreeType is asked only about files that
    // passed.
    TFontCheck tmpCheck = {CheckFontFormat(aFontFile), 0, 0};
    if (EFontServes != tmpCheck.iVerdict)
        {
        return tmpCheck;
        }
    // The face is held open over the sizes' fonts, so that the file is
    // opened once for them all.
    CFreeTypeManager& tmpManager = CFreeTypeManager::Instance();
    // Taken before the face and given back after it, on the failing path too. The fonts made in
    // CheckGlyphs are gone by the time the face is released.
    tmpManager.GetLibraryHandle();
    FT_FaceRec_* tmpFace = tmpManager.AcquireFace(TDevicePath(aFontFile).Ptr());
    if (nullptr == tmpFace)
        {
        tmpCheck.iVerdict = EFontDoesNotOpen;
        }
    else
        {
        tmpCheck = CheckGlyphs(aFontFile, aSizes, aSizeCount, aCharacters);
        tmpManager.ReleaseFace(tmpFace);
        }
    tmpManager.ReleaseLibraryHandle();
    return tmpCheck;
    }

void DescribeFontCheck(const TFontCheck& aCheck, const unsigned int* aSizes, int aSizeCount, char* aOut, int aSize)
    {
    // What each line names: nothing, the sizes, a size, or a character at a size.
    enum ENamed
        {
        ENothing,
        ESizes,
        ESize,
        ECharAtSize
        };
    struct TLine
        {
        const char* iFormat;
        ENamed iNamed;
        };
    // The verdict is the index, so the rows must keep the order of EFontVerdict. A new verdict
    // without a row would leave a null format at the end.
    static const TLine KLines[EFontVerdictCount] = {
        {"draws every menu text at %s", ESizes},
        {"the file cannot be read", ENothing},
        {"not a TrueType (.ttf) font file", ENothing},
        {"WOFF-packed font: this build reads plain TrueType files only", ENothing},
        {"CFF outlines: this build reads TrueType outlines only", ENothing},
        {"bitmap-only font: this build draws outline glyphs only, at %s", ESizes},
        {"TrueType file without outline glyphs", ENothing},
        {"the file is cut short", ENothing},
        {"FreeType does not open it as a font", ENothing},
        {"the font does not take the size %s", ESize},
        {"no glyph for %s", ECharAtSize},
        {"no ink in the glyph for %s", ECharAtSize},
        {"the ink of %s leaves its text line", ECharAtSize},
        {"'M' is too narrow for blank space at %s", ESize},
    };
    if (aCheck.iVerdict >= EFontVerdictCount)
        {
        snprintf(aOut, aSize, "unknown verdict %d", static_cast<int>(aCheck.iVerdict));
        return;
        }
    const TLine& tmpLine = KLines[aCheck.iVerdict];
    char tmpNamed[64] = "";
    if (tmpLine.iNamed == ESizes)
        {
        NameSizes(aSizes, aSizeCount, tmpNamed, sizeof(tmpNamed));
        }
    else if (tmpLine.iNamed == ECharAtSize)
        {
        NameChar(aCheck.iChar, tmpNamed, sizeof(tmpNamed));
        }
    if (tmpLine.iNamed == ESize || tmpLine.iNamed == ECharAtSize)
        {
        // Appends the size to what is already there: "'A'" becomes "'A' at 14 px", while an empty
        // text becomes just "14 px".
        const size_t tmpUsed = strlen(tmpNamed);
        snprintf(tmpNamed + tmpUsed, sizeof(tmpNamed) - tmpUsed, "%s%u px", tmpUsed > 0 ? " at " : "",
                 aCheck.iSize);
        }
    // Formats without a %s ignore the extra argument, so one call serves all the rows.
    snprintf(aOut, aSize, tmpLine.iFormat, tmpNamed);
    }
