// bench_image: pictures, each against a baseline measured in the same run.
//
//  1. Drawing a 78 x 50 icon, with and without the colour key, against a
//     memcpy of the icon's bytes.
//  2. Decoding a 320 x 240 24-bit background from its file (in the page
//     cache) into an image, and drawing it straight from the file (the
//     loading screen), against reading the file into a buffer.
//  3. A lookup of a kept picture (one stat of its file), against a bare stat.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/CImageCache.h"
#include "dava/MFrameBuffer.h"
#include "dava/MImage.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/DeviceTree.h"
#include "tests/support/TMemoryFrameBuffer.h"
#include "bench/BenchSupport.h"

namespace
{
using BenchSupport::Now;

const unsigned int KIconWidth = 78;
const unsigned int KIconHeight = 50;
const unsigned int KScreenWidth = 320;
const unsigned int KScreenHeight = 240;
const int KRounds = 7;
const int KRepeats = 4000;

volatile unsigned int gSink = 0;

// A 24-bit picture: a coloured disc on white; for the icon's size about
// 40 % of it white. Row y of the picture is stored as the file's row y from
// the bottom.
std::string PictureFile(unsigned int aWidth, unsigned int aHeight)
    {
    const int tmpRadius = static_cast<int>(aWidth * aWidth) * 1400 / (78 * 78);
    return MakeBmp(aWidth, aHeight, [&](unsigned int aX, unsigned int aTop) {
        const unsigned int tmpY = aHeight - 1 - aTop;
        const int tmpDx = static_cast<int>(aX) - static_cast<int>(aWidth / 2);
        const int tmpDy = static_cast<int>(tmpY) - static_cast<int>(aHeight / 2);
        if (tmpDx * tmpDx + tmpDy * tmpDy * 3 >= tmpRadius)
            {
            return 0xFFFFFFu;
            }
        return (200u << 16) | (((tmpY * 5) & 0xFFu) << 8) | ((aX * 3) & 0xFFu);
    });
    }

std::string WritePicture(const std::string& aFolder, const char* aName, unsigned int aWidth, unsigned int aHeight)
    {
    const std::string tmpPath = aFolder + "/" + aName;
    BenchSupport::WriteFile(tmpPath, PictureFile(aWidth, aHeight));
    return tmpPath;
    }

MImage* MakeIcon(const std::string& aFolder, int aRed, int aGreen, int aBlue)
    {
    const std::string tmpPath = WritePicture(aFolder, "icon.bmp", KIconWidth, KIconHeight);
    return MImage::CreateBMPImage(open(tmpPath.c_str(), O_RDONLY), aRed, aGreen, aBlue);
    }

// Best time of aRounds rounds of aRepeats calls of aBody, in seconds a call.
template <typename TBody>
double BestOf(int aRounds, int aRepeats, TBody aBody)
    {
    double tmpBest = 1e9;
    for (int tmpRound = 0; tmpRound < aRounds; ++tmpRound)
        {
        const double tmpStart = Now();
        for (int tmpAt = 0; tmpAt < aRepeats; ++tmpAt)
            {
            aBody(tmpAt);
            }
        tmpBest = std::min(tmpBest, (Now() - tmpStart) / aRepeats);
        }
    return tmpBest;
    }

// The background decoded from its file against reading the file, and a kept
// picture's lookup against a bare stat, each alternated with its baseline.
void BenchDecodeAndLookup(const std::string& aFolder)
    {
    const std::string tmpPath = WritePicture(aFolder, "background.bmp", KScreenWidth, KScreenHeight);
    std::vector<unsigned char> tmpBuffer(PictureFile(KScreenWidth, KScreenHeight).size());
    double tmpDecode = 1e9;
    double tmpStraight = 1e9;
    double tmpRead = 1e9;
    TColumnFrameBuffer tmpScreen(KScreenWidth, KScreenHeight);
    double tmpLookup = 1e9;
    double tmpStat = 1e9;
    CImageCache tmpCache;
    TImageRequest tmpRequest;
    tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = 255;
    for (int tmpRound = 0; tmpRound < KRounds; ++tmpRound)
        {
        tmpDecode = std::min(tmpDecode, BestOf(1, 20, [&](int) {
            MImage* tmpImage = MImage::CreateBMPImage(open(tmpPath.c_str(), O_RDONLY), 255, 255, 255);
            gSink += tmpImage != nullptr ? tmpImage->GetWidth() : 0;
            delete tmpImage;
        }));
        tmpStraight = std::min(tmpStraight, BestOf(1, 20, [&](int) {
            gSink += MImage::DrawBMPFile(open(tmpPath.c_str(), O_RDONLY), tmpRequest, tmpScreen, 0, 0, nullptr);
        }));
        tmpRead = std::min(tmpRead, BestOf(1, 20, [&](int) {
            const int tmpFile = open(tmpPath.c_str(), O_RDONLY);
            gSink += static_cast<unsigned int>(read(tmpFile, tmpBuffer.data(), tmpBuffer.size()));
            close(tmpFile);
        }));
        tmpLookup = std::min(tmpLookup, BestOf(1, 2000, [&](int) {
            gSink += tmpCache.Get(tmpPath.c_str(), tmpRequest, nullptr) != nullptr;
        }));
        tmpStat = std::min(tmpStat, BestOf(1, 2000, [&](int) {
            struct stat tmpInfo;
            gSink += static_cast<unsigned int>(stat(tmpPath.c_str(), &tmpInfo));
        }));
        }
    printf("320 x 240 background, 24 bits, best of %d rounds\n", KRounds);
    printf("read of its %zu-byte file:  %8.1f us\n", tmpBuffer.size(), tmpRead * 1e6);
    printf("decoded into an image:      %8.1f us  ratio %.2f x the read\n", tmpDecode * 1e6, tmpDecode / tmpRead);
    printf("drawn straight from it:     %8.1f us  ratio %.2f x the read\n", tmpStraight * 1e6, tmpStraight / tmpRead);
    printf("bare stat of the file:      %8.3f us\n", tmpStat * 1e6);
    printf("lookup of the kept image:   %8.3f us  ratio %.2f x the stat (%lu decode)\n", tmpLookup * 1e6,
           tmpLookup / tmpStat, tmpCache.GetDecodeCount());
    tmpCache.Clear();
    unlink(tmpPath.c_str());
    }

// Images take their depth from the device: a 320 x 240 stand-in root.
bool MakeDeviceRoot(std::string& aFolder)
    {
    char tmpTemplate[] = "/tmp/fieldmark-bench-XXXXXX";
    if (mkdtemp(tmpTemplate) == nullptr)
        {
        return false;
        }
    aFolder = tmpTemplate;
    if (!WriteFrameBufferStandIn(aFolder, KScreenWidth, KScreenHeight))
        {
        return false;
        }
    SetDeviceRoot(aFolder.c_str());
    return GetFrameBuffer().GetBitsPerPixel() == 16;
    }

}

int main()
    {
    std::string tmpFolder;
    if (!MakeDeviceRoot(tmpFolder))
        {
        fprintf(stderr, "bench_image: cannot make a device root\n");
        return 1;
        }
    MImage* tmpOpaque = MakeIcon(tmpFolder, -1, -1, -1);
    MImage* tmpKeyed = MakeIcon(tmpFolder, 255, 255, 255);
    if (tmpOpaque == nullptr || tmpKeyed == nullptr)
        {
        fprintf(stderr, "bench_image: icon not decoded\n");
        return 1;
        }
    TColumnFrameBuffer tmpScreen(KScreenWidth, KScreenHeight);
    const size_t tmpBytes = KIconWidth * KIconHeight * 2;
    std::vector<char> tmpSource(tmpBytes, 1);
    std::vector<char> tmpTarget(tmpBytes, 0);

    // Best of several rounds of each, interleaved, so that a noisy moment
    // of the machine hits all three alike.
    double tmpBestCopy = 1e9;
    double tmpBestOpaque = 1e9;
    double tmpBestKeyed = 1e9;
    for (int tmpRound = 0; tmpRound < KRounds; ++tmpRound)
        {
        double tmpStart = Now();
        for (int tmpAt = 0; tmpAt < KRepeats; ++tmpAt)
            {
            tmpSource[tmpAt % tmpBytes] = static_cast<char>(tmpAt);
            memcpy(tmpTarget.data(), tmpSource.data(), tmpBytes);
            gSink += static_cast<unsigned char>(tmpTarget[tmpAt % tmpBytes]);
            }
        tmpBestCopy = std::min(tmpBestCopy, Now() - tmpStart);

        tmpStart = Now();
        for (int tmpAt = 0; tmpAt < KRepeats; ++tmpAt)
            {
            tmpOpaque->Render(tmpScreen, 100 + tmpAt % 8, 90);
            }
        tmpBestOpaque = std::min(tmpBestOpaque, Now() - tmpStart);

        tmpStart = Now();
        for (int tmpAt = 0; tmpAt < KRepeats; ++tmpAt)
            {
            tmpKeyed->Render(tmpScreen, 100 + tmpAt % 8, 90);
            }
        tmpBestKeyed = std::min(tmpBestKeyed, Now() - tmpStart);
        }
    gSink += static_cast<unsigned char>(tmpScreen.GetScreenBuffer()[12345]);

    printf("78 x 50 icon, %d renders per round, best of %d rounds\n", KRepeats, KRounds);
    printf("memcpy of %zu bytes:        %8.3f us\n", tmpBytes, tmpBestCopy / KRepeats * 1e6);
    printf("Render without colour key:  %8.3f us  ratio %.2f x memcpy\n", tmpBestOpaque / KRepeats * 1e6,
           tmpBestOpaque / tmpBestCopy);
    printf("Render with colour key:     %8.3f us  ratio %.2f x memcpy\n", tmpBestKeyed / KRepeats * 1e6,
           tmpBestKeyed / tmpBestCopy);

    delete tmpOpaque;
    delete tmpKeyed;
    BenchDecodeAndLookup(tmpFolder);
    const char* tmpRemove[] = {"/icon.bmp", KFrameBufferDevice, KFrameBufferVirtualSizeFile,
                               KFrameBufferBitsPerPixelFile};
    for (const char* tmpName : tmpRemove)
        {
        unlink(TDevicePath(tmpName).Ptr());
        }
    const char* tmpFolders[] = {KFrameBufferInfoFolder, "/sys/class/graphics", "/sys/class", "/sys", "/dev"};
    for (const char* tmpName : tmpFolders)
        {
        rmdir(TDevicePath(tmpName).Ptr());
        }
    rmdir(tmpFolder.c_str());
    return 0;
    }
