#include <gtest/gtest.h>

#include <limits.h>
#include <stdarg.h>
#include <string.h>

#include <string>

#include "lib/FormatText.h"
#include "lib/TString.h"

namespace
{
const int KGuardSize = 16;
const unsigned char KGuardByte = 0xA5;

// Formats into a buffer of aSize bytes followed by guard bytes; checks the
// result, the zero byte and that nothing was written past the buffer.
// The format is taken as a plain pointer so that deliberately odd formats
// pass the compiler's format check.
std::string Formatted(int aSize, const char* aFormat, ...)
    {
    unsigned char tmpMemory[256 + KGuardSize];
    memset(tmpMemory, KGuardByte, sizeof(tmpMemory));
    char* tmpBuffer = reinterpret_cast<char*>(tmpMemory);
    va_list tmpArguments;
    va_start(tmpArguments, aFormat);
    const int tmpCount = FormatTextV(tmpBuffer, aSize, aFormat, tmpArguments);
    va_end(tmpArguments);
    for (int tmpIndex = aSize; tmpIndex < aSize + KGuardSize; ++tmpIndex)
        {
        EXPECT_EQ(KGuardByte, tmpMemory[tmpIndex]) << "written past the buffer at " << tmpIndex;
        }
    if (aSize <= 0)
        {
        EXPECT_EQ(0, tmpCount);
        return std::string();
        }
    EXPECT_GE(tmpCount, 0);
    EXPECT_LE(tmpCount, aSize - 1);
    EXPECT_EQ(0, tmpBuffer[tmpCount]) << "no zero byte after the text";
    return std::string(tmpBuffer, static_cast<size_t>(tmpCount));
    }

struct TFormatCase
    {
    std::string iGot;
    std::string iExpected;
    };

TEST(FormatText, NarrowDirectivesTable)
    {
    const char* KNumbers = "%s.%s.%u.%u.message";
    const TFormatCase KCases[] = {
        {Formatted(64, KNumbers, "a", "b", 7u, 12u), "a.b.7.12.message"},
        {Formatted(64, "data%02d.chk", 7), "data07.chk"},
        {Formatted(64, "data%d.chk", 12), "data12.chk"},
        {Formatted(64, "%5d", -42), "-   42"},           // the width counts digits only
        {Formatted(64, "%05d", -42), "-00042"},         // '0' flag: next character is the width
        {Formatted(64, "%+d", 5), "+5"},
        {Formatted(64, "%+d", 0), "+0"},
        {Formatted(64, "%+d", -5), "-5"},
        {Formatted(64, "%d", INT_MIN), "-2147483648"},
        {Formatted(64, "%u", 4294967295u), "4294967295"},
        {Formatted(64, "%+u", 3u), "3"},
        {Formatted(64, "%x", 255), "FF"},
        {Formatted(64, "%X", 0x1a2b), "1A2B"},
        {Formatted(64, "%x", -1), "-1"},
        {Formatted(64, "%x %d", 16, 16), "10 16"},      // radix back to 10
        {Formatted(64, "%c", 321), "A"},
        {Formatted(64, "%q", 99), "q"},                 // no argument taken
        {Formatted(64, "%q%d", 99), "q99"},
        {Formatted(64, "%%"), "%"},
        {Formatted(64, "%012d", 5), "2d"},              // width 1, then 2 and d as literals
        {Formatted(64, "%-5d", 3), "-5d"},              // no left alignment
        {Formatted(64, "%12d", 7), std::string(11, ' ') + "7"}, // two-digit width
        {Formatted(64, "%123d", 7), "3d"},
        {Formatted(64, "%ld|%hu|%lx", 1, 2u, 255), "1|2|FF"},
        {Formatted(64, "%5s|%3c", "ab", 'z'), "ab|z"},  // width applies to numbers only
        {Formatted(64, "[%s]", static_cast<const char*>(nullptr)), "[]"},
        {Formatted(64, "%0xd", 9), "9"},                // 'x' taken as the width (0)
        {Formatted(64, ""), ""},
    };
    for (const TFormatCase& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iExpected, tmpCase.iGot);
        }
    }

TEST(FormatText, StopsAtTheLimit)
    {
    const TFormatCase KCases[] = {
        {Formatted(5, "abcdefgh"), "abcd"},
        {Formatted(4, "%d", 12345), "123"},
        {Formatted(4, "ab%s", "cdef"), "abc"},
        {Formatted(1, "abc"), ""},
        {Formatted(6, "%9d", 1), "     "},
    };
    for (const TFormatCase& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iExpected, tmpCase.iGot);
        }
    char tmpBuffer[8];
    EXPECT_EQ(4, FormatText(tmpBuffer, 5, "abcdefgh"));
    }

TEST(FormatText, SizeZeroWritesNothing)
    {
    char tmpBuffer[4] = {'x', 'y', 'z', 0};
    EXPECT_EQ(0, FormatText(tmpBuffer, 0, "abc"));
    EXPECT_EQ(0, FormatText(tmpBuffer, -3, "abc"));
    EXPECT_STREQ("xyz", tmpBuffer);
    EXPECT_EQ(0, FormatText(nullptr, 10, "abc"));
    EXPECT_EQ("", Formatted(0, "abc"));
    }

TEST(FormatText, FormatEndingInsideADirectiveStopsAtItsEnd)
    {
    // Each format is copied into an exact-size heap block so that any read past
    // its zero byte is caught by the address sanitizer.
    const struct
        {
        const char* iFormat;
        const char* iExpected;
        } KCases[] = {
            {"abc%", "abc"}, {"abc%+", "abc"}, {"abc%0", "abc"}, {"abc%5", "abc"},
            {"abc%12", "abc"}, {"abc%hl", "abc"}, {"%", ""}, {"x%+0", "x"},
        };
    for (const auto& tmpCase : KCases)
        {
        const size_t tmpSize = strlen(tmpCase.iFormat) + 1;
        char* tmpFormat = new char[tmpSize];
        memcpy(tmpFormat, tmpCase.iFormat, tmpSize);
        EXPECT_EQ(tmpCase.iExpected, Formatted(64, tmpFormat, 1, 2)) << tmpCase.iFormat;
        delete[] tmpFormat;
        }
    }

TEST(FormatText, WideOutputTable)
    {
    const std::string KWideX(">>x!");
    const TFormatCase KCases[] = {
        // A wide argument turns the output wide; the text so far is widened.
        {Formatted(16, " %s", KWideX.c_str()), ">> !x!"},
        {Formatted(16, "a%sb", KWideX.c_str()), ">>a!x!b!"},
        {Formatted(16, "%d%s%d", 1, KWideX.c_str(), 2), ">>1!x!2!"},
        // Narrow arguments in wide output are widened.
        {Formatted(32, "%s%s", KWideX.c_str(), "yz"), ">>x!y!z!"},
        // A wide format: pairs copied as they are, directives read as pairs.
        {Formatted(32, ">>a!%!d!b!", 42), ">>a!4!2!b!"},
        {Formatted(32, ">>\x41\x01%!s!", "q"), ">>\x41\x01q!"},
        // A pair with a zero second byte: read byte by byte from there.
        {Formatted(32, ">>a!b"), ">>a!b!"},
        // The limit is size - 1 rounded down to even: no half pair at the end.
        {Formatted(8, ">>a!b!c!d!"), ">>a!b!"},
        {Formatted(9, ">>a!b!c!d!"), ">>a!b!c!"},
        {Formatted(8, "abcdef%s", KWideX.c_str()), ">>a!b!"}, // widened text cut to fit
        {Formatted(2, "%s", KWideX.c_str()), ""},        // not even the marker fits
        {Formatted(3, "%s", KWideX.c_str()), ">>"},
        // A wide argument ends at its first pair holding a zero byte.
        {Formatted(32, "%s", ">>a!b"), ">>a!"},
    };
    for (const TFormatCase& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iExpected, tmpCase.iGot);
        }
    }

TEST(FormatText, TStringFormat)
    {
    TStringBuffer<256> tmpName;
    tmpName.Format("%s.%s.%u.%u.message", "Fieldmark", "TomTomNavigationServer", 1234u, 7u);
    EXPECT_STREQ("Fieldmark.TomTomNavigationServer.1234.7.message", tmpName.ZeroTerminatedPtr());
    EXPECT_EQ(47, tmpName.Length());

    TStringBuffer<8> tmpSmall;
    tmpSmall.Format("%s", "abcdefghij");
    EXPECT_EQ(7, tmpSmall.ByteLength()); // the zero byte always fits
    EXPECT_EQ(0, tmpSmall.Ptr()[7]);
    EXPECT_EQ(std::string("abcdefg"), std::string(tmpSmall.Ptr(), 7));
    }

TEST(FormatText, IntToTextTable)
    {
    const struct
        {
        int iValue;
        int iRadix;
        const char* iText;
        } KCases[] = {
            {0, 10, "0"}, {42, 10, "42"}, {-42, 10, "-42"}, {INT_MIN, 10, "-2147483648"},
            {INT_MAX, 10, "2147483647"}, {255, 16, "FF"}, {-255, 16, "-FF"}, {5, 2, "101"},
            {35, 36, "Z"}, {INT_MIN, 2, "-10000000000000000000000000000000"},
            {12, 1, "12"}, {12, 99, "12"}, // no such radix: decimal
        };
    for (const auto& tmpCase : KCases)
        {
        char tmpOut[34];
        EXPECT_EQ(tmpOut, IntToText(tmpCase.iValue, tmpOut, tmpCase.iRadix));
        EXPECT_STREQ(tmpCase.iText, tmpOut) << tmpCase.iValue << " radix " << tmpCase.iRadix;
        }
    const struct
        {
        unsigned int iValue;
        int iRadix;
        const char* iText;
        } KUnsignedCases[] = {
            {0u, 10, "0"}, {4294967295u, 10, "4294967295"}, {4294967295u, 16, "FFFFFFFF"},
            {4294967295u, 2, "11111111111111111111111111111111"}, {71u, 36, "1Z"},
        };
    for (const auto& tmpCase : KUnsignedCases)
        {
        char tmpOut[34];
        EXPECT_EQ(tmpOut, UIntToText(tmpCase.iValue, tmpOut, tmpCase.iRadix));
        EXPECT_STREQ(tmpCase.iText, tmpOut) << tmpCase.iValue << " radix " << tmpCase.iRadix;
        }
    }
}
