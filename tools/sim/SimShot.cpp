/*
 * Writes the frame buffer of a device root as one PNG, or draws a whole set of screens into a
 * folder. SimShot reads the arguments to the end before it acts on them, then takes one of two
 * paths: --all goes to ShootAll, which needs no root, and otherwise the root is checked and the
 * picture written under it. Failures print one line on stderr and come back as an exit code.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/InitDeviceRoot.h"
#include "tools/sim/support/ShotImage.h"
#include "tools/sim/support/ShotSheet.h"
#include "tools/sim/support/SimArguments.h"

// fieldmark-sim shot --root DIR OUT.png: the frame buffer of the root as an
// upright PNG.
// fieldmark-sim shot --all OUTDIR: every screen in every layout (loading,
// pages 1 to 7, the "Clear cameras" dialog; 320 x 240 and 480 x 272,
// landscape and portrait) as PNGs in OUTDIR, portrait ones upright as the
// driver holds the device, and contact-sheet.png with all of them.

namespace
{
int ShootAll(const char* aOutDir)
    {
    std::error_code tmpError;
    std::filesystem::create_directories(aOutDir, tmpError);
    if (tmpError)
        {
        fprintf(stderr, "fieldmark-sim: shot: cannot make %s: %s\n", aOutDir, tmpError.message().c_str());
        return KSimExitFailure;
        }
    // mkdtemp writes the unique name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpWork[] = "/tmp/fieldmark-shot-XXXXXX";
    if (mkdtemp(tmpWork) == nullptr)
        {
        fprintf(stderr, "fieldmark-sim: shot: cannot make a work folder: %s\n", strerror(errno));
        return KSimExitFailure;
        }
    const std::string tmpAppFolder = DefaultAppFolder();
    std::vector<TShotFrame> tmpFrames;
    std::string tmpProblem;
    const bool tmpDrawn = DrawAllFrames(tmpWork, tmpAppFolder, tmpFrames, tmpProblem);
    // The work folder is removed before tmpDrawn is looked at, so a failed drawing gives it up
    // too. tmpError is not read again: a failed removal does not fail the command.
    std::filesystem::remove_all(tmpWork, tmpError);
    if (!tmpDrawn)
        {
        fprintf(stderr, "fieldmark-sim: shot: %s\n", tmpProblem.c_str());
        return KSimExitFailure;
        }
    // The sheet is made from the frames drawn so far and joins them afterwards, so it does not
    // show itself and the loop below writes it like the others.
    tmpFrames.push_back(ContactSheet(tmpFrames, tmpAppFolder + "/Kestrel.ttf"));
    for (const TShotFrame& tmpFrame : tmpFrames)
        {
        if (!WriteShotFrame(tmpFrame, std::string(aOutDir) + "/" + tmpFrame.iName + ".png", tmpProblem))
            {
            fprintf(stderr, "fieldmark-sim: shot: %s\n", tmpProblem.c_str());
            return KSimExitFailure;
            }
        }
    // The sheet is counted in tmpFrames, so one comes off: 6 entries are 5 screens and the sheet.
    printf("%zu screens and contact-sheet.png in %s\n", tmpFrames.size() - 1, aOutDir);
    return KSimExitOk;
    }
}

int SimShot(int aArgc, char** aArgv)
    {
    CSimArguments tmpArguments("shot", aArgc, aArgv);
    const char* tmpOut = nullptr;
    const char* tmpAll = nullptr;
    while (tmpArguments.More())
        {
        const char* tmpFile = nullptr;
        if (tmpArguments.Root() || tmpArguments.Value("--all", tmpAll))
            {
            continue;
            }
        if (tmpArguments.Positional(tmpFile))
            {
            if (tmpOut != nullptr)
                {
                return tmpArguments.Refuse("only one output file is taken (usage: shot --root DIR OUT.png)");
                }
            tmpOut = tmpFile;
            continue;
            }
        tmpArguments.RefuseUnknown();
        }
    // RefuseUnknown does not leave the loop, so a refusal is picked up here, before any path is
    // taken.
    if (tmpArguments.Refused())
        {
        return tmpArguments.Exit();
        }
    if (tmpAll != nullptr)
        {
        if (tmpArguments.RootPath() != nullptr || tmpOut != nullptr)
            {
            return tmpArguments.Refuse("--all takes only its folder (usage: shot --all OUTDIR)");
            }
        return ShootAll(tmpAll);
        }
    if (tmpArguments.RootPath() == nullptr)
        {
        return tmpArguments.Refuse("missing --root DIR (usage: shot --root DIR OUT.png)");
        }
    if (tmpOut == nullptr)
        {
        return tmpArguments.Refuse("missing OUT.png (usage: shot --root DIR OUT.png)");
        }
    if (!tmpArguments.CheckRoot())
        {
        return tmpArguments.Exit();
        }
    char tmpError[512];
    bool tmpWritten = false;
        {
        // The block ends the scope, and with it this root, before the result is reported.
        const TDeviceRootScope tmpScope(tmpArguments.RootPath());
        tmpWritten = WriteScreenShot(tmpOut, tmpError, sizeof(tmpError));
        }
    if (!tmpWritten)
        {
        fprintf(stderr, "fieldmark-sim: shot: %s\n", tmpError);
        return KSimExitFailure;
        }
    return KSimExitOk;
    }
