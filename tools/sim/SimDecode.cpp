#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tools/sim/SimCommands.h"
#include "tools/sim/support/CaptureDecoder.h"
#include "tools/sim/support/SimArguments.h"

// fieldmark-sim decode FILE.ov2 [--gpx]: lists every POI of a category file
// with its capture metadata decoded, as CSV (default) or GPX 1.1. Malformed
// records are reported on standard error one by one; names without
// metadata and impossible positions with one summary line each.
int SimDecode(int aArgc, char** aArgv)
    {
    const char* tmpPath = nullptr;
    bool tmpGpx = false;
    CSimArguments tmpArguments("decode", aArgc, aArgv);
    while (tmpArguments.More())
        {
        const char* tmpFile = nullptr;
        if (tmpArguments.Flag("--gpx"))
            {
            tmpGpx = true;
            }
        else if (tmpArguments.Flag("--csv"))
            {
            tmpGpx = false;
            }
        else if (tmpPath == nullptr && tmpArguments.Positional(tmpFile))
            {
            tmpPath = tmpFile;
            }
        else
            {
            return tmpArguments.Refuse("usage: fieldmark-sim decode FILE.ov2 [--csv|--gpx]");
            }
        }
    if (tmpPath == nullptr)
        {
        return tmpArguments.Refuse("missing FILE.ov2");
        }
    FILE* tmpFile = fopen(tmpPath, "rb");
    if (tmpFile == nullptr)
        {
        fprintf(stderr, "fieldmark-sim: decode: cannot open %s\n", tmpPath);
        return KSimExitFailure;
        }
    std::vector<unsigned char> tmpData;
    unsigned char tmpChunk[65536];
    size_t tmpRead;
    while ((tmpRead = fread(tmpChunk, 1, sizeof(tmpChunk), tmpFile)) > 0)
        {
        tmpData.insert(tmpData.end(), tmpChunk, tmpChunk + tmpRead);
        }
    fclose(tmpFile);

    const TOv2Contents tmpContents = DecodeOv2(tmpData.data(), tmpData.size());
    const std::string tmpText = tmpGpx ? FormatCapturesGpx(tmpContents) : FormatCapturesCsv(tmpContents);
    fwrite(tmpText.data(), 1, tmpText.size(), stdout);
    for (const TOv2Problem& tmpProblem : tmpContents.iProblems)
        {
        fprintf(stderr, "fieldmark-sim: decode: %s: offset %u: %s\n", tmpPath, tmpProblem.iOffset,
                tmpProblem.iText.c_str());
        }
    // One line for the names without metadata (a file from elsewhere may
    // hold thousands); the problem column says which.
    const TCaptureSummary tmpSummary = SummariseCaptures(tmpContents);
    if (tmpSummary.iWithoutMetadata > 0)
        {
        fprintf(stderr, "fieldmark-sim: decode: %s: %d of %zu POIs carry no capture metadata%s\n", tmpPath,
                tmpSummary.iWithoutMetadata, tmpContents.iPois.size(), tmpGpx ? "" : " (see the problem column)");
        }
    if (tmpSummary.iOutOfRange > 0)
        {
        fprintf(stderr, "fieldmark-sim: decode: %s: %d POIs lie outside -90..90 / -180..180%s\n", tmpPath,
                tmpSummary.iOutOfRange, tmpGpx ? " and are left out of the GPX" : " (see the problem column)");
        }
    // A broken file is a failure even though what could be read was listed.
    return tmpContents.iProblems.empty() ? KSimExitOk : KSimExitFailure;
    }
