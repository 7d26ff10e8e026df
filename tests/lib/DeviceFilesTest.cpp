#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "lib/DeviceFiles.h"
#include "lib/TString.h"

namespace
{
template <int N>
void SetPath(TStringBuffer<N>& aPath, const char* aText)
    {
    aPath.Copy(aText, static_cast<int>(strlen(aText)));
    }

// Every outcome reads differently in a log line; a value outside the set
// is named as such.
TEST(DeviceFiles, EachResultHasItsOwnDescription)
    {
    const EFileResult KResults[] = {EFileOk, EFileRefused, EFileShortWrite};
    std::set<std::string> tmpTexts;
    for (const EFileResult tmpResult : KResults)
        {
        tmpTexts.insert(DescribeFileResult(tmpResult));
        }
    EXPECT_EQ(sizeof(KResults) / sizeof(KResults[0]), tmpTexts.size());
    EXPECT_STREQ("written short", DescribeFileResult(EFileShortWrite));
    EXPECT_STREQ("unknown file result", DescribeFileResult(static_cast<EFileResult>(7)));
    }

TEST(DeviceFiles, DeleteFileTable)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/var/run/gone", "x");
    tmpRoot.MakeDir("/var/run/folder");
    const struct
        {
        const char* iPath;
        EFileResult iResult;
        } KCases[] = {
            {"/var/run/gone", EFileOk}, {"/var/run/gone", EFileRefused},  // second time: missing
            {"/var/run/missing", EFileRefused}, {"/var/run/folder", EFileRefused}, {"", EFileRefused},
        };
    for (const auto& tmpCase : KCases)
        {
        TStringBuffer<256> tmpPath;
        SetPath(tmpPath, tmpCase.iPath);
        EXPECT_EQ(tmpCase.iResult, DeleteFile(tmpPath)) << tmpCase.iPath;
        }
    EXPECT_FALSE(tmpRoot.Exists("/var/run/gone"));
    EXPECT_TRUE(tmpRoot.Exists("/var/run/folder"));
    }

TEST(DeviceFiles, IsReadableDirectoryTable)
    {
    TTempRoot tmpRoot;
    tmpRoot.MakeDir("/mnt/sdcard");
    tmpRoot.WriteFile("/mnt/file", "x");
    const struct
        {
        const char* iPath;
        int iResult;
        } KCases[] = {
            {"/mnt/sdcard/", 1}, {"/mnt/sdcard", 1}, {"/mnt/file", 0}, {"/mnt/missing/", 0}, {"", 0},
        };
    for (const auto& tmpCase : KCases)
        {
        TStringBuffer<256> tmpPath;
        SetPath(tmpPath, tmpCase.iPath);
        EXPECT_EQ(tmpCase.iResult, IsReadableDirectory(tmpPath)) << tmpCase.iPath;
        }
    }

TEST(DeviceFiles, ResolvePathTable)
    {
    TTempRoot tmpRoot;
    const std::string KRoot = tmpRoot.Path();
    char tmpOut[1024];

    TStringBuffer<256> tmpBuffer;
    SetPath(tmpBuffer, "/var/run/x");
    EXPECT_EQ(KRoot + "/var/run/x", ResolvePath(tmpBuffer, tmpOut, sizeof(tmpOut)));

    // A view of part of a longer text: only its own bytes count.
    TString tmpView("/var/run/xyz", 10);
    EXPECT_EQ(KRoot + "/var/run/x", ResolvePath(tmpView, tmpOut, sizeof(tmpOut)));

    // A buffer filled to its capacity names its whole path, not the path
    // one byte shorter, and is left as it was.
    TStringBuffer<16> tmpFull;
    SetPath(tmpFull, "/var/run/abcdefg");
    ASSERT_EQ(16, tmpFull.ByteLength());
    EXPECT_EQ(KRoot + "/var/run/abcdefg", ResolvePath(tmpFull, tmpOut, sizeof(tmpOut)));
    EXPECT_EQ(16, tmpFull.ByteLength());

    // A view too long to be a path is never cut into another one.
    std::string tmpLong(1500, 'a');
    tmpLong[0] = '/';
    TString tmpLongView(tmpLong.c_str());
    EXPECT_STREQ("", ResolvePath(tmpLongView, tmpOut, sizeof(tmpOut)));
    }
}
