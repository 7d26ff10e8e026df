// libFuzzer target: any bytes as the files the program keeps on the card to
// skip work: a glyph atlas (read, each size taken and every glyph drawn) and
// a stored picture kept column by column or row by row (read back for the
// BMP it belongs to, so the fuzzer's bytes after the header are what is
// checked, and drawn). A bad file must be
// refused, never read or drawn past its bounds; sanitizers report any read
// or write out of bounds.

#include <dirent.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/CGlyphAtlas.h"
#include "dava/CImage.h"
#include "dava/CPictureStore.h"
#include "dava/MFont.h"
#include "lib/DeviceRoot.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/DeviceTree.h"
#include "tests/support/TMemoryFrameBuffer.h"

namespace
{
char gRoot[] = "/tmp/fieldmark-fuzz-XXXXXX";
const char KAtlas[] = "/card/font.glyphs";
const char KFolder[] = "/card/pictures/";
std::string gBmpPath;
// The stored files of the picture's two orders (columns, rows), their
// headers as the store wrote them and the requests they answer.
std::string gStoredPath[2];
const size_t KHeader = 88;
uint8_t gHeader[2][KHeader];
struct stat gBmpVersion;
TImageRequest gRequest[2];

void WriteAll(const std::string& aPath, const uint8_t* aData, size_t aSize)
    {
    FILE* tmpFile = fopen(aPath.c_str(), "wb");
    if (tmpFile == nullptr)
        {
        abort();
        }
    if (aSize > 0 && fwrite(aData, 1, aSize, tmpFile) != aSize)
        {
        abort();
        }
    fclose(tmpFile);
    }

// A stored picture of a small keyed BMP in one order, to learn the stored
// file's name and header; the fuzzer's bytes then stand in the file, under
// that header.
void StoreOnePicture(int aRows)
    {
    mkdir((std::string(gRoot) + "/card").c_str(), 0755);
    gBmpPath = std::string(gRoot) + "/card/icon.bmp";
    const std::string tmpBmp = MakeBmp(12, 9, [](unsigned aX, unsigned aY) -> uint32_t {
        return (aX + aY) % 3 == 0 ? 0xFFFFFF : aX << 20 | aY << 10;
    });
    // Written once: both orders' files belong to this version of it.
    if (aRows == 0)
        {
        WriteAll(gBmpPath, reinterpret_cast<const uint8_t*>(tmpBmp.data()), tmpBmp.size());
        }
    if (stat(gBmpPath.c_str(), &gBmpVersion) != 0)
        {
        abort();
        }
    TImageRequest& tmpRequest = gRequest[aRows];
    tmpRequest.iRed = tmpRequest.iGreen = tmpRequest.iBlue = 255;
    tmpRequest.iMaxWidth = 64;
    tmpRequest.iMaxHeight = 64;
    tmpRequest.iRows = aRows != 0;
    CPictureStore::ELoadResult tmpResult = CPictureStore::EStoreMissing;
    FILE* tmpBmpFile = fopen(gBmpPath.c_str(), "rb");
    MImage* tmpImage = MImage::CreateBMPImage(dup(fileno(tmpBmpFile)), tmpRequest, nullptr);
    fclose(tmpBmpFile);
    if (tmpImage == nullptr || !CPictureStore::Save(KFolder, gBmpPath.c_str(), gBmpVersion, tmpRequest,
                                                    *static_cast<CImage*>(tmpImage)))
        {
        abort();
        }
    delete tmpImage;
    // The file in the folder that the other order did not make.
    std::string& tmpStoredPath = gStoredPath[aRows];
    const std::string tmpFolder = std::string(gRoot) + KFolder;
    DIR* tmpList = opendir(tmpFolder.c_str());
    for (struct dirent* tmpEntry = tmpList != nullptr ? readdir(tmpList) : nullptr; tmpEntry != nullptr;
         tmpEntry = readdir(tmpList))
        {
        if (tmpEntry->d_name[0] != '.' && tmpFolder + tmpEntry->d_name != gStoredPath[1 - aRows])
            {
            tmpStoredPath = tmpFolder + tmpEntry->d_name;
            }
        }
    if (tmpList != nullptr)
        {
        closedir(tmpList);
        }
    if (tmpStoredPath.empty())
        {
        abort();
        }
    CImage* tmpBack = CPictureStore::Load(KFolder, gBmpPath.c_str(), gBmpVersion, tmpRequest, tmpResult);
    FILE* tmpGood = fopen(tmpStoredPath.c_str(), "rb");
    if (tmpBack == nullptr || tmpGood == nullptr || fread(gHeader[aRows], 1, KHeader, tmpGood) != KHeader)
        {
        abort();
        }
    fclose(tmpGood);
    delete tmpBack;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
    {
    if (mkdtemp(gRoot) == nullptr || !WriteFrameBufferStandIn(gRoot, 320, 240))
        {
        abort();
        }
    SetDeviceRoot(gRoot);
    if (GetFrameBuffer().GetBitsPerPixel() != 16)
        {
        abort();
        }
    StoreOnePicture(0);
    StoreOnePicture(1);
    return 0;
    }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    if (aSize == 0)
        {
        return 0;
        }
    const uint8_t* tmpBody = aData + 1;
    const size_t tmpBodySize = aSize - 1;
    if (aData[0] % 2 == 0)
        {
        WriteAll(std::string(gRoot) + KAtlas, tmpBody, tmpBodySize);
        CGlyphAtlas tmpAtlas;
        if (tmpAtlas.Load(KAtlas, nullptr) != CGlyphAtlas::EAtlasReady)
            {
            return 0;
            }
        TMemoryFrameBuffer tmpSurface(96, 64);
        for (unsigned int tmpSize = 1; tmpSize < 64; ++tmpSize)
            {
            MFont* tmpFont = tmpAtlas.HasSize(tmpSize) ? MFont::CreateAtlasFont(tmpAtlas, tmpSize) : nullptr;
            if (tmpFont == nullptr)
                {
                continue;
                }
            for (unsigned int tmpChar = 1; tmpChar < 256; ++tmpChar)
                {
                tmpFont->RenderChar(tmpSurface, tmpChar, 30, 40, 0xFFFF);
                }
            tmpFont->GetFontParameter(MFont::EFontHeight);
            delete tmpFont;
            }
        if (!tmpSurface.GuardIntact())
            {
            abort();
            }
        return 0;
        }
    // The stored picture's header as the store wrote it for the BMP, the
    // fuzzer's bytes from its image numbers on (width, height, key, pixels,
    // runs, hash, then the body).
    // The first byte's second bit picks the order.
    const int tmpRows = (aData[0] >> 1) & 1;
    const size_t KImageNumbersAt = 16 * 4;
    std::string tmpBytes(reinterpret_cast<const char*>(gHeader[tmpRows]), KImageNumbersAt);
    tmpBytes.append(reinterpret_cast<const char*>(tmpBody), tmpBodySize);
    WriteAll(gStoredPath[tmpRows], reinterpret_cast<const uint8_t*>(tmpBytes.data()), tmpBytes.size());
    CPictureStore::ELoadResult tmpResult = CPictureStore::EStoreMissing;
    CImage* tmpImage = CPictureStore::Load(KFolder, gBmpPath.c_str(), gBmpVersion, gRequest[tmpRows], tmpResult);
    if (tmpImage != nullptr)
        {
        TColumnFrameBuffer tmpColumns(96, 64);
        TMemoryFrameBuffer tmpRows(96, 64);
        tmpImage->Render(tmpColumns, 0, 0);
        tmpImage->Render(tmpRows, 1, 2);
        delete tmpImage;
        if (!tmpRows.GuardIntact())
            {
            abort();
            }
        }
    CPictureStore::CheckFolder(KFolder);
    return 0;
    }
