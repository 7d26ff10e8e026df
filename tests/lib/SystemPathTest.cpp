/*
 * Checks the table that turns a directory number into a name and into a full path ending in a
 * slash. Both lookups write their answer into one shared string and return a reference to it, so a
 * result holds only until the next lookup, and a caller who needs it longer has to copy it. The
 * caller may also append a file name to the result in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/SystemPath.h"
#include "lib/TString.h"

namespace
{
// Takes exactly ByteLength bytes, so the comparison does not depend on a zero byte being there.
std::string Text(const TString& aString)
    {
    return std::string(aString.Ptr(), static_cast<size_t>(aString.ByteLength()));
    }

TEST(SystemPath, IdentifierTable)
    {
    // Where a name is given, the path is "/mnt/sdcard/" plus that name. An empty name does not
    // always mean the plain card directory: 9, 24, 25 and 26 have no name but a path of their own.
    const struct
        {
        unsigned int iIdentifier;
        const char* iName;
        const char* iPath;
        } KCases[] = {
            {1, "", "/mnt/sdcard/"},
            {2, "art/", "/mnt/sdcard/art/"},
            {3, "schemes/", "/mnt/sdcard/schemes/"},
            {4, "contacts/", "/mnt/sdcard/contacts/"},
            {5, "demo/", "/mnt/sdcard/demo/"},
            {6, "itn/", "/mnt/sdcard/itn/"},
            {7, "logging/", "/mnt/sdcard/logging/"},
            {8, "microbrowser/", "/mnt/sdcard/microbrowser/"},
            {9, "", "/mnt/sdcard/LoquendoTTS/"},
            {10, "microbrowser/cache/", "/mnt/sdcard/microbrowser/cache/"},
            {11, "microbrowser/download/", "/mnt/sdcard/microbrowser/download/"},
            {12, "microbrowser/resource/", "/mnt/sdcard/microbrowser/resource/"},
            {13, "mp3/", "/mnt/sdcard/mp3/"},
            {14, "photos/", "/mnt/sdcard/photos/"},
            {15, "zip/", "/mnt/sdcard/zip/"},
            {16, "raster/", "/mnt/sdcard/raster/"},
            {17, "", "/mnt/sdcard/"},
            {18, "screen/", "/mnt/sdcard/screen/"},
            {19, "", "/mnt/sdcard/"},
            {20, "", "/mnt/sdcard/"},
            {21, "script/", "/mnt/sdcard/script/"},
            {22, "", "/mnt/sdcard/"},
            {23, "", "/mnt/sdcard/"},
            {24, "", "/var/run/"},
            {25, "", "/mnt/sdcard/SdkRegistry/"},
            {26, "", "/mnt/flash/"},
            {27, "", "/mnt/sdcard/"},
            {28, "voices/", "/mnt/sdcard/voices/"},
            {29, "docs/", "/mnt/sdcard/docs/"},
            {30, "licenses/", "/mnt/sdcard/licenses/"},
            {31, "ephem/", "/mnt/sdcard/ephem/"},
            {32, "", "/mnt/sdcard/"},
            {33, "", "/mnt/sdcard/"},
            {0, "", "/mnt/sdcard/"},   // outside the table: like an unnamed one
            {34, "", "/mnt/sdcard/"},
            {0xffffffffu, "", "/mnt/sdcard/"},
        };
    for (const auto& tmpCase : KCases)
        {
        // Text copies the name out before SystemPath is called, because that call overwrites the
        // string the name was returned in.
        EXPECT_EQ(tmpCase.iName, Text(SystemDirectoryName(tmpCase.iIdentifier))) << tmpCase.iIdentifier;
        TString& tmpPath = SystemPath(tmpCase.iIdentifier);
        EXPECT_EQ(tmpCase.iPath, Text(tmpPath)) << tmpCase.iIdentifier;
        EXPECT_STREQ(tmpCase.iPath, tmpPath.Ptr()) << "zero-terminated: " << tmpCase.iIdentifier;
        }
    }

TEST(SystemPath, ResultIsOneSharedString)
    {
    TString& tmpFirst = SystemPath(24);
    EXPECT_EQ("/var/run/", Text(tmpFirst));
    TString& tmpSecond = SystemPath(26);
    EXPECT_EQ(&tmpFirst, &tmpSecond);
    EXPECT_EQ("/mnt/flash/", Text(tmpFirst)); // the kept reference shows the new result
    // The name lookup answers in the same string too, so it also replaces an earlier path.
    EXPECT_EQ(&tmpFirst, &SystemDirectoryName(2));
    EXPECT_EQ(256, tmpFirst.Capacity());
    }

TEST(SystemPath, CallerAppendsAFileName)
    {
    TString& tmpPath = SystemPath(24);
    const char KName[] = "Fieldmark.finished.1"; // 20 characters
    // The 9 characters of "/var/run/" and these 20 give the length of 29 expected below.
    tmpPath.Append(KName, 20);
    EXPECT_EQ(29, tmpPath.Length());
    EXPECT_STREQ("/var/run/Fieldmark.finished.1", tmpPath.ZeroTerminatedPtr());
    // The next call starts afresh.
    EXPECT_EQ("/var/run/", Text(SystemPath(24)));
    }
}
