/*
 * Runs the built tool's demo command as a separate process and judges it from outside, by its exit
 * status, the text it prints and the screenshots it leaves. Each full run gets a temporary folder
 * that holds its screenshots, its captured output and, through TMPDIR, its own temporary files.
 * One run uses the default screen, one a wide screen with rotation, and the last test tries
 * options that must be refused.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "TestSupport.h"

// The demo as a user runs it: the built tool, its own processes, a fresh root.

namespace
{
const std::string KSim = std::string(FIELDMARK_BINARY_DIR) + "/tools/fieldmark-sim";

// Returns -1 if the folder cannot be opened, so a missing folder is told apart from one without
// screenshots. A file named just ".png" is not counted.
int CountPngs(const std::string& aFolder)
    {
    int tmpCount = 0;
    DIR* tmpDir = opendir(aFolder.c_str());
    if (tmpDir == nullptr)
        {
        return -1;
        }
    while (struct dirent* tmpEntry = readdir(tmpDir))
        {
        const std::string tmpName = tmpEntry->d_name;
        tmpCount += tmpName.size() > 4 && tmpName.compare(tmpName.size() - 4, 4, ".png") == 0 ? 1 : 0;
        }
    closedir(tmpDir);
    return tmpCount;
    }

TEST(SimDemo, RunsTheWholeStoryAndReadsThePoiBack)
    {
    TTempDir tmpDir;
    const std::string tmpShots = tmpDir.Join("shots");
    const std::string tmpOutput = tmpDir.Join("demo.txt");
    // timeout stops a demo that hangs after 120 seconds and then exits with 124, so the check of
    // the status fails instead of the test waiting for good.
    const int tmpStatus = system(("TMPDIR=" + tmpDir.Path() + " timeout 120 " + KSim + " demo --out " + tmpShots +
                                  " > " + tmpOutput + " 2>&1").c_str());
    const std::string tmpText = ReadWholeFile(tmpOutput);
    // Stops the test here, with the demo's output as the message, since the checks below mean
    // little after a failed run.
    ASSERT_TRUE(WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 0) << tmpText;
    for (const char* tmpLine : {"the navigation application shows \"Reloading map... \"",
                                "the navigation application shows \"'Gatso 30 mph' saved \"",
                                "the navigation application shows \"'Mobile 70 mph' saved \"",
                                "camera type:  Gatso",
                                "Fieldmark ended with exit status 0",
                                "POI at latitude 48.11730, longitude 11.51667",
                                "camera type:  Mobile", "speed limit:  70 mph", "direction:    other side",
                                "GPS time:     2094-03-23 12:35:19 UTC"})
        {
        EXPECT_NE(std::string::npos, tmpText.find(tmpLine)) << tmpLine << " in\n" << tmpText;
        }
    EXPECT_EQ(11, CountPngs(tmpShots));
    }

TEST(SimDemo, RunsOnTheWideScreenWithThePagesTurned)
    {
    TTempDir tmpDir;
    const std::string tmpShots = tmpDir.Join("shots");
    const std::string tmpOutput = tmpDir.Join("demo.txt");
    const int tmpStatus = system(("TMPDIR=" + tmpDir.Path() + " timeout 120 " + KSim + " demo --size 480x272 --rotation 3"
                                  " --out " + tmpShots + " > " + tmpOutput + " 2>&1").c_str());
    const std::string tmpText = ReadWholeFile(tmpOutput);
    ASSERT_TRUE(WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 0) << tmpText;
    EXPECT_NE(std::string::npos, tmpText.find("the navigation application shows \"'Mobile 70 mph' saved \"")) << tmpText;
    EXPECT_NE(std::string::npos, tmpText.find("demo: done; 11 screenshots in ")) << tmpText;
    EXPECT_EQ(11, CountPngs(tmpShots));
    // The screenshots are of the wide screen: 480 x 272 in the PNG header.
    const std::string tmpPng = ReadWholeFile(tmpShots + "/01-page1-type.png");
    // Makes sure that bytes 16 to 23, read next, are there.
    ASSERT_GT(tmpPng.size(), 24u);
    // After the 8-byte signature and the length and name of the first chunk come width and height,
    // four bytes each with the high byte first: 01 e0 is 480 and 01 10 is 272.
    EXPECT_EQ(std::string("\0\0\x01\xe0\0\0\x01\x10", 8), tmpPng.substr(16, 8));
    }

TEST(SimDemo, RefusesUnknownOptions)
    {
    // In turn an unknown option, a size and a rotation that are not supported, and an option
    // without its value; each must end with exit code 2.
    for (const char* tmpOptions : {"--colour", "--size 640x480", "--rotation 4", "--out"})
        {
        const int tmpStatus = system((KSim + " demo " + tmpOptions + " 2>/dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(tmpStatus) && WEXITSTATUS(tmpStatus) == 2) << tmpOptions;
        }
    }
}
