/*
 * Covers the settings file from its raw bytes to its effect on the menu and back to disk.
 * ParseSettings only turns bytes into a TSettingsFile; ReadSettingsFile also applies the values to
 * gSettings, gLayout and gMenuTable and writes log lines, and RewriteSettingsFile stores the
 * current values again. The file tests therefore need reset state, a built menu table and a known
 * layout before they read. A last table checks which names IsSafeCategoryFileName accepts.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/AppState.h"
#include "app/MenuTable.h"
#include "app/Settings.h"

namespace
{

struct TParseCase
    {
    const char* iName;
    std::string iBytes;
    // The three flags tell a value that was in the file from a default, since a short file can end
    // before the timer or the names.
    bool iHasRotation;
    uint32_t iRotationMode;
    bool iHasTimer;
    int32_t iTimerSetting;
    bool iHasCustom;
    std::vector<std::string> iNames;
    };

TEST(ParseSettings, Table)
    {
    const std::string tmpLongName(300, 'n');
    // Positions are fixed: the rotation digit is byte 0, the timer digit byte 3, and names start
    // at byte 6. Just the low two bits of the rotation count, so '7' gives 3. With bare line feeds
    // the places shift: in "0\n1\nAB\nCD\n" byte 3 is a line feed and the timer is 0, while byte 6
    // is the line feed after "AB", which yields an empty first name and then "CD".
    const TParseCase KCases[] = {
        {"empty", "", false, 0, false, 0, false, {}},
        {"rotation only", "3", true, 3, false, 0, false, {}},
        {"rotation digit is masked", "7\r\n", true, 3, false, 0, false, {}},
        {"rotation and timer", "1\r\n1", true, 1, true, 1, false, {}},
        {"six bytes: no custom POI", "1\r\n1\r\n", true, 1, true, 1, false, {}},
        {"seven bytes without a line feed", "0\r\n0\r\nA", true, 0, true, 0, true, {}},
        {"two names with CR LF", "1\r\n1\r\nAlpha\r\nBeta Cam\r\n", true, 1, true, 1, true, {"Alpha", "Beta Cam"}},
        {"line feeds only: byte 3 is a line feed", std::string("0\n1\nAB\nCD\n"), true, 0, true, 0, true, {"", "CD"}},
        {"seven names: five used", "0\r\n0\r\na\nb\nc\nd\ne\nf\ng\n", true, 0, true, 0, true, {"a", "b", "c", "d", "e"}},
        {"empty line among the names", "0\r\n0\r\na\n\nb\n", true, 0, true, 0, true, {"a", "", "b"}},
        {"tabs dropped, spaces kept", "0\r\n0\r\n\tSpeed\t trap \x01\n", true, 0, true, 0, true, {"Speed trap "}},
        {"last name without a line feed", "0\r\n0\r\none\ntwo", true, 0, true, 0, true, {"one"}},
        {"bytes above 127 kept", "0\r\n0\r\nCaf\xc3\xa9\n", true, 0, true, 0, true, {"Caf\xc3\xa9"}},
        {"name gathered up to 255 bytes", "0\r\n0\r\n" + tmpLongName + "\n", true, 0, true, 0, true,
         {std::string(KCustomNameSize - 1, 'n')}},
        {"NUL bytes are dropped", std::string("0\r\n0\r\na\0b\n", 10), true, 0, true, 0, true, {"ab"}},
        {"names that cannot be file names are left out and take no slot",
         "0\r\n0\r\nA|B\nback\\slash\nx:y\nstar*\nwhat?\n\"q\"\n<a\nb>\nsub/dir\n.\n..\nesc\x1b\ndel\x7f\nok\n", true, 0,
         true, 0, true, {"ok"}},
        {"dots inside a name and non-ASCII stay", "0\r\n0\r\n...\na.b\nM\xc3\xbcnchen\n", true, 0, true, 0, true,
         {"...", "a.b", "M\xc3\xbcnchen"}},
        {"a left-out name frees its slot for the sixth", "0\r\n0\r\na\nb|\nc\nd\ne\nf\ng\n", true, 0, true, 0, true,
         {"a", "c", "d", "e", "f"}},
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
        EXPECT_EQ(tmpCase.iHasCustom, tmpSettings.iHasCustom);
        // Stops the test on a wrong count, so that the loop does not compare entries that were
        // never filled.
        ASSERT_EQ(static_cast<int>(tmpCase.iNames.size()), tmpSettings.iCustomCount);
        for (size_t tmpIndex = 0; tmpIndex < tmpCase.iNames.size(); ++tmpIndex)
            {
            EXPECT_EQ(tmpCase.iNames[tmpIndex], tmpSettings.iCustomNames[tmpIndex]);
            }
        }
    }

class SettingsFileTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        ResetAppState();
        // The table has to be built before any settings are read, as reading them changes its
        // labels and page links.
        BuildMenuTable();
        gLayout.iScreenHorizontal = 320;
        gLayout.iScreenVertical = 240;
        gLayout.iLayoutWidth = 320;
        gLayout.iLayoutHeight = 240;
        iRoot.MakeDir(KAppFolder);
        }
    void TearDown() override { ResetAppState(); }
    TTempRoot iRoot;
    };

TEST_F(SettingsFileTest, MissingFileKeepsTheDefaults)
    {
    ReadSettingsFile();
    EXPECT_EQ(320, gLayout.iLayoutWidth);
    EXPECT_EQ(0u, gSettings.iRotationMode);
    EXPECT_EQ(0, gSettings.iTimerSetting);
    EXPECT_FALSE(gSettings.iTimerRunning);
    EXPECT_EQ(0, gMenuTable[KCustomPoiIndex].iNextPage);
    EXPECT_STREQ("Turn timer on", gMenuTable[KTimerIndex].iLabel);
    EXPECT_EQ("", iRoot.ReadFile(KRunLogFile)); // nothing logged
    }

// Mode 1 swaps the layout's width and height, from 320 x 240 to 240 x 320. Six bytes end just
// before the names, so the custom page stays closed and no "Loading" line is logged, though the
// closing "Loaded custom POI" line still is.
TEST_F(SettingsFileTest, QuarterTurnAndTimerWithoutNames)
    {
    iRoot.WriteFile(KSettingsFile, "1\r\n1\r\n");
    ReadSettingsFile();
    EXPECT_EQ(240, gLayout.iLayoutWidth);
    EXPECT_EQ(320, gLayout.iLayoutHeight);
    EXPECT_EQ(1u, gSettings.iRotationMode);
    EXPECT_EQ(1, gSettings.iTimerSetting);
    EXPECT_TRUE(gSettings.iTimerRunning);
    EXPECT_STREQ("Turn timer off", gMenuTable[KTimerIndex].iLabel);
    EXPECT_EQ(0, gMenuTable[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" ini file loaded\n"));
    EXPECT_EQ(std::string::npos, tmpLog.find("Loading custom POI"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI\n"));
    }

TEST_F(SettingsFileTest, HalfTurnKeepsTheLayoutSize)
    {
    iRoot.WriteFile(KSettingsFile, "2\r\n0\r\n");
    ReadSettingsFile();
    EXPECT_EQ(2u, gSettings.iRotationMode);
    EXPECT_EQ(320, gLayout.iLayoutWidth);
    EXPECT_EQ(240, gLayout.iLayoutHeight);
    }

TEST_F(SettingsFileTest, NamesBecomeCustomButtons)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nAlpha\r\nBeta Cam\r\n");
    ReadSettingsFile();
    // Page 7 becomes reachable once the file has a names part. Each name then takes the next entry
    // from 43 on and gets page 10 as its target; the unused entry 45 keeps its default label and a
    // target of 0.
    EXPECT_EQ(7, gMenuTable[KCustomPoiIndex].iNextPage);
    EXPECT_STREQ("Alpha", gMenuTable[43].iLabel);
    EXPECT_STREQ("Beta Cam", gMenuTable[44].iLabel);
    EXPECT_EQ(10, gMenuTable[43].iNextPage);
    EXPECT_EQ(10, gMenuTable[44].iNextPage);
    EXPECT_EQ(0, gMenuTable[45].iNextPage);
    EXPECT_STREQ("Custom POI", gMenuTable[45].iLabel);
    EXPECT_EQ(100, gMenuTable[43].iValue);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Loading custom POI\n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Buffer 'Alpha\r\nBeta Cam\r\n' \n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'Alpha' for 43\n"));
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'Beta Cam' for 44\n"));
    // The search text has its line feed right after "POI", so it matches the closing line and not
    // the ones that name an entry. That line must follow the last name.
    EXPECT_LT(tmpLog.find("for 44"), tmpLog.rfind(" Loaded custom POI\n"));
    }

TEST_F(SettingsFileTest, NamesThatCannotBeFileNamesAreLeftOutWithALogLine)
    {
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nSchools|Zones\r\nSchool zones\r\n..\r\n");
    ReadSettingsFile();
    // The refused name before it leaves no gap: "School zones" is second in the file but gets the
    // first entry, 43.
    EXPECT_STREQ("School zones", gMenuTable[43].iLabel);
    EXPECT_EQ(10, gMenuTable[43].iNextPage);
    EXPECT_EQ(0, gMenuTable[44].iNextPage);
    EXPECT_EQ(7, gMenuTable[KCustomPoiIndex].iNextPage);
    const std::string tmpLog = iRoot.ReadFile(KRunLogFile);
    EXPECT_NE(std::string::npos, tmpLog.find(" Loaded custom POI 'School zones' for 43\n")) << tmpLog;
    EXPECT_NE(std::string::npos,
              tmpLog.find(" Custom POI 'Schools|Zones' left out: it holds one of \\ / : * ? \" < > |, which a file "
                          "name cannot hold\n"))
        << tmpLog;
    EXPECT_NE(std::string::npos, tmpLog.find(" Custom POI '..' left out: '.' and '..' name folders, not files\n"));
    }

TEST_F(SettingsFileTest, LongNamesAreCutAtTheLabel)
    {
    // The rest of an over-long line is skipped up to its line feed. The 5000 letters therefore
    // give one cut label at 44 and do not spill into entry 45.
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\n" + std::string(40, 'L') + "\n" + std::string(5000, 'M') + "\n");
    ReadSettingsFile();
    EXPECT_EQ(std::string(KMenuTextSize - 1, 'L'), gMenuTable[43].iLabel);
    EXPECT_EQ(std::string(KMenuTextSize - 1, 'M'), gMenuTable[44].iLabel);
    EXPECT_EQ(0, gMenuTable[45].iNextPage);
    }

TEST_F(SettingsFileTest, OnlyAnUnendedNameShowsTheCustomPageEmpty)
    {
    // Nothing ends this name, so it is not used, yet the seventh byte is enough to open page 7.
    // The page then has no custom button with a target.
    iRoot.WriteFile(KSettingsFile, "0\r\n0\r\nlonely");
    ReadSettingsFile();
    EXPECT_EQ(7, gMenuTable[KCustomPoiIndex].iNextPage);
    for (int tmpIndex = KFirstCustomIndex; tmpIndex <= KLastCustomIndex; ++tmpIndex)
        {
        EXPECT_EQ(0, gMenuTable[tmpIndex].iNextPage) << tmpIndex;
        }
    EXPECT_EQ(1, gMenuTable[48].iNextPage);
    }

TEST_F(SettingsFileTest, RewriteCreatesFourBytesWhenMissing)
    {
    gSettings.iRotationMode = 3;
    gSettings.iTimerSetting = 1;
    EXPECT_TRUE(RewriteSettingsFile());
    // Four bytes are the shortest file that holds both values, with no line end after the timer
    // digit; the parser accepts this form.
    EXPECT_EQ("3\r\n1", iRoot.ReadFile(KSettingsFile));
    }

// Switches the timer on and off again to show that a rewrite replaces the leading digits and
// leaves the names and line ends byte for byte.
TEST_F(SettingsFileTest, RewriteKeepsTheNames)
    {
    iRoot.WriteFile(KSettingsFile, "1\r\n0\r\nAlpha\r\n");
    ReadSettingsFile();
    gSettings.iTimerSetting = 1;
    EXPECT_TRUE(RewriteSettingsFile());
    EXPECT_EQ("1\r\n1\r\nAlpha\r\n", iRoot.ReadFile(KSettingsFile));
    gSettings.iTimerSetting = 0;
    EXPECT_TRUE(RewriteSettingsFile());
    EXPECT_EQ("1\r\n0\r\nAlpha\r\n", iRoot.ReadFile(KSettingsFile));
    }

TEST_F(SettingsFileTest, RewriteReportsAFolderThatCannotBeWritten)
    {
    // As the newest root it is the one in use, so the write fails although the fixture's folder
    // exists. The failure must be returned and leave no file behind.
    TTempRoot tmpOtherRoot; // no application folder at all
    gSettings.iTimerSetting = 1;
    EXPECT_FALSE(RewriteSettingsFile());
    EXPECT_FALSE(tmpOtherRoot.Exists(KSettingsFile));
    }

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
