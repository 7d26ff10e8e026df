/*
 * Checks how device paths are mapped below a root directory that the whole process shares.
 * SetDeviceRoot or a TDeviceRootScope changes that root, and ResolveDevicePath and TDevicePath
 * then put it in front of absolute paths. Because the root outlives a test, those that set it
 * directly end by clearing it, so later ones start with paths unchanged.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "lib/DeviceRoot.h"

namespace
{
struct TResolveCase
    {
    const char* iRoot;
    const char* iPath;
    const char* iExpected;
    };

TEST(DeviceRoot, ResolvesTable)
    {
    const TResolveCase KCases[] = {
        {"", "/dev/fb", "/dev/fb"},                       // on the device: unchanged
        {"/tmp/r", "/dev/fb", "/tmp/r/dev/fb"},
        {"/tmp/r/", "/var/run/", "/tmp/r/var/run/"},      // trailing '/' of the root dropped
        {"/tmp/r//", "/mnt/sdcard/x", "/tmp/r/mnt/sdcard/x"},
        {"/tmp/r", "relative/file", "relative/file"},     // not a device path
        {"/tmp/r", "", ""},
    };
    for (const TResolveCase& tmpCase : KCases)
        {
        ASSERT_TRUE(SetDeviceRoot(tmpCase.iRoot));
        char tmpOut[KMaxDevicePathSize];
        EXPECT_STREQ(tmpCase.iExpected, ResolveDevicePath(tmpCase.iPath, tmpOut, sizeof(tmpOut)))
            << tmpCase.iRoot << " + " << tmpCase.iPath;
        // TDevicePath resolves into storage of its own and has to agree with the function on each
        // row.
        EXPECT_STREQ(tmpCase.iExpected, TDevicePath(tmpCase.iPath).Ptr());
        }
    SetDeviceRoot("");
    }

TEST(DeviceRoot, NeverCutsIntoAnotherPath)
    {
    ASSERT_TRUE(SetDeviceRoot("/tmp/root"));
    char tmpSmall[16];
    // "/tmp/root/var/run/x" needs 20 bytes: no prefix of it is handed out.
    EXPECT_STREQ("", ResolveDevicePath("/var/run/x", tmpSmall, sizeof(tmpSmall)));
    // 9 bytes of root, 6 of path and the closing zero fill the 16 bytes exactly, so this is the
    // longest result that still fits.
    EXPECT_STREQ("/tmp/root/dev/a", ResolveDevicePath("/dev/a", tmpSmall, sizeof(tmpSmall)));
    EXPECT_STREQ("", ResolveDevicePath(nullptr, tmpSmall, sizeof(tmpSmall)));
    std::string tmpLong(2000, 'a');
    EXPECT_STREQ("", TDevicePath(("/" + tmpLong).c_str()).Ptr());
    SetDeviceRoot("");
    }

TEST(DeviceRoot, RejectsOverlongRootAndKeepsOld)
    {
    ASSERT_TRUE(SetDeviceRoot("/keep"));
    // As many characters as the limit has bytes, which leaves no room for the closing zero.
    std::string tmpLong(KMaxDevicePathSize, 'r');
    EXPECT_FALSE(SetDeviceRoot(tmpLong.c_str()));
    EXPECT_STREQ("/keep", DeviceRoot());
    // A null root is accepted and clears the root, just as an empty one does.
    EXPECT_TRUE(SetDeviceRoot(nullptr));
    EXPECT_STREQ("", DeviceRoot());
    }

TEST(DeviceRoot, ScopeRestoresThePreviousRoot)
    {
    ASSERT_TRUE(SetDeviceRoot("/outer"));
        {
        TDeviceRootScope tmpInner("/inner");
        EXPECT_TRUE(tmpInner.IsSet());
        EXPECT_STREQ("/inner", DeviceRoot());
            {
            TDeviceRootScope tmpTooLong(std::string(KMaxDevicePathSize, 'r').c_str());
            EXPECT_FALSE(tmpTooLong.IsSet());
            // A scope whose root was refused changes nothing, and the check after its end shows
            // that its destructor leaves "/inner" in place too.
            EXPECT_STREQ("/inner", DeviceRoot());
            }
        EXPECT_STREQ("/inner", DeviceRoot());
        }
    EXPECT_STREQ("/outer", DeviceRoot());
    SetDeviceRoot("");
    }

// Paths resolved and kept are resolved again only when the root's text
// changed; setting the same root again changes nothing.
TEST(DeviceRoot, GenerationCountsRealChanges)
    {
    ASSERT_TRUE(SetDeviceRoot("/tmp/a"));
    const unsigned int tmpFirst = DeviceRootGeneration();
    // The trailing slash is dropped before the comparison, so this is the same root and the
    // generation stays.
    EXPECT_TRUE(SetDeviceRoot("/tmp/a/"));
        {
        TDeviceRootScope tmpSame("/tmp/a");
        }
    EXPECT_EQ(tmpFirst, DeviceRootGeneration());
    EXPECT_TRUE(SetDeviceRoot("/tmp/b"));
    const unsigned int tmpSecond = DeviceRootGeneration();
    EXPECT_NE(tmpFirst, tmpSecond);
    // A refused root leaves the text as it was, so it must not count as a change.
    EXPECT_FALSE(SetDeviceRoot(std::string(KMaxDevicePathSize, 'r').c_str()));
    EXPECT_EQ(tmpSecond, DeviceRootGeneration());
    char tmpOut[KMaxDevicePathSize];
    // The length limits the path to its first 10 bytes, "/var/run/x".
    EXPECT_STREQ("/tmp/b/var/run/x", ResolveDevicePath("/var/run/xyz", 10, tmpOut, sizeof(tmpOut)));
    SetDeviceRoot("");
    EXPECT_NE(tmpSecond, DeviceRootGeneration());
    }

TEST(DeviceRoot, FileSystemCallSeesRootedPath)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/var/run/probe", "x");
    // The temporary TDevicePath lives until the whole expression ends, so its pointer stays valid
    // during open.
    int tmpFd = open(TDevicePath("/var/run/probe").Ptr(), O_RDONLY);
    ASSERT_GE(tmpFd, 0);
    close(tmpFd);
    EXPECT_EQ(-1, open("/var/run/probe-not-there-fieldmark", O_RDONLY));
    }
}
