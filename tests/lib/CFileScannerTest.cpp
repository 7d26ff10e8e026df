/*
 * Checks what CFileScanner lists against small directory trees built on disk under a temporary
 * device root. Each test makes a TTempRoot first, since that is where the scanner's device paths
 * such as /var/run/ are looked up, then fills it and walks the scanner with First and Next until
 * null. Tests that compare whole listings go through ListWith, which copies the entries into
 * TListed values and sorts them, so expected lists have to be written in path order. The others
 * loop by hand, because they delete files, count calls or read further entry fields during the
 * walk.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "lib/DeviceFiles.h"
#include "lib/CFileScanner.h"
#include "lib/TString.h"

namespace
{
// One entry copied out of the scanner. It owns its strings, so it can be kept, sorted and compared
// after the scanner has moved on to the next entry.
struct TListed
    {
    std::string iPath;
    std::string iName;
    int iIsDirectory;
    // Orders by path alone, which is enough for sorting because two entries of one listing do not
    // share a path. Equality compares the name and the directory flag as well, so a wrong name
    // length still fails a test.
    bool operator<(const TListed& aOther) const { return iPath < aOther.iPath; }
    bool operator==(const TListed& aOther) const
        {
        return iPath == aOther.iPath && iName == aOther.iName && iIsDirectory == aOther.iIsDirectory;
        }
    };

// Lets GoogleTest print a readable entry when a comparison fails. It has to stay in the same
// namespace as TListed to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& aOut, const TListed& aListed)
    {
    return aOut << aListed.iPath << " (" << aListed.iName << ", " << aListed.iIsDirectory << ")";
    }

// The whole listing, sorted (readdir order is the file system's).
std::vector<TListed> ListWith(CFileScanner& tmpScanner)
    {
    std::vector<TListed> tmpListed;
    for (TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        // An entry carries no separate name, just the length of the path's last part. For a
        // directory that length includes the closing slash: 2 for /var/run/c/, which gives "c/".
        TString tmpName = tmpEntry->iPath->Right(tmpEntry->iNameLength);
        tmpListed.push_back({std::string(tmpEntry->iPath->Ptr(), tmpEntry->iPath->ByteLength()),
                             std::string(tmpName.Ptr(), tmpName.ByteLength()), tmpEntry->iIsDirectory});
        if (tmpListed.size() > 100)
            {
            break; // a runaway listing fails below instead of hanging
            }
        }
    std::sort(tmpListed.begin(), tmpListed.end());
    return tmpListed;
    }

// Lists with a new scanner on each call, so no state passes from one case to the next. Tests that
// need a filter or a second First on the same scanner build their own and call ListWith.
std::vector<TListed> ListAll(const char* aPath, uint32_t aFlags)
    {
    CFileScanner tmpScanner{TString(aPath), aFlags};
    return ListWith(tmpScanner);
    }

// Two files, and a directory with a file one level down. The inner file is there to show up if a
// listing without KDescend goes into c, or to be found by one that has the flag.
void MakeFlatFixture(const TTempRoot& aRoot)
    {
    aRoot.WriteFile("/var/run/a", "1");
    aRoot.WriteFile("/var/run/b", "2");
    aRoot.MakeDir("/var/run/c");
    aRoot.WriteFile("/var/run/c/inner", "3");
    }

TEST(CFileScanner, FlatListingsTable)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    const TListed KA = {"/var/run/a", "a", 0};
    const TListed KB = {"/var/run/b", "b", 0};
    const TListed KC = {"/var/run/c/", "c/", 1};
    // With neither filter flag set, files and directories both come back. The two empty cases must
    // end as plain empty listings, without an error for the caller to handle.
    const struct
        {
        const char* iPath;
        uint32_t iFlags;
        std::vector<TListed> iExpected;
        } KCases[] = {
            {"/var/run/", CFileScanner::KFilesOnly, {KA, KB}},
            {"/var/run/", CFileScanner::KDirectoriesOnly, {KC}},
            {"/var/run/", 0, {KA, KB, KC}},
            {"/var/run", CFileScanner::KFilesOnly, {KA, KB}}, // the '/' is added
            {"/var/missing/", 0, {}},
            {"/var/run/a/", 0, {}},                           // not a directory
        };
    for (const auto& tmpCase : KCases)
        {
        EXPECT_EQ(tmpCase.iExpected, ListAll(tmpCase.iPath, tmpCase.iFlags))
            << tmpCase.iPath << " flags " << std::hex << tmpCase.iFlags;
        }
    }

// The test puts nothing under the root, so there is no folder to open. Next is asked too: after a
// First that found nothing it must also give null, as a caller may reach it without looking at
// First's result.
TEST(CFileScanner, MissingDirectoryGivesNullFromFirst)
    {
    TTempRoot tmpRoot;
    CFileScanner tmpScanner(TString("/var/run/"), CFileScanner::KFilesOnly);
    EXPECT_EQ(nullptr, tmpScanner.First());
    EXPECT_EQ(nullptr, tmpScanner.Next());
    }

TEST(CFileScanner, EntryPathsAreDevicePathsThatCanBeDeleted)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    CFileScanner tmpScanner(TString("/var/run/"), CFileScanner::KFilesOnly);
    int tmpDeleted = 0;
    for (TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        EXPECT_EQ(0, tmpEntry->iIsDirectory);
        // Deletes the entry the scanner is standing on, using its path just as it was handed out.
        // The walk must still reach the other file, hence the count of 2 below.
        EXPECT_EQ(EFileOk, DeleteFile(*tmpEntry->iPath));
        ++tmpDeleted;
        }
    EXPECT_EQ(2, tmpDeleted);
    EXPECT_FALSE(tmpRoot.Exists("/var/run/a"));
    EXPECT_FALSE(tmpRoot.Exists("/var/run/b"));
    EXPECT_TRUE(tmpRoot.Exists("/var/run/c/inner"));
    }

TEST(CFileScanner, DescendVisitsSubDirectories)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    tmpRoot.WriteFile("/var/run/c/d/deep", "4");
    const std::vector<TListed> KFiles = {
        {"/var/run/a", "a", 0}, {"/var/run/b", "b", 0},
        {"/var/run/c/d/deep", "deep", 0}, {"/var/run/c/inner", "inner", 0},
    };
    // KFilesOnly limits what is reported, not where the scanner goes: c and c/d are entered
    // although neither is listed. The expected order is that of the sort, with c/d/deep before
    // c/inner because 'd' comes before 'i'.
    EXPECT_EQ(KFiles, ListAll("/var/run/", CFileScanner::KDescend | CFileScanner::KFilesOnly));
    const std::vector<TListed> KDirectories = {{"/var/run/c/", "c/", 1}, {"/var/run/c/d/", "d/", 1}};
    EXPECT_EQ(KDirectories, ListAll("/var/run/", CFileScanner::KDescend | CFileScanner::KDirectoriesOnly));
    }

TEST(CFileScanner, RootListsTheVolumesUnderMnt)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/mnt/sdcard/CurrentMap.dat", "x");
    tmpRoot.WriteFile("/mnt/flash/settings", "y");
    tmpRoot.WriteFile("/mnt/initrd/boot", "z");  // never a volume
    tmpRoot.WriteFile("/mnt/loose", "w");        // a file, not a volume
    const std::vector<TListed> KVolumes = {{"/mnt/flash/", "flash/", 1}, {"/mnt/sdcard/", "sdcard/", 1}};
    // For the pseudo path, KDirectoriesOnly gives the volumes themselves, while KFilesOnly below
    // gives the files lying directly in each volume, not those in /mnt.
    EXPECT_EQ(KVolumes, ListAll("<ROOT>", CFileScanner::KDirectoriesOnly));
    const std::vector<TListed> KFiles = {
        {"/mnt/flash/settings", "settings", 0}, {"/mnt/sdcard/CurrentMap.dat", "CurrentMap.dat", 0},
    };
    EXPECT_EQ(KFiles, ListAll("<ROOT>", CFileScanner::KFilesOnly));

    CFileScanner tmpScanner(TString("<ROOT>"), CFileScanner::KDirectoriesOnly);
    // The constructor adds the two root flags to those passed in. The comparison is exact, so a
    // further flag set there would fail this line.
    EXPECT_EQ(CFileScanner::KDirectoriesOnly | CFileScanner::KRoot | CFileScanner::KRootVolumes,
              tmpScanner.Flags());
    CFileScanner tmpPlain(TString("<ROOT>/"), 0); // only the exact text is the pseudo path
    EXPECT_EQ(0u, tmpPlain.Flags() & CFileScanner::KRoot);
    }

TEST(CFileScanner, DanglingLinkDoesNotEndTheListing)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    // Two links with no target, named to sort before and after the files. A scanner that took the
    // failed lookup of a link for the end of the directory would lose whatever the file system
    // returns after it.
    ASSERT_EQ(0, symlink((tmpRoot.Path() + "/nowhere").c_str(), (tmpRoot.Path() + "/var/run/0link").c_str()));
    ASSERT_EQ(0, symlink((tmpRoot.Path() + "/nowhere").c_str(), (tmpRoot.Path() + "/var/run/zlink").c_str()));
    const std::vector<TListed> KFiles = {{"/var/run/a", "a", 0}, {"/var/run/b", "b", 0}};
    EXPECT_EQ(KFiles, ListAll("/var/run/", CFileScanner::KFilesOnly));
    }

TEST(CFileScanner, OverlongPathsAreSkippedNotCut)
    {
    TTempRoot tmpRoot;
    // A directory path of 250 characters: a short name still fits, a long
    // one would have to be cut (and might then name another file).
    const std::string KDirectory = "/var/run/" + std::string(240, 'd') + "/";
    // 9 characters of /var/run/, 240 letters and a slash make 250. The names then give paths of
    // 253, 255 and 260 characters, so 255 still fits and the last one must be left out.
    ASSERT_EQ(250u, KDirectory.size());
    tmpRoot.WriteFile(KDirectory + "abc", "1");
    tmpRoot.WriteFile(KDirectory + "abcde", "2");
    tmpRoot.WriteFile(KDirectory + "abcdefghij", "3");
    const std::vector<TListed> KFiles = {
        {KDirectory + "abc", "abc", 0}, {KDirectory + "abcde", "abcde", 0},  // 255 characters
    };
    EXPECT_EQ(KFiles, ListAll(KDirectory.c_str(), CFileScanner::KFilesOnly));
    // A directory path that does not fit lists nothing, not the directory
    // its first 255 characters happen to name.
    const std::string KTooLong = "/var/run/" + std::string(300, 'e') + "/";
    // Creates the directory that a cut path would name: /var/run/ and 246 of the 300 letters. If
    // the scanner shortened the path instead of refusing it, "other" would appear in the listing.
    tmpRoot.WriteFile(KTooLong.substr(0, 255) + "/other", "4");
    EXPECT_TRUE(ListAll(KTooLong.c_str(), 0).empty());
    }

TEST(CFileScanner, EntryKindsAndRegularFiles)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    const std::string tmpRun = tmpRoot.Path() + "/var/run/";
    ASSERT_EQ(0, mkfifo((tmpRun + "fifo").c_str(), 0666));
    ASSERT_EQ(0, symlink((tmpRun + "a").c_str(), (tmpRun + "linked").c_str()));
    ASSERT_EQ(0, symlink((tmpRun + "c").c_str(), (tmpRun + "linkdir").c_str()));
    std::vector<std::string> tmpSeen;
    CFileScanner tmpScanner(TString("/var/run/"), 0);
    for (TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        const TString tmpName = tmpEntry->iPath->Right(tmpEntry->iNameLength);
        // Two digits follow the name: the directory flag, then the regular file flag. "a 01" is a
        // regular file and "c/ 10" a directory.
        tmpSeen.push_back(std::string(tmpName.Ptr(), tmpName.ByteLength()) + " " + std::to_string(tmpEntry->iIsDirectory)
                          + std::to_string(tmpEntry->iIsRegularFile));
        }
    std::sort(tmpSeen.begin(), tmpSeen.end());
    // Links are reported as what they point to, so linkdir gets the closing slash and linked
    // counts as a regular file. The fifo is neither kind, which is why a caller cannot take "not a
    // directory" to mean a regular file.
    EXPECT_EQ((std::vector<std::string>{"a 01", "b 01", "c/ 10", "fifo 00", "linkdir/ 10", "linked 01"}), tmpSeen);
    }

TEST(CFileScanner, NameFilterSkipsRefusedNames)
    {
    TTempRoot tmpRoot;
    MakeFlatFixture(tmpRoot);
    tmpRoot.WriteFile("/var/run/x.finished", "");
    CFileScanner tmpScanner(TString("/var/run/"), CFileScanner::KFilesOnly);
    int tmpAsked = 0;
    // Returning true keeps a name. The lambda captures nothing, so that it converts to a plain
    // function pointer, and the counter travels through the context pointer instead. The filter
    // accepts "c", yet c must stay out of the result because KFilesOnly still applies after it.
    tmpScanner.SetNameFilter(
        [](const char* aName, void* aContext) {
            ++*static_cast<int*>(aContext);
            return strcmp(aName, "x.finished") == 0 || strcmp(aName, "c") == 0;
        },
        &tmpAsked);
    std::vector<std::string> tmpSeen;
    for (TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        tmpSeen.push_back(std::string(tmpEntry->iPath->Ptr(), tmpEntry->iPath->ByteLength()));
        }
    EXPECT_EQ(std::vector<std::string>{"/var/run/x.finished"}, tmpSeen);
    // The four names are a, b, c and x.finished. The directory is among them, so the filter is
    // asked about it even in a listing of files.
    EXPECT_EQ(4, tmpAsked); // every name but . and ..
    }

TEST(CFileScanner, EntriesThatVanishDuringTheListingDoNotEndIt)
    {
    TTempRoot tmpRoot;
    const std::string tmpRun = tmpRoot.Path() + "/var/run/";
    tmpRoot.MakeDir("/var/run");
    // Links make the scanner stat; the files are someone else's, removed
    // while the listing runs.
    const int KCount = 40;
    for (int tmpIndex = 0; tmpIndex < KCount; ++tmpIndex)
        {
        tmpRoot.WriteFile("/var/run/keep" + std::to_string(tmpIndex), "");
        tmpRoot.WriteFile("/var/run/target" + std::to_string(tmpIndex), "");
        ASSERT_EQ(0, symlink((tmpRun + "target" + std::to_string(tmpIndex)).c_str(),
                             (tmpRun + "link" + std::to_string(tmpIndex)).c_str()));
        }
    CFileScanner tmpScanner(TString("/var/run/"), CFileScanner::KFilesOnly);
    // Keeps the link targets out of the listing, leaving the keep files and whichever links are
    // reached.
    tmpScanner.SetNameFilter([](const char* aName, void*) { return strncmp(aName, "target", 6) != 0; }, nullptr);
    int tmpKept = 0;
    for (TFileScanEntry* tmpEntry = tmpScanner.First(); tmpEntry != nullptr; tmpEntry = tmpScanner.Next())
        {
        const TString tmpName = tmpEntry->iPath->Right(tmpEntry->iNameLength);
        // Counts just the keep files. How many links are returned before they are removed depends
        // on the order in which the directory is read, so their number cannot be tested.
        tmpKept += std::string(tmpName.Ptr(), tmpName.ByteLength()).compare(0, 4, "keep") == 0 ? 1 : 0;
        // The listing has begun (its entries are read ahead): the links go.
        for (int tmpIndex = 0; tmpIndex < KCount; ++tmpIndex)
            {
            // Runs again for each entry returned. After the first pass the links are gone and
            // unlink fails, which is harmless and left unchecked.
            unlink((tmpRun + "link" + std::to_string(tmpIndex)).c_str());
            }
        }
    EXPECT_EQ(KCount, tmpKept);
    }

// A kept scanner lists the folder as it is now at every First: files come
// and go, the folder is made again, the device root moves.
TEST(CFileScanner, KeptOpenListsTheFolderAsItIsNow)
    {
    TTempRoot tmpRoot;
    tmpRoot.WriteFile("/var/run/a", "1");
    tmpRoot.WriteFile("/var/run/b", "2");
    // The same scanner serves every listing below; a new one each time would not test what
    // KKeepOpen holds on to between two calls of First.
    CFileScanner tmpScanner(TString("/var/run/"), CFileScanner::KFilesOnly | CFileScanner::KKeepOpen);
    const TListed KA = {"/var/run/a", "a", 0};
    const TListed KB = {"/var/run/b", "b", 0};
    const TListed KC = {"/var/run/c", "c", 0};
    EXPECT_EQ((std::vector<TListed>{KA, KB}), ListWith(tmpScanner));
    EXPECT_EQ(nullptr, tmpScanner.Next()); // stays ended until the next First

    tmpRoot.WriteFile("/var/run/c", "3");
    ASSERT_EQ(0, unlink((tmpRoot.Path() + "/var/run/a").c_str()));
    EXPECT_EQ((std::vector<TListed>{KB, KC}), ListWith(tmpScanner));

    // Removed and made again: the new folder's entries, not the old one's.
    ASSERT_EQ(0, system(("rm -rf '" + tmpRoot.Path() + "/var/run'").c_str()));
    tmpRoot.WriteFile("/var/run/a", "1");
    EXPECT_EQ((std::vector<TListed>{KA}), ListWith(tmpScanner));
    // This time the folder is not made again, so a directory still held open from the last listing
    // must not hide that the path is gone.
    ASSERT_EQ(0, system(("rm -rf '" + tmpRoot.Path() + "/var/run'").c_str()));
    EXPECT_EQ((std::vector<TListed>{}), ListWith(tmpScanner));

    // The first root still exists here, but the newer one takes over. The scanner was built before
    // that, so it has to look up its device path afresh at First to find c.
    TTempRoot tmpOther; // now the device root
    tmpOther.WriteFile("/var/run/c", "3");
    EXPECT_EQ((std::vector<TListed>{KC}), ListWith(tmpScanner));
    }
}
