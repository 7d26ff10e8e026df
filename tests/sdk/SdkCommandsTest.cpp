/*
 * Checks the path of a command from its marker file to the handler, and the path of a request from
 * SendCommand to the status and reply fields. Commands are written as file pairs and fetched with
 * PollCommands; replies are laid in place before the request is sent, under the id NextIdText
 * foretells, so no peer thread is needed. That works only if no other request is sent between
 * reading the id and using it. The log is gathered in one shared list, which tests clear where
 * they count its lines. Marker names and field cleaning are tested directly, without any files.
 */
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SendResults.h"
#include "SdkTestSupport.h"
#include "TestSupport.h"
#include "sdk/CTomTomFileLayer.h"
#include "sdk/SdkCommands.h"

namespace
{
// Put straight in front of file names, so it relies on the folder constant ending in a slash.
const std::string KRun = KSdkMessageFolder;

std::vector<std::string> gLogLines;

// Every line comes whole, with its length.
void CollectLogLine(const char* aLine, int aLength)
    {
    // The length leaves out the closing zero, and a zero inside the line would make the two
    // differ.
    EXPECT_EQ(strlen(aLine), static_cast<size_t>(aLength)) << aLine;
    gLogLines.push_back(aLine);
    }

// Records what reached it; optionally sends one request of its own.
class TRecordingHandler : public MCommandHandlerInterface
    {
public:
    // aStem is the file name without its ending; it tells the handler which pair to look for when
    // it is called.
    TRecordingHandler(const TTempRoot& aRoot, const std::string& aStem) : iRoot(aRoot), iStem(aStem) {}

    // Order matters here: the fields are copied and the files looked for before BeginRequest,
    // which starts a new argument list on the same layer. The request goes out through the layer
    // itself and not through SendCommand, so the handler does not wait for a reply.
    int32_t HandleCommand(MTomTomCommunicationLayerInterface* aLayer, MTomTomSession* aSession) override
        {
        ++iCalls;
        // The cast holds because the poll hands over a session of the file layer. Its id is the
        // message id of the marker, 3 for "nav.Fieldmark.812.3".
        iSessionId = static_cast<CTomTomFileLayer::CSession*>(aSession)->iId;
        iFields.clear();
        for (int tmpIndex = 0; tmpIndex < aLayer->ArgumentCount(); ++tmpIndex)
            {
            iFields.push_back(aLayer->Argument(tmpIndex));
            }
        iFilesGone = !iRoot.Exists(KRun + iStem + ".finished") && !iRoot.Exists(KRun + iStem + ".message");
        aLayer->BeginRequest();
        aLayer->AddArgument("GetSDKVersionInfoV01");
        // The object Send returns belongs to the caller; deleting a null pointer would do nothing.
        delete aLayer->Send();
        return 0;
        }

    const TTempRoot& iRoot;
    std::string iStem;
    int iCalls = 0;
    int32_t iSessionId = -1;
    std::vector<std::string> iFields;
    bool iFilesGone = false;
    };

// "%9d " at the start: a number right-aligned in (at least) nine places and
// a blank; the whole line ends in a line feed.
bool HasClockStamp(const std::string& aLine)
    {
    const size_t tmpDigits = aLine.find_first_not_of(' ');
    const size_t tmpEnd = aLine.find_first_not_of("0123456789", tmpDigits);
    return tmpDigits != std::string::npos && tmpEnd > tmpDigits && tmpEnd >= 9 && aLine[tmpEnd] == ' '
           && (tmpEnd == 9 || tmpDigits == 0) && aLine.back() == '\n';
    }

// The reply timeout is left as it is, so a test that calls SendCommand here puts the reply in
// place first.
struct SdkCommandsTest : public ::testing::Test
    {
    SdkCommandsTest()
        {
        iRoot.MakeDir(KSdkMessageFolder);
        gLogLines.clear();
        iLink.SetLogWriter(&CollectLogLine);
        }
    ~SdkCommandsTest() override
        {
        iLink.SetLogWriter(nullptr);
        }
    // Writes the message before the marker, the order in which a sender has to make them.
    void WritePair(const std::string& aStem, const std::string& aMessage)
        {
        iRoot.WriteFile(KRun + aStem + ".message", aMessage);
        iRoot.WriteFile(KRun + aStem + ".finished", KMarkerBytes);
        }
    CNavigationLink iLink;
    TTempRoot iRoot;
    };
}

TEST(MarkerNameTest, OnlyRebuildableMarkersForThisNameAreTaken)
    {
    CNavigationLink tmpLink;
    struct TCase
        {
        const char* iName;
        bool iTaken;
        };
    // 240 characters and the 23 that follow make 263, more than the 255 bytes a Linux file name
    // can have. The string is kept in a variable because the table only holds a pointer to its
    // text.
    const std::string tmpTooLong = std::string(240, 'n') + ".Fieldmark.1.1.finished";
    // A name is taken only if its parts, put together again, give the same name: "0812" would come
    // back as "812" and point at another file. An empty sender and zeros for both numbers are
    // allowed. The receiver matches in upper or lower case, the ending does not. The largest
    // process id taken is 4294967294, one less than the largest message id.
    const TCase KCases[] = {
        {"nav.Fieldmark.812.3.finished", true},
        {"nav.FIELDMARK.812.3.finished", true},
        {".Fieldmark.0.0.finished", true},
        {"nav.Fieldmark.4294967294.4294967295.finished", true},
        {"nav.Fieldmark.812.finished", false},
        {"nav.Fieldmark.812.3.4.finished", false},
        {"nav.Fieldmark.0812.3.finished", false},
        {"nav.Fieldmark.+812.3.finished", false},
        {"nav.Fieldmark.-1.3.finished", false},
        {"nav.Fieldmark. 812.3.finished", false},
        {"nav.Fieldmark.812.3x.finished", false},
        {"nav.Fieldmark.812..finished", false},
        {"nav.Fieldmark.4294967295.3.finished", false},
        {"nav.Fieldmark.812.4294967296.finished", false},
        {"nav.Fieldmark.812.3.message", false},
        {"nav.Fieldmark.812.3.FINISHED", false},
        {"nav.Other.812.3.finished", false},
        {"nav.Fieldmarks.812.3.finished", false},
        {"Fieldmark.nav.812.3.finished", false},
        {tmpTooLong.c_str(), false},
        // Its names would be built again as the library's wide text.
        {">>nav.Fieldmark.812.3.finished", false},
        {">nav.Fieldmark.812.3.finished", true},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        TMarkerName tmpMarker;
        EXPECT_EQ(tmpCase.iTaken, ParseMarkerName(tmpCase.iName, "Fieldmark", &tmpMarker));
        }
    TMarkerName tmpMarker;
    ASSERT_TRUE(ParseMarkerName("nav.FIELDMARK.812.3.finished", "Fieldmark", &tmpMarker));
    EXPECT_STREQ("nav", tmpMarker.iSender);
    // The receiver keeps the spelling of the file name, not that of the name asked for, so the
    // files can be found again and requests can carry the same spelling.
    EXPECT_STREQ("FIELDMARK", tmpMarker.iReceiver);
    EXPECT_EQ(812u, tmpMarker.iProcessId);
    EXPECT_EQ(3u, tmpMarker.iMessageId);
    }

TEST_F(SdkCommandsTest, DropmarkReachesTheHandlerWithItsFilesGone)
    {
    struct TCase
        {
        const char* iStem;
        const char* iRequest;
        };
    // The request goes back with the two names swapped, in the spelling the command used, and with
    // the command's process id.
    const TCase KCases[] = {
        {"nav.Fieldmark.812.3", "Fieldmark.nav.812."},
        {"nav.FIELDMARK.812.3", "FIELDMARK.nav.812."},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iStem);
        WritePair(tmpCase.iStem, std::string("Dropmark|\0", 10));
        TRecordingHandler tmpHandler(iRoot, tmpCase.iStem);
        // Has to be read before the poll, because the handler's request takes this id during it.
        const std::string tmpRequest = tmpCase.iRequest + NextIdText();
        iLink.PollCommands("Fieldmark", &tmpHandler);
        ASSERT_EQ(1, tmpHandler.iCalls);
        EXPECT_EQ(3, tmpHandler.iSessionId);
        EXPECT_EQ(std::vector<std::string>{"Dropmark"}, tmpHandler.iFields);
        // Both files are removed before the handler is called, not after it returns.
        EXPECT_TRUE(tmpHandler.iFilesGone);
        // 20 letters and digits, the separator and a closing zero byte make the 22.
        EXPECT_EQ(std::string("GetSDKVersionInfoV01|\0", 22),
                  iRoot.ReadFile(KRun + tmpRequest + ".message"));
        EXPECT_TRUE(iRoot.Exists(KRun + tmpRequest + ".finished"));
        }
    }

TEST_F(SdkCommandsTest, MarkersNotForThisProgramOrMalformedStayInPlace)
    {
    const char* KStems[] = {
        "nav.Other.812.3",      // addressed to another name
        "nav.Fieldmark.812",    // three parts
        "nav.Fieldmark.812.3.4", // five parts
        "nav.Fieldmark.0812.3", // not plain decimal
    };
    for (const char* tmpStem : KStems)
        {
        WritePair(tmpStem, "Dropmark|");
        }
    // A file with neither ending, which the poll has to pass over as well.
    iRoot.WriteFile(KRun + "uipidshm", std::string(4, '\0'));
    TRecordingHandler tmpHandler(iRoot, "");
    iLink.PollCommands("Fieldmark", &tmpHandler);
    EXPECT_EQ(0, tmpHandler.iCalls);
    for (const char* tmpStem : KStems)
        {
        EXPECT_TRUE(iRoot.Exists(KRun + tmpStem + ".finished")) << tmpStem;
        EXPECT_TRUE(iRoot.Exists(KRun + tmpStem + ".message")) << tmpStem;
        }
    }

// The marker alone makes a command: the handler is still called once, with an argument count of
// zero, and the marker is removed.
TEST_F(SdkCommandsTest, MarkerWithoutMessageGivesTheHandlerNoFields)
    {
    iRoot.WriteFile(KRun + "nav.Fieldmark.9.1.finished", KMarkerBytes);
    TRecordingHandler tmpHandler(iRoot, "nav.Fieldmark.9.1");
    iLink.PollCommands("Fieldmark", &tmpHandler);
    ASSERT_EQ(1, tmpHandler.iCalls);
    EXPECT_TRUE(tmpHandler.iFields.empty());
    EXPECT_TRUE(tmpHandler.iFilesGone);
    }

TEST_F(SdkCommandsTest, CommandWithManyFieldsArrivesWhole)
    {
    // Field 0 is the command name, so the number in each further text equals its index, up to f39
    // as the fortieth field.
    std::string tmpText = "Dropmark|";
    for (int tmpIndex = 1; tmpIndex < 40; ++tmpIndex)
        {
        tmpText += "f" + std::to_string(tmpIndex) + "|";
        }
    WritePair("nav.Fieldmark.5.2", tmpText);
    TRecordingHandler tmpHandler(iRoot, "nav.Fieldmark.5.2");
    iLink.PollCommands("Fieldmark", &tmpHandler);
    ASSERT_EQ(1, tmpHandler.iCalls);
    ASSERT_EQ(40u, tmpHandler.iFields.size());
    EXPECT_EQ("f31", tmpHandler.iFields[31]);
    EXPECT_EQ("f39", tmpHandler.iFields[39]);
    }

// Each case runs one full exchange and checks the result, the request file, the removal of the
// reply's marker, the field slots and the log.
TEST_F(SdkCommandsTest, SendCommandReturnsTheStatusAndFillsReplyFields)
    {
    struct TCase
        {
        std::string iReply;
        TSendResult iStatus;
        // Counts the fields in the reply, also those beyond the slots. A field counts only once
        // its separator has come: "0" has none, "|" has one empty field.
        int iFields;
        };
    std::string tmpTwelve = "0|";
    for (int tmpIndex = 1; tmpIndex < 12; ++tmpIndex)
        {
        tmpTwelve += "f" + std::to_string(tmpIndex) + "|";
        }
    // Only a decimal or "0x" hexadecimal number in field 0 (after leading
    // blanks) is a status; anything else confirms nothing.
    const TCase KCases[] = {
        {"0|", Replied(0), 1},
        {"-3|", Replied(-3), 1},
        {"+3|", Replied(3), 1},
        {"010|", Replied(10), 1},
        {"4294967296|", Replied(INT32_MAX), 1},
        {"-4294967296|", Replied(INT32_MIN), 1},
        {"0|GB|", Replied(0), 2},
        {tmpTwelve, Replied(0), 12},
        {" 0|", Replied(0), 1},
        {"\t -2|", Replied(-2), 1},
        {"0x0|", Replied(0), 1},
        {"0x10|", Replied(16), 1},
        {"-0X1f|", Replied(-31), 1},
        {"0xFFFFFFFFF|", Replied(INT32_MAX), 1},
        {"", Unanswered(ESendNoStatus), 0},
        {"0", Unanswered(ESendNoStatus), 0},
        {"|", Unanswered(ESendNoStatus), 1},
        {" |", Unanswered(ESendNoStatus), 1},
        {"abc|", Unanswered(ESendNoStatus), 1},
        {"0x|", Unanswered(ESendNoStatus), 1},
        {"0xg|", Unanswered(ESendNoStatus), 1},
        {"0abc|", Unanswered(ESendNoStatus), 1},
        {"0 |", Unanswered(ESendNoStatus), 1},
        {"-|", Unanswered(ESendNoStatus), 1},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iReply);
        // The reply waits in place under the id the request will carry.
        const std::string tmpId = NextIdText();
        WritePair("nav.Fieldmark.77." + tmpId, tmpCase.iReply);
        CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 77);
        gLogLines.clear();
        EXPECT_EQ(tmpCase.iStatus, iLink.SendCommand("GetLocationInfoExV01|1151667|4811730", tmpLayer));
        delete tmpLayer;
        // SendCommand is given the text without a last separator; the file has one added, and a
        // zero byte after it: 36 + 1 + 1 = 38.
        EXPECT_EQ(std::string("GetLocationInfoExV01|1151667|4811730|\0", 38),
                  iRoot.ReadFile(KRun + "Fieldmark.nav.77." + tmpId + ".message"));
        // The reply is used up even when it holds no status.
        EXPECT_FALSE(iRoot.Exists(KRun + "nav.Fieldmark.77." + tmpId + ".finished"));
        const int tmpKept = tmpCase.iFields < KReplyFieldCount ? tmpCase.iFields : KReplyFieldCount;
        for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
            {
            // Slot 0 keeps the text as it came, blanks included, so "\t -2" is not shortened to
            // "-2". The one case with two fields holds "GB" in slot 1, the twelve-field case holds
            // "f" and the index, and slots past the kept fields must be empty.
            const std::string tmpExpected =
                tmpIndex == 0 && tmpKept > 0 ? tmpCase.iReply.substr(0, tmpCase.iReply.find('|'))
                : tmpIndex < tmpKept ? (tmpCase.iFields == 2 ? "GB" : "f" + std::to_string(tmpIndex))
                                     : "";
            EXPECT_EQ(tmpExpected, iLink.ReplyFields()[tmpIndex]) << "slot " << tmpIndex;
            }
        // The command line, the field count, one line per kept field, and a
        // line for a reply without a status.
        const bool tmpFailed = tmpCase.iStatus.iOutcome == ESendNoStatus;
        // For "0|GB|" that is 2 + 2 = 4 lines, for "abc|" 2 + 1 + 1 = 4, and for an empty reply 2
        // + 0 + 1 = 3. It is an ASSERT because the lines are then reached by index.
        ASSERT_EQ(static_cast<size_t>(2 + tmpKept + (tmpFailed ? 1 : 0)), gLogLines.size());
        EXPECT_NE(std::string::npos, gLogLines[0].find(" Send Command GetLocationInfoExV01|1151667|4811730\n"));
        EXPECT_NE(std::string::npos,
                  gLogLines[1].find(" Number of Fields =" + std::to_string(tmpCase.iFields) + "\n"));
        if (tmpKept > 0)
            {
            // The field lines start at index 2, so the last kept field, number tmpKept - 1, is at
            // 1 + tmpKept.
            EXPECT_NE(std::string::npos, gLogLines[1 + tmpKept].find(" " + std::to_string(tmpKept - 1) + "\t:"));
            }
        if (tmpFailed)
            {
            EXPECT_NE(std::string::npos, gLogLines.back().find(" Reply without a status, taken as failed\n"));
            }
        for (const std::string& tmpLine : gLogLines)
            {
            EXPECT_TRUE(HasClockStamp(tmpLine)) << tmpLine;
            }
        }
    }

TEST_F(SdkCommandsTest, OverLongRequestLinesAreCutAtTheLogLineAndKeepTheirLineEnd)
    {
    const std::string tmpId = NextIdText();
    const std::string tmpField(300, 'r');
    WritePair("nav.Fieldmark.77." + tmpId, "0|" + tmpField + "|");
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 77);
    gLogLines.clear();
    const std::string tmpCommand = "FlashMessageV01|" + std::string(300, 'c');
    iLink.SendCommand(tmpCommand.c_str(), tmpLayer);
    delete tmpLayer;
    // Command, field count, field 0 and field 1; the two long ones are therefore at 0 and 3.
    ASSERT_EQ(4u, gLogLines.size());
    // Each line is the 254 characters "%9d " and the text start with, then
    // its line feed.
    const std::string KExpected[] = {"Send Command " + tmpCommand, "1\t:" + tmpField};
    const std::string* tmpExpected = KExpected;
    for (const std::string& tmpLine : {gLogLines[0], gLogLines[3]})
        {
        ASSERT_EQ(255u, tmpLine.size());
        EXPECT_TRUE(HasClockStamp(tmpLine)) << tmpLine;
        // The stamp takes 10 characters, the text 244 and the line feed 1, together 255. Of the
        // command line that leaves "Send Command FlashMessageV01|" with 29 characters and 215 of
        // the 300 letters c.
        EXPECT_EQ(tmpExpected->substr(0, 244), tmpLine.substr(10, 244));
        ++tmpExpected;
        }
    EXPECT_NE(std::string::npos, gLogLines[1].find(" Number of Fields =2\n"));
    }

TEST_F(SdkCommandsTest, LongReplyFieldsAreCutInsideTheirSlotNeverInsideAUtf8Character)
    {
    // These lengths place the character under test just before, on or past byte 63, the last one a
    // slot keeps.
    const std::string a60(60, 'a');
    const std::string a61(61, 'a');
    const std::string a62(62, 'a');
    struct TCase
        {
        const char* iName;
        std::string iField;
        std::string iKept;
        };
    // A character whose bytes do not all fit is dropped whole: after 62 letters only the first
    // byte of a two-byte one would fit, so 62 remain. Text that is not valid UTF-8 is cut plainly
    // at 63 bytes, which is why a lone "\xc3" stays in the last two cases. The pieces are joined
    // with + because a hex escape takes in every hex digit after it: "\xe4bc" would be a single
    // escape.
    const TCase KCases[] = {
        {"ASCII", std::string(200, 'p'), std::string(63, 'p')},
        {"exactly 63 bytes", a61 + "\xc3\xa4", a61 + "\xc3\xa4"},
        {"two-byte character across the cut", a62 + "\xc3\xa4" + "x", a62},
        {"two-byte character ending at the cut", a61 + "\xc3\xa4" + "b", a61 + "\xc3\xa4"},
        {"three-byte character ending at the cut", a60 + "\xe2\x82\xac" + "x", a60 + "\xe2\x82\xac"},
        {"three-byte character across the cut", a61 + "\xe2\x82\xac", a61},
        {"four-byte character across the cut", a60 + "\xf0\x9f\x98\x80", a60},
        {"Windows-1252 byte at the cut", a62 + "\xe4" + "bc", a62 + "\xe4"},
        {"invalid byte before the cut", "\xff" + a61 + "\xc3\xa4", "\xff" + a61 + "\xc3"},
        {"lone continuation byte before the cut", "\x80" + a61 + "\xc3\xa4", "\x80" + a61 + "\xc3"},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iName);
        WritePair("nav.Fieldmark.77." + NextIdText(), "0|" + tmpCase.iField + "|after|");
        CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 77);
        EXPECT_EQ(Replied(0), iLink.SendCommand("GetLocationInfoExV01|1|2", tmpLayer));
        delete tmpLayer;
        EXPECT_EQ(tmpCase.iKept, iLink.ReplyFields()[1]);
        // The field after the long one is whole, so the cut text has not run on into the next
        // slot.
        EXPECT_STREQ("after", iLink.ReplyFields()[2]);
        }
    }

TEST_F(SdkCommandsTest, UnsentRequestIsReportedAsFailure)
    {
    // Left as if by an earlier reply, to show that a failed send clears the slots too.
    strcpy(iLink.ReplyFields()[0], "stale");
    TTempRoot tmpBareRoot; // no /var/run/: the request cannot be written
    CTomTomFileLayer* tmpLayer = CTomTomFileLayer::Create("Fieldmark", "nav", 77);
    EXPECT_EQ(Unanswered(ESendNotWritten), iLink.SendCommand("AddPoiV01|Roadwatchcameras|1|2|name|Roadwatchcameras", tmpLayer));
    delete tmpLayer;
    for (int tmpIndex = 0; tmpIndex < KReplyFieldCount; ++tmpIndex)
        {
        EXPECT_STREQ("", iLink.ReplyFields()[tmpIndex]);
        }
    // The command is logged although it could not be written, and there is no line about a missing
    // status, as no reply was read.
    ASSERT_EQ(2u, gLogLines.size());
    EXPECT_NE(std::string::npos, gLogLines[1].find(" Number of Fields =0\n"));
    }

TEST(MakeFieldSafeTest, SeparatorsAndLineEndsCannotShapeACommand)
    {
    CNavigationLink tmpLink;
    struct TCase
        {
        const char* iSource;
        int iSize;
        const char* iExpected;
        };
    // Each separator becomes a slash and each line feed or carriage return a blank, one character
    // for one. The size includes the closing zero: with 8, "abcdef|gh" keeps seven characters,
    // "abcdef/".
    const TCase KCases[] = {
        {"Speed|Traps", 64, "Speed/Traps"},
        {"|||", 64, "///"},
        {"two\nlines\r", 64, "two lines "},
        {"plain", 64, "plain"},
        {"abcdef|gh", 8, "abcdef/"},
        {"", 4, ""},
    };
    for (const TCase& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iSource);
        // Larger than the largest size in the table, so the byte just past the allowed part exists
        // and can be checked.
        char tmpTarget[80];
        memset(tmpTarget, 'X', sizeof(tmpTarget));
        EXPECT_STREQ(tmpCase.iExpected, MakeFieldSafe(tmpCase.iSource, tmpTarget, tmpCase.iSize));
        // The fill byte right behind the given size must be untouched, whether the text was cut or
        // not.
        EXPECT_EQ('X', tmpTarget[tmpCase.iSize]);
        }
    char tmpInPlace[] = "/mnt/sdcard/odd|map/";
    // Source and target may be the same buffer, since no replacement makes the text longer; sizeof
    // counts the closing zero, so nothing is cut.
    EXPECT_STREQ("/mnt/sdcard/odd/map/", MakeFieldSafe(tmpInPlace, tmpInPlace, sizeof(tmpInPlace)));
    }
