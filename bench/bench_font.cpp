// Text drawing costs, as ratios measured within this one run:
//   - a 30-character string drawn from the warm glyph cache against the
//     same string drawn straight from FreeType (goal: cache >= 20x cheaper);
//   - the cold first draw (font made, face opened, every glyph made);
//   - the hit rate of the direct-mapped glyph cache over the menu texts;
//   - the memory the three menu fonts hold while their faces are open (heap,
//     resident pages, mappings of the font file) against none;
//   - the warm draw on the virtual screen (column layout, every pixel
//     offset asked through two virtual calls) against the row surface.
// Under bench/callgrind.sh it counts the instructions of the warm draws and
// of the direct FreeType draw.
// Usage: bench_font [font file]   (default: DejaVu Sans Condensed, the shipped face)

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "CallgrindCount.h"
#include "dava/CCachedFreeTypeFont.h"
#include "dava/CFreeTypeFont.h"
#include "dava/CPageSurface.h"
#include "dava/CVirtualScreen.h"
#include "dava/MFont.h"
#include "tests/support/TMemoryFrameBuffer.h"
#include "bench/BenchSupport.h"

namespace
{
using BenchSupport::Now;

// Counts glyph lookups and the glyphs that had to be made.
class TCountingFont : public CCachedFreeTypeFont, private MGlyphMaker
    {
public:
    TCountingFont(const char* aFontFile, int aSize) : CCachedFreeTypeFont(aFontFile, aSize) { UseGlyphMaker(*this); }
    CBitmapData& GetCharacter(unsigned int aChar) override
        {
        ++iLookups;
        return CCachedFreeTypeFont::GetCharacter(aChar);
        }
    unsigned long iLookups = 0;
    unsigned long iMade = 0;
private:
    bool MakeGlyph(unsigned int aChar, TGlyphImage& aGlyph) override
        {
        ++iMade;
        return iGlyphMaker.MakeGlyph(aChar, aGlyph);
        }
    void NoteHit() override { iGlyphMaker.NoteHit(); }
    unsigned int BlankWidth() const override { return iGlyphMaker.BlankWidth(); }
    };

// Best time of one draw over aRounds rounds of aDraws draws each.
double TimeDraw(MFont& aFont, MFrameBuffer& aFrame, const char* aText, int aRounds, int aDraws)
    {
    if (CountingOnly())
        {
        return 1;
        }
    double tmpBest = 1e30;
    for (int tmpRound = 0; tmpRound < aRounds; ++tmpRound)
        {
        const double tmpStart = Now();
        for (int tmpDraw = 0; tmpDraw < aDraws; ++tmpDraw)
            {
            aFont.Render(aFrame, aText, 4, 100, 0xFFFFu);
            }
        const double tmpEach = (Now() - tmpStart) / aDraws;
        tmpBest = tmpEach < tmpBest ? tmpEach : tmpBest;
        }
    return tmpBest;
    }

// The texts of the menu pages, by the font that draws them (320 x 240).
const char* const KTitleTexts[] = {
    "Loading Fieldmark ...", "Select POI type (1/2):", "Select POI type (2/2):", "Select speed (1/2):",
    "Select speed (2/2):", "Select camera direction:", "Set preferences", "Select custom POI type:",
    "Delete POI Category", "Are you sure you want to delete", "'Roadwatchcameras'?", "NO", "YES"};
const char* const KButtonTexts[] = {
    "Gatso", "Mobile", "Temporary", "Specs", "Redlight", "Truvelo", "Monitron", "Remove", "Unknown type",
    "Custom POI", "30 mph", "40 mph", "50 mph", "60 mph", "Unknown speed", "20 mph", "70 mph", "Variable",
    "This side", "Other side", "Reversible", "Preferences", "Start over", "Turn timer on", "Turn timer off",
    "Clear cameras", "Exit program", "Version info", "Cancel"};
const char* const KStatusTexts[] = {
    "v1.06G 060420", "Saving in 5 s   ", "Saving in 4 s   ", "                       ",
    "Unknown type and speed                        ", "Gatso 30 mph                       ",
    "Mobile 50 mph                       ", "Remove                        "};

struct TFontTexts
    {
    const char* iName;
    int iSize;
    const char* const* iTexts;
    unsigned int iCount;
    };

void ReportHitRate(const char* aFontFile)
    {
    const TFontTexts KFonts[] = {
        {"title", 16, KTitleTexts, sizeof(KTitleTexts) / sizeof(KTitleTexts[0])},
        {"button", 14, KButtonTexts, sizeof(KButtonTexts) / sizeof(KButtonTexts[0])},
        {"status", 11, KStatusTexts, sizeof(KStatusTexts) / sizeof(KStatusTexts[0])}};
    TMemoryFrameBuffer tmpFrame(320, 240);
    unsigned long tmpAllLookups = 0;
    unsigned long tmpAllMade = 0;
    printf("glyph cache over the menu texts (every text drawn once, as Render measures and draws it):\n");
    for (const TFontTexts& tmpFonts : KFonts)
        {
        TCountingFont tmpFont(aFontFile, tmpFonts.iSize);
        for (unsigned int tmpIndex = 0; tmpIndex < tmpFonts.iCount; ++tmpIndex)
            {
            // The pages centre labels: one width, then the draw.
            tmpFont.GetStringWidth(tmpFonts.iTexts[tmpIndex]);
            tmpFont.Render(tmpFrame, tmpFonts.iTexts[tmpIndex], 4, 100, 0xFFFFu);
            }
        const unsigned long tmpFirstLookups = tmpFont.iLookups;
        const unsigned long tmpFirstMade = tmpFont.iMade;
        for (unsigned int tmpIndex = 0; tmpIndex < tmpFonts.iCount; ++tmpIndex)
            {
            tmpFont.GetStringWidth(tmpFonts.iTexts[tmpIndex]);
            tmpFont.Render(tmpFrame, tmpFonts.iTexts[tmpIndex], 4, 100, 0xFFFFu);
            }
        printf("  %-6s font %2d px: %5lu lookups, %3lu glyphs made, first pass hit rate %.1f %%, "
               "next pass %.1f %%\n",
               tmpFonts.iName, tmpFonts.iSize, tmpFirstLookups, tmpFirstMade,
               100.0 * static_cast<double>(tmpFirstLookups - tmpFirstMade) / static_cast<double>(tmpFirstLookups),
               100.0 * static_cast<double>((tmpFont.iLookups - tmpFirstLookups) - (tmpFont.iMade - tmpFirstMade)) /
                   static_cast<double>(tmpFont.iLookups - tmpFirstLookups));
        tmpAllLookups += tmpFirstLookups;
        tmpAllMade += tmpFirstMade;
        }
    printf("  all fonts, first pass: hit rate %.1f %% (%lu of %lu lookups made a glyph)\n",
           100.0 * static_cast<double>(tmpAllLookups - tmpAllMade) / static_cast<double>(tmpAllLookups), tmpAllMade,
           tmpAllLookups);
    }
}

// What the process holds now.
struct TMemory
    {
    long iHeap;        // bytes in use on the heap
    long iResident;    // resident bytes
    long iMappedFont;  // bytes of the font file mapped
    int iFontMappings; // mappings of the font file
    };

TMemory MeasureMemory(const char* aFontFile)
    {
    TMemory tmpMemory = {0, 0, 0, 0};
    const struct mallinfo2 tmpHeap = mallinfo2();
    tmpMemory.iHeap = static_cast<long>(tmpHeap.uordblks + tmpHeap.hblkhd);
    FILE* tmpStatm = fopen("/proc/self/statm", "r");
    long tmpPages = 0;
    long tmpResident = 0;
    if (tmpStatm != nullptr && fscanf(tmpStatm, "%ld %ld", &tmpPages, &tmpResident) == 2)
        {
        tmpMemory.iResident = tmpResident * sysconf(_SC_PAGESIZE);
        }
    if (tmpStatm != nullptr)
        {
        fclose(tmpStatm);
        }
    char tmpReal[4096];
    if (realpath(aFontFile, tmpReal) == nullptr)
        {
        return tmpMemory;
        }
    FILE* tmpMaps = fopen("/proc/self/maps", "r");
    char tmpLine[4096 + 256];
    while (tmpMaps != nullptr && fgets(tmpLine, sizeof(tmpLine), tmpMaps) != nullptr)
        {
        unsigned long tmpFrom = 0;
        unsigned long tmpTo = 0;
        const char* tmpPath = strchr(tmpLine, '/');
        if (tmpPath == nullptr || sscanf(tmpLine, "%lx-%lx", &tmpFrom, &tmpTo) != 2 ||
            strncmp(tmpPath, tmpReal, strlen(tmpReal)) != 0)
            {
            continue;
            }
        tmpMemory.iMappedFont += static_cast<long>(tmpTo - tmpFrom);
        ++tmpMemory.iFontMappings;
        }
    if (tmpMaps != nullptr)
        {
        fclose(tmpMaps);
        }
    return tmpMemory;
    }

// The three menu fonts alive together, each with its face open after its
// first texts, as on the first page of a session.
void ReportMemory(const char* aFontFile)
    {
    TMemoryFrameBuffer tmpFrame(320, 240);
    const TMemory tmpBefore = MeasureMemory(aFontFile);
    MFont* tmpFonts[] = {MFont::CreateTrueTypeFont(aFontFile, 16), MFont::CreateTrueTypeFont(aFontFile, 14),
                         MFont::CreateTrueTypeFont(aFontFile, 11)};
    const char* const KTexts[] = {"Select POI type (1/2):", "Unknown speed", "v1.06G 060420"};
    for (int tmpFont = 0; tmpFont < 3; ++tmpFont)
        {
        tmpFonts[tmpFont]->Render(tmpFrame, KTexts[tmpFont], 4, 100, 0xFFFFu);
        }
    const TMemory tmpOpen = MeasureMemory(aFontFile);
    for (MFont* tmpFont : tmpFonts)
        {
        delete tmpFont;
        }
    printf("three menu fonts, faces open: heap %+ld KB, resident %+ld KB, font file mapped %d time(s), %ld KB\n",
           (tmpOpen.iHeap - tmpBefore.iHeap) / 1024, (tmpOpen.iResident - tmpBefore.iResident) / 1024,
           tmpOpen.iFontMappings, tmpOpen.iMappedFont / 1024);
    }

int main(int aArgc, char** aArgv)
    {
    const char* tmpFontFile = aArgc > 1 ? aArgv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    const char* const KText = "Select camera direction: 30mph";
    const int KSize = 14;
    // First, while no font has touched FreeType or the file yet.
    ReportMemory(tmpFontFile);
    printf("font %s, %d px, text \"%s\" (%u characters)\n", tmpFontFile, KSize, KText,
           static_cast<unsigned int>(strlen(KText)));

    TMemoryFrameBuffer tmpFrame(320, 240);

    // Cold: a new font from the factory and its first draw.
    double tmpCold = 1e30;
    for (int tmpRound = 0; tmpRound < (CountingOnly() ? 1 : 20); ++tmpRound)
        {
        const double tmpStart = Now();
        MFont* tmpFont = MFont::CreateTrueTypeFont(tmpFontFile, KSize);
        if (tmpFont == nullptr)
            {
            fprintf(stderr, "bench_font: cannot open %s\n", tmpFontFile);
            return 1;
            }
        tmpFont->Render(tmpFrame, KText, 4, 100, 0xFFFFu);
        const double tmpEach = Now() - tmpStart;
        tmpCold = tmpEach < tmpCold ? tmpEach : tmpCold;
        delete tmpFont;
        }

    MFont* tmpCached = MFont::CreateTrueTypeFont(tmpFontFile, KSize);
    tmpCached->Render(tmpFrame, KText, 4, 100, 0xFFFFu);
    CFreeTypeFont tmpDirect(tmpFontFile, KSize, false);

    CPageSurface tmpDevice(320, 240);
    CVirtualScreen tmpScreen(tmpDevice);
    const double tmpWarm = TimeDraw(*tmpCached, tmpFrame, KText, 7, 4000);
    const double tmpWarmScreen = TimeDraw(*tmpCached, tmpScreen, KText, 7, 4000);
    const double tmpFreeType = TimeDraw(tmpDirect, tmpFrame, KText, 7, 200);
    CountInstructions("warm cache draw, row surface", [&] { tmpCached->Render(tmpFrame, KText, 4, 100, 0xFFFFu); }, 100);
    CountInstructions("warm cache draw, virtual screen", [&] { tmpCached->Render(tmpScreen, KText, 4, 100, 0xFFFFu); },
                      100);
    CountInstructions("direct FreeType draw, row surface", [&] { tmpDirect.Render(tmpFrame, KText, 4, 100, 0xFFFFu); },
                      10);
    delete tmpCached;
    if (CountingOnly())
        {
        return 0;
        }
    printf("warm cache draw on the virtual screen %8.2f us (%.2fx the row surface)\n", tmpWarmScreen * 1e6,
           tmpWarmScreen / tmpWarm);

    printf("warm cache draw      %8.2f us\n", tmpWarm * 1e6);
    printf("direct FreeType draw %8.2f us\n", tmpFreeType * 1e6);
    printf("cold first draw      %8.2f us (font made, face opened, glyphs made)\n", tmpCold * 1e6);
    printf("direct / warm cache  %8.1fx  (goal >= 20x: %s)\n", tmpFreeType / tmpWarm,
           tmpFreeType / tmpWarm >= 20.0 ? "met" : "NOT met");
    printf("cold / warm cache    %8.1fx\n", tmpCold / tmpWarm);
    printf("cold / direct        %8.1fx\n", tmpCold / tmpFreeType);
    ReportHitRate(tmpFontFile);
    return 0;
    }
