/*
 * Exercises CFile and the path helpers beside it against real files below a temporary root. A
 * typical test creates a TTempRoot, fills a TStringBuffer with a device path through SetPath,
 * opens that path and checks results against what the root's own ReadFile and Exists see. ReadLine
 * reports through one int: a positive byte count or a negative result code. The root has to exist
 * before a path is opened or resolved, since device paths are mapped below it.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "lib/CFile.h"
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
TEST(CFile, EachResultHasItsOwnDescription)
    {
    // The set collapses equal texts, so two results sharing one description would leave 4 entries
    // against 5 results. A result added to the enum is covered only once it is listed here too.
    const EFileResult KResults[] = {EFileOk, EFileRefused, EFileBadCall, EFileShortWrite, EFileEnd};
    std::set<std::string> tmpTexts;
    for (const EFileResult tmpResult : KResults)
        {
        tmpTexts.insert(DescribeFileResult(tmpResult));
        }
    EXPECT_EQ(sizeof(KResults) / sizeof(KResults[0]), tmpTexts.size());
    EXPECT_STREQ("end of file", DescribeFileResult(EFileEnd));
    EXPECT_STREQ("unknown file result", DescribeFileResult(static_cast<EFileResult>(7)));
    }

// A refused open leaves the object closed but usable: Close is harmless, ReadLine reports a bad
// call, Tell and Size give KErrNoPosition, and Write counts as short.
TEST(CFile, OpenReadOfAMissingFileFails)
    {
    TTempRoot tmpRoot;
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/missing");
    CFile tmpFile;
    EXPECT_EQ(EFileRefused, tmpFile.OpenRead(tmpPath));
    EXPECT_FALSE(tmpFile.IsOpen());
    EXPECT_EQ(nullptr, tmpFile.Stream());
    tmpFile.Close(); // does nothing
    EXPECT_FALSE(tmpFile.IsOpen());
    // Text placed beforehand shows any store by the failing ReadLine, even a lone zero byte at the
    // front.
    char tmpLine[16] = "kept";
    EXPECT_EQ(EFileBadCall, tmpFile.ReadLine(tmpLine, sizeof(tmpLine)));
    EXPECT_STREQ("kept", tmpLine);
    EXPECT_EQ(KErrNoPosition, tmpFile.Tell());
    EXPECT_EQ(KErrNoPosition, tmpFile.Size());
    EXPECT_EQ(EFileShortWrite, tmpFile.Write("x", 1));
    }

TEST(CFile, PathsGoThroughTheDeviceRoot)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/mnt/sdcard/Fieldmark/a.txt", "rooted");
    // A view over a string literal: opened without storing into the literal.
    TString tmpPath("/mnt/sdcard/Fieldmark/a.txt");
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath));
    char tmpLine[32];
    // The file has no newline, so the last line comes back as its 6 bytes alone.
    EXPECT_EQ(6, tmpFile.ReadLine(tmpLine, sizeof(tmpLine)));
    EXPECT_STREQ("rooted", tmpLine);
    // Still the literal's full 27 bytes: resolving the path must not alter the view it was given.
    EXPECT_EQ(27, tmpPath.Length());
    }

TEST(CFile, SizeIsMeasuredOnceForReading)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/var/run/short", std::string(37, 'x') + "");
    tmpRoot.WriteFile("/var/run/long", std::string(100, 'y'));
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/short");
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath));
    char tmpLine[8];
    // A size of 5 leaves room for 4 bytes and the closing zero, so the position stands inside the
    // file when Size is first called.
    ASSERT_EQ(4, tmpFile.ReadLine(tmpLine, 5));
    // The whole file counts, not the 33 bytes still unread.
    EXPECT_EQ(37, tmpFile.Size());
    EXPECT_EQ(4, tmpFile.Tell()); // the read position is kept
    // The cached size stays even when the file grows behind the object's back.
    tmpRoot.WriteFile("/var/run/short", std::string(50, 'x'));
    EXPECT_EQ(37, tmpFile.Size());
    tmpFile.Close();

    SetPath(tmpPath, "/var/run/long");
    // Opening again must drop the cached size; otherwise the 37 of the former file would be
    // reported instead of 100.
    ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath));
    EXPECT_EQ(100, tmpFile.Size());
    }

TEST(CFile, SizeIsMeasuredOnEveryCallForWriting)
    {
    TTempRoot tmpRoot;
    // OpenWrite creates the file but not its folder, so the folder has to be there first.
    tmpRoot.MakeDir("/var/run");
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/out");
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenWrite(tmpPath));
    EXPECT_EQ(0, tmpFile.Size());
    EXPECT_EQ(EFileOk, tmpFile.Write("abc", 3));
    // The size already includes bytes just written, with no Close in between. A size cached as for
    // reading would stay at the 0 measured above.
    EXPECT_EQ(3, tmpFile.Size());
    EXPECT_EQ(EFileOk, tmpFile.Write("de", 2));
    EXPECT_EQ(5, tmpFile.Size());
    EXPECT_EQ(5, tmpFile.Tell());
    }

TEST(CFile, ReadLineTable)
    {
    const int E = EFileEnd;
    const struct
        {
        std::string iContent;
        int iSize;
        int iResults[4];          // EFileEnd (E) ends the expected lines
        // Entries from the first EFileEnd on are never compared, because the loop stops there;
        // nullptr only fills the row.
        const char* iLines[4];
        } KCases[] = {
            {"ab\ncd", 1024, {3, 2, E, E}, {"ab\n", "cd", nullptr, nullptr}},
            {"abcdef\n", 4, {3, 3, 1, E}, {"abc", "def", "\n", nullptr}},  // at most size - 1
            {"\n\n", 16, {1, 1, E, E}, {"\n", "\n", nullptr, nullptr}},
            {"", 16, {E, E, E, E}, {nullptr, nullptr, nullptr, nullptr}},
            {"a\r\nb", 16, {3, 1, E, E}, {"a\r\n", "b", nullptr, nullptr}}, // no translation
        };
    for (const auto& tmpCase : KCases)
        {
        TTempRoot tmpRoot;
        tmpRoot.WriteFile("/var/run/in", tmpCase.iContent);
        TStringBuffer<256> tmpPath;
        SetPath(tmpPath, "/var/run/in");
        CFile tmpFile;
        ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath));
        for (int tmpLine = 0; tmpLine < 4; ++tmpLine)
            {
            char tmpBuffer[1024];
            strcpy(tmpBuffer, "unchanged");
            // The row's size is passed, not the buffer's real one. With size 4, "abcdef\n" arrives
            // as "abc", "def" and "\n": a long line is continued by the next call, and nothing is
            // lost.
            const int tmpResult = tmpFile.ReadLine(tmpBuffer, tmpCase.iSize);
            EXPECT_EQ(tmpCase.iResults[tmpLine], tmpResult) << tmpCase.iContent << " line " << tmpLine;
            if (tmpCase.iResults[tmpLine] < 0)
                {
                EXPECT_STREQ("unchanged", tmpBuffer); // end of file leaves the buffer
                break;
                }
            EXPECT_STREQ(tmpCase.iLines[tmpLine], tmpBuffer);
            }
        }
    }

TEST(CFile, ReadLineKeepsNulBytes)
    {
    TTempRoot tmpRoot;
    // The explicit length of 5 is needed: built from the literal alone, the string would end at
    // the first zero byte and hold just "a".
    tmpRoot.WriteFile("/var/run/nul", std::string("a\0b\nc", 5));
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/nul");
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath));
    char tmpBuffer[16];
    // Only the returned count tells where such a line ends; strlen on the buffer would say 1
    // instead of 4.
    ASSERT_EQ(4, tmpFile.ReadLine(tmpBuffer, sizeof(tmpBuffer)));
    EXPECT_EQ(std::string("a\0b\n", 4), std::string(tmpBuffer, 4));
    EXPECT_EQ(0, tmpBuffer[4]);
    // Too small to hold a byte and the zero byte: nothing read or written.
    char tmpTiny[1] = {'z'};
    EXPECT_EQ(EFileBadCall, tmpFile.ReadLine(tmpTiny, 1));
    EXPECT_EQ('z', tmpTiny[0]);
    // The single byte "c" is still there, so the refused call above did not move the read
    // position.
    EXPECT_EQ(1, tmpFile.ReadLine(tmpBuffer, sizeof(tmpBuffer)));
    }

TEST(CFile, OpenWriteEmptiesAndCloseKeepsTheData)
    {
    TTempRoot tmpRoot;
    // Longer than what is written later, so a file that was not emptied would show: "new" laid
    // over it would read "new content that is longer".
    tmpRoot.WriteFile("/var/run/msg", "old content that is longer");
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/msg");
    {
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenWrite(tmpPath));
    EXPECT_EQ("", tmpRoot.ReadFile("/var/run/msg"));
    EXPECT_EQ(EFileOk, tmpFile.Write("new", 3));
    // Writing no bytes succeeds, while a negative length is reported as a short write and adds
    // nothing to the file.
    EXPECT_EQ(EFileOk, tmpFile.Write("", 0));
    EXPECT_EQ(EFileShortWrite, tmpFile.Write("x", -1));
    tmpFile.Close();
    EXPECT_FALSE(tmpFile.IsOpen());
    // Read while tmpFile is still in scope, so it is Close that brought the data to the file, not
    // the destructor.
    EXPECT_EQ("new", tmpRoot.ReadFile("/var/run/msg"));
    }
    {
    // The destructor closes and flushes too.
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenWrite(tmpPath));
    tmpFile.Write("again", 5);
    }
    EXPECT_EQ("again", tmpRoot.ReadFile("/var/run/msg"));
    }

TEST(CFile, OpenWriteInAMissingFolderFails)
    {
    TTempRoot tmpRoot;
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/no/such/folder/file");
    CFile tmpFile;
    EXPECT_EQ(EFileRefused, tmpFile.OpenWrite(tmpPath));
    EXPECT_FALSE(tmpFile.IsOpen());
    }

TEST(CFile, ReopeningClosesTheFormerStream)
    {
    TTempRoot tmpRoot;
    tmpRoot.MakeDir("/var/run");
    TStringBuffer<256> tmpPath;
    SetPath(tmpPath, "/var/run/first");
    CFile tmpFile;
    ASSERT_EQ(EFileOk, tmpFile.OpenWrite(tmpPath));
    tmpFile.Write("1", 1);
    SetPath(tmpPath, "/var/run/first");
    // There is no Close before this call. OpenRead must close the writing stream itself, or the
    // byte could still sit in its buffer and the read below would meet the end of the file.
    ASSERT_EQ(EFileOk, tmpFile.OpenRead(tmpPath)); // the write is flushed first
    char tmpBuffer[8];
    EXPECT_EQ(1, tmpFile.ReadLine(tmpBuffer, sizeof(tmpBuffer)));
    EXPECT_STREQ("1", tmpBuffer);
    }

// Rows run in order against one root: the second expects a refusal because the first has deleted
// the file. A folder is refused even when empty, and so is an empty path.
TEST(CFile, DeleteFileTable)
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

// The answer is exactly 1 or 0, and a trailing slash makes no difference. A plain file, a missing
// folder and an empty path all give 0.
TEST(CFile, IsReadableDirectoryTable)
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

TEST(CFile, ResolvePathTable)
    {
    TTempRoot tmpRoot;
    const std::string KRoot = tmpRoot.Path();
    char tmpOut[1024];

    TStringBuffer<256> tmpBuffer;
    SetPath(tmpBuffer, "/var/run/x");
    EXPECT_EQ(KRoot + "/var/run/x", ResolvePath(tmpBuffer, tmpOut, sizeof(tmpOut)));

    // A view of part of a longer text: only its own bytes count.
    TString tmpView("/var/run/xyz", 10);
    // The view covers 10 of the literal's 12 bytes, so "yz" must not reach the result although it
    // follows directly in memory.
    EXPECT_EQ(KRoot + "/var/run/x", ResolvePath(tmpView, tmpOut, sizeof(tmpOut)));

    // A view too long to be a path is never cut into another one.
    std::string tmpLong(1500, 'a');
    // The leading slash makes this a device path, so it is one the root would be put in front of.
    tmpLong[0] = '/';
    TString tmpLongView(tmpLong.c_str());
    EXPECT_STREQ("", ResolvePath(tmpLongView, tmpOut, sizeof(tmpOut)));
    }
}
