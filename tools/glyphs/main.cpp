// fieldmark-glyphs FONT.ttf [ATLAS]: renders every text the menus draw
// (button labels, page titles, the status lines, Cancel, the version and
// loading texts) at each of the menus' font sizes with the product's own font
// code, and prints one line per text and size: size, width, a hash of the
// pixels and the text. The host build's output is the reference; the device
// build run under qemu-arm must print the same lines (scripts/device-build.sh),
// so its FreeType draws the same bits. With ATLAS, the fonts draw from that
// glyph atlas of FONT instead, without FreeType (it fails when the atlas does
// not serve every size or a glyph had to be loaded): the same lines show the
// atlas holds the same bits.
// fieldmark-glyphs --make-atlas FONT.ttf ATLAS: writes the glyph atlas of
// FONT at the program's font sizes (the build's application folder has one).
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/MenuTable.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CGlyphAtlas.h"
#include "dava/MFont.h"
#include "dava/MFrameBuffer.h"

namespace
{
const unsigned int KSurfaceWidth = 640;
const unsigned int KSurfaceHeight = 48;
const unsigned int KInk = 0xffff;

// A row-major 16-bit surface over a fixed buffer.
class CGlyphSurface : public MFrameBuffer
    {
public:
    char* GetScreenBuffer() override { return reinterpret_cast<char*>(iPixels); }
    unsigned int GetWidth() override { return KSurfaceWidth; }
    unsigned int GetHeight() override { return KSurfaceHeight; }
    unsigned int GetBitsPerPixel() override { return 16; }
    unsigned int GetPixelOffset(unsigned int aX, unsigned int aY) override { return (aY * KSurfaceWidth + aX) * 2; }
    void Clear() { memset(iPixels, 0, sizeof(iPixels)); }
    // FNV-1a over the ink mask, row by row.
    uint32_t Hash() const
        {
        uint32_t tmpHash = 2166136261u;
        for (unsigned int tmpIndex = 0; tmpIndex < KSurfaceWidth * KSurfaceHeight; ++tmpIndex)
            {
            tmpHash = (tmpHash ^ (iPixels[tmpIndex] != 0 ? 1u : 0u)) * 16777619u;
            }
        return tmpHash;
        }
private:
    uint16_t iPixels[KSurfaceWidth * KSurfaceHeight];
    };

CGlyphSurface gSurface;

const int KMaxTexts = 200;
const char* gTexts[KMaxTexts];
char gComposed[KMaxTexts][2 * KMenuTextSize + 2];
int gTextCount = 0;

void AddText(const char* aText)
    {
    if (aText[0] == '\0' || gTextCount >= KMaxTexts)
        {
        return;
        }
    for (int tmpIndex = 0; tmpIndex < gTextCount; ++tmpIndex)
        {
        if (strcmp(gTexts[tmpIndex], aText) == 0)
            {
            return;
            }
        }
    gTexts[gTextCount++] = aText;
    }

// Every text of the menu table, then the status lines made from it.
void CollectTexts()
    {
    static TMenuTable sMenu;
    BuildMenuTable(sMenu);
    for (int tmpPage = 0; tmpPage < KPageCount; ++tmpPage)
        {
        AddText(sMenu.iPageTitles[tmpPage]);
        }
    for (int tmpIndex = 0; tmpIndex < KMenuEntryCount; ++tmpIndex)
        {
        AddText(sMenu.iEntries[tmpIndex].iLabel);
        }
    AddText("Turn timer off");
    AddText("Cancel");
    AddText(KVersionText);
    AddText(KLoadingText);
    static char tmpSaving[10][24];
    for (int tmpSeconds = 0; tmpSeconds < 10; ++tmpSeconds)
        {
        snprintf(tmpSaving[tmpSeconds], sizeof(tmpSaving[tmpSeconds]), "Saving in %d s", tmpSeconds);
        AddText(tmpSaving[tmpSeconds]);
        }
    // The status line names the chosen type and speed: page 1 and 2 labels
    // against page 3 and 4 labels.
    int tmpComposed = 0;
    for (int tmpType = 7; tmpType <= 16; ++tmpType)
        {
        for (int tmpSpeed = 19; tmpSpeed <= 27; ++tmpSpeed)
            {
            if (sMenu.iEntries[tmpType].iLabel[0] == '\0' || sMenu.iEntries[tmpSpeed].iLabel[0] == '\0' ||
                tmpComposed >= KMaxTexts)
                {
                continue;
                }
            snprintf(gComposed[tmpComposed], sizeof(gComposed[tmpComposed]), "%s %s", sMenu.iEntries[tmpType].iLabel,
                     sMenu.iEntries[tmpSpeed].iLabel);
            AddText(gComposed[tmpComposed++]);
            }
        }
    }
}

int main(int aArgc, char** aArgv)
    {
    // The title, button and status sizes of the small and the large screen.
    unsigned int tmpSizes[KProgramFontSizeCount];
    ProgramFontSizes(tmpSizes);
    if (aArgc == 4 && strcmp(aArgv[1], "--make-atlas") == 0)
        {
        const CGlyphAtlas::EWriteResult tmpResult =
            CGlyphAtlas::Write(aArgv[3], aArgv[2], tmpSizes, KProgramFontSizeCount);
        if (tmpResult != CGlyphAtlas::EWriteDone)
            {
            fprintf(stderr, "fieldmark-glyphs: atlas %s %s\n", aArgv[3], CGlyphAtlas::Describe(tmpResult));
            return 1;
            }
        return 0;
        }
    if (aArgc != 2 && aArgc != 3)
        {
        fprintf(stderr, "usage: fieldmark-glyphs FONT.ttf [ATLAS]\n       fieldmark-glyphs --make-atlas FONT.ttf ATLAS\n");
        return 2;
        }
    CGlyphAtlas tmpAtlas;
    if (aArgc == 3)
        {
        const CGlyphAtlas::ELoadResult tmpLoaded = tmpAtlas.Load(aArgv[2], aArgv[1]);
        if (tmpLoaded != CGlyphAtlas::EAtlasReady)
            {
            fprintf(stderr, "fieldmark-glyphs: atlas %s %s\n", aArgv[2], CGlyphAtlas::Describe(tmpLoaded));
            return 1;
            }
        }
    CollectTexts();
    const unsigned long tmpLoadsBefore = CCachedFreeTypeFont::GlyphLoads();
    for (unsigned int tmpSize : tmpSizes)
        {
        if (aArgc == 3 && !tmpAtlas.HasSize(tmpSize))
            {
            fprintf(stderr, "fieldmark-glyphs: the atlas %s has no size %u\n", aArgv[2], tmpSize);
            return 1;
            }
        MFont* tmpFont = MFont::CreateTrueTypeFont(aArgv[1], tmpSize, &tmpAtlas);
        if (tmpFont == 0)
            {
            fprintf(stderr, "fieldmark-glyphs: no font of %u pixels from %s\n", tmpSize, aArgv[1]);
            return 1;
            }
        for (int tmpIndex = 0; tmpIndex < gTextCount; ++tmpIndex)
            {
            gSurface.Clear();
            tmpFont->Render(gSurface, gTexts[tmpIndex], 2, 2, KInk);
            printf("%u\t%u\t%08x\t%s\n", tmpSize, tmpFont->GetStringWidth(gTexts[tmpIndex]),
                   static_cast<unsigned int>(gSurface.Hash()), gTexts[tmpIndex]);
            }
        delete tmpFont;
        }
    if (aArgc == 3 && CCachedFreeTypeFont::GlyphLoads() != tmpLoadsBefore)
        {
        fprintf(stderr, "fieldmark-glyphs: %lu glyphs came from FreeType, not from the atlas\n",
                CCachedFreeTypeFont::GlyphLoads() - tmpLoadsBefore);
        return 1;
        }
    return 0;
    }
