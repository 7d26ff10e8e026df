/*
 * Checks the settings text from bytes to effect. ParseSettings turns the bytes of a file into
 * digits and category names, ReadSettingsFile applies them to the settings, the layout and the
 * menu and logs what it did, and RewriteSettingsFile puts a changed timer digit back while keeping
 * the rest of the file. The menu and layout come from TestPages(), outside the fixture, so SetUp
 * restores them before each file test. The last test covers the separate check on category file
 * names.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/MenuTable.h"
#include "app/Settings.h"

namespace
{

// One file's bytes and the expected parse. Without a digit the flag is false and the value stays
// 0. iLeftOut has a default, so rows that refuse no name can omit it.
struct TParseCase
    {
    const char* iName;
    std::string iBytes;
    bool iHasRotation;
    uint32_t iRotationMode;
    bool iHasTimer;
    int32_t iTimerSetting;
    std::vector<std::string> iNames;
    std::vector<ELeftOutReason> iLeftOut = {};
    };

// aText (ASCII and Latin-1 code points as bytes, plus the code points given
// as \u escapes in UTF-8) the way Notepad saves it as "Unicode": a mark and
// UTF-16 code units.
std::string Utf16(const std::u16string& aText, bool aBigEndian)
    {
    std::string tmpBytes = aBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The loop goes by code units, so a character beyond U+FFFF comes out as its two surrogates:
    // U+1F4F7 is written as D83D and DCF7.
    for (char16_t tmpUnit : aText)
        {
        const char tmpHigh = static_cast<char>(tmpUnit >> 8);
        const char tmpLow = static_cast<char>(tmpUnit & 0xFF);
        // The braces build a string of exactly two characters, zero bytes included. For 'A' in
        // little-endian order that is 41 00, and appending it as a C string would lose the 00.
        tmpBytes += aBigEndian ? std::string{tmpHigh, tmpLow} : std::string{tmpLow, tmpHigh};
        }
    return tmpBytes;
    }

TEST(ParseSettings, Table)
    {
    const std::string tmpLongName(300, 'n');
    // The longest name accepted. With one more letter it has 32 bytes and is left out whole; were
    // it cut to 31 instead, it would turn into a repeat of this one.
    const std::string tmp31(31, 'x');
    // The first two lines belong to rotation and timer by position, whatever they hold: "x" and a
    // blank line leave the defaults, and "A" in the third line is still the first name. The
    // rotation digit is masked to 0 to 3, so 7 gives 3. Some literals are split because a \x
    // escape takes in each hex digit that follows: "\xa9" "cole" would otherwise swallow the 'c'.
    const TParseCase KCases[] = {
        {"empty", "", false, 0, false, 0, {}},
        {"rotation only", "3", true, 3, false, 0, {}},
        {"rotation digit is masked", "7\r\n", true, 3, false, 0, {}},
        {"rotation and timer (the file the timer toggle makes)", "1\r\n1", true, 1, true, 1, {}},
        {"six bytes: no custom POI", "1\r\n1\r\n", true, 1, true, 1, {}},
        {"two names with CR LF", "1\r\n1\r\nAlpha\r\nBeta Cam\r\n", true, 1, true, 1, {"Alpha", "Beta Cam"}},
        // Notepad "UTF-8 with BOM"
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "1\r\n1\r\nSchool zones\r\n", true, 1, true, 1, {"School zones"}},
        // Notepad "Unicode" and "Unicode big endian": names come out as UTF-8
        {"UTF-16 little-endian", Utf16(u"1\r\n1\r\nZone \u00e9cole\r\nSpeed \u2013 40\r\n", false), true, 1, true, 1,
         {"Zone \xc3\xa9" "cole", "Speed \xe2\x80\x93 40"}},
        {"UTF-16 big-endian with a pair of surrogates", Utf16(u"0\r\n1\r\nCam \U0001F4F7\r\n", true), true, 0, true,
         1, {"Cam \xf0\x9f\x93\xb7"}},
        {"UTF-16 lone surrogate becomes U+FFFD", Utf16(u"0\r\n0\r\nA", false) + std::string("\x00\xD8", 2), true, 0,
         true, 0, {"A\xef\xbf\xbd"}},
        // Unix editors
        {"line feeds only", "0\n1\nSchool zones\nAverage speed\n", true, 0, true, 1, {"School zones", "Average speed"}},
        // classic Mac editors
        {"carriage returns only", "0\r1\rSchool zones\rAverage speed\r", true, 0, true, 1,
         {"School zones", "Average speed"}},
        {"last name without a line end", "0\r\n0\r\none\r\ntwo", true, 0, true, 0, {"one", "two"}},
        {"the only name without a line end", "0\r\n0\r\nA", true, 0, true, 0, {"A"}},
        {"blank lines among and after the names", "0\r\n0\r\na\r\n\r\n   \r\nb\r\n\r\n\r\n", true, 0, true, 0,
         {"a", "b"}},
        {"blanks around a name dropped, a repeat is one category",
         "0\r\n0\r\nSchool zones   \r\n\t School zones\r\nSchool  zones\r\n", true, 0, true, 0,
         {"School zones", "School  zones"}, {ELeftOutRepeated}},
        {"digits after blanks", " 1 \r\n\t1\r\nA\r\n", true, 1, true, 1, {"A"}},
        {"lines that hold no digit keep the defaults", "x\r\n\r\nA\r\n", false, 0, false, 0, {"A"}},
        {"seven names: five used", "0\r\n0\r\na\nb\nc\nd\ne\nf\ng\n", true, 0, true, 0, {"a", "b", "c", "d", "e"},
         {ELeftOutNoRoom, ELeftOutNoRoom}},
        {"tabs and stray control bytes up to 13 dropped", "0\r\n0\r\n\tSpeed\t trap \x01\n", true, 0, true, 0,
         {"Speed trap"}},
        {"bytes above 127 kept as typed", "0\r\n0\r\nCaf\xc3\xa9\nZone \x96 \x80\n", true, 0, true, 0,
         {"Caf\xc3\xa9", "Zone \x96 \x80"}},
        {"31 bytes kept, longer names left out whole",
         "0\r\n0\r\n" + tmp31 + "\n" + tmp31 + "y\n" + tmp31 + "z\n" + tmpLongName + "\n", true, 0, true, 0, {tmp31},
         {ELeftOutTooLong, ELeftOutTooLong, ELeftOutTooLong}},
        {"a NUL byte ends the text", std::string("0\r\n0\r\na\0b\nc\n", 12), true, 0, true, 0, {"a"}},
        {"names that cannot be file names are left out and take no slot",
         "0\r\n0\r\nA|B\nback\\slash\nx:y\nstar*\nwhat?\n\"q\"\n<a\nb>\nsub/dir\n.\n..\nesc\x1b\ndel\x7f\nok\n", true, 0,
         true, 0, {"ok"}, std::vector<ELeftOutReason>(13, ELeftOutNotAFileName)},
        {"dots inside a name and non-ASCII stay", "0\r\n0\r\n...\na.b\nM\xc3\xbcnchen\n", true, 0, true, 0,
         {"...", "a.b", "M\xc3\xbcnchen"}},
        {"a left-out name frees its slot for the sixth", "0\r\n0\r\na\nb|\nc\nd\ne\nf\ng\n", true, 0, true, 0,
         {"a", "c", "d", "e", "f"}, {ELeftOutNotAFileName, ELeftOutNoRoom}},
    };
    for (const TParseCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        const TSettingsFile tmpSettings = ParseSettings(
            reinterpret_cast<const unsigned char*>(tmpCase.iBytes.data()), static_cast<int>(tmpCase.iBytes.size()));
        EXPECT_EQ(tmpCase.iHasRotation, tmpSettings.iHasRotation);
        EXPECT_EQ(tmpCase.iRotationMode, tmpSettings.iRotationMode);
        EXPECT_EQ(tmpCase.iHasTimer, tmpSettings.iHasTimer);
        EXPECT_EQ(tmpCase.iTimerSetting, tmpSettings.iTimerSetting);
        // A custom page is offered exactly when at least one name was accepted.
        EXPECT_EQ(!tmpCase.iNames.empty(), tmpSettings.iHasCustom);
        // An ASSERT, because the loop below indexes the parsed names by the expected count.
        ASSERT_EQ(static_cast<int>(tmpCase.iNames.size()), tmpSettings.iCustomCount);
        for (size_t tmpIndex = 0; tmpIndex < tmpCase.iNames.size(); ++tmpIndex)
            {
            EXPECT_EQ(tmpCase.iNames[tmpIndex], tmpSettings.iCustomNames[tmpIndex]);
            }
        ASSERT_EQ(static_cast<int>(tmpCase.iLeftOut.size()), tmpSettings.iLeftOutCount);
        // The count goes on past the stored reasons: the row with 13 refused names expects a count
        // of 13, but just the first KMaxCustomCategories reasons can be compared.
        for (int tmpIndex = 0; tmpIndex < tmpSettings.iLeftOutCount && tmpIndex < KMaxCustomCategories; ++tmpIndex)
            {
            EXPECT_EQ(tmpCase.iLeftOut[tmpIndex], tmpSettings.iLeftOutReasons[tmpIndex]) << tmpIndex;
            }
        }
    }

class SettingsFileTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        // The pages are not part of the fixture, so names, labels and a swapped layout from one
        // test would otherwise show up in the next.
        BuildMenuTable(TestPages().Menu());
        TestPages().Layout().iScreenHorizontal = 320;
        TestPages().Layout().iScreenVertical = 240;
        TestPages().Layout().iLayoutWidth = 320;
        TestPages().Layout().iLayoutHeight = 240;
        iRoot.MakeDir(KAppFolder);
        }
    TTempRoot iRoot;
    TSettings iSettings = {};
    };

// A missing file is an ordinary start: defaults stay and the log stays empty. A next page of 0 on
// the custom entry means it leads to no page.
TEST_F(SettingsFileTest, MissingFileKeepsTheDefaults)
    {
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(320, TestPages().Layout().iLayoutWidth);
    EXPECT_EQ(0u, iSettings.iRotationMode);
    EXPECT_EQ(0, iSettings.iTimerSetting);
    EXPECT_FALSE(iSettings.iTimerRunning);
    EXPECT_EQ(0, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    EXPECT_STREQ("Turn timer on", TestPages().Menu().iEntries[KTimerIndex].iLabel);
    EXPECT_EQ("", iRoot.ReadFile(KRunLogFile)); // nothing logged
    }

// Rotation 1 swaps the layout's sides, 320 x 240 becoming 240 x 320.
TEST_F(SettingsFileTest, QuarterTurnAndTimerWithoutNames)
    {
    iRoot.WriteFile(KSettingsFile, "1\r\n1\r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(240, TestPages().Layout().iLayoutWidth);
    EXPECT_EQ(320, TestPages().Layout().iLayoutHeight);
    EXPECT_EQ(1u, iSettings.iRotationMode);
    EXPECT_EQ(1, iSettings.iTimerSetting);
    EXPECT_TRUE(iSettings.iTimerRunning);
    // The label names what a press will do, so it says "off" while the timer runs.
    EXPECT_STREQ("Turn timer off", TestPages().Menu().iEntries[KTimerIndex].iLabel);
    EXPECT_EQ(0, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" ini file loaded\n"));
    // The opening line is logged just when there are names to load, the closing "Loaded custom
    // POI" in either case.
    EXPECT_EQ(std::string::npos, tmpLog.find("Loading custom POI"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI\n"));
    }

// Turned by half, width and height stay as they are; the mode is still stored.
TEST_F(SettingsFileTest, HalfTurnKeepsTheLayoutSize)
    {
    iRoot.WriteFile(KSettingsFile, "2\r\n0\r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(2u, iSettings.iRotationMode);
    EXPECT_EQ(320, TestPages().Layout().iLayoutWidth);
    EXPECT_EQ(240, TestPages().Layout().iLayoutHeight);
    }

// Names fill the custom entries from 43 on, in file order. A filled entry gets next page 10, an
// unused one keeps 0 and its "Custom POI" label, and the custom button itself opens page 7.
TEST_F(SettingsFileTest, NamesBecomeCustomButtons)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nAlpha\r\nBeta Cam\r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(7, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    EXPECT_STREQ("Alpha", TestPages().Menu().iEntries[43].iLabel);
    EXPECT_STREQ("Beta Cam", TestPages().Menu().iEntries[44].iLabel);
    EXPECT_EQ(10, TestPages().Menu().iEntries[43].iNextPage);
    EXPECT_EQ(10, TestPages().Menu().iEntries[44].iNextPage);
    EXPECT_EQ(0, TestPages().Menu().iEntries[45].iNextPage);
    EXPECT_STREQ("Custom POI", TestPages().Menu().iEntries[45].iLabel);
    EXPECT_EQ(100, TestPages().Menu().iEntries[43].iValue);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Loading custom POI\n"));
    // The logged buffer starts after the two digit lines.
    EXPECT_NE(std::string::npos, tmpLog.find(" Buffer 'Alpha\r\nBeta Cam\r\n' \n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'Alpha' for 43\n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'Beta Cam' for 44\n"));
    // The line end in the pattern picks the closing line, as the lines for single names go on with
    // the name after the same words.
    EXPECT_LT(tmpLog.find("for 44"), tmpLog.rfind(" Loaded custom POI\n"));
    }

TEST_F(SettingsFileTest, NamesThatCannotBeFileNamesAreLeftOutWithALogLine)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nSchools|Zones\r\nSchool zones\r\n..\r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    // The refused first name took no entry, so the second name is at 43.
    EXPECT_STREQ("School zones", TestPages().Menu().iEntries[43].iLabel);
    EXPECT_EQ(10, TestPages().Menu().iEntries[43].iNextPage);
    EXPECT_EQ(0, TestPages().Menu().iEntries[44].iNextPage);
    EXPECT_EQ(7, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'School zones' for 43\n")) << tmpLog;
    EXPECT_NE(std::string::npos,
              tmpLog.find(" Custom POI 'Schools|Zones' left out: it holds one of \\ / : * ? \" < > |, which a file "
                          "name cannot hold\n"))
        << tmpLog;
    // '..' has a reason of its own in the log, since it holds none of the characters listed for
    // the other name.
    EXPECT_NE(std::string::npos, tmpLog.find(" Custom POI '..' left out: '.' and '..' name folders, not files\n"));
    }

TEST_F(SettingsFileTest, LongNamesAreLeftOutWithALogLine)
    {
    // One name just over the limit of 31 and one far longer than the log should repeat, followed
    // by one that fits.
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\n" + std::string(40, 'L') + "\n" + std::string(5000, 'M') + "\nShort\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_STREQ("Short", TestPages().Menu().iEntries[43].iLabel);
    EXPECT_EQ(0, TestPages().Menu().iEntries[44].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Custom POI '" + std::string(40, 'L') +
                                             "' left out: 40 bytes long, a category name holds at most 31\n"))
        << tmpLog;
    // The log shows 48 bytes of the name and "...", but gives its full length of 5000.
    EXPECT_NE(std::string::npos, tmpLog.find(" Custom POI '" + std::string(48, 'M') +
                                             "...' left out: 5000 bytes long, a category name holds at most 31\n"))
        << tmpLog;
    }

// Lines of nothing but blanks are neither names nor left-out names, so the custom button and each
// custom entry keep next page 0.
TEST_F(SettingsFileTest, OnlyBlankNameLinesShowNoCustomPage)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\n\r\n  \r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(0, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    for (int tmpIndex = KFirstCustomIndex; tmpIndex <= KLastCustomIndex; ++tmpIndex)
        {
        EXPECT_EQ(0, TestPages().Menu().iEntries[tmpIndex].iNextPage) << tmpIndex;
        }
    }

TEST_F(SettingsFileTest, Utf16FileIsReadAndSaysSo)
    {
    iRoot.WriteFile(KSettingsFile, Utf16(u"1\r\n1\r\nZone \u00e9cole\r\n", false));
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(1u, iSettings.iRotationMode);
    EXPECT_EQ(240, TestPages().Layout().iLayoutWidth);
    EXPECT_TRUE(iSettings.iTimerRunning);
    // The menu holds UTF-8 whatever the file's encoding: the unit 00E9 has become the bytes C3 A9.
    EXPECT_STREQ("Zone \xc3\xa9" "cole", TestPages().Menu().iEntries[43].iLabel);
    EXPECT_EQ(7, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" ini file read as UTF-16 little-endian text\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'Zone \xc3\xa9" "cole' for 43\n")) << tmpLog;
    }

TEST_F(SettingsFileTest, FileThatIsNotTextStartsWithTheDefaults)
    {
    // A FIFO nobody writes into: opening it must not wait for a writer.
    const std::string tmpFifo = iRoot.Path() + KSettingsFile;
    ASSERT_EQ(0, mkfifo(tmpFifo.c_str(), 0644));
    // An ordinary open for reading would wait on a FIFO until a writer came, so coming back from
    // this call at all is part of the test.
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(0u, iSettings.iRotationMode);
    EXPECT_EQ(0, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    EXPECT_NE(std::string::npos, iRoot.ReadFile(KRunLogFile).find(" is not a regular file: not read, the defaults kept\n"));
    // A value differing from the default gives the rewrite something to store; it still has to
    // refuse the FIFO.
    iSettings.iTimerSetting = 1;
    EXPECT_FALSE(RewriteSettingsFile(iSettings));
    // The FIFO has to go before a regular file can be written under the same name.
    unlink(tmpFifo.c_str());

    // 10 MB of binary: read as far as the first NUL, its size logged.
    std::string tmpBinary(10 * 1024 * 1024, '\0');
    for (size_t tmpIndex = 0; tmpIndex < tmpBinary.size(); ++tmpIndex)
        {
        // A fixed pattern of mixed bytes, the same in each run. Its values do not matter, since
        // reading ends inside the first ten bytes, which are replaced below.
        tmpBinary[tmpIndex] = static_cast<char>((tmpIndex * 2654435761u) >> 13);
        }
    // Seven bytes that are not NUL stand at offsets 0 to 6, so the first NUL is at offset 7, as
    // the log line expects. The length of 10 keeps the NULs, and the split literal keeps the 'E'
    // out of the hex escape.
    tmpBinary.replace(0, 10, std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10));
    // The first half of the test left a timer setting of 1. Starting afresh makes the zeros
    // expected below the result of this read.
    iSettings = TSettings();
    BuildMenuTable(TestPages().Menu());
    iRoot.WriteFile(KSettingsFile, tmpBinary);
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(0u, iSettings.iRotationMode);
    EXPECT_EQ(0, iSettings.iTimerSetting);
    EXPECT_EQ(0, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    // 10 * 1024 * 1024 = 10485760 is the size of the file, not the amount read, which is limited
    // to 65536 bytes.
    EXPECT_NE(std::string::npos, tmpLog.find(" ini file is 10485760 bytes: only its first 65536 read\n")) << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find(" ini file holds a NUL byte at offset 7: read as text up to there\n"))
        << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find(" line 1 does not start with the rotation digit: rotation 0 kept\n"));
    }

// The end of the file ends the last name as a line end would.
TEST_F(SettingsFileTest, AnUnendedLastNameIsACustomButton)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nlonely");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    EXPECT_EQ(7, TestPages().Menu().iEntries[KCustomPoiIndex].iNextPage);
    EXPECT_STREQ("lonely", TestPages().Menu().iEntries[43].iLabel);
    EXPECT_EQ(10, TestPages().Menu().iEntries[43].iNextPage);
    EXPECT_EQ(0, TestPages().Menu().iEntries[44].iNextPage);
    // The five custom entries run from 43 to 47; the one after them must keep its own target.
    EXPECT_EQ(1, TestPages().Menu().iEntries[48].iNextPage);
    }

// Without a file to edit, a new one is made from the settings: rotation digit, CR LF and timer
// digit, with no line end after it. ParseSettings reads these four bytes back as rotation 3 and
// timer 1.
TEST_F(SettingsFileTest, RewriteCreatesFourBytesWhenMissing)
    {
    iSettings.iRotationMode = 3;
    iSettings.iTimerSetting = 1;
    EXPECT_TRUE(RewriteSettingsFile(iSettings));
    EXPECT_EQ("3\r\n1", iRoot.ReadFile(KSettingsFile));
    }

// Turning the timer on and off again must bring back the very bytes of the file, names and line
// ends included.
TEST_F(SettingsFileTest, RewriteKeepsTheNames)
    {
    iRoot.WriteFile(KSettingsFile, "1\r\n0\r\nAlpha\r\n");
    ReadSettingsFile(iSettings, TestPages().Layout(), TestPages().Menu());
    iSettings.iTimerSetting = 1;
    EXPECT_TRUE(RewriteSettingsFile(iSettings));
    EXPECT_EQ("1\r\n1\r\nAlpha\r\n", iRoot.ReadFile(KSettingsFile));
    iSettings.iTimerSetting = 0;
    EXPECT_TRUE(RewriteSettingsFile(iSettings));
    EXPECT_EQ("1\r\n0\r\nAlpha\r\n", iRoot.ReadFile(KSettingsFile));
    }

// The timer digit is replaced where it stands, keeping the file's line ends, byte-order mark,
// encoding and blanks. A file of just "0" gets the missing line added. When the second line holds
// no digit, as with "Average", there is nowhere to put it: the file stays as it is and the result
// is false.
TEST_F(SettingsFileTest, RewriteTurnsTheTimerDigitInEveryEditorsFile)
    {
    const struct
        {
        const char* iName;
        std::string iBefore;
        std::string iAfter;
        } KCases[] = {
        {"line feeds only", "0\n0\nSchool zones\n", "0\n1\nSchool zones\n"},
        {"carriage returns only", "2\r0\rA\r", "2\r1\rA\r"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "0\r\n0\r\nA\r\n", "\xEF\xBB\xBF" "0\r\n1\r\nA\r\n"},
        {"UTF-16 little-endian", Utf16(u"0\r\n0\r\nA\r\n", false), Utf16(u"0\r\n1\r\nA\r\n", false)},
        {"UTF-16 big-endian", Utf16(u"0\r\n0\r\nA\r\n", true), Utf16(u"0\r\n1\r\nA\r\n", true)},
        {"digits after blanks", " 0\r\n 0 \r\nA\r\n", " 0\r\n 1 \r\nA\r\n"},
        {"short file without names", "0", "0\r\n1"},
        {"names without digit lines: left as they are", "School\r\nAverage\r\nThird\r\n",
         "School\r\nAverage\r\nThird\r\n"},
    };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        iRoot.WriteFile(KSettingsFile, tmpCase.iBefore);
        // Taken from the file itself, so that the settings agree with it on the rotation and
        // differ in the timer.
        iSettings.iRotationMode = ParseSettings(reinterpret_cast<const unsigned char*>(tmpCase.iBefore.data()),
                                                static_cast<int>(tmpCase.iBefore.size()))
                                      .iRotationMode;
        iSettings.iTimerSetting = 1;
        // The expected result is true exactly for the rows whose bytes change.
        EXPECT_EQ(tmpCase.iBefore != tmpCase.iAfter, RewriteSettingsFile(iSettings));
        EXPECT_EQ(tmpCase.iAfter, iRoot.ReadFile(KSettingsFile));
        }
    }

TEST_F(SettingsFileTest, RewriteReportsAFolderThatCannotBeWritten)
    {
    // Made after the fixture's root and therefore the one in force. The rewrite does not create
    // the missing folder, but reports false.
    TTempRoot tmpOtherRoot; // no application folder at all
    iSettings.iTimerSetting = 1;
    EXPECT_FALSE(RewriteSettingsFile(iSettings));
    EXPECT_FALSE(tmpOtherRoot.Exists(KSettingsFile));
    }

// A '/' anywhere is refused, and so is '..', even at the end as in "name..". A single dot inside a
// name passes, and so does the empty name, while a null pointer is refused.
TEST(IsSafeCategoryFileName, Table)
    {
    const struct
        {
        const char* iName;
        bool iSafe;
        } KCases[] = {
        {"Roadwatchcameras", true},
        {"Speed trap", true},
        {"", true},
        {"a.b", true},
        {"../icons/gatso", false},
        {"..", false},
        {"sub/name", false},
        {"/etc/passwd", false},
        {"name..", false},
        {nullptr, false},
    };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iSafe, IsSafeCategoryFileName(tmpCase.iName))
            << (tmpCase.iName != nullptr ? tmpCase.iName : "(null)");
        }
    }
}
