#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/captures/CaptureMerge.h"
#include "tools/captures/CaptureReaders.h"
#include "tools/captures/CaptureWriters.h"
#include "tools/captures/Counted.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/HostFiles.h"
#include "tools/sim/support/SimArguments.h"

// fieldmark-sim decode FILE... [--format F] [--no-merge] [--out FILE]: reads
// OV2 category files and capture journals (each recognised by its content),
// merges the captures of one camera, and writes the set as CSV (default),
// GPX, GeoJSON, OpenStreetMap XML or OV2. What could not be read is named on
// standard error, a line a problem; the exit code is 1 when an input was
// refused or had to be cut short, the rest being written all the same.

namespace
{
struct TDecodeArguments
    {
    std::vector<const char*> iFiles;
    ECaptureFormat iFormat;
    bool iMerge;
    const char* iOut;
    };

// Takes one argument; false when it was refused.
bool TakeArgument(CSimArguments& aArguments, TDecodeArguments& aOut)
    {
    const char* tmpValue = nullptr;
    const struct
        {
        const char* iFlag;
        ECaptureFormat iFormat;
        } KFormatFlags[] = {{"--csv", EFormatCsv}, {"--gpx", EFormatGpx}, {"--geojson", EFormatGeoJson},
                            {"--osm", EFormatOsm}, {"--ov2", EFormatOv2}};
    for (const auto& tmpFlag : KFormatFlags)
        {
        if (aArguments.Flag(tmpFlag.iFlag))
            {
            aOut.iFormat = tmpFlag.iFormat;
            return true;
            }
        }
    if (aArguments.Value("--format", tmpValue))
        {
        if (!CaptureFormatByName(tmpValue, aOut.iFormat))
            {
            aArguments.Refuse("unknown format '%.40s' (csv, gpx, geojson, osm or ov2)", tmpValue);
            return false;
            }
        return true;
        }
    if (aArguments.Flag("--no-merge"))
        {
        aOut.iMerge = false;
        return true;
        }
    if (aArguments.Value("--out", tmpValue) || aArguments.Value("-o", tmpValue))
        {
        aOut.iOut = tmpValue;
        return true;
        }
    if (aArguments.Refused())
        {
        return false;
        }
    if (aArguments.Positional(tmpValue))
        {
        aOut.iFiles.push_back(tmpValue);
        return true;
        }
    aArguments.RefuseUnknown();
    return false;
    }

// Writes aText to aPath whole (under a temporary name, then renamed), or to
// standard output when aPath is null.
bool WriteOutput(const char* aPath, const std::string& aText)
    {
    if (aPath == nullptr)
        {
        return fwrite(aText.data(), 1, aText.size(), stdout) == aText.size() && fflush(stdout) == 0;
        }
    if (!ReplaceHostFile(aPath, aText, ".part"))
        {
        fprintf(stderr, "fieldmark-sim: decode: cannot write %s (%s)\n", aPath, strerror(errno));
        return false;
        }
    return true;
    }

}

int SimDecode(int aArgc, char** aArgv)
    {
    TDecodeArguments tmpOptions = {{}, EFormatCsv, true, nullptr};
    CSimArguments tmpArguments("decode", aArgc, aArgv);
    while (tmpArguments.More())
        {
        if (!TakeArgument(tmpArguments, tmpOptions))
            {
            return tmpArguments.Exit();
            }
        }
    if (tmpOptions.iFiles.empty())
        {
        return tmpArguments.Refuse("missing FILE (usage: fieldmark-sim %s)", SimCommandUsage("decode"));
        }
    if (tmpOptions.iFormat == EFormatOv2 && tmpOptions.iOut == nullptr && isatty(STDOUT_FILENO))
        {
        return tmpArguments.Refuse("an OV2 file is binary: give --out FILE or redirect standard output");
        }
    std::vector<TCapture> tmpCaptures;
    bool tmpFailed = false;
    for (const char* tmpFile : tmpOptions.iFiles)
        {
        const TCaptureInput tmpInput = ReadCaptureFile(tmpFile);
        for (const std::string& tmpNote : tmpInput.iNotes)
            {
            fprintf(stderr, "fieldmark-sim: decode: %s\n", tmpNote.c_str());
            }
        tmpFailed = tmpFailed || tmpInput.iRefused || tmpInput.iSkipped;
        tmpCaptures.insert(tmpCaptures.end(), tmpInput.iCaptures.begin(), tmpInput.iCaptures.end());
        }
    const size_t tmpRead = tmpCaptures.size();
    if (tmpOptions.iMerge)
        {
        tmpCaptures = MergeCaptures(tmpCaptures);
        if (tmpCaptures.size() != tmpRead)
            {
            fprintf(stderr, "fieldmark-sim: decode: %s merged into %s\n",
                    Counted(tmpRead, "capture", "captures").c_str(),
                    Counted(tmpCaptures.size(), "entry", "entries").c_str());
            }
        }
    if (tmpOptions.iFormat == EFormatOv2)
        {
        const int tmpLeftOut = CapturesLeftOutOfOv2(tmpCaptures);
        if (tmpLeftOut > 0)
            {
            fprintf(stderr, "fieldmark-sim: decode: %s left out of the OV2 file (removed cameras, removal reports "
                    "and custom captures)\n", Counted(static_cast<size_t>(tmpLeftOut), "entry", "entries").c_str());
            }
        }
    if (!WriteOutput(tmpOptions.iOut, WriteCaptures(tmpCaptures, tmpOptions.iFormat)))
        {
        return KSimExitFailure;
        }
    return tmpFailed ? KSimExitFailure : KSimExitOk;
    }
