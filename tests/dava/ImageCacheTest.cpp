// Decoded images kept between draws: a file is decoded once while it stays
// the same, and a changed, replaced or removed file is seen at the next
// lookup; a refused file is reported once; the budget holds, least used
// out first.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BmpFixture.h"
#include "dava/CImageCache.h"
#include "dava/MImage.h"

namespace
{
std::string Solid(unsigned int aWidth, unsigned int aHeight, uint32_t aRgb)
    {
    return MakeBmp(aWidth, aHeight, 24, {}, [aRgb](unsigned, unsigned) { return aRgb; });
    }

// The colour the image gives at (0, 0), or -1 for no image.
int FirstPixel(MImage* aImage)
    {
    if (aImage == nullptr)
        {
        return -1;
        }
    TColumnFrameBuffer tmpScreen(aImage->GetWidth(), aImage->GetHeight());
    aImage->Render(tmpScreen, 0, 0);
    return static_cast<int>(tmpScreen.GetPixel(0, 0));
    }

class ImageCacheTest : public ::testing::Test
    {
protected:
    void SetUp() override { EnsureDeviceFrameBuffer(); }

    MImage* Get(const std::string& aName, int aKey = -1)
        {
        TImageRequest tmpRequest;
        tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = aKey;
        tmpRequest.iMaxWidth = 320;
        tmpRequest.iMaxHeight = 240;
        TBmpRefusal tmpRefusal;
        MImage* tmpImage = iCache.Get(iDir.Join(aName).c_str(), tmpRequest, &tmpRefusal);
        DescribeBmpRefusal(tmpRefusal, iReason, sizeof(iReason));
        return tmpImage;
        }
    void Write(const std::string& aName, const std::string& aBytes) { WriteWholeFile(iDir.Join(aName), aBytes); }

    TTempDir iDir;
    CImageCache iCache;
    char iReason[128];
    };
}

TEST_F(ImageCacheTest, FileIsDecodedOnceWhileItStaysTheSame)
    {
    Write("a.bmp", Solid(4, 3, 0xFF0000));
    MImage* tmpFirst = Get("a.bmp");
    ASSERT_NE(nullptr, tmpFirst);
    EXPECT_EQ(tmpFirst, Get("a.bmp"));
    EXPECT_EQ(tmpFirst, Get("a.bmp"));
    EXPECT_EQ(1u, iCache.GetDecodeCount());
    EXPECT_EQ(static_cast<int>(MakeRGB565(255, 0, 0)), FirstPixel(tmpFirst));
    // Another colour key is another image.
    EXPECT_NE(nullptr, Get("a.bmp", 255));
    EXPECT_EQ(2u, iCache.GetDecodeCount());
    }

TEST_F(ImageCacheTest, ChangedReplacedAndRemovedFilesAreSeenAtOnce)
    {
    const int tmpRed = static_cast<int>(MakeRGB565(255, 0, 0));
    const int tmpGreen = static_cast<int>(MakeRGB565(0, 255, 0));
    const int tmpBlue = static_cast<int>(MakeRGB565(0, 0, 255));
    Write("a.bmp", Solid(4, 3, 0xFF0000));
    EXPECT_EQ(tmpRed, FirstPixel(Get("a.bmp")));
    // Rewritten in place with the same size.
    Write("a.bmp", Solid(4, 3, 0x00FF00));
    EXPECT_EQ(tmpGreen, FirstPixel(Get("a.bmp")));
    // Replaced by another file renamed over it.
    Write("b.bmp", Solid(4, 3, 0x0000FF));
    ASSERT_EQ(0, rename(iDir.Join("b.bmp").c_str(), iDir.Join("a.bmp").c_str()));
    EXPECT_EQ(tmpBlue, FirstPixel(Get("a.bmp")));
    // Removed, then back.
    ASSERT_EQ(0, unlink(iDir.Join("a.bmp").c_str()));
    EXPECT_EQ(nullptr, Get("a.bmp"));
    EXPECT_EQ(0u, iCache.GetMemorySize());
    Write("a.bmp", Solid(4, 3, 0xFF0000));
    EXPECT_EQ(tmpRed, FirstPixel(Get("a.bmp")));
    EXPECT_EQ(4u, iCache.GetDecodeCount());
    }

TEST_F(ImageCacheTest, RefusedFileIsReportedOncePerVersion)
    {
    std::string tmpCompressed = Solid(4, 3, 0xFF0000);
    PutLittle32(tmpCompressed, 30, 1);
    Write("a.bmp", tmpCompressed);
    EXPECT_EQ(nullptr, Get("a.bmp"));
    EXPECT_STREQ("compression 1 (RLE8); only uncompressed files are read", iReason);
    EXPECT_EQ(nullptr, Get("a.bmp"));
    EXPECT_STREQ("", iReason);
    EXPECT_EQ(1u, iCache.GetDecodeCount());
    Write("a.bmp", Solid(4, 3, 0xFF0000));
    EXPECT_NE(nullptr, Get("a.bmp"));
    // Larger than the surface: refused from its header.
    Write("huge.bmp", Solid(321, 2, 0xFF0000));
    EXPECT_EQ(nullptr, Get("huge.bmp"));
    EXPECT_STREQ("321 x 2 pixels do not fit the screen", iReason);
    // A missing file is no refusal.
    EXPECT_EQ(nullptr, Get("missing.bmp"));
    EXPECT_STREQ("", iReason);
    }

TEST_F(ImageCacheTest, FifoUnderTheNameIsNotOpened)
    {
    ASSERT_EQ(0, mkfifo(iDir.Join("a.bmp").c_str(), 0600));
    EXPECT_EQ(nullptr, Get("a.bmp"));
    EXPECT_STREQ("not a regular file", iReason);
    }

// Over the budget the least used image goes, the one used last among
// equals; a path keeps its uses while its image is out.
TEST_F(ImageCacheTest, BudgetDropsTheLeastUsedImage)
    {
    for (const char* tmpName : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        {
        Write(tmpName, Solid(40, 40, 0x808080));
        }
    ASSERT_NE(nullptr, Get("a.bmp"));
    const size_t tmpOne = iCache.GetMemorySize();
    EXPECT_GT(tmpOne, 40u * 40u * 2u);
    iCache.SetBudget(tmpOne * 2);
    Get("a.bmp");
    Get("a.bmp");
    Get("b.bmp");
    Get("c.bmp"); // b, used once, goes; a, used three times, stays
    EXPECT_EQ(3u, iCache.GetDecodeCount());
    EXPECT_LE(iCache.GetMemorySize(), iCache.GetBudget());
    Get("a.bmp");
    Get("c.bmp");
    EXPECT_EQ(3u, iCache.GetDecodeCount());
    Get("b.bmp"); // b, twice now, in; c, as often and used last, goes
    Get("a.bmp");
    EXPECT_EQ(4u, iCache.GetDecodeCount());
    Get("c.bmp");
    EXPECT_EQ(5u, iCache.GetDecodeCount());
    // An image larger than the whole budget is still kept, alone.
    iCache.SetBudget(tmpOne / 2);
    EXPECT_NE(nullptr, Get("d.bmp"));
    EXPECT_EQ(tmpOne, iCache.GetMemorySize());
    iCache.Clear();
    EXPECT_EQ(0u, iCache.GetMemorySize());
    }

// Pages drawn in turn, each image once a turn, one image more than the
// budget holds: most lookups still find their image (dropping the least
// recently used would decode every one of them).
TEST_F(ImageCacheTest, ImagesUsedInTurnMostlyStay)
    {
    const std::vector<std::string> tmpNames = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};
    for (const std::string& tmpName : tmpNames)
        {
        Write(tmpName, Solid(40, 40, 0x808080));
        }
    ASSERT_NE(nullptr, Get("a.bmp"));
    iCache.SetBudget(iCache.GetMemorySize() * (tmpNames.size() - 1));
    const unsigned long KTurns = 10;
    for (unsigned long tmpTurn = 0; tmpTurn < KTurns; ++tmpTurn)
        {
        for (const std::string& tmpName : tmpNames)
            {
            ASSERT_NE(nullptr, Get(tmpName));
            }
        }
    // At most two decodes a turn after the first (least recently used out
    // first: all five).
    EXPECT_LE(iCache.GetDecodeCount(), tmpNames.size() + 2 * (KTurns - 1));
    EXPECT_LE(iCache.GetMemorySize(), iCache.GetBudget());
    }

namespace
{
// The picture every draw below looks up.
const char KPicture[] = "card/icons/a.bmp";

// A change made to the picture (red) between two draws; after it the
// picture is green, or gone when iGone.
struct TPictureChange
    {
    const char* iName;
    void (*iSetUp)(const TTempDir& aDir);
    void (*iChange)(const TTempDir& aDir);
    bool iGone;
    };

void PlainRed(const TTempDir& aDir)
    {
    MakeDirs(aDir.Join("card/icons"));
    WriteWholeFile(aDir.Join(KPicture), Solid(4, 3, 0xFF0000));
    }

// Red in another folder, reached through a link or a second name.
void RedElsewhere(const TTempDir& aDir)
    {
    MakeDirs(aDir.Join("card/icons"));
    MakeDirs(aDir.Join("other"));
    WriteWholeFile(aDir.Join("other/a.bmp"), Solid(4, 3, 0xFF0000));
    }

void LinkedRed(const TTempDir& aDir)
    {
    RedElsewhere(aDir);
    ASSERT_EQ(0, symlink("../../other/a.bmp", aDir.Join(KPicture).c_str()));
    }

void HardLinkedRed(const TTempDir& aDir)
    {
    RedElsewhere(aDir);
    ASSERT_EQ(0, link(aDir.Join("other/a.bmp").c_str(), aDir.Join(KPicture).c_str()));
    }

void WriteGreen(const TTempDir& aDir, const std::string& aRelative)
    {
    MakeDirs(aDir.Join(aRelative.substr(0, aRelative.rfind('/'))));
    WriteWholeFile(aDir.Join(aRelative), Solid(4, 3, 0x00FF00));
    }

// Same size, and the modification time put back as it was.
void RewriteKeepingTime(const TTempDir& aDir)
    {
    struct stat tmpBefore;
    ASSERT_EQ(0, stat(aDir.Join(KPicture).c_str(), &tmpBefore));
    WriteGreen(aDir, KPicture);
    const struct timespec tmpTimes[2] = {tmpBefore.st_atim, tmpBefore.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, aDir.Join(KPicture).c_str(), tmpTimes, 0));
    }

void RenameOver(const TTempDir& aDir)
    {
    WriteGreen(aDir, "card/icons/b.bmp");
    ASSERT_EQ(0, rename(aDir.Join("card/icons/b.bmp").c_str(), aDir.Join(KPicture).c_str()));
    }

void Remove(const TTempDir& aDir)
    {
    ASSERT_EQ(0, unlink(aDir.Join(KPicture).c_str()));
    }

void FolderReplaced(const TTempDir& aDir)
    {
    ASSERT_EQ(0, rename(aDir.Join("card/icons").c_str(), aDir.Join("card/icons-before").c_str()));
    WriteGreen(aDir, KPicture);
    }

// The folder above the watched one renamed away and made again: nothing
// happens to the watched folder itself.
void ParentReplaced(const TTempDir& aDir)
    {
    ASSERT_EQ(0, rename(aDir.Join("card").c_str(), aDir.Join("card-before").c_str()));
    WriteGreen(aDir, KPicture);
    }

void TargetRewritten(const TTempDir& aDir)
    {
    WriteGreen(aDir, "other/a.bmp");
    }

const TPictureChange KPictureChanges[] = {
    {"rewritten in place, time kept", PlainRed, RewriteKeepingTime, false},
    {"replaced by a rename", PlainRed, RenameOver, false},
    {"removed", PlainRed, Remove, true},
    {"folder replaced", PlainRed, FolderReplaced, false},
    {"parent folder replaced", PlainRed, ParentReplaced, false},
    {"link's target rewritten", LinkedRed, TargetRewritten, false},
    {"written through its other name", HardLinkedRed, TargetRewritten, false},
};

// One draw's look at the picture.
MImage* DrawLookup(CImageCache& aCache, const TTempDir& aDir)
    {
    TImageRequest tmpRequest;
    tmpRequest.iMaxWidth = 320;
    tmpRequest.iMaxHeight = 240;
    aCache.BeginDraw();
    MImage* tmpImage = aCache.Get(aDir.Join(KPicture).c_str(), tmpRequest, nullptr);
    aCache.EndDraw();
    return tmpImage;
    }
}

// Inside draws the folder watch spares the stat, and every change is still
// seen at the next draw; without inotify every draw stats, as outside draws.
TEST(ImageCacheDrawTest, EveryChangeIsSeenAtTheNextDraw)
    {
    EnsureDeviceFrameBuffer();
    const int tmpRed = static_cast<int>(MakeRGB565(255, 0, 0));
    const int tmpGreen = static_cast<int>(MakeRGB565(0, 255, 0));
    for (const bool tmpWatching : {true, false})
        {
        for (const TPictureChange& tmpCase : KPictureChanges)
            {
            SCOPED_TRACE(std::string(tmpCase.iName) + (tmpWatching ? ", watched" : ", not watched"));
            TTempDir tmpDir;
            tmpCase.iSetUp(tmpDir);
            CImageCache tmpCache;
            tmpCache.SetWatching(tmpWatching);
            ASSERT_EQ(tmpRed, FirstPixel(DrawLookup(tmpCache, tmpDir)));
            const unsigned long tmpLooks = tmpCache.GetLookCount();
            ASSERT_EQ(tmpRed, FirstPixel(DrawLookup(tmpCache, tmpDir)));
            const bool tmpVouched = tmpWatching && tmpCase.iSetUp == PlainRed;
            EXPECT_EQ(tmpLooks + (tmpVouched ? 0 : 1), tmpCache.GetLookCount());
            tmpCase.iChange(tmpDir);
            EXPECT_EQ(tmpCase.iGone ? -1 : tmpGreen, FirstPixel(DrawLookup(tmpCache, tmpDir)));
            EXPECT_EQ(2u, tmpCache.GetDecodeCount() + (tmpCase.iGone ? 1 : 0));
            // Outside a draw a lookup always stats.
            const unsigned long tmpBefore = tmpCache.GetLookCount();
            TImageRequest tmpRequest;
            tmpRequest.iMaxWidth = 320;
            tmpRequest.iMaxHeight = 240;
            tmpCache.Get(tmpDir.Join(KPicture).c_str(), tmpRequest, nullptr);
            EXPECT_EQ(tmpBefore + 1, tmpCache.GetLookCount());
            }
        }
    }

// Pictures looked up by device path are kept under the device root of the
// lookup: the same device path under another root is another file, in a
// draw as outside one. Paths alike but for their start stay apart.
TEST(ImageCacheDeviceTest, DevicePathIsKeptUnderItsRoot)
    {
    EnsureDeviceFrameBuffer();
    const int tmpRed = static_cast<int>(MakeRGB565(255, 0, 0));
    const int tmpGreen = static_cast<int>(MakeRGB565(0, 255, 0));
    const int tmpBlue = static_cast<int>(MakeRGB565(0, 0, 255));
    const char KFirst[] = "/mnt/sdcard/one/a-picture-with-a-long-name.bmp";
    const char KSecond[] = "/mnt/sdcard/two/a-picture-with-a-long-name.bmp";
    CImageCache tmpCache;
    TImageRequest tmpRequest;
    tmpRequest.iMaxWidth = 320;
    tmpRequest.iMaxHeight = 240;
    TTempDir tmpRootA;
    TTempDir tmpRootB;
    for (const bool tmpDrawing : {true, false})
        {
        SCOPED_TRACE(tmpDrawing ? "in a draw" : "outside a draw");
        for (int tmpRound = 0; tmpRound < 2; ++tmpRound)
            {
            for (const TTempDir* tmpRoot : {&tmpRootA, &tmpRootB})
                {
                const TDeviceRootScope tmpScope(tmpRoot->Path().c_str());
                const bool tmpIsA = tmpRoot == &tmpRootA;
                if (tmpRound == 0 && tmpDrawing)
                    {
                    for (const char* tmpFolder : {"/mnt", "/mnt/sdcard", "/mnt/sdcard/one", "/mnt/sdcard/two"})
                        {
                        mkdir(tmpRoot->HostPath(tmpFolder).c_str(), 0755);
                        }
                    WriteWholeFile(tmpRoot->HostPath(KFirst), Solid(2, 2, tmpIsA ? 0xFF0000 : 0x00FF00));
                    WriteWholeFile(tmpRoot->HostPath(KSecond), Solid(2, 2, 0x0000FF));
                    }
                if (tmpDrawing)
                    {
                    tmpCache.BeginDraw();
                    }
                EXPECT_EQ(tmpIsA ? tmpRed : tmpGreen, FirstPixel(tmpCache.GetAtDevicePath(KFirst, tmpRequest, nullptr)));
                EXPECT_EQ(tmpBlue, FirstPixel(tmpCache.GetAtDevicePath(KSecond, tmpRequest, nullptr)));
                // The same file by its file-system path.
                EXPECT_EQ(tmpIsA ? tmpRed : tmpGreen,
                          FirstPixel(tmpCache.Get(tmpRoot->HostPath(KFirst).c_str(), tmpRequest, nullptr)));
                // Found again, not decoded again.
                const unsigned long tmpDecodes = tmpCache.GetDecodeCount();
                EXPECT_EQ(tmpIsA ? tmpRed : tmpGreen, FirstPixel(tmpCache.GetAtDevicePath(KFirst, tmpRequest, nullptr)));
                EXPECT_EQ(tmpDecodes, tmpCache.GetDecodeCount());
                tmpCache.EndDraw();
                }
            }
        }
    }
