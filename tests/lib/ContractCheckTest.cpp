/*
 * Drives the contract check through two small functions, in death tests for the failing side and
 * in plain calls for the passing side, so the condition, source name and signature it prints are
 * pinned as text. The helper that shortens a source path is also run alone against a table.
 */
#include <gtest/gtest.h>

#include "lib/ContractCheck.h"

namespace
{
void NeedsText(const char* aString)
    {
    // The spelling of this condition is part of the message expected below.
    FM_CHECK(__null != aString);
    }

struct TSample
    {
    static int Twice(int aSize)
        {
        FM_CHECK(aSize > 4);
        return aSize * 2;
        }
    };

TEST(ContractCheckDeathTest, NamesConditionFileAndSignature)
    {
    EXPECT_DEATH(NeedsText(nullptr),
                 "Assertion \"__null != aString\" failed: file \"lib/ContractCheckTest\", "
                 "function \"void \\{anonymous\\}::NeedsText\\(const char\\*\\)\"");
    EXPECT_DEATH(TSample::Twice(4), "\"aSize > 4\".*static int \\{anonymous\\}::TSample::Twice\\(int\\)");
    }

TEST(ContractCheck, PassingCheckContinues)
    {
    NeedsText("x");
    EXPECT_EQ(10, TSample::Twice(5));
    }

TEST(ContractCheck, SourceNameTable)
    {
    const char* const KCases[][2] = {
        {"/work/main/dava/CImage.cpp", "dava/CImage"},
        {"dava/CDesktop.cpp", "dava/CDesktop"},
        {"CFile.cpp", "CFile"},
        {"/a.b/lib/TString", "lib/TString"},
        {"", ""},
    };
    for (const auto& tmpCase : KCases)
        {
        char tmpOut[64];
        EXPECT_STREQ(tmpCase[1], ContractSourceName(tmpCase[0], tmpOut, sizeof(tmpOut)));
        }
    // Five bytes hold four characters and the zero byte, so "dava/CImage" is cut to "dava".
    char tmpTiny[5];
    EXPECT_STREQ("dava", ContractSourceName("/x/dava/CImage.cpp", tmpTiny, sizeof(tmpTiny)));
    }
}
