// Pictures kept on the card as ready device pixels: a picture read back from
// its stored file draws as its decode does, keyed or opaque; a new version
// of the BMP, or a stored file that is cut or damaged, is never drawn (the
// BMP is decoded and the file made again, one log line for the damage); a
// card that refuses the file costs only the file; a full-screen picture is
// stored from a scratch screen, holding no image, and read straight into a
// screen in its own order.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "BmpWriter.h"
#include "TMemoryFrameBuffer.h"
#include "TestSupport.h"
#include "dava/CImage.h"
#include "dava/CImageCache.h"
#include "dava/CPictureStore.h"

namespace
{
const char KFolder[] = "/store/";
const char KIcon[] = "/icons/icon.bmp";

std::vector<std::string> gLogged;
void Collect(const char* aLine)
    {
    gLogged.push_back(aLine);
    }

// An icon with a white (key) frame around coloured stripes.
std::string KeyedIcon(unsigned int aShade)
    {
    return MakeBmp(30, 20, [aShade](unsigned aX, unsigned aY) -> uint32_t {
        if (aX < 3 || aY < 2 || aX > 26 || (aX + aY) % 7 == 0)
            {
            return 0xFFFFFF;
            }
        return (aX * 8) << 16 | (aY * 12) << 8 | aShade;
    });
    }

std::vector<uint16_t> Pixels(MFrameBuffer& aSurface)
    {
    std::vector<uint16_t> tmpPixels;
    for (unsigned int tmpY = 0; tmpY < aSurface.GetHeight(); ++tmpY)
        for (unsigned int tmpX = 0; tmpX < aSurface.GetWidth(); ++tmpX)
            tmpPixels.push_back(static_cast<uint16_t>(aSurface.GetPixel(tmpX, tmpY)));
    return tmpPixels;
    }

// The pixels a fresh cache draws of aPath onto a surface filled with grey
// (so that undrawn pixels show), and whether it came from the store.
std::vector<uint16_t> DrawnByAFreshCache(const TTempRoot& aRoot, const std::string& aPath, const TImageRequest& aRequest,
                                         bool& aFromStore, const char* aFolder = KFolder,
                                         TMemoryFrameBuffer::ELayout aLayout = TMemoryFrameBuffer::EColumns)
    {
    CImageCache tmpCache;
    tmpCache.SetStoreFolder(aFolder);
    TMemoryFrameBuffer tmpSurface(40, 30, aLayout);
    for (unsigned int tmpY = 0; tmpY < 30; ++tmpY)
        for (unsigned int tmpX = 0; tmpX < 40; ++tmpX)
            tmpSurface.SetPixel(tmpX, tmpY, 0x8410);
    const unsigned long tmpLoads = CPictureStore::Loads();
    MImage* tmpImage = tmpCache.Get(aRoot.HostPath(aPath).c_str(), aRequest, nullptr);
    EXPECT_NE(nullptr, tmpImage);
    if (tmpImage != nullptr)
        {
        EXPECT_TRUE(tmpImage->Render(tmpSurface, 5, 4));
        }
    aFromStore = CPictureStore::Loads() != tmpLoads;
    return Pixels(tmpSurface);
    }

TImageRequest WhiteKey()
    {
    TImageRequest tmpRequest;
    tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = 255;
    tmpRequest.iMaxWidth = 40;
    tmpRequest.iMaxHeight = 30;
    return tmpRequest;
    }

std::vector<std::string> StoredFiles(const TTempRoot& aRoot)
    {
    std::vector<std::string> tmpFiles;
    DIR* tmpFolder = opendir(aRoot.HostPath(KFolder).c_str());
    for (struct dirent* tmpEntry = tmpFolder != nullptr ? readdir(tmpFolder) : nullptr; tmpEntry != nullptr;
         tmpEntry = readdir(tmpFolder))
        {
        const std::string tmpName = tmpEntry->d_name;
        if (tmpName.size() > 4 && tmpName.compare(tmpName.size() - 4, 4, ".pix") == 0)
            {
            tmpFiles.push_back(tmpEntry->d_name);
            }
        }
    if (tmpFolder != nullptr)
        {
        closedir(tmpFolder);
        }
    std::sort(tmpFiles.begin(), tmpFiles.end());
    return tmpFiles;
    }

class PictureStoreTest : public ::testing::Test
    {
protected:
    void SetUp() override
        {
        EnsureDeviceFrameBuffer();
        gLogged.clear();
        CPictureStore::SetLogWriter(&Collect);
        }
    void TearDown() override { CPictureStore::SetLogWriter(nullptr); }
    TTempRoot iRoot;
    };
}

TEST_F(PictureStoreTest, StoredPictureDrawsAsItsDecodeKeyedAndOpaque)
    {
    TImageRequest tmpOpaque = WhiteKey();
    tmpOpaque.iRed = tmpOpaque.iGreen = tmpOpaque.iBlue = -1;
    for (const TImageRequest& tmpRequest : {WhiteKey(), tmpOpaque})
        {
        SCOPED_TRACE(tmpRequest.iRed);
        iRoot.WriteFile(KIcon, KeyedIcon(40));
        bool tmpFromStore = true;
        const std::vector<uint16_t> tmpDecoded = DrawnByAFreshCache(iRoot, KIcon, tmpRequest, tmpFromStore);
        EXPECT_FALSE(tmpFromStore);
        const std::vector<uint16_t> tmpStored = DrawnByAFreshCache(iRoot, KIcon, tmpRequest, tmpFromStore);
        EXPECT_TRUE(tmpFromStore);
        EXPECT_EQ(tmpDecoded, tmpStored);
        }
    // One file for each request; none left half-written.
    const std::vector<std::string> tmpFiles = StoredFiles(iRoot);
    ASSERT_EQ(2u, tmpFiles.size());
    EXPECT_EQ(0u, tmpFiles[0].find("icon-"));
    EXPECT_TRUE(gLogged.empty());
    }

// A picture asked for in rows (for a row-layout screen) is stored in a file
// of its own beside the column one, read back as it was decoded, and a file
// of the other order found under either name is made again, never drawn.
TEST_F(PictureStoreTest, PictureKeptInRowsHasAFileOfItsOwnAndNeverTakesTheOtherOrder)
    {
    iRoot.WriteFile(KIcon, KeyedIcon(40));
    TImageRequest tmpRowRequest = WhiteKey();
    tmpRowRequest.iRows = true;
    bool tmpFromStore = false;
    const std::vector<uint16_t> tmpWanted = DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore);
    const std::string tmpColumnName = std::string(KFolder) + StoredFiles(iRoot).at(0);
    EXPECT_EQ(tmpWanted, DrawnByAFreshCache(iRoot, KIcon, tmpRowRequest, tmpFromStore, KFolder, TMemoryFrameBuffer::ERows));
    EXPECT_FALSE(tmpFromStore);
    EXPECT_EQ(tmpWanted, DrawnByAFreshCache(iRoot, KIcon, tmpRowRequest, tmpFromStore, KFolder, TMemoryFrameBuffer::ERows));
    EXPECT_TRUE(tmpFromStore);
    const std::vector<std::string> tmpFiles = StoredFiles(iRoot);
    ASSERT_EQ(2u, tmpFiles.size());
    const std::string tmpRowName = std::string(KFolder) + (KFolder + tmpFiles[0] == tmpColumnName ? tmpFiles[1] : tmpFiles[0]);
    const std::string tmpColumnFile = iRoot.ReadFile(tmpColumnName);
    const std::string tmpRowFile = iRoot.ReadFile(tmpRowName);
    EXPECT_NE(tmpColumnFile, tmpRowFile);
    struct
        {
        const char* iWhat;
        const std::string* iName;
        const std::string* iPutThere;
        bool iRows;
        } const KCases[] = {
        {"a column file under the row name", &tmpRowName, &tmpColumnFile, true},
        {"a row file under the column name", &tmpColumnName, &tmpRowFile, false},
        };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        iRoot.WriteFile(*tmpCase.iName, *tmpCase.iPutThere);
        gLogged.clear();
        EXPECT_EQ(tmpWanted, DrawnByAFreshCache(iRoot, KIcon, tmpCase.iRows ? tmpRowRequest : WhiteKey(), tmpFromStore,
                                                KFolder, tmpCase.iRows ? TMemoryFrameBuffer::ERows : TMemoryFrameBuffer::EColumns));
        EXPECT_FALSE(tmpFromStore);
        ASSERT_EQ(1u, gLogged.size());
        EXPECT_NE(std::string::npos, gLogged[0].find("stale: made again"));
        EXPECT_EQ(tmpCase.iRows ? tmpRowFile : tmpColumnFile, iRoot.ReadFile(*tmpCase.iName));
        }
    EXPECT_EQ(2u, StoredFiles(iRoot).size());
    }

TEST_F(PictureStoreTest, NewVersionOfTheBmpReplacesItsStoredFile)
    {
    iRoot.WriteFile(KIcon, KeyedIcon(40));
    bool tmpFromStore = false;
    DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore);
    // Another picture of the same size under the same name.
    iRoot.WriteFile(KIcon, KeyedIcon(200));
    const std::vector<uint16_t> tmpNew = DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore);
    EXPECT_FALSE(tmpFromStore);
    EXPECT_EQ(tmpNew, DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore));
    EXPECT_TRUE(tmpFromStore);
    EXPECT_EQ(1u, StoredFiles(iRoot).size());
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_NE(std::string::npos, gLogged[0].find("stale: made again"));
    }

// On the card's FAT the BMP's inode number is new at every mount: the stored
// file, made under another inode, is used while the BMP's size, times and
// content are the same, and made again when its content is not.
TEST_F(PictureStoreTest, StoredFileOutlivesTheBmpsInodeButNotItsContent)
    {
    iRoot.WriteFile(KIcon, KeyedIcon(40));
    bool tmpFromStore = false;
    const std::vector<uint16_t> tmpDecoded = DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore);
    const std::string tmpStoredPath = std::string(KFolder) + StoredFiles(iRoot).at(0);
    const std::string tmpGood = iRoot.ReadFile(tmpStoredPath);
    const size_t KContentHashAt = 7 * 4;
    const size_t KInodeAt = 8 * 4;
    struct
        {
        const char* iWhat;
        bool iOtherContent;
        bool iUsed;
        } const KCases[] = {
        {"another inode, the same content", false, true},
        {"another inode, other content", true, false},
        };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        std::string tmpMoved = tmpGood;
        tmpMoved[KInodeAt] ^= 0x55;
        if (tmpCase.iOtherContent)
            {
            tmpMoved[KContentHashAt] ^= 0x55;
            }
        iRoot.WriteFile(tmpStoredPath, tmpMoved);
        gLogged.clear();
        EXPECT_EQ(tmpDecoded, DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore));
        EXPECT_EQ(tmpCase.iUsed, tmpFromStore);
        EXPECT_EQ(tmpCase.iUsed ? 0u : 1u, gLogged.size());
        EXPECT_EQ(tmpCase.iUsed ? tmpMoved : tmpGood, iRoot.ReadFile(tmpStoredPath));
        }
    }

TEST_F(PictureStoreTest, DamagedStoredFileIsNeverDrawnAndIsMadeAgain)
    {
    iRoot.WriteFile(KIcon, KeyedIcon(40));
    bool tmpFromStore = false;
    const std::vector<uint16_t> tmpDecoded = DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore);
    const std::string tmpStoredPath = std::string(KFolder) + StoredFiles(iRoot).at(0);
    const std::string tmpGood = iRoot.ReadFile(tmpStoredPath);
    const size_t tmpRunsAt = 88 + 31 * 4;   // past the header and the column index: the runs
    struct
        {
        const char* iWhat;
        size_t iAt;     // byte flipped; npos: cut to iCut bytes
        size_t iCut;
        } const KDamage[] = {
        {"a pixel", tmpGood.size() - 2, 0},
        {"a run", tmpRunsAt + 1, 0},
        {"the column index", 88 + 4 * 5, 0},
        {"the magic", 1, 0},
        {"the width", 16 * 4, 0},
        {"cut in its pixels", std::string::npos, tmpGood.size() - 7},
        {"cut in its header", std::string::npos, 30},
        };
    for (const auto& tmpCase : KDamage)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        std::string tmpBad = tmpGood;
        if (tmpCase.iAt == std::string::npos)
            {
            tmpBad.resize(tmpCase.iCut);
            }
        else
            {
            tmpBad[tmpCase.iAt] ^= 0x41;
            }
        iRoot.WriteFile(tmpStoredPath, tmpBad);
        gLogged.clear();
        EXPECT_EQ(tmpDecoded, DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore));
        EXPECT_FALSE(tmpFromStore);
        ASSERT_EQ(1u, gLogged.size());
        EXPECT_NE(std::string::npos, gLogged[0].find("damaged: made again"));
        EXPECT_EQ(tmpGood, iRoot.ReadFile(tmpStoredPath));
        }
    }

TEST_F(PictureStoreTest, CardThatRefusesTheFileCostsOnlyTheFile)
    {
    iRoot.WriteFile(KIcon, KeyedIcon(40));
    iRoot.WriteFile("/full", "a file where the folder would be");
    bool tmpFromStore = false;
    const std::vector<uint16_t> tmpFirst = DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore, "/full/");
    EXPECT_EQ(tmpFirst, DrawnByAFreshCache(iRoot, KIcon, WhiteKey(), tmpFromStore, "/full/"));
    EXPECT_FALSE(tmpFromStore);
    EXPECT_TRUE(gLogged.empty());
    }

TEST_F(PictureStoreTest, FullScreenPictureIsStoredFromAScratchScreenAndReadStraightIntoTheScreen)
    {
    const char KScreen[] = "/icons/screen.bmp";
    iRoot.WriteFile(KScreen, MakeBmp(48, 32, [](unsigned aX, unsigned aY) -> uint32_t {
        return (aX * 5) << 16 | (aY * 7) << 8 | ((aX ^ aY) & 0xF0);
    }));
    const std::string tmpPath = iRoot.HostPath(KScreen);
    TImageRequest tmpRequest = WhiteKey();
    tmpRequest.iMaxWidth = 48;
    tmpRequest.iMaxHeight = 32;
    // Without a stored form: straight from the BMP, nothing stored.
    TColumnFrameBuffer tmpDecoded(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpDecoded, 0, 0, nullptr));
    EXPECT_TRUE(StoredFiles(iRoot).empty());
    TColumnFrameBuffer tmpScratch(48, 32);
    ASSERT_TRUE(CPictureStore::Prepare(KFolder, tmpPath.c_str(), tmpRequest, tmpScratch));
    EXPECT_EQ(std::vector<uint16_t>(48 * 32, 0), Pixels(tmpScratch));
    const unsigned long tmpLoads = CPictureStore::Loads();
    TColumnFrameBuffer tmpRead(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpRead, 0, 0, nullptr));
    EXPECT_EQ(tmpLoads + 1, CPictureStore::Loads());
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpRead));
    // A row-ordered surface takes the stored image the ordinary way.
    TMemoryFrameBuffer tmpRows(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpRows, 0, 0, nullptr));
    EXPECT_EQ(tmpLoads + 2, CPictureStore::Loads());
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpRows));

    // A flipped pixel is seen after the read: the BMP draws every pixel again.
    const std::string tmpStoredPath = std::string(KFolder) + StoredFiles(iRoot).at(0);
    std::string tmpBad = iRoot.ReadFile(tmpStoredPath);
    tmpBad[tmpBad.size() / 2] ^= 0x10;
    iRoot.WriteFile(tmpStoredPath, tmpBad);
    TColumnFrameBuffer tmpAgain(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpAgain, 0, 0, nullptr));
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpAgain));
    EXPECT_EQ(1u, gLogged.size());
    EXPECT_FALSE(CPictureStore::DrawPicture(KFolder, iRoot.HostPath("/icons/none.bmp").c_str(), tmpRequest, tmpAgain, 0,
                                            0, nullptr));
    }

// A row-layout screen (models 121, 144 and 400) keeps the full-screen
// picture row by row: stored so from a row-ordered scratch screen and read
// straight into a row-ordered screen; a column-ordered screen never takes
// that file as an image.
TEST_F(PictureStoreTest, FullScreenPictureIsStoredInTheRowLayoutOfARowScreen)
    {
    const char KScreen[] = "/icons/screen.bmp";
    iRoot.WriteFile(KScreen, MakeBmp(48, 32, [](unsigned aX, unsigned aY) -> uint32_t {
        return (aX * 5) << 16 | (aY * 7) << 8 | ((aX ^ aY) & 0xF0);
    }));
    const std::string tmpPath = iRoot.HostPath(KScreen);
    TImageRequest tmpRequest = WhiteKey();
    tmpRequest.iMaxWidth = 48;
    tmpRequest.iMaxHeight = 32;
    TMemoryFrameBuffer tmpDecoded(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpDecoded, 0, 0, nullptr));
    TMemoryFrameBuffer tmpScratch(48, 32);
    ASSERT_TRUE(CPictureStore::Prepare(KFolder, tmpPath.c_str(), tmpRequest, tmpScratch));
    ASSERT_EQ(1u, StoredFiles(iRoot).size());
    const unsigned long tmpLoads = CPictureStore::Loads();
    TMemoryFrameBuffer tmpRead(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpRead, 0, 0, nullptr));
    EXPECT_EQ(tmpLoads + 1, CPictureStore::Loads());
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpRead));
    EXPECT_TRUE(gLogged.empty());
    TColumnFrameBuffer tmpColumns(48, 32);
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpColumns, 0, 0, nullptr));
    EXPECT_EQ(tmpLoads + 1, CPictureStore::Loads());
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpColumns));
    // A column-ordered start makes the file again in its own order.
    TColumnFrameBuffer tmpColumnScratch(48, 32);
    ASSERT_TRUE(CPictureStore::Prepare(KFolder, tmpPath.c_str(), tmpRequest, tmpColumnScratch));
    ASSERT_TRUE(CPictureStore::DrawPicture(KFolder, tmpPath.c_str(), tmpRequest, tmpColumns, 0, 0, nullptr));
    EXPECT_EQ(tmpLoads + 2, CPictureStore::Loads());
    EXPECT_EQ(Pixels(tmpDecoded), Pixels(tmpColumns));
    EXPECT_EQ(1u, StoredFiles(iRoot).size());
    }

TEST_F(PictureStoreTest, PictureThatLeavesPixelsUndrawnOrDoesNotFillTheScreenIsNotStored)
    {
    TImageRequest tmpRequest = WhiteKey();
    tmpRequest.iMaxWidth = 48;
    tmpRequest.iMaxHeight = 32;
    const struct
        {
        const char* iWhat;
        std::string iBmp;
        } KCases[] = {
        {"a white pixel", MakeBmp(48, 32, [](unsigned aX, unsigned aY) -> uint32_t {
             return aX == 20 && aY == 9 ? 0xFFFFFF : 0x204080;
         })},
        {"smaller than the screen", MakeBmp(40, 32, [](unsigned, unsigned) -> uint32_t { return 0x204080; })},
        };
    for (const auto& tmpCase : KCases)
        {
        SCOPED_TRACE(tmpCase.iWhat);
        iRoot.WriteFile("/icons/screen.bmp", tmpCase.iBmp);
        TColumnFrameBuffer tmpScratch(48, 32);
        EXPECT_FALSE(CPictureStore::Prepare(KFolder, iRoot.HostPath("/icons/screen.bmp").c_str(), tmpRequest, tmpScratch));
        EXPECT_TRUE(StoredFiles(iRoot).empty());
        }
    }

TEST_F(PictureStoreTest, CheckedFileIsTrustedUntilItChanges)
    {
    const char KScreen[] = "/icons/screen.bmp";
    iRoot.WriteFile(KScreen, MakeBmp(48, 32, [](unsigned aX, unsigned aY) -> uint32_t { return aX << 18 | aY << 9; }));
    const std::string tmpPath = iRoot.HostPath(KScreen);
    TImageRequest tmpRequest = WhiteKey();
    tmpRequest.iMaxWidth = 48;
    tmpRequest.iMaxHeight = 32;
    EXPECT_EQ(0u, CPictureStore::CheckFolder(KFolder));  // none stored yet
    TColumnFrameBuffer tmpScreen(48, 32);
    ASSERT_TRUE(CPictureStore::Prepare(KFolder, tmpPath.c_str(), tmpRequest, tmpScreen));
    iRoot.WriteFile(std::string(KFolder) + "notes.txt", "not a stored picture");
    EXPECT_EQ(1u, CPictureStore::CheckFolder(KFolder));
    // Rewritten with a flipped pixel (new times): checked again, and refused.
    const std::string tmpStoredPath = std::string(KFolder) + StoredFiles(iRoot).at(0);
    std::string tmpBad = iRoot.ReadFile(tmpStoredPath);
    tmpBad[tmpBad.size() - 1] ^= 0x01;
    iRoot.WriteFile(tmpStoredPath, tmpBad);
    struct timespec tmpTimes[2] = {{12345, 0}, {12345, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, iRoot.HostPath(tmpStoredPath).c_str(), tmpTimes, 0));
    EXPECT_EQ(0u, CPictureStore::CheckFolder(KFolder));
    // Made again (the flip is seen).
    gLogged.clear();
    ASSERT_TRUE(CPictureStore::Prepare(KFolder, tmpPath.c_str(), tmpRequest, tmpScreen));
    EXPECT_EQ(1u, gLogged.size());
    EXPECT_EQ(1u, CPictureStore::CheckFolder(KFolder));
    }
