#ifndef FIELDMARK_DAVA_GLYPHATLASFORMAT_H
#define FIELDMARK_DAVA_GLYPHATLASFORMAT_H

// The glyph atlas file's layout (dava/CGlyphAtlas.h describes it) and the
// little-endian numbers in it, shared by the atlas's reader and its writer.
#include <stdint.h>
#include <sys/stat.h>

const unsigned char KMagic[4] = {'F', 'M', 'G', 'A'};
const uint32_t KVersion = 1;
// An atlas is some tens of kilobytes; anything far larger is not one.
const unsigned int KMaxAtlasBytes = 1024 * 1024;

// File header: magic, version, font size, font hash, the stamp (four
// words), the count of sizes; then per size four words.
const unsigned int KFontSizeAt = 8;
const unsigned int KFontHashAt = 12;
const unsigned int KStampAt = 16;
const unsigned int KStampWords = 4;
const unsigned int KCountAt = 32;
const unsigned int KIndexAt = 36;
const unsigned int KIndexEntry = 16;

// A size: pixel size, four parameters, blank width, glyph count, records.
const unsigned int KParametersAt = 4;
const unsigned int KBlankWidthAt = 20;
const unsigned int KGlyphCountAt = 24;
const unsigned int KRecordsAt = 28;
const unsigned int KGlyphCount = 256;
const unsigned int KRecordSize = 20;
const unsigned int KBitsAt = KRecordsAt + KGlyphCount * KRecordSize;

inline uint32_t Get32(const unsigned char* aAt)
    {
    return static_cast<uint32_t>(aAt[0]) | static_cast<uint32_t>(aAt[1]) << 8 | static_cast<uint32_t>(aAt[2]) << 16 |
           static_cast<uint32_t>(aAt[3]) << 24;
    }

inline unsigned int Get16(const unsigned char* aAt)
    {
    return static_cast<unsigned int>(aAt[0]) | static_cast<unsigned int>(aAt[1]) << 8;
    }

inline int GetSigned16(const unsigned char* aAt)
    {
    return static_cast<int16_t>(static_cast<uint16_t>(Get16(aAt)));
    }

inline void Put32(unsigned char* aAt, uint32_t aValue)
    {
    aAt[0] = static_cast<unsigned char>(aValue);
    aAt[1] = static_cast<unsigned char>(aValue >> 8);
    aAt[2] = static_cast<unsigned char>(aValue >> 16);
    aAt[3] = static_cast<unsigned char>(aValue >> 24);
    }

inline void Put16(unsigned char* aAt, unsigned int aValue)
    {
    aAt[0] = static_cast<unsigned char>(aValue);
    aAt[1] = static_cast<unsigned char>(aValue >> 8);
    }

// The stamp of a font file: modification and change times, seconds and
// nanoseconds. A stamp of zeros never matches.
inline void StampOf(const struct stat& aStat, uint32_t aStamp[KStampWords])
    {
    aStamp[0] = static_cast<uint32_t>(aStat.st_mtim.tv_sec);
    aStamp[1] = static_cast<uint32_t>(aStat.st_mtim.tv_nsec);
    aStamp[2] = static_cast<uint32_t>(aStat.st_ctim.tv_sec);
    aStamp[3] = static_cast<uint32_t>(aStat.st_ctim.tv_nsec);
    }

#endif
