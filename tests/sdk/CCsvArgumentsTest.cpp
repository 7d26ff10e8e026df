/*
 * Exercises a list of text fields held in one buffer. Text gets in either through Append, which
 * puts the separator after each field, or by filling Buffer() directly as a file read would; Parse
 * then splits it, and Count and Get give the result. Several tests sit on the limits where the
 * text buffer or the field table leaves its inline storage for the heap, and on the way back.
 */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "sdk/CCsvArguments.h"

namespace
{
// Fills the list's buffer with aText, as a file read does, then parses it.
void ParseText(CCsvArguments& aList, const std::string& aText)
    {
    // The + 1 is the terminating NUL, so the longest text that fits inline has KInlineBufferSize -
    // 1 characters.
    if (aText.size() + 1 > static_cast<size_t>(CCsvArguments::KInlineBufferSize))
        {
        // Allocate has to come before Buffer() is asked for, because it replaces the buffer. A
        // failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(1, aList.Allocate(static_cast<int>(aText.size()) + 1));
        }
    memcpy(aList.Buffer(), aText.c_str(), aText.size() + 1);
    aList.Parse();
    }

// Builds aCount fields that each end in a separator, so Parse should count exactly aCount: 2 gives
// "f0|f1|".
std::string Separators(int aCount)
    {
    std::string tmpText;
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        tmpText += "f" + std::to_string(tmpIndex) + "|";
        }
    return tmpText;
    }
}

TEST(CCsvArgumentsTest, AppendBuildsSeparatedTextAndParsesBack)
    {
    CCsvArguments tmpList('|');
    // The result is the text length up to the separator just added: 1 for "0", then 2 + 11 = 13,
    // then 14 + 2 = 16.
    EXPECT_EQ(1, tmpList.Append("0"));
    EXPECT_EQ(13, tmpList.Append("Main Street"));
    EXPECT_EQ(16, tmpList.Append("12"));
    EXPECT_STREQ("0|Main Street|12|", tmpList.Buffer());
    tmpList.Parse();
    ASSERT_EQ(3, tmpList.Count());
    EXPECT_STREQ("0", tmpList.Get(0));
    EXPECT_STREQ("Main Street", tmpList.Get(1));
    EXPECT_STREQ("12", tmpList.Get(2));
    }

TEST(CCsvArgumentsTest, ParseCountsSeparatedFieldsOnly)
    {
    struct TCase
        {
        const char* iText;
        int iCount;
        const char* iFirst;
        const char* iLast;
        };
    // A field counts only once a separator follows it. "0|abc" therefore has one field and drops
    // "abc", while "a||b|" keeps its empty middle field and has three.
    const TCase KCases[] = {
        {"", 0, nullptr, nullptr},
        {"|", 1, "", ""},
        {"0|abc", 1, "0", "0"},
        {"a||b|", 3, "a", "b"},
        {"AddPoiV01|a|b|", 3, "AddPoiV01", "b"},
        {"no separator", 0, nullptr, nullptr},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iText);
        CCsvArguments tmpList('|');
        ParseText(tmpList, tmpCase.iText);
        ASSERT_EQ(tmpCase.iCount, tmpList.Count());
        if (tmpCase.iCount > 0)
            {
            EXPECT_STREQ(tmpCase.iFirst, tmpList.Get(0));
            EXPECT_STREQ(tmpCase.iLast, tmpList.Get(tmpCase.iCount - 1));
            }
        EXPECT_EQ(nullptr, tmpList.Get(-1));
        EXPECT_EQ(nullptr, tmpList.Get(tmpCase.iCount));
        }
    }

TEST(CCsvArgumentsTest, LongFieldListsMoveToAHeapTable)
    {
    // 30 fields are the most that the inline table takes and 31 the first count that needs the
    // heap; 200 lies well past the limit.
    for (int tmpFields : {30, 31, 200})
        {
        SCOPED_TRACE(tmpFields);
        CCsvArguments tmpList('|');
        ParseText(tmpList, Separators(tmpFields));
        ASSERT_EQ(tmpFields, tmpList.Count());
        EXPECT_EQ(tmpFields >= 31, tmpList.HasHeapFields());
        for (int tmpIndex = 0; tmpIndex < tmpFields; ++tmpIndex)
            {
            EXPECT_EQ("f" + std::to_string(tmpIndex), tmpList.Get(tmpIndex));
            }
        EXPECT_EQ(nullptr, tmpList.Get(tmpFields));
        }
    }

TEST(CCsvArgumentsTest, AppendGrowsToHeapAt1023CharactersThenInSteps)
    {
    CCsvArguments tmpList('|');
    // 1021 + 1 separator: 1022 characters, still inline.
    tmpList.Append(std::string(1021, 'a').c_str());
    EXPECT_EQ(CCsvArguments::KInlineBufferSize, tmpList.BufferSize());
    // 1022 + 1 = 1023 characters together: moves to a 2048-byte heap buffer.
    tmpList.Append("b");
    EXPECT_EQ(2048, tmpList.BufferSize());
    // The text has 1021 + 1 + 1 + 1 = 1024 characters so far; 1100 more and a separator make 2125,
    // too many for 2048 bytes, so the buffer grows by another 1024.
    tmpList.Append(std::string(1100, 'c').c_str());
    EXPECT_EQ(3072, tmpList.BufferSize());
    const std::string tmpExpected = std::string(1021, 'a') + "|b|" + std::string(1100, 'c') + "|";
    EXPECT_EQ(tmpExpected, tmpList.Buffer());
    }

TEST(CCsvArgumentsTest, OneLongAppendKeepsTheWholeText)
    {
    CCsvArguments tmpList('|');
    const std::string tmpText(5000, 'x');
    EXPECT_EQ(5000, tmpList.Append(tmpText.c_str()));
    EXPECT_EQ(tmpText + "|", tmpList.Buffer());
    // 5000 characters, the separator and the NUL need 5002 bytes, more than a single growth step
    // provides.
    EXPECT_GE(tmpList.BufferSize(), 5002);
    tmpList.Parse();
    ASSERT_EQ(1, tmpList.Count());
    EXPECT_EQ(tmpText, tmpList.Get(0));
    }

TEST(CCsvArgumentsTest, ResetReturnsToTheEmptyInlineText)
    {
    CCsvArguments tmpList('|');
    // 3000 characters force a heap buffer, so Reset has something to give up.
    tmpList.Append(std::string(3000, 'x').c_str());
    tmpList.Parse();
    tmpList.Reset();
    EXPECT_STREQ("", tmpList.Buffer());
    EXPECT_EQ(CCsvArguments::KInlineBufferSize, tmpList.BufferSize());
    EXPECT_EQ(0, tmpList.Count());
    EXPECT_EQ(nullptr, tmpList.Get(0));
    }

TEST(CCsvArgumentsTest, AllocateGivesAnExactHeapBuffer)
    {
    CCsvArguments tmpList('|');
    tmpList.Append("old");
    ASSERT_EQ(1, tmpList.Allocate(3001));
    EXPECT_EQ(3001, tmpList.BufferSize());
    EXPECT_EQ(0, tmpList.Count());
    // A size of 0 is refused with 0, yet Buffer() must still give a readable empty string.
    EXPECT_EQ(0, tmpList.Allocate(0));
    EXPECT_STREQ("", tmpList.Buffer());
    }

TEST(CCsvArgumentsTest, ParsingTwiceDoesNotLoseTheHeapTable)
    {
    // Under the sanitizers a leaked or reused field table shows here.
    CCsvArguments tmpList('|');
    ParseText(tmpList, Separators(40));
    ASSERT_EQ(40, tmpList.Count());
    // The first Parse uses up the separators in the buffer, so a second one finds no fields and
    // must also let go of the heap table that 40 fields needed.
    tmpList.Parse();
    EXPECT_EQ(0, tmpList.Count());
    EXPECT_FALSE(tmpList.HasHeapFields());
    }
