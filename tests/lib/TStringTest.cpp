#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "lib/TString.h"

namespace
{
// Returns the stored bytes unchanged, marker and pairs included, and goes by the length so that
// zero bytes inside the text are compared as well.
std::string Bytes(const TString& aString)
    {
    return std::string(aString.Ptr(), static_cast<size_t>(aString.ByteLength()));
    }

// Loads raw bytes through Copy. Bytes that begin with >> make the buffer wide, and whatever
// exceeds the capacity is cut.
template <int N>
void Fill(TStringBuffer<N>& aBuffer, const std::string& aBytes)
    {
    aBuffer.Copy(aBytes.data(), static_cast<int>(aBytes.size()));
    }

// A buffer with guard bytes right behind its capacity: any write past the
// capacity shows up in the guard.
template <int N>
struct TGuarded
    {
    TStringBuffer<N> iString;
    // Has to stay declared after iString: members lie in memory in declaration order, and the
    // guard only works from behind the buffer.
    unsigned char iGuard[32];
    TGuarded() { memset(iGuard, 0xA5, sizeof(iGuard)); }
    bool GuardIntact() const
        {
        for (unsigned char tmpByte : iGuard)
            {
            if (tmpByte != 0xA5)
                {
                return false;
                }
            }
        return true;
        }
    };

// The literal is split after the second 3E because a hex escape takes in every hex digit that
// follows, and the letter a is one.
const std::string KWideAbc("\x3E\x3E" "a!b!c!", 8);

TEST(TString, BufferAndViewForms)
    {
    TStringBuffer<256> tmpBuffer;
    EXPECT_EQ(0, tmpBuffer.ByteLength());
    EXPECT_EQ(256, tmpBuffer.Capacity());
    EXPECT_EQ(0u, tmpBuffer.Type() & TString::KViewBit);
    // The text lives inside the object.
    EXPECT_GE(tmpBuffer.Ptr(), reinterpret_cast<char*>(&tmpBuffer));
    EXPECT_LT(tmpBuffer.Ptr(), reinterpret_cast<char*>(&tmpBuffer) + sizeof(tmpBuffer));
    EXPECT_LE(tmpBuffer.Ptr() + 256, reinterpret_cast<char*>(&tmpBuffer) + sizeof(tmpBuffer));

    const char* tmpText = "hello";
    TString tmpView(tmpText);
    EXPECT_EQ(5, tmpView.ByteLength());
    // A view of plain text has no spare room: its capacity is the text's own length.
    EXPECT_EQ(5, tmpView.Capacity());
    EXPECT_EQ(tmpText, tmpView.Ptr());
    EXPECT_NE(0u, tmpView.Type() & TString::KViewBit);

    Fill(tmpBuffer, "abc");
    TString tmpCopy(tmpBuffer); // copying makes a view of the same text
    EXPECT_EQ(tmpBuffer.Ptr(), tmpCopy.Ptr());
    EXPECT_EQ(3, tmpCopy.ByteLength());
    // The view takes over the buffer's full capacity, not just the 3 bytes in use.
    EXPECT_EQ(256, tmpCopy.Capacity());

    // A null text counts as empty, and ZeroTerminatedPtr still returns a readable empty text for
    // it.
    TString tmpNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(0, tmpNull.ByteLength());
    EXPECT_STREQ("", tmpNull.ZeroTerminatedPtr());
    }

TEST(TString, ToIntTable)
    {
    // Blanks and tabs in front are skipped, a sign is taken, and digits are read up to the first
    // other character, so "  12 3" gives 12. Without a digit the result is 0, as for "-".
    const struct
        {
        const char* iText;
        int iValue;
        } KCases[] = {
            {" \t-42abc", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"-", 0},
            {"  12 3", 12}, {"007", 7}, {"2147483647", 2147483647},
            {"2147483648", static_cast<int>(0x80000000u)}, // 32-bit wrap, no check
            {"-2147483648", static_cast<int>(0x80000000u)},
        };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iValue, TString(tmpCase.iText).ToInt()) << tmpCase.iText;
        EXPECT_EQ(tmpCase.iValue, TString::TextToInt(tmpCase.iText)) << tmpCase.iText;
        }
    // Only the string's own bytes count, not what follows them.
    EXPECT_EQ(12, TString("12345", 2).ToInt());
    EXPECT_EQ(0, TString::TextToInt(nullptr));
    }

TEST(TString, AppendCharStopsAtCapacityAndZeroTerminateCuts)
    {
    TGuarded<8> tmpGuarded;
    TString& tmpString = tmpGuarded.iString;
    Fill(tmpGuarded.iString, "abcdef");
    tmpString.AppendChar('g');
    tmpString.AppendChar('h');
    // The 8 bytes are full once 'h' is in, so 'i' is dropped.
    tmpString.AppendChar('i');
    EXPECT_EQ("abcdefgh", Bytes(tmpString));
    // The zero byte needs a place within the 8 bytes, so 'h' gives way and the length falls to 7.
    char* tmpText = tmpString.ZeroTerminate();
    EXPECT_STREQ("abcdefg", tmpText);
    EXPECT_EQ(7, tmpString.ByteLength());
    EXPECT_TRUE(tmpGuarded.GuardIntact());
    }

TEST(TString, ToWideTable)
    {
    // The marker takes two of the 8 bytes, which leaves (8 - 2) / 2 = 3 characters. That is why
    // "abcd" loses its d.
    const struct
        {
        const char* iText;
        std::string iWide;
        int iLength;
        int iMaxLength;
        } KCases[] = {
            {"ab", std::string(">>a!b!"), 2, 3},
            {"abcd", std::string(">>a!b!c!"), 3, 3}, // what does not fit is dropped
            {"", std::string(">>"), 0, 3},            // an empty wide string
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        Fill(tmpGuarded.iString, tmpCase.iText);
        tmpGuarded.iString.ToWide();
        EXPECT_EQ(tmpCase.iWide, Bytes(tmpGuarded.iString)) << tmpCase.iText;
        EXPECT_TRUE(tmpGuarded.iString.IsWide());
        EXPECT_EQ(tmpCase.iLength, tmpGuarded.iString.Length());
        EXPECT_EQ(tmpCase.iMaxLength, tmpGuarded.iString.MaxLength());
        EXPECT_TRUE(tmpGuarded.GuardIntact());
        // Already wide: unchanged.
        tmpGuarded.iString.ToWide();
        EXPECT_EQ(tmpCase.iWide, Bytes(tmpGuarded.iString));
        }
    }

TEST(TString, ToWideBelowTwoBytesOfCapacityWritesNothing)
    {
    // The marker alone needs two bytes, so with a capacity of 1 the text stays narrow.
    TGuarded<1> tmpGuarded;
    Fill(tmpGuarded.iString, "a");
    tmpGuarded.iString.ToWide();
    EXPECT_EQ("a", Bytes(tmpGuarded.iString));
    EXPECT_TRUE(tmpGuarded.GuardIntact());

    TString tmpEmptyView("");
    // The view points straight at a string literal, where a write is undefined behaviour, so its
    // capacity of 0 has to stop both calls from storing anything.
    tmpEmptyView.ToWide();
    EXPECT_EQ(0, tmpEmptyView.ByteLength());
    EXPECT_STREQ("", tmpEmptyView.ZeroTerminate()); // capacity 0: nothing stored
    }

TEST(TString, WidenTextInPlace)
    {
    char tmpText[16] = "xyz";
    // Three characters need 2 + 2 * 3 = 8 bytes. The result lies over its own source: 'x' moves to
    // byte 2, where 'z' stood, so the expected text also proves that no character is overwritten
    // before it is read.
    EXPECT_EQ(8, WidenText(tmpText, 3, 16));
    EXPECT_EQ(std::string(">>x!y!z!"), std::string(tmpText, 8));
    // Already wide: left alone.
    EXPECT_EQ(8, WidenText(tmpText, 8, 16));
    EXPECT_EQ(std::string(">>x!y!z!"), std::string(tmpText, 8));
    char tmpSmall[8] = "abcdefg";
    EXPECT_EQ(6, WidenText(tmpSmall, 7, 7)); // (7 - 2) / 2 = 2 characters kept
    EXPECT_EQ(std::string(">>a!b!"), std::string(tmpSmall, 6));
    }

TEST(TString, CharAtReadsPairs)
    {
    TStringBuffer<16> tmpString;
    // The length is given because of the zero byte inside. After the marker come three pairs and a
    // lone z, which is half a pair and does not count: (9 - 2) / 2 = 3.
    Fill(tmpString, std::string(">>A!\x00\x05\x41\x02z", 9));
    ASSERT_TRUE(tmpString.IsWide());
    EXPECT_EQ(3, tmpString.Length());
    // The low byte comes first, so 41 02 reads as 0x241, while a second byte of '!' marks a plain
    // character and A! reads as 'A'. The pair starting with a zero byte reads as 0, the same value
    // as an index past the end.
    const int KExpected[] = {'A', 0, 0x41 + 256 * 2, 0, 0};
    for (int tmpIndex = 0; tmpIndex < 5; ++tmpIndex)
        {
        EXPECT_EQ(KExpected[tmpIndex], tmpString.CharAt(tmpIndex)) << tmpIndex;
        }
    EXPECT_EQ(0, tmpString.CharAt(-1));

    TStringBuffer<8> tmpNarrow;
    Fill(tmpNarrow, "\x80z");
    EXPECT_EQ(0x80, tmpNarrow.CharAt(0)); // bytes read unsigned
    EXPECT_EQ(0, tmpNarrow.CharAt(-3));   // outside the string reads as 0
    EXPECT_EQ(0, tmpNarrow.CharAt(2));
    }

TEST(TString, CompareTable)
    {
    // The result is exactly -1, 0 or 1. Bytes rank as unsigned, so 0x80 comes after 0x7F, and when
    // one text is the beginning of the other the shorter comes first.
    const struct
        {
        std::string iLeft;
        std::string iRight;
        int iResult;
        } KCases[] = {
            {"abc", "abd", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"ab", "abc", -1},
            {"\x80", "\x7F", 1}, {"", "", 0}, {"", "a", -1},
            {">>a!b!c!", "abc", 0},  // wide and narrow: character by character
            {">>a!b!", "abc", -1},
            {">>a!\x01\x01", "az", 1}, // 0x101 > 'z'
        };
    for (const auto& tmpCase : KCases)
        {
        TString tmpLeft(tmpCase.iLeft.data(), static_cast<int>(tmpCase.iLeft.size()));
        TString tmpRight(tmpCase.iRight.data(), static_cast<int>(tmpCase.iRight.size()));
        EXPECT_EQ(tmpCase.iResult, tmpLeft.Compare(tmpRight)) << tmpCase.iLeft << " vs " << tmpCase.iRight;
        // Swapping the sides has to flip the sign, which also runs each mixed pair with the wide
        // text on the other side.
        EXPECT_EQ(-tmpCase.iResult, tmpRight.Compare(tmpLeft)) << tmpCase.iRight << " vs " << tmpCase.iLeft;
        }
    }

TEST(TString, SetLengthTable)
    {
    // The length is set in characters, not bytes: 1 in a wide string gives 2 * 1 + 2 = 4 bytes. In
    // 32 bits, 2 * 0x7fffffff + 2 would wrap to 0, yet the last row expects the full capacity. A
    // negative count empties the string.
    const struct
        {
        std::string iStart;
        int iSet;
        int iByteLength;
        } KCases[] = {
            {"abc", 2, 2}, {"abc", 20, 8}, {"abc", 0, 0}, {"abc", -4, 0},
            {">>a!b!", 5, 8},  // 2 * 5 + 2 = 12, cut to the capacity
            {">>a!b!", 1, 4},
            {">>a!b!", 0x7fffffff, 8},
        };
    for (const auto& tmpCase : KCases)
        {
        TStringBuffer<8> tmpString;
        Fill(tmpString, tmpCase.iStart);
        tmpString.SetLength(tmpCase.iSet);
        EXPECT_EQ(tmpCase.iByteLength, tmpString.ByteLength()) << tmpCase.iStart << " " << tmpCase.iSet;
        }
    }

TEST(TString, CopyTable)
    {
    const struct
        {
        std::string iSource;
        bool iSourceIsView;
        std::string iResult;
        } KCases[] = {
            {"abcdefghij", false, "abcdefgh"},  // cut to the capacity
            {"", false, ""},
            {">>a!b!", false, ">>a!b!"},
            {">>a!b!c!d!", false, ">>a!b!c!"},
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        TString tmpSource(tmpCase.iSource.data(), static_cast<int>(tmpCase.iSource.size()));
        tmpGuarded.iString.Copy(tmpSource);
        EXPECT_EQ(tmpCase.iResult, Bytes(tmpGuarded.iString)) << tmpCase.iSource;
        EXPECT_TRUE(tmpGuarded.GuardIntact());
        }

    // Overlapping copy within one buffer.
    TStringBuffer<16> tmpString;
    Fill(tmpString, "0123456789");
    // Source and target share bytes 2 to 4, so the copy must not overwrite a byte it has yet to
    // read.
    tmpString.Copy(tmpString.Ptr() + 2, 5);
    EXPECT_EQ("23456", Bytes(tmpString));

    // A wide copy into an odd capacity keeps whole characters only.
    TStringBuffer<7> tmpOdd;
    // The marker and two pairs take 6 of the 7 bytes, and the last byte stays unused because half
    // a pair is no character.
    tmpOdd.Copy(TString(">>a!b!c!"));
    EXPECT_EQ(">>a!b!", Bytes(tmpOdd));
    tmpOdd.AppendChar('x'); // no room for another pair
    EXPECT_EQ(">>a!b!", Bytes(tmpOdd));
    }

TEST(TString, AppendTable)
    {
    // A wide source first widens narrow text and then adds its pairs without its marker: "a"
    // becomes ">>a!", then b! follows. Widening "abcd" would take 10 bytes, so d is lost before x
    // is even considered.
    const struct
        {
        std::string iStart;
        std::string iAdded;
        std::string iResult;
        } KCases[] = {
            {"abc", "de", "abcde"},
            {"abcdef", "ghij", "abcdefgh"},       // narrow: cut to the free capacity
            {"a", ">>b!", ">>a!b!"},              // a wide source widens the target
            {"", ">>b!c!d!e!", ">>b!c!d!"},
            {">>a!", "bcd", ">>a!b!c!"},          // narrow source widened pair by pair
            {">>a!", ">>b!c!d!", ">>a!b!c!"},     // wide onto wide, whole pairs only
            {"abcd", ">>x!", ">>a!b!c!"},         // widening leaves no room
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        Fill(tmpGuarded.iString, tmpCase.iStart);
        tmpGuarded.iString.Append(tmpCase.iAdded.data(), static_cast<int>(tmpCase.iAdded.size()));
        EXPECT_EQ(tmpCase.iResult, Bytes(tmpGuarded.iString)) << tmpCase.iStart << " + " << tmpCase.iAdded;
        EXPECT_TRUE(tmpGuarded.GuardIntact());

        // The TString form gives the same result.
        TGuarded<8> tmpOther;
        Fill(tmpOther.iString, tmpCase.iStart);
        tmpOther.iString.Append(TString(tmpCase.iAdded.data(), static_cast<int>(tmpCase.iAdded.size())));
        EXPECT_EQ(tmpCase.iResult, Bytes(tmpOther.iString)) << tmpCase.iStart << " + TString " << tmpCase.iAdded;
        EXPECT_TRUE(tmpOther.GuardIntact());
        }

    TStringBuffer<8> tmpString;
    Fill(tmpString, "ab");
    // A null source or a negative count leaves the string as it was.
    tmpString.Append(nullptr, 4);
    tmpString.Append("cd", -1);
    EXPECT_EQ("ab", Bytes(tmpString));
    }

TEST(TString, AppendCharTable)
    {
    // A value whose high byte is '!' (0x21) is a plain character in pair form, so 0x2141 is stored
    // as 'A' and the text stays narrow. In the last row widening comes first and is not undone
    // when the new character finds no room, so d to h are gone as well.
    const struct
        {
        std::string iStart;
        unsigned int iChar;
        std::string iResult;
        } KCases[] = {
            {"ab", 'c', "abc"},
            {"ab", 0x2141, "abA"},                          // pair form reduced to its byte
            {"ab", 0x0142, std::string(">>a!b!\x42\x01", 8)}, // >= 256 widens the target
            {">>a!", 'b', ">>a!b!"},
            {">>a!b!c!", 'd', ">>a!b!c!"},                  // no room for a pair
            {"abcdefgh", 0x0142, ">>a!b!c!"},               // widened; no room left for it
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        Fill(tmpGuarded.iString, tmpCase.iStart);
        tmpGuarded.iString.AppendChar(tmpCase.iChar);
        EXPECT_EQ(tmpCase.iResult, Bytes(tmpGuarded.iString)) << tmpCase.iStart << " + " << tmpCase.iChar;
        EXPECT_TRUE(tmpGuarded.GuardIntact());
        }
    }

TEST(TString, InsertTable)
    {
    // The index counts characters, also in wide text, and may equal the length, which appends. The
    // insertion is cut, never the tail: "abcdef" has 2 bytes free, so only xy of "xyz" goes in. A
    // wide insertion into narrow text widens the target first, so "ad" becomes ">>a!d!" before b!
    // is placed.
    const struct
        {
        std::string iStart;
        int iIndex;
        std::string iInserted;
        std::string iResult;
        } KCases[] = {
            {"ad", 1, "bc", "abcd"},
            {"ab", 0, "xy", "xyab"},
            {"ab", 2, "xy", "abxy"},
            {"abcdef", 1, "xyz", "axybcdef"},       // only what fits goes in, the tail stays
            {"abcdefgh", 1, "x", "abcdefgh"},       // full: unchanged
            {">>a!d!", 1, "bc", ">>a!b!d!"},        // narrow into wide, widened; c does not fit
            {">>a!", 1, "bc", ">>a!b!c!"},
            {"ad", 1, ">>b!", ">>a!b!d!"},          // wide into narrow widens the target
            {"ab", -1, "x", "ab"},                  // index outside: nothing inserted
            {"ab", 3, "x", "ab"},
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        Fill(tmpGuarded.iString, tmpCase.iStart);
        TString tmpInserted(tmpCase.iInserted.data(), static_cast<int>(tmpCase.iInserted.size()));
        tmpGuarded.iString.Insert(tmpCase.iIndex, tmpInserted);
        EXPECT_EQ(tmpCase.iResult, Bytes(tmpGuarded.iString))
            << tmpCase.iStart << " @" << tmpCase.iIndex << " " << tmpCase.iInserted;
        EXPECT_TRUE(tmpGuarded.GuardIntact());
        }
    }

TEST(TString, ZeroTerminatedPtrTable)
    {
    const struct
        {
        std::string iStart;
        std::string iResult;
        int iByteLength;
        } KCases[] = {
            {"abc", "abc", 3},
            {"abcdefgh", "abcdefg", 7},   // full: cut to make room for the zero byte
            {">>a!b!c!", ">>a!b!", 6},   // wide, capacity - 1 odd: no half character
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpGuarded;
        Fill(tmpGuarded.iString, tmpCase.iStart);
        EXPECT_STREQ(tmpCase.iResult.c_str(), tmpGuarded.iString.ZeroTerminatedPtr());
        // The call shortens the string itself when it is full, so the length is checked after it.
        EXPECT_EQ(tmpCase.iByteLength, tmpGuarded.iString.ByteLength());
        EXPECT_TRUE(tmpGuarded.GuardIntact());
        }

    // An empty string gives a shared empty text and stores nothing.
    TStringBuffer<8> tmpEmpty;
    tmpEmpty.Ptr()[0] = 'q';
    EXPECT_STREQ("", tmpEmpty.ZeroTerminatedPtr());
    EXPECT_EQ('q', tmpEmpty.Ptr()[0]);
    }

TEST(TString, WideZeroTerminateKeepsWholePairs)
    {
    TStringBuffer<8> tmpString;
    Fill(tmpString, ">>a!b!c!");
    tmpString.ZeroTerminate();
    EXPECT_EQ(">>a!b!", Bytes(tmpString));
    // Of the 7 bytes left beside the zero byte only 6 form the marker and whole pairs, so the zero
    // byte lands at 6.
    EXPECT_EQ(0, tmpString.Ptr()[6]);
    }

TEST(TString, LeftAndRightViews)
    {
    const char tmpText[] = "abcd";
    TString tmpNarrow(tmpText);
    // Counts are limited to the text: too large a count gives the whole of it, a negative one
    // gives nothing.
    const struct
        {
        bool iLeft;
        int iCount;
        std::string iBytes;
        } KNarrowCases[] = {
            {true, 10, "abcd"}, {true, 2, "ab"}, {true, 0, ""}, {true, -3, ""},
            {false, 2, "cd"}, {false, 10, "abcd"}, {false, -3, ""},
        };
    for (const auto& tmpCase : KNarrowCases)
        {
        TString tmpView = tmpCase.iLeft ? tmpNarrow.Left(tmpCase.iCount) : tmpNarrow.Right(tmpCase.iCount);
        EXPECT_EQ(tmpCase.iBytes, Bytes(tmpView)) << tmpCase.iLeft << " " << tmpCase.iCount;
        // With capacity equal to length, a view cannot grow into the text that surrounds it.
        EXPECT_EQ(tmpView.ByteLength(), tmpView.Capacity());
        EXPECT_NE(0u, tmpView.Type() & TString::KViewBit);
        }

    TStringBuffer<8> tmpWide;
    Fill(tmpWide, "abcd");
    // Only three pairs fit, so d is dropped and the text equals KWideAbc.
    tmpWide.ToWide();
    ASSERT_EQ(KWideAbc, Bytes(tmpWide));

    TString tmpLeft = tmpWide.Left(1);
    EXPECT_EQ(">>a!", Bytes(tmpLeft));
    EXPECT_EQ(1, tmpLeft.Length());
    EXPECT_EQ(KWideAbc, Bytes(tmpWide.Left(7)));

    // A wide view needs two bytes ahead of its characters, but writing a marker there would damage
    // the original. It therefore starts one pair early: the last two characters begin at byte 4,
    // the view at byte 2. The wide bit in the type, not the bytes, then tells that it is wide, and
    // its length is (6 - 2) / 2 = 2.
    TString tmpRight = tmpWide.Right(2);
    EXPECT_EQ("a!b!c!", Bytes(tmpRight)); // a!: the stand-in marker pair
    EXPECT_EQ(tmpWide.Ptr() + 2, tmpRight.Ptr());
    EXPECT_NE(0u, tmpRight.Type() & TString::KWideBit);
    EXPECT_EQ(2, tmpRight.Length());
    EXPECT_EQ('b', tmpRight.CharAt(0));
    EXPECT_EQ('c', tmpRight.CharAt(1));
    TStringBuffer<8> tmpCopy;
    tmpCopy.Copy(tmpRight);
    EXPECT_EQ(">>b!c!", Bytes(tmpCopy));

    // Three characters begin at byte 2, so starting one pair early reaches the real marker at byte
    // 0.
    EXPECT_EQ(KWideAbc, Bytes(tmpWide.Right(3))); // the whole string
    EXPECT_EQ("", Bytes(tmpWide.Right(0)));

    // Appending the view appends its characters only.
    TStringBuffer<16> tmpTarget;
    Fill(tmpTarget, "x");
    tmpTarget.Append(tmpRight);
    EXPECT_EQ(">>x!b!c!", Bytes(tmpTarget));
    }

TEST(TString, CStringHelpers)
    {
    EXPECT_EQ(3, TextLength("abc"));
    EXPECT_EQ(0, TextLength(nullptr));
    EXPECT_GT(TextCompare("\x80", "\x7F"), 0);
    EXPECT_LT(TextCompare("ab", "abc"), 0);
    EXPECT_EQ(0, TextCompare("ab", "ab"));

    char tmpBuffer[16];
    EXPECT_EQ(tmpBuffer, TextCopy(tmpBuffer, "abc"));
    char* tmpOldEnd = TextAppend(tmpBuffer, "de");
    EXPECT_EQ(tmpBuffer + 3, tmpOldEnd);
    EXPECT_STREQ("abcde", tmpBuffer);
    EXPECT_STREQ("de", tmpOldEnd);

    const struct
        {
        const char* iText;
        const char* iSuffix;
        bool iResult;
        } KSuffixCases[] = {
            {"file.message", ".message", true}, {"file.finished", ".message", false},
            {"ge", ".message", false}, {"abc", "", true}, {"abc", "abc", true},
        };
    for (const auto& tmpCase : KSuffixCases)
        {
        EXPECT_EQ(tmpCase.iResult, TextEndsWith(tmpCase.iText, tmpCase.iSuffix)) << tmpCase.iText;
        }

    unsigned char* tmpMemory = static_cast<unsigned char*>(AllocZeroed(64));
    ASSERT_NE(nullptr, tmpMemory);
    for (int tmpIndex = 0; tmpIndex < 64; ++tmpIndex)
        {
        ASSERT_EQ(0, tmpMemory[tmpIndex]);
        }
    FreeMemory(tmpMemory);
    }

// The plain copy and join write what snprintf's "%s" writes at every size,
// the same text cut at the same place, and nothing past the buffer.
TEST(TString, CopyAndJoinCutAsSnprintfDoes)
    {
    const char* const KParts[] = {"AddPoiV01|", "", "Roadwatchcameras", "|-12745|", "Gatso 30 mph"};
    const int KCount = static_cast<int>(sizeof(KParts) / sizeof(KParts[0]));
    for (int tmpSize = 1; tmpSize <= 48; ++tmpSize)
        {
        char tmpExpected[64];
        const int tmpFull = snprintf(tmpExpected, static_cast<size_t>(tmpSize), "%s%s%s%s%s", KParts[0], KParts[1],
                                     KParts[2], KParts[3], KParts[4]);
        char tmpJoined[64];
        memset(tmpJoined, '#', sizeof(tmpJoined));
        const int tmpLength = TextJoin(tmpJoined, tmpSize, KParts, KCount);
        EXPECT_STREQ(tmpExpected, tmpJoined) << tmpSize;
        EXPECT_EQ(tmpFull < tmpSize ? tmpFull : tmpSize - 1, tmpLength) << tmpSize;
        EXPECT_EQ('#', tmpJoined[tmpSize]) << tmpSize;

        snprintf(tmpExpected, static_cast<size_t>(tmpSize), "%s", KParts[2]);
        memset(tmpJoined, '#', sizeof(tmpJoined));
        EXPECT_EQ(static_cast<int>(strlen(tmpExpected)), TextCopyCut(tmpJoined, tmpSize, KParts[2]));
        EXPECT_STREQ(tmpExpected, tmpJoined) << tmpSize;
        EXPECT_EQ('#', tmpJoined[tmpSize]) << tmpSize;
        }
    char tmpUntouched[4] = {'x', 'y', 'z', '\0'};
    EXPECT_EQ(0, TextCopyCut(tmpUntouched, 0, "abc"));
    EXPECT_STREQ("xyz", tmpUntouched);
    EXPECT_EQ(0, TextCopyCut(tmpUntouched, sizeof(tmpUntouched), nullptr));
    EXPECT_STREQ("", tmpUntouched);
    }

// Format writes what vsnprintf writes, cut so that the zero byte fits and a
// wide result keeps whole pairs; nothing lands past the capacity.
TEST(TString, FormatTable)
    {
    const struct
        {
        const char* iFormat;
        const char* iArgument;
        const char* iExpected;
        } KCases[] = {
            {"%s.x", "abc", "abc.x"},
            {"%s", "abcdefghij", "abcdefg"},   // cut to the capacity less the zero byte
            {"%s", ">>a!b!c!d!", ">>a!b!"},    // wide: no half pair at the end
            {"x%s", ">>a!", "x>>a!"},         // arguments copied byte for byte
            {"%5.2s|", "abc", "   ab|"},       // printf's flags, width and precision
        };
    for (const auto& tmpCase : KCases)
        {
        TGuarded<8> tmpSmall;
        tmpSmall.iString.Format(tmpCase.iFormat, tmpCase.iArgument, tmpCase.iArgument);
        EXPECT_EQ(std::string(tmpCase.iExpected), Bytes(tmpSmall.iString)) << tmpCase.iFormat;
        EXPECT_EQ(0, tmpSmall.iString.Ptr()[tmpSmall.iString.ByteLength()]);
        EXPECT_TRUE(tmpSmall.GuardIntact()) << tmpCase.iFormat;
        }

    TStringBuffer<64> tmpName;
    tmpName.Format("%s.%s.%u.%u.message", "Fieldmark", "TomTomNavigationServer", 1234u, 7u);
    EXPECT_EQ(std::string("Fieldmark.TomTomNavigationServer.1234.7.message"), Bytes(tmpName));
    tmpName.Format("%-3d|%x|%+d|%05d", 42, 255u, 7, -12);
    EXPECT_EQ(std::string("42 |ff|+7|-0012"), Bytes(tmpName));
    }

TEST(TString, FormatIntoNoRoomWritesNothing)
    {
    char tmpText[4] = {'x', 'y', 'z', 0};
    TString tmpEmptyView(tmpText, 0);
    tmpEmptyView.Format("%s", "abc");
    EXPECT_EQ(0, tmpEmptyView.ByteLength());
    EXPECT_EQ('x', tmpText[0]);

    TStringBuffer<8> tmpBuffer;
    Fill(tmpBuffer, ">>a!");
    tmpBuffer.Format("%s", "q");
    EXPECT_EQ(std::string("q"), Bytes(tmpBuffer));
    EXPECT_FALSE(tmpBuffer.IsWide());
    }
}
