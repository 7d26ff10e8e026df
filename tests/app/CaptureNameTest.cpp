/*
 * Checks that a capture's name can be turned back into the choices and the fix it was made from.
 * The menu table supplies the choices, the formatters build metadata and then a name from them,
 * and the parser reads the name into a record that is compared field by field. The other tests
 * feed the parser names it must refuse and look at the reason it gives. The menu table has to be
 * built before the choices are gathered from it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/CaptureName.h"
#include "app/MenuTable.h"

namespace
{
std::string Text(const TCaptureText& aText)
    {
    return std::string(aText.iText, aText.iLength);
    }

// The buttons of the menu table that make aChoice, as the menu starts out.
std::vector<TMenuEntry> ChoiceEntries(ECaptureChoice aChoice)
    {
    // First and last menu page of each choice, indexed by the enum value, so the rows must stay in
    // the order of ECaptureChoice.
    const int KPages[][2] = {{1, 2}, {3, 4}, {5, 5}};
    std::vector<TMenuEntry> tmpEntries;
    for (int tmpPage = KPages[aChoice][0]; tmpPage <= KPages[aChoice][1]; ++tmpPage)
        {
        for (int tmpButton = 1; tmpButton <= 6; ++tmpButton)
            {
            const TMenuEntry& tmpEntry = MenuEntry(TestPages().Menu(), tmpPage, tmpButton);
            const char* tmpLabel = ChoiceLabel(aChoice, tmpEntry.iValue);
            // A button counts only if its label is the one its value stands for in this choice.
            // This leaves out buttons on the same pages that do something else.
            if (tmpLabel != nullptr && std::string(tmpLabel) == tmpEntry.iLabel)
                {
                tmpEntries.push_back(tmpEntry);
                }
            }
        }
    return tmpEntries;
    }

const char* Word(ECaptureChoice aChoice, int aValue)
    {
    return aChoice == EChoiceCameraType ? CameraTypeName(aValue)
           : aChoice == EChoiceSpeedLimit ? SpeedLimitName(aValue) : DirectionName(aValue);
    }
}

TEST(CaptureName, EveryMenuChoiceComesBackFromTheName)
    {
    BuildMenuTable(TestPages().Menu());
    const std::vector<TMenuEntry> tmpTypes = ChoiceEntries(EChoiceCameraType);
    const std::vector<TMenuEntry> tmpSpeeds = ChoiceEntries(EChoiceSpeedLimit);
    const std::vector<TMenuEntry> tmpDirections = ChoiceEntries(EChoiceDirection);
    // These counts guard the loops below, which would pass without checking anything if a list
    // were empty. Together they make 9 * 8 * 3 = 216 names.
    EXPECT_EQ(9u, tmpTypes.size());
    EXPECT_EQ(8u, tmpSpeeds.size());
    EXPECT_EQ(3u, tmpDirections.size());
    for (const TMenuEntry& tmpType : tmpTypes)
        for (const TMenuEntry& tmpSpeed : tmpSpeeds)
            for (const TMenuEntry& tmpDirection : tmpDirections)
                {
                char tmpMetadata[128];
                FormatCaptureMetadata(tmpMetadata, sizeof(tmpMetadata), "42", "84.4", "GO-1234", "20940323 123519",
                                      tmpType.iValue, tmpSpeed.iValue, tmpDirection.iValue);
                char tmpName[256];
                // The labels go into the readable part and the values into the metadata, so the
                // checks below can tell which of the two was read back wrongly.
                FormatCaptureName(tmpName, sizeof(tmpName), tmpType.iLabel, tmpSpeed.iLabel, tmpMetadata);
                const std::string tmpText = tmpName;
                std::vector<char> tmpWork(CaptureNameWorkSize(tmpText.size()));
                TCaptureName tmpRead;
                ASSERT_TRUE(ParseCaptureName(tmpText.data(), tmpText.size(), tmpWork.data(), tmpWork.size(), tmpRead))
                    << tmpText << ": " << tmpRead.iProblem;
                EXPECT_EQ(std::string(tmpType.iLabel) + " " + tmpSpeed.iLabel, Text(tmpRead.iReadable));
                EXPECT_EQ(tmpType.iValue, tmpRead.iType) << tmpText;
                EXPECT_EQ(tmpSpeed.iValue, tmpRead.iSpeedCode) << tmpText;
                EXPECT_EQ(tmpDirection.iValue, tmpRead.iDirection) << tmpText;
                EXPECT_EQ("42", Text(tmpRead.iSpeed));
                EXPECT_EQ("84.4", Text(tmpRead.iHeading));
                EXPECT_EQ("GO-1234", Text(tmpRead.iDeviceId));
                EXPECT_EQ("20940323 123519", Text(tmpRead.iTimestamp));
                }
    // Each choice's values have words of their own; a code no button has is
    // "invalid".
    const ECaptureChoice KChoices[] = {EChoiceCameraType, EChoiceSpeedLimit, EChoiceDirection};
    for (ECaptureChoice tmpChoice : KChoices)
        {
        std::set<std::string> tmpWords;
        for (const TMenuEntry& tmpEntry : ChoiceEntries(tmpChoice))
            {
            EXPECT_STRNE("invalid", Word(tmpChoice, tmpEntry.iValue)) << tmpEntry.iLabel;
            tmpWords.insert(Word(tmpChoice, tmpEntry.iValue));
            }
        // The set drops repeated words, so a smaller size would mean that two values share one.
        EXPECT_EQ(ChoiceEntries(tmpChoice).size(), tmpWords.size());
        EXPECT_STREQ("invalid", Word(tmpChoice, 42));
        EXPECT_STREQ("invalid", Word(tmpChoice, -1));
        }
    }

TEST(CaptureName, NamesWithoutAReadablePayloadSayWhy)
    {
    // The first three rows lack a mark, lack the closing '!', or have text after it. The last one
    // is well-formed Base64 that holds too few fields.
    const struct
        {
        std::string iName;
        ECaptureNameProblem iProblem;
        } KCases[] = {
        {"Speedtrap 12", ECaptureNameNoPayload},
        {"Gatso 30 mph !01", ECaptureNameNoPayload},
        {"Gatso 30 mph !01NDI7!x", ECaptureNameNoPayload},
        {"Gatso 30 mph !01NDI*!", ECaptureNameNotBase64},
        {std::string("Gatso 30 mph !01ND\0I!", 21), ECaptureNameNotBase64},
        {"Gatso 30 mph !01NDI7MDg0LjQ7!", ECaptureNameFieldsMissing},
    };
    for (const auto& tmpCase : KCases)
        {
        // Sized from the name's length, so lack of room cannot be the reason for a refusal in
        // these rows.
        std::vector<char> tmpWork(CaptureNameWorkSize(tmpCase.iName.size()));
        TCaptureName tmpRead;
        EXPECT_FALSE(ParseCaptureName(tmpCase.iName.data(), tmpCase.iName.size(), tmpWork.data(), tmpWork.size(), tmpRead));
        EXPECT_EQ(tmpCase.iProblem, tmpRead.iProblem) << tmpCase.iName << ": " << DescribeCaptureNameProblem(tmpRead.iProblem);
        }
    }

TEST(CaptureName, AWorkBufferTooSmallIsNotTakenForABadPayload)
    {
    const std::string tmpName = "Gatso 30 mph !01NDI7MDg0LjQ7!";
    // The payload's 12 characters decode to 9 bytes, so 3 are too few. With enough room the same
    // name is refused for its missing fields, as the table above shows, so the two reasons must
    // stay apart.
    std::vector<char> tmpWork(3);
    TCaptureName tmpRead;
    EXPECT_FALSE(ParseCaptureName(tmpName.data(), tmpName.size(), tmpWork.data(), tmpWork.size(), tmpRead));
    EXPECT_EQ(ECaptureNameNoRoom, tmpRead.iProblem) << DescribeCaptureNameProblem(tmpRead.iProblem);
    }
