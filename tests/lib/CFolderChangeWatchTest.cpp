// The folder watch behind the picture cache: generations move with the
// folder's events and only then, and folders that cannot be watched, are
// no longer used or are crowded out say "may have changed" (generation 0).

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "lib/CFolderChangeWatch.h"

TEST(CFolderChangeWatchTest, GenerationMovesWithTheFolderOnly)
    {
    TTempDir tmpDir;
    MakeDirs(tmpDir.Join("a"));
    MakeDirs(tmpDir.Join("b"));
    CFolderChangeWatch tmpWatch;
    tmpWatch.Refresh();
    const int tmpA = tmpWatch.Watch(tmpDir.Join("a/x.bmp").c_str());
    const int tmpB = tmpWatch.Watch(tmpDir.Join("b/x.bmp").c_str());
    ASSERT_GE(tmpA, 0);
    ASSERT_GE(tmpB, 0);
    EXPECT_NE(tmpA, tmpB);
    EXPECT_EQ(tmpA, tmpWatch.Watch(tmpDir.Join("a/y.bmp").c_str()));
    const uint32_t tmpAt = tmpWatch.Generation(tmpA);
    const uint32_t tmpBt = tmpWatch.Generation(tmpB);
    tmpWatch.Refresh();
    EXPECT_TRUE(tmpWatch.Unchanged(tmpA, tmpAt));
    // Any file of the folder, not only the ones looked up.
    WriteWholeFile(tmpDir.Join("a/other.txt"), "x");
    tmpWatch.Refresh();
    EXPECT_FALSE(tmpWatch.Unchanged(tmpA, tmpAt));
    EXPECT_TRUE(tmpWatch.Unchanged(tmpB, tmpBt));
    // The folder removed.
    ASSERT_EQ(0, rmdir(tmpDir.Join("b").c_str()));
    tmpWatch.Refresh();
    EXPECT_EQ(0u, tmpWatch.Generation(tmpB));
    EXPECT_EQ(-1, tmpWatch.Watch(tmpDir.Join("b/x.bmp").c_str()));
    EXPECT_EQ(-1, tmpWatch.Watch("x.bmp"));
    EXPECT_FALSE(tmpWatch.Unchanged(-1, tmpAt));
    }

TEST(CFolderChangeWatchTest, FoldersAreLetGoWhenUnusedOrCrowdedOut)
    {
    TTempDir tmpDir;
    CFolderChangeWatch tmpWatch;
    int tmpSlots[CFolderChangeWatch::KMaxFolders + 1];
    uint32_t tmpGenerations[CFolderChangeWatch::KMaxFolders + 1];
    for (int tmpFolder = 0; tmpFolder <= CFolderChangeWatch::KMaxFolders; ++tmpFolder)
        {
        const std::string tmpName = "f" + std::to_string(tmpFolder);
        MakeDirs(tmpDir.Join(tmpName));
        tmpWatch.Refresh();
        tmpSlots[tmpFolder] = tmpWatch.Watch(tmpDir.Join(tmpName + "/x.bmp").c_str());
        ASSERT_GE(tmpSlots[tmpFolder], 0);
        tmpGenerations[tmpFolder] = tmpWatch.Generation(tmpSlots[tmpFolder]);
        }
    // The last one took the slot of the one used longest ago.
    EXPECT_EQ(tmpSlots[0], tmpSlots[CFolderChangeWatch::KMaxFolders]);
    EXPECT_FALSE(tmpWatch.Unchanged(tmpSlots[0], tmpGenerations[0]));
    EXPECT_TRUE(tmpWatch.Unchanged(tmpSlots[1], tmpGenerations[1]));
    // A folder that is not there crowds out none.
    EXPECT_EQ(-1, tmpWatch.Watch(tmpDir.Join("missing/x.bmp").c_str()));
    for (int tmpFolder = 1; tmpFolder <= CFolderChangeWatch::KMaxFolders; ++tmpFolder)
        {
        EXPECT_TRUE(tmpWatch.Unchanged(tmpSlots[tmpFolder], tmpGenerations[tmpFolder]));
        }
    // Kept in use, a folder stays; left unused, it goes.
    for (unsigned int tmpRefresh = 0; tmpRefresh <= CFolderChangeWatch::KIdleRefreshes; ++tmpRefresh)
        {
        tmpWatch.Refresh();
        EXPECT_TRUE(tmpWatch.Unchanged(tmpSlots[1], tmpGenerations[1]));
        }
    EXPECT_TRUE(tmpWatch.Unchanged(tmpSlots[1], tmpGenerations[1]));
    EXPECT_EQ(0u, tmpWatch.Generation(tmpSlots[2]));
    // Without inotify nothing is watched.
    tmpWatch.SetEnabled(false);
    EXPECT_EQ(0u, tmpWatch.Generation(tmpSlots[1]));
    EXPECT_EQ(-1, tmpWatch.Watch(tmpDir.Join("f1/x.bmp").c_str()));
    }
