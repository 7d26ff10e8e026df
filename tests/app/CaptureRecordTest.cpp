/*
 * Writes capture records out as CSV lines, reads them back and compares the two, and checks the
 * rules built on a record: whether it is still pending and whether two records mean the same
 * camera. Most cases start from the one record that Example() builds, turn it into text with
 * Line(), damage that text in one place and hand it to a parser. Three parsers are held against
 * each other: one that is given a length, one that finds the line end inside a larger block, and
 * one that reads just the shape, id and state. Changing Example() therefore shifts the search
 * strings and offsets used throughout the tests.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "CaptureFixture.h"
#include "app/CaptureRecord.h"

namespace
{
// The later tests search its line for pieces such as ",kept,", ",nav,", ",standard," and
// "\"'Gatso", and rely on the id being the single digit 7, so that substr(1) drops exactly the id.
// The blank at the end of the confirmation matters too: that text comes out in quotes, which the
// quote cases need.
TCaptureRecord Example()
    {
    TCaptureRecord tmpRecord = ExampleCapture(7);
    tmpRecord.iKind = ECaptureStandard;
    strcpy(tmpRecord.iPoiName, "Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!");
    strcpy(tmpRecord.iConfirmation, "'Gatso 30 mph' saved ");
    tmpRecord.iTries = 3;
    tmpRecord.iPid = 812;
    strcpy(tmpRecord.iMapFolder, "/mnt/sdcard/UK/");
    return tmpRecord;
    }

// EXPECT rather than ASSERT, because googletest's fatal checks return without a value and so do
// not compile in a function that returns a string. The result is built up to the first NUL, so a
// line made here never holds one; cases that need a NUL splice it in afterwards.
std::string Line(const TCaptureRecord& aRecord)
    {
    char tmpLine[KCaptureLineSize];
    EXPECT_GT(FormatCaptureLine(aRecord, tmpLine, sizeof(tmpLine)), 0);
    return tmpLine;
    }

// Passes the string's size and not its C length, so bytes after an embedded NUL still reach the
// parser. The reason is filled on success as well, which lets callers stream it into a failed
// ASSERT_TRUE.
bool Parse(const std::string& aLine, TCaptureRecord& aRecord, std::string& aReason)
    {
    const ECaptureLineResult tmpResult = ParseCaptureLine(aLine.c_str(), aLine.size(), aRecord);
    aReason = DescribeCaptureLine(tmpResult);
    return tmpResult == ECaptureLineRead;
    }
}

TEST(CaptureRecordTest, LineReadsAsAPlainCsvRecord)
    {
    // Pins the column order and the quoting. Blanks inside a text do not call for quotes, as "30
    // mph" and the timestamp show; of the 21 columns just the confirmation is quoted.
    EXPECT_EQ("7,4811730,1151667,42,084.4,20940323 123519,1,Gatso,2,30 mph,0,This side,standard,Roadwatchcameras,"
              "Gatso 30 mph !01NDI7MDA4NC40O3Vua25vd247RzsyMDk0MDMyMyAxMjM1MTk7MTsyOzA7!,"
              "\"'Gatso 30 mph' saved \",kept,3,nav,812,/mnt/sdcard/UK/\n",
              Line(Example()));
    }

TEST(CaptureRecordTest, LineOfAJournalFromBeforeTheMapFolderColumnIsRead)
    {
    const std::string tmpLine = Line(Example());
    // The map folder holds no comma, so the last comma of the line is the separator before it. The
    // cut takes the line feed along, which is why one is put back.
    const std::string tmpOld = tmpLine.substr(0, tmpLine.rfind(',')) + "\n";
    TCaptureRecord tmpRecord;
    std::string tmpReason;
    ASSERT_TRUE(Parse(tmpOld, tmpRecord, tmpReason)) << tmpReason;
    EXPECT_STREQ("", tmpRecord.iMapFolder);
    // The process id is the last column left in the shortened line, so this shows that the missing
    // column did not shift the ones before it.
    EXPECT_EQ(812u, tmpRecord.iPid);
    const std::string tmpHeader = KCaptureHeader;
    const std::string tmpOldHeader = tmpHeader.substr(0, tmpHeader.rfind(','));
    EXPECT_TRUE(IsCaptureHeaderLine(tmpOldHeader.c_str(), tmpOldHeader.size()));
    // One character less and the header is refused: the shortened form has to match in full, and a
    // mere beginning of it does not count.
    EXPECT_FALSE(IsCaptureHeaderLine(tmpOldHeader.c_str(), tmpOldHeader.size() - 1));
    }

TEST(CaptureRecordTest, EveryFieldComesBackAsWritten)
    {
    // Texts with commas, doubled quotes and a leading blank, a negative type value and the largest
    // 32-bit number, 4294967295, each have to survive writing and reading.
    TCaptureRecord tmpIn = Example();
    tmpIn.iKind = ECaptureCustom;
    strcpy(tmpIn.iCategory, "School, \"zones\"");
    strcpy(tmpIn.iPoiName, "12 High Street, London");
    strcpy(tmpIn.iConfirmation, "'School, \"zones\"' saved ");
    strcpy(tmpIn.iTypeLabel, " lead");
    tmpIn.iTypeValue = -5;
    tmpIn.iPid = 4294967295u;
    // The reason is part of what the state column carries, so each state is tried with the kind of
    // reason it takes; a failure appears twice, once with a status and once given up.
    const struct
        {
        ECaptureState iState;
        const char* iReason;
        } KStates[] = {{ECaptureKept, ""}, {ECaptureStored, ""}, {ECaptureFailed, "status 2"},
                       {ECaptureFailed, "gave up"}, {ECaptureMerged, "into 3"}};
    for (const auto& tmpState : KStates)
        {
        tmpIn.iState = tmpState.iState;
        strcpy(tmpIn.iReason, tmpState.iReason);
        TCaptureRecord tmpOut;
        std::string tmpReason;
        ASSERT_TRUE(Parse(Line(tmpIn), tmpOut, tmpReason)) << tmpReason << "\n" << Line(tmpIn);
        // Comparing the two written lines covers every column, including those without a check of
        // their own below. The separate checks are still needed, since a value lost in the same
        // way on both sides would give equal lines.
        EXPECT_EQ(Line(tmpIn), Line(tmpOut));
        EXPECT_EQ(ECaptureCustom, tmpOut.iKind);
        EXPECT_STREQ("School, \"zones\"", tmpOut.iCategory);
        EXPECT_STREQ("12 High Street, London", tmpOut.iPoiName);
        EXPECT_STREQ(" lead", tmpOut.iTypeLabel);
        EXPECT_EQ(-5, tmpOut.iTypeValue);
        EXPECT_EQ(4294967295u, tmpOut.iPid);
        EXPECT_EQ(tmpState.iState, tmpOut.iState);
        EXPECT_STREQ(tmpState.iReason, tmpOut.iReason);
        }
    }

// A failure alone does not end a capture: with "status 2" it stays pending, and it stops being
// pending when the reason is KCaptureGaveUp.
TEST(CaptureRecordTest, PendingUntilStoredOrGivenUp)
    {
    TCaptureRecord tmpRecord = Example();
    EXPECT_TRUE(IsCapturePending(tmpRecord));
    tmpRecord.iState = ECaptureFailed;
    strcpy(tmpRecord.iReason, "status 2");
    EXPECT_TRUE(IsCapturePending(tmpRecord));
    strcpy(tmpRecord.iReason, KCaptureGaveUp);
    EXPECT_FALSE(IsCapturePending(tmpRecord));
    tmpRecord.iState = ECaptureStored;
    EXPECT_FALSE(IsCapturePending(tmpRecord));
    }

// A line feed inside a text would split the record in two for a reader that goes by lines, so the
// writer replaces it. Each line end becomes one blank and is not dropped: "Two\nlines\r" reads
// back as "Two lines ", with the blank at its end kept.
TEST(CaptureRecordTest, LineEndsInsideTextsBecomeBlanks)
    {
    TCaptureRecord tmpRecord = Example();
    strcpy(tmpRecord.iTypeLabel, "Two\nlines\r");
    const std::string tmpLine = Line(tmpRecord);
    // The first line feed found is also the last character, so there is exactly one in the line.
    EXPECT_EQ(tmpLine.size() - 1, tmpLine.find('\n'));
    TCaptureRecord tmpOut;
    std::string tmpReason;
    ASSERT_TRUE(Parse(tmpLine, tmpOut, tmpReason)) << tmpReason;
    EXPECT_STREQ("Two lines ", tmpOut.iTypeLabel);
    }

TEST(CaptureRecordTest, LinesThatAreNoRecordAreRefusedWithAReason)
    {
    const std::string tmpGood = Line(Example());
    std::string tmpLongName = tmpGood;
    // The "!" in the search string picks the name column; a search for "Gatso" alone would stop at
    // the type label, which comes earlier in the line. Five characters are swapped for 300.
    tmpLongName.replace(tmpLongName.find("Gatso 30 mph !"), 5, std::string(300, 'x'));
    // Each row breaks one thing and expects the exact reason. Rows that use std::string(tmpGood)
    // edit a copy, as replace() works in place and would otherwise spoil tmpGood for the rows
    // after it. Where NUL is involved the length is given, because a plain literal would end at
    // it: "7,48", the NUL, then the rest from "11730" on. For numbers the reasons differ: "x"
    // holds no number, while "-7", "7x" and 4294967296, one past the 32-bit limit, hold one that
    // is not in range. A failure with nothing after "failed: " counts as an unknown state.
    const struct
        {
        const char* iName;
        std::string iLine;
        const char* iReason;
        } KCases[] = {
        {"header", KCaptureHeader, "the header line"},
        {"empty", "\n", "an empty line"},
        {"too few columns", "7,4811730,1151667\n", "fewer columns than the header names"},
        {"too many columns", tmpGood.substr(0, tmpGood.size() - 1) + ",x\n", "more columns than the header names"},
        {"trailing comma", tmpGood.substr(0, tmpGood.size() - 1) + ",\n", "more columns than the header names"},
        {"id not a number", "x" + tmpGood.substr(1), "a number column that holds no number"},
        {"negative id", "-" + tmpGood, "a number column that holds no number in range"},
        {"unknown state", std::string(tmpGood).replace(tmpGood.find(",kept,"), 6, ",lost,"), "an unknown state"},
        {"failed without why", std::string(tmpGood).replace(tmpGood.find(",kept,"), 6, ",failed: ,"),
         "an unknown state"},
        {"unknown kind", std::string(tmpGood).replace(tmpGood.find(",standard,"), 10, ",odd,"), "an unknown kind"},
        {"text too long", tmpLongName, "a text longer than its field"},
        {"open quote", std::string(tmpGood).replace(tmpGood.find("\"'Gatso"), 1, "\"\""), "text after a closing quote"},
        {"never closed", tmpGood.substr(0, tmpGood.find("\"'Gatso") + 3), "a quote that is never closed"},
        {"NUL inside", std::string("7,48\0", 5) + tmpGood.substr(4), "a NUL byte in the line"},
        {"quoted text too long", std::string(tmpGood).replace(tmpGood.find("\"'Gatso"), 1, "\"" + std::string(600, 'q')),
         "a text longer than its field"},
        {"letter after digits", "7x" + tmpGood.substr(1), "a number column that holds no number in range"},
        {"id past 32 bits", "4294967296" + tmpGood.substr(1), "a number column that holds no number in range"},
        {"id of 21 digits", std::string(21, '9') + tmpGood.substr(1), "a number column that holds no number"},
        {"reason too long", std::string(tmpGood).replace(tmpGood.find(",kept,"), 6, ",failed: " + std::string(60, 'r') + ","),
         "a failure reason longer than its field"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TCaptureRecord tmpOut;
        std::string tmpReason;
        EXPECT_FALSE(Parse(tmpCase.iLine, tmpOut, tmpReason));
        EXPECT_EQ(tmpCase.iReason, tmpReason);
        }
    }

// Quotes are a matter of the CSV layer and are taken off before a column is interpreted, so "7" in
// quotes is still the number 7. Inside quotes a doubled quote stands for one and a comma is text:
// "n\"\"a,v" reads as n"a,v.
TEST(CaptureRecordTest, QuotedNumbersAndDoubledQuotesReadAsTheirText)
    {
    const std::string tmpGood = Line(Example());
    std::string tmpLine = "\"7\"" + tmpGood.substr(tmpGood.find(','));
    tmpLine.replace(tmpLine.find(",nav,"), 5, ",\"n\"\"a,v\",");
    TCaptureRecord tmpOut;
    std::string tmpReason;
    ASSERT_TRUE(Parse(tmpLine, tmpOut, tmpReason)) << tmpReason;
    EXPECT_EQ(7u, tmpOut.iId);
    EXPECT_STREQ("n\"a,v", tmpOut.iPeer);
    }

// The example line is far longer than 64 bytes. The writer answers -1 and leaves an empty string,
// so a caller cannot end up with half a record in its buffer.
TEST(CaptureRecordTest, LineThatDoesNotFitIsRefusedWhole)
    {
    char tmpLine[64];
    EXPECT_EQ(-1, FormatCaptureLine(Example(), tmpLine, sizeof(tmpLine)));
    EXPECT_STREQ("", tmpLine);
    }

TEST(CaptureRecordTest, SameCameraIsTheSameChoiceNearbyAndSoonAfter)
    {
    // At 48.1 degrees north one unit (1e-5 degree) is 1.11 m north and 0.74 m east.
    const struct
        {
        const char* iName;
        const char* iLatitude;
        const char* iLongitude;
        const char* iTimestamp;
        int iDirection;
        int iType;
        bool iSame;
        } KCases[] = {
        {"the same fix", "4811730", "1151667", "20940323 123519", 0, 1, true},
        {"89 m north", "4811810", "1151667", "20940323 123519", 0, 1, true},
        {"122 m north", "4811840", "1151667", "20940323 123519", 0, 1, false},
        {"89 m east", "4811730", "1151787", "20940323 123519", 0, 1, true},
        {"111 m west", "4811730", "1151517", "20940323 123519", 0, 1, false},
        {"five minutes later", "4811730", "1151667", "20940323 124019", 0, 1, true},
        {"five minutes and a second later", "4811730", "1151667", "20940323 124020", 0, 1, false},
        {"four minutes earlier", "4811730", "1151667", "20940323 123119", 0, 1, true},
        {"across midnight", "4811730", "1151667", "20940324 000100", 0, 1, false},
        {"other side", "4811730", "1151667", "20940323 123519", 1, 1, false},
        {"another type", "4811730", "1151667", "20940323 123519", 0, 2, false},
        {"no time", "4811730", "1151667", "20000000 000000", 0, 1, false},
        {"no position", "", "1151667", "20940323 123519", 0, 1, false},
    };
    const TCaptureRecord tmpFirst = Example();
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TCaptureRecord tmpNext = Example();
        strcpy(tmpNext.iLatitude, tmpCase.iLatitude);
        strcpy(tmpNext.iLongitude, tmpCase.iLongitude);
        strcpy(tmpNext.iTimestamp, tmpCase.iTimestamp);
        tmpNext.iDirectionValue = tmpCase.iDirection;
        tmpNext.iTypeValue = tmpCase.iType;
        EXPECT_EQ(tmpCase.iSame, IsSameCamera(tmpFirst, tmpNext));
        }
    // Either side of midnight counts as apart.
    TCaptureRecord tmpBefore = Example();
    // Two minutes apart, so the five-minute limit alone would let this pair through; it is the
    // change of date that keeps them apart. The midnight row in the table is hours away and cannot
    // show this.
    strcpy(tmpBefore.iTimestamp, "20940323 235900");
    TCaptureRecord tmpAfter = Example();
    strcpy(tmpAfter.iTimestamp, "20940324 000100");
    EXPECT_FALSE(IsSameCamera(tmpBefore, tmpAfter));
    strcpy(tmpAfter.iTimestamp, "20940323 235959");
    EXPECT_TRUE(IsSameCamera(tmpBefore, tmpAfter));
    TCaptureRecord tmpCustom = Example();
    // Position, time, type and direction are all equal here; the differing category alone
    // separates the two.
    strcpy(tmpCustom.iCategory, "Speedtraps");
    EXPECT_FALSE(IsSameCamera(tmpFirst, tmpCustom));
    }

TEST(CaptureRecordTest, LineInAReadersBufferReadsAsTheLineAloneAtEveryAlignment)
    {
    TCaptureRecord tmpSigned = Example();
    strcpy(tmpSigned.iLatitude, "-4811730");
    tmpSigned.iTypeValue = -5;
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // gap, the "b" would become part of \x0c. The same holds for the "e" after \x9f below.
    strcpy(tmpSigned.iTypeLabel, "a\x01\x09\x0b\x0c" "b");
    strcpy(tmpSigned.iCategory, "Stra\xc3\x9f" "e");
    TCaptureRecord tmpCommas = Example();
    // Together with the name and the peer this puts 40 commas inside quotes, on top of the 20 that
    // separate the columns.
    strcpy(tmpCommas.iCategory, "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o");
    strcpy(tmpCommas.iPoiName, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26");
    strcpy(tmpCommas.iPeer, "say \"hi\", \"bye\"");
    const std::string tmpGood = Line(Example());
    // Every entry has to end in its one line feed, because the block parser is given no length and
    // the check below expects the line feed at the last character. Refused lines are included on
    // purpose: both parsers must give the same verdict on them as well.
    const std::string tmpLines[] = {
        tmpGood,
        Line(tmpSigned),
        Line(tmpCommas),
        tmpGood.substr(0, tmpGood.size() - 1) + "\r\r\n",
        tmpGood.substr(0, tmpGood.size() - 1) + ",x\n",
        std::string("7,48\0", 5) + tmpGood.substr(4),
        std::string(tmpGood).replace(tmpGood.find("saved \""), 7, std::string("sa\0ed \"", 7)),
        std::string(tmpGood).replace(tmpGood.find("\"'Gatso"), 1, "\"\""),
        tmpGood.substr(0, tmpGood.find("\"'Gatso") + 3) + "\n",
        std::string(tmpGood).replace(tmpGood.find(" saved \","), 9, " saved \"\r,"),
        std::string(KCaptureHeader) + "\r\n",
        "\r\n",
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n",
    };
    for (const std::string& tmpLine : tmpLines)
        {
        SCOPED_TRACE(tmpLine);
        TCaptureRecord tmpAlone;
        // The parser that is told the length sets the expected result, so the table needs no
        // verdicts of its own.
        const ECaptureLineResult tmpExpected = ParseCaptureLine(tmpLine.data(), tmpLine.size(), tmpAlone);
        // The block is aligned to four bytes, so shifts 0 to 3 make the line start at each
        // possible offset within a four-byte word. The "x" padding in front would change the id if
        // it were read.
        for (size_t tmpShift = 0; tmpShift < 4; ++tmpShift)
            {
            // The line, then another one that must not be read.
            alignas(4) char tmpBlock[2 * KCaptureLineSize];
            const std::string tmpText = std::string(tmpShift, 'x') + tmpLine + "9,9,9\n";
            memcpy(tmpBlock, tmpText.data(), tmpText.size());
            TCaptureRecord tmpRead;
            const char* tmpLineFeed = nullptr;
            EXPECT_EQ(tmpExpected, ParseCaptureLineInBlock(tmpBlock + tmpShift, tmpLineFeed, tmpRead, true)) << tmpShift;
            // The line feed is reported for refused lines too, which lets a reader step over a bad
            // line and go on with the next.
            EXPECT_EQ(tmpBlock + tmpShift + tmpLine.size() - 1, tmpLineFeed) << tmpShift;
            if (tmpExpected == ECaptureLineRead)
                {
                EXPECT_EQ(Line(tmpAlone), Line(tmpRead)) << tmpShift;
                }
            }
        }
    // More ',' inside quotes than one scan of the line takes in.
    const std::string tmpCommaLine = Line(tmpCommas);
    TCaptureRecord tmpBack;
    ASSERT_EQ(ECaptureLineRead, ParseCaptureLine(tmpCommaLine.data(), tmpCommaLine.size(), tmpBack));
    EXPECT_STREQ(tmpCommas.iPoiName, tmpBack.iPoiName);
    EXPECT_STREQ(tmpCommas.iPeer, tmpBack.iPeer);
    }

// With false as the last argument, a capture that is no longer pending comes back with its id,
// state and reason but an empty name and map folder. Pending ones keep their texts. State and
// reason have to be filled in both cases, since IsCapturePending decides from them.
TEST(CaptureRecordTest, DoneCaptureInAReadersBufferComesWithoutItsTexts)
    {
    const struct
        {
        ECaptureState iState;
        const char* iReason;
        bool iPending;
        } KCases[] = {{ECaptureKept, "", true},
                      {ECaptureFailed, "status 2", true},
                      {ECaptureStored, "", false},
                      {ECaptureFailed, "gave up", false},
                      {ECaptureMerged, "into 3", false}};
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iReason);
        TCaptureRecord tmpIn = Example();
        tmpIn.iState = tmpCase.iState;
        strcpy(tmpIn.iReason, tmpCase.iReason);
        alignas(4) char tmpBlock[KCaptureLineSize + 4];
        const int tmpLength = FormatCaptureLine(tmpIn, tmpBlock, KCaptureLineSize);
        ASSERT_GT(tmpLength, 0);
        TCaptureRecord tmpOut;
        const char* tmpLineFeed = nullptr;
        ASSERT_EQ(ECaptureLineRead, ParseCaptureLineInBlock(tmpBlock, tmpLineFeed, tmpOut, false));
        EXPECT_EQ(7u, tmpOut.iId);
        EXPECT_EQ(tmpCase.iState, tmpOut.iState);
        EXPECT_STREQ(tmpCase.iReason, tmpOut.iReason);
        EXPECT_EQ(tmpCase.iPending, IsCapturePending(tmpOut));
        EXPECT_STREQ(tmpCase.iPending ? tmpIn.iPoiName : "", tmpOut.iPoiName);
        EXPECT_STREQ(tmpCase.iPending ? tmpIn.iMapFolder : "", tmpOut.iMapFolder);
        }
    }

TEST(CaptureRecordTest, NumbersOfMoreThanNineDigitsAreCheckedForRange)
    {
    const std::string tmpGood = Line(Example());
    // Starts with the comma, so any id text can be put straight in front of it.
    const std::string tmpAfterId = tmpGood.substr(tmpGood.find(','));
    // Nine digits always fit into 32 bits; from ten on the value has to be checked. The refused
    // numbers would look like valid ids if the sum simply wrapped: 9999999999 would turn into
    // 1410065407 and 42949672950 into 4294967286. Leading zeros add digits but no value, so they
    // must not lead to a refusal.
    const struct
        {
        const char* iId;
        bool iRead;
        uint32_t iValue;
        } KCases[] = {{"999999999", true, 999999999u},     {"4294967295", true, 4294967295u},
                      {"4294967296", false, 0},            {"0004294967295", true, 4294967295u},
                      {"00000000000000000007", true, 7u}, {"9999999999", false, 0},
                      {"42949672950", false, 0}};
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iId);
        TCaptureRecord tmpOut;
        std::string tmpReason;
        EXPECT_EQ(tmpCase.iRead, Parse(tmpCase.iId + tmpAfterId, tmpOut, tmpReason)) << tmpReason;
        if (tmpCase.iRead)
            {
            EXPECT_EQ(tmpCase.iValue, tmpOut.iId);
            }
        else
            {
            EXPECT_EQ("a number column that holds no number in range", tmpReason);
            }
        }
    }

// The state reader still refuses a line whose shape, id or state is wrong, yet it accepts an
// unknown kind or a type value that is no number, which the full parser refuses. Its success
// therefore does not promise that the whole record can be read.
TEST(CaptureRecordTest, StateReadFindsTheShapeIdAndStateAndPassesOverTheOtherColumns)
    {
    const std::string tmpGood = Line(Example());
    TCaptureRecord tmpQuotedState = Example();
    tmpQuotedState.iState = ECaptureFailed;
    // The comma and the quotes force the state column itself into quotes, so the reader has to
    // undo the quoting before it can recognise the state.
    strcpy(tmpQuotedState.iReason, "status 2, \"busy\"");
    TCaptureRecord tmpCommas = Example();
    strcpy(tmpCommas.iPoiName, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26");
    const std::string tmpTooMany = tmpGood.substr(0, tmpGood.size() - 1) + ",x\n";
    // Several rows put a second defect after the surplus column: a NUL, or a quote that is never
    // closed. The expected answer stays "too many columns", so the column count is settled before
    // anything behind it is looked at.
    const struct
        {
        const char* iName;
        std::string iLine;
        ECaptureLineResult iResult;
        } KCases[] = {
        {"good", tmpGood, ECaptureLineRead},
        {"quoted state with a comma and quotes", Line(tmpQuotedState), ECaptureLineRead},
        {"commas inside quotes", Line(tmpCommas), ECaptureLineRead},
        {"quoted id", "\"7\"" + tmpGood.substr(1), ECaptureLineRead},
        {"carriage returns", tmpGood.substr(0, tmpGood.size() - 1) + "\r\r\n", ECaptureLineRead},
        {"without the map folder", tmpGood.substr(0, tmpGood.rfind(',')) + "\n", ECaptureLineRead},
        {"kind unknown", std::string(tmpGood).replace(tmpGood.find(",standard,"), 10, ",odd,"), ECaptureLineRead},
        {"type value no number", std::string(tmpGood).replace(tmpGood.find(",1,Gatso,"), 9, ",x,Gatso,"), ECaptureLineRead},
        {"header", std::string(KCaptureHeader) + "\n", ECaptureLineHeader},
        {"empty", "\r\n", ECaptureLineEmpty},
        {"too few columns", "7,4811730,1151667\n", ECaptureLineTooFewColumns},
        {"too many columns", tmpTooMany, ECaptureLineTooManyColumns},
        {"NUL past the last column", tmpTooMany.substr(0, tmpTooMany.size() - 1) + std::string("\0\n", 2),
         ECaptureLineTooManyColumns},
        {"quote past the last column", tmpTooMany.substr(0, tmpTooMany.size() - 2) + "\"x\n", ECaptureLineTooManyColumns},
        {"only commas", std::string(40, ',') + "\n", ECaptureLineTooManyColumns},
        {"NUL inside", std::string("7,48\0", 5) + tmpGood.substr(4), ECaptureLineNulByte},
        {"text after a quote", std::string(tmpGood).replace(tmpGood.find("\"'Gatso"), 1, "\"\""), ECaptureLineTextAfterQuote},
        {"never closed", tmpGood.substr(0, tmpGood.find("\"'Gatso") + 3) + "\n", ECaptureLineOpenQuote},
        {"id not a number", "x" + tmpGood.substr(1), ECaptureLineNoNumber},
        {"unknown state", std::string(tmpGood).replace(tmpGood.find(",kept,"), 6, ",lost,"), ECaptureLineUnknownState},
        {"reason too long", std::string(tmpGood).replace(tmpGood.find(",kept,"), 6, ",failed: " + std::string(60, 'r') + ","),
         ECaptureLineLongReason},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TCaptureRecord tmpWhole;
        const ECaptureLineResult tmpWholeResult = ParseCaptureLine(tmpCase.iLine.data(), tmpCase.iLine.size(), tmpWhole);
        for (size_t tmpShift = 0; tmpShift < 4; ++tmpShift)
            {
            alignas(4) char tmpBlock[2 * KCaptureLineSize];
            const std::string tmpText = std::string(tmpShift, 'x') + tmpCase.iLine + "9,9,9\n";
            memcpy(tmpBlock, tmpText.data(), tmpText.size());
            TCaptureRecord tmpState;
            const char* tmpLineFeed = nullptr;
            EXPECT_EQ(tmpCase.iResult, ParseCaptureStateInBlock(tmpBlock + tmpShift, tmpLineFeed, tmpState)) << tmpShift;
            EXPECT_EQ(tmpBlock + tmpShift + tmpCase.iLine.find('\n'), tmpLineFeed) << tmpShift;
            // Where the full parser succeeds, both have to agree on id, state and reason. Where
            // just the state reader succeeds, as with the unknown kind, there is no full record to
            // compare with, and the id is checked against the example's 7.
            if (tmpWholeResult == ECaptureLineRead)
                {
                EXPECT_EQ(tmpWhole.iId, tmpState.iId);
                EXPECT_EQ(tmpWhole.iState, tmpState.iState);
                EXPECT_STREQ(tmpWhole.iReason, tmpState.iReason);
                }
            else if (tmpCase.iResult == ECaptureLineRead)
                {
                EXPECT_EQ(7u, tmpState.iId);
                }
            }
        }
    }
