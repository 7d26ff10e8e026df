#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dava/CGOFrameBufferImpl.h"
#include "dava/CGOInputReader.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tools/sim/SimCommands.h"
#include "tools/sim/support/SimArguments.h"
#include "tools/sim/support/SimButtons.h"

// fieldmark-sim tap --root DIR X Y
// fieldmark-sim tap --root DIR --button N|LABEL
//
// --button taps button N (1..6, or 7 for Cancel) of a page, or the button
// with that label (as the menu shows it, any case; "Cancel" too), at the
// point the application itself takes for it: the layout of the root's
// screen size, turned as the root's settings file says.
//
// The touch-screen driver reports calibrated screen pixels, so a tap is two
// records at X, Y exactly as the input reader takes them: a press with
// pressure KTapPressure, then a release with pressure 0. Both go out in one
// write, which a FIFO delivers whole (16 bytes is far below PIPE_BUF).

namespace
{
const int KTapPressure = 255;
const long KMaxCoordinate = 32767;

void PutSigned16(unsigned char* aOut, int aValue)
    {
    const unsigned int tmpValue = static_cast<unsigned int>(aValue) & 0xFFFFu;
    aOut[0] = static_cast<unsigned char>(tmpValue & 0xFFu);
    aOut[1] = static_cast<unsigned char>(tmpValue >> 8);
    }

void PutTouchRecord(unsigned char* aOut, int aPressure, int aX, int aY)
    {
    PutSigned16(aOut, aPressure);
    PutSigned16(aOut + 2, aX);
    PutSigned16(aOut + 4, aY);
    PutSigned16(aOut + 6, 0);
    }

int Failure(const char* aText, const char* aPath)
    {
    fprintf(stderr, "fieldmark-sim: tap: %s %s\n", aPath, aText);
    return KSimExitFailure;
    }

// Writes the whole of aData; false on any failure, errno kept.
bool WriteAll(int aDevice, const unsigned char* aData, size_t aSize)
    {
    size_t tmpDone = 0;
    while (tmpDone < aSize)
        {
        ssize_t tmpWritten = write(aDevice, aData + tmpDone, aSize - tmpDone);
        if (tmpWritten < 0 && errno == EINTR)
            {
            continue;
            }
        if (tmpWritten <= 0)
            {
            return false;
            }
        tmpDone += static_cast<size_t>(tmpWritten);
        }
    return true;
    }

int WriteTap(int aX, int aY)
    {
    const TDevicePath tmpPath(KTouchDevice);
    const char* tmpShown = tmpPath.Ptr();
    struct stat tmpStat;
    if (stat(tmpShown, &tmpStat) != 0)
        {
        return Failure("does not exist (lay out the root with 'fieldmark-sim init')", tmpShown);
        }
    // A FIFO with nobody reading it refuses a non-blocking open at once
    // instead of waiting for a reader.
    const int tmpFlags = S_ISREG(tmpStat.st_mode) ? (O_WRONLY | O_APPEND) : (O_WRONLY | O_NONBLOCK);
    const int tmpDevice = open(tmpShown, tmpFlags);
    if (tmpDevice < 0)
        {
        if (errno == ENXIO)
            {
            return Failure("has no reader (is 'fieldmark-sim run' running on this root?)", tmpShown);
            }
        return Failure(strerror(errno), tmpShown);
        }
    unsigned char tmpRecords[2 * KInputRecordSize];
    PutTouchRecord(tmpRecords, KTapPressure, aX, aY);
    PutTouchRecord(tmpRecords + KInputRecordSize, 0, aX, aY);
    const bool tmpWritten = WriteAll(tmpDevice, tmpRecords, sizeof(tmpRecords));
    const int tmpError = errno;
    close(tmpDevice);
    if (!tmpWritten)
        {
        if (tmpError == EAGAIN)
            {
            return Failure("is full: its reader is not taking touches", tmpShown);
            }
        return Failure(strerror(tmpError), tmpShown);
        }
    return KSimExitOk;
    }
}

int SimTap(int aArgc, char** aArgv)
    {
    CSimArguments tmpArguments("tap", aArgc, aArgv);
    const char* tmpPositional[2] = {nullptr, nullptr};
    int tmpPositionalCount = 0;
    const char* tmpButton = nullptr;
    while (tmpArguments.More())
        {
        const char* tmpValue = nullptr;
        if (tmpArguments.Root() || tmpArguments.Value("--button", tmpButton))
            {
            continue;
            }
        if (!tmpArguments.Positional(tmpValue))
            {
            tmpArguments.RefuseUnknown();
            continue;
            }
        if (tmpPositionalCount == 2)
            {
            return tmpArguments.Refuse("too many arguments (usage: fieldmark-sim %s)", SimCommandUsage("tap"));
            }
        tmpPositional[tmpPositionalCount++] = tmpValue;
        }
    if (tmpArguments.Refused())
        {
        return tmpArguments.Exit();
        }
    if (tmpArguments.RootPath() == nullptr)
        {
        return tmpArguments.Refuse("missing --root DIR (usage: fieldmark-sim %s)", SimCommandUsage("tap"));
        }
    if (tmpButton != nullptr && tmpPositionalCount > 0)
        {
        return tmpArguments.Refuse("give X Y or --button, not both (usage: fieldmark-sim %s)", SimCommandUsage("tap"));
        }
    if (tmpButton == nullptr && tmpPositionalCount != 2)
        {
        return tmpArguments.Refuse("missing X and Y (usage: fieldmark-sim %s)", SimCommandUsage("tap"));
        }
    long tmpX = 0;
    long tmpY = 0;
    if (tmpButton == nullptr
        && (!ReadWholeNumber(tmpPositional[0], 0, KMaxCoordinate, tmpX)
            || !ReadWholeNumber(tmpPositional[1], 0, KMaxCoordinate, tmpY)))
        {
        return tmpArguments.Refuse("X and Y must be whole numbers from 0 to 32767");
        }
    if (!tmpArguments.CheckRoot())
        {
        return tmpArguments.Exit();
        }
    // Keeps the device root of the caller (tests run the command in-process).
    const TDeviceRootScope tmpScope(tmpArguments.RootPath());
    // Off-screen taps are refused when the root tells the screen size.
    unsigned int tmpXRes = 0;
    unsigned int tmpYRes = 0;
    unsigned int tmpBits = 0;
    const bool tmpKnownSize = ReadFrameBufferGeometryFiles(tmpXRes, tmpYRes, tmpBits);
    const unsigned int tmpWidth = tmpXRes > tmpYRes ? tmpXRes : tmpYRes;
    const unsigned int tmpHeight = tmpXRes > tmpYRes ? tmpYRes : tmpXRes;
    if (tmpButton != nullptr)
        {
        if (!tmpKnownSize)
            {
            return tmpArguments.Fail("the root does not tell its screen size (lay it out with 'fieldmark-sim init')");
            }
        const int tmpNumber = SimButtonNamed(tmpButton);
        if (tmpNumber == 0)
            {
            return tmpArguments.Refuse("no button is numbered or labelled '%.40s' (1 to 7, or a label of the menu)",
                                       tmpButton);
            }
        int tmpAtX = 0;
        int tmpAtY = 0;
        if (!SimButtonPoint(tmpNumber, tmpAtX, tmpAtY))
            {
            return tmpArguments.Fail("button %d lies off the %ux%u screen", tmpNumber, tmpWidth, tmpHeight);
            }
        printf("fieldmark-sim: tap: button %d at (%d, %d)\n", tmpNumber, tmpAtX, tmpAtY);
        return WriteTap(tmpAtX, tmpAtY);
        }
    if (tmpKnownSize && (static_cast<unsigned int>(tmpX) >= tmpWidth || static_cast<unsigned int>(tmpY) >= tmpHeight))
        {
        return tmpArguments.Refuse("(%ld, %ld) lies off the %ux%u screen", tmpX, tmpY, tmpWidth, tmpHeight);
        }
    return WriteTap(static_cast<int>(tmpX), static_cast<int>(tmpY));
    }
