// fieldmark-assets: draws the application folder's pictures.
//
//   fieldmark-assets OUTDIR FONT.ttf
//
// writes OUTDIR/icons/{name}.bmp for every menu icon and "cross", the page
// backgrounds OUTDIR/icons/bglandscape{W}.bmp for every layout width, and the
// category icon OUTDIR/icons/Roadwatchcameras.bmp, all 24-bit BMPs.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "tools/assets/CAssetCanvas.h"
#include "tools/assets/Pictograms.h"

namespace
{
struct TLayoutSize
    {
    int iWidth;
    int iHeight;
    };

// Every layout the program can have: 320 x 240 and 480 x 272 screens, each
// also quarter-turned.
const TLayoutSize KLayouts[] = {{240, 320}, {272, 480}, {320, 240}, {480, 272}};

// Makes one folder level. A name that already exists counts as success, so the tool can be run
// again over an earlier output folder; errno is looked at only after mkdir has failed.
bool MakeFolder(const std::string& aPath)
    {
    return mkdir(aPath.c_str(), 0755) == 0 || errno == EEXIST;
    }

// Writes one picture and reports a failure. Points that were never painted get aUnpainted; icon
// edges blend towards KButtonLight.
bool Write(const CAssetCanvas& aCanvas, const std::string& aPath, TRgb aUnpainted)
    {
    if (!aCanvas.WriteBmp(aPath.c_str(), aUnpainted, KButtonLight))
        {
        fprintf(stderr, "fieldmark-assets: cannot write %s: %s\n", aPath.c_str(), strerror(errno));
        return false;
        }
    return true;
    }
}

int main(int aArgc, char** aArgv)
    {
    if (aArgc != 3)
        {
        fprintf(stderr, "usage: fieldmark-assets OUTDIR FONT.ttf\n");
        return 2;
        }
    const std::string tmpIcons = std::string(aArgv[1]) + "/icons";
    // The outer folder must exist before the inner one, as mkdir creates a single level.
    if (!MakeFolder(aArgv[1]) || !MakeFolder(tmpIcons))
        {
        fprintf(stderr, "fieldmark-assets: cannot create %s: %s\n", tmpIcons.c_str(), strerror(errno));
        return 1;
        }
    CAssetFont tmpFont;
    if (!tmpFont.Open(aArgv[2]))
        {
        fprintf(stderr, "fieldmark-assets: cannot open the font %s\n", aArgv[2]);
        return 1;
        }
    int tmpCount = 0;
    const TPictogram* tmpPictograms = Pictograms(tmpCount);
    for (int tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
        {
        // A new canvas for each icon keeps the paint of one from showing in the next.
        CAssetCanvas tmpCanvas(KIconWidth, KIconHeight);
        tmpPictograms[tmpIndex].iDraw(tmpCanvas, tmpFont);
        // The first failure ends the run; files written before it stay.
        if (!Write(tmpCanvas, tmpIcons + "/" + tmpPictograms[tmpIndex].iName + ".bmp", KKeyWhite))
            {
            return 1;
            }
        }
    for (const TLayoutSize& tmpLayout : KLayouts)
        {
        CAssetCanvas tmpCanvas(tmpLayout.iWidth, tmpLayout.iHeight);
        DrawBackground(tmpCanvas, tmpFont);
        // The name carries only the width, so the widths in KLayouts must differ or one page would
        // replace another.
        if (!Write(tmpCanvas, tmpIcons + "/bglandscape" + std::to_string(tmpLayout.iWidth) + ".bmp", KKeyWhite))
            {
            return 1;
            }
        }
    CAssetCanvas tmpCategory(KCategoryIconSize, KCategoryIconSize);
    DrawCategoryIcon(tmpCategory, tmpFont);
    // KButtonLight does not show here, since DrawCategoryIcon paints the whole square.
    return Write(tmpCategory, tmpIcons + "/Roadwatchcameras.bmp", KButtonLight) ? 0 : 1;
    }
