// Display costs as ratios measured in one run: UpdateScreen's copies against
// a memcpy of the same frame and a full-screen FillRect against a memset.
// Each figure is the best of several rounds, measured alternately with its
// baseline, so a noisy machine affects both sides alike. Under
// bench/callgrind.sh it also counts the instructions of each step and of its
// baseline; built with CXXFLAGS=-DFIELDMARK_NO_VECTOR=1 -fno-tree-vectorize,
// those are the counts of the scalar paths the device runs.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "CallgrindCount.h"
#include "dava/CDesktop.h"
#include "dava/CPageSurface.h"
#include "dava/CVirtualScreen.h"
#include "dava/PageTurn.h"
#include "dava/RotationMode.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"
#include "tests/support/TMemoryFrameBuffer.h"
#include "bench/BenchSupport.h"

namespace
{
using BenchSupport::Now;

// The empty asm claims to read the pointer and to touch memory, so the compiler has to finish the
// stores of a measured step and cannot drop them as unused. It adds no instruction of its own to
// the counts.
void Clobber(void* aPointer)
    {
    asm volatile("" : : "r"(aPointer) : "memory");
    }

// Best time per call of aStep over the rounds.
template <typename TStep> double BestOf(TStep aStep, int aCalls)
    {
    // One round only: the result is the mean seconds per call over aCalls calls. Ratio keeps the
    // smallest of these means.
    const double tmpStart = Now();
    for (int tmpCall = 0; tmpCall < aCalls; ++tmpCall)
        {
        aStep();
        }
    return (Now() - tmpStart) / aCalls;
    }

// Times 200 steps, then 200 baseline calls, in each of 15 rounds, and divides the two minima,
// which may come from different rounds: 0.12 ms against 0.10 ms gives 1.2. The steps are copied on
// the way to BestOf, so one that changes from call to call must capture its state by reference.
// Under valgrind neither runs and the result is 0.
template <typename TStep, typename TBase> double Ratio(TStep aStep, TBase aBase)
    {
    if (CountingOnly())
        {
        return 0;
        }
    const int KRounds = 15;
    const int KCalls = 200;
    double tmpBestStep = 1e9;
    double tmpBestBase = 1e9;
    for (int tmpRound = 0; tmpRound < KRounds; ++tmpRound)
        {
        const double tmpStep = BestOf(aStep, KCalls);
        const double tmpBase = BestOf(aBase, KCalls);
        tmpBestStep = tmpStep < tmpBestStep ? tmpStep : tmpBestStep;
        tmpBestBase = tmpBase < tmpBestBase ? tmpBase : tmpBestBase;
        }
    return tmpBestStep / tmpBestBase;
    }

// Bytes beyond the last whole word are not copied. A 320 x 240 frame of two bytes a pixel is
// 153600 bytes, so 38400 steps. Both pointers must be aligned for uint32_t.
void CopyWords(char* aTo, const char* aFrom, size_t aSize)
    {
    uint32_t* tmpTo = reinterpret_cast<uint32_t*>(aTo);
    const uint32_t* tmpFrom = reinterpret_cast<const uint32_t*>(aFrom);
    for (size_t tmpIndex = 0; tmpIndex < aSize / 4; ++tmpIndex)
        {
        tmpTo[tmpIndex] = tmpFrom[tmpIndex];
        }
    }

void WriteModel(const char* aModel)
    {
    BenchSupport::WriteFile(TDevicePath(KModelIdFile).Ptr(), aModel);
    ForgetModelId();
    }

void BenchScreen(unsigned int aWidth, unsigned int aHeight)
    {
    TColumnFrameBuffer tmpDevice(aWidth, aHeight);
    CVirtualScreen tmpScreen(tmpDevice);
    CDesktop::FillRect(tmpScreen, 0, 0, aWidth - 1, aHeight - 1, KMidBlue, 4);
    char* tmpFrom = tmpScreen.GetScreenBuffer();
    char* tmpTo = tmpDevice.GetScreenBuffer();
    const size_t tmpSize = tmpDevice.Size();
    auto tmpMemcpy = [&] {
        memcpy(tmpTo, tmpFrom, tmpSize);
        Clobber(tmpTo);
    };
    printf("%ux%u screen (%zu bytes a frame)\n", aWidth, aHeight, tmpSize);
    char tmpName[96];
    snprintf(tmpName, sizeof(tmpName), "%ux%u memcpy of the frame", aWidth, aHeight);
    CountInstructions(tmpName, tmpMemcpy, 20);
    // A plain copy without the C library's vector code: one 32-bit word (two
    // pixels) a step, what a core without a vector unit does at best.
    auto tmpWordCopy = [&] {
        CopyWords(tmpTo, tmpFrom, tmpSize);
        Clobber(tmpTo);
    };
    snprintf(tmpName, sizeof(tmpName), "%ux%u word copy of the frame", aWidth, aHeight);
    CountInstructions(tmpName, tmpWordCopy, 20);
    const struct
        {
        const char* iModel;
        const char* iName;
        double iGoal;
        } KCopies[] = {
        {"7\n", "plain copy (model 7)", 1.2},
        {"121\n", "row-layout copy (model 121)", 1.2},
        {"144\n", "row-layout copy (model 144/400)", 1.2},
    };
    for (const auto& tmpCopy : KCopies)
        {
        // The screen takes the model's layout when it is made.
        WriteModel(tmpCopy.iModel);
        CVirtualScreen tmpModelScreen(tmpDevice);
        CDesktop::FillRect(tmpModelScreen, 0, 0, aWidth - 1, aHeight - 1, KMidBlue, 4);
        auto tmpModelUpdate = [&] {
            tmpModelScreen.UpdateScreen(false);
            Clobber(tmpTo);
        };
        tmpModelScreen.UpdateScreen(false);
        const double tmpRatio = Ratio(tmpModelUpdate, tmpMemcpy);
        printf("  UpdateScreen %-32s %5.2fx memcpy   (goal within %.1fx)\n", tmpCopy.iName, tmpRatio, tmpCopy.iGoal);
        snprintf(tmpName, sizeof(tmpName), "%ux%u UpdateScreen %s", aWidth, aHeight, tmpCopy.iName);
        CountInstructions(tmpName, tmpModelUpdate, 20);
        }
    // The conversion each present of a row-layout model paid while the
    // screen was kept in the column layout (the screen tools still use it).
    auto tmpConvert = [&] {
        ColumnsToRows(tmpFrom, tmpTo, aWidth, aHeight);
        Clobber(tmpTo);
    };
    printf("  ColumnsToRows (the former row-layout present) %5.2fx memcpy\n", Ratio(tmpConvert, tmpMemcpy));
    snprintf(tmpName, sizeof(tmpName), "%ux%u ColumnsToRows", aWidth, aHeight);
    CountInstructions(tmpName, tmpConvert, 20);
    for (unsigned int tmpRounding : {0u, 4u})
        {
        unsigned int tmpColour = 0;
        auto tmpFill = [&] {
            CDesktop::FillRect(tmpScreen, 0, 0, aWidth - 1, aHeight - 1, tmpColour, tmpRounding);
            tmpColour = (tmpColour + 0x0841u) & 0xFFFFu;
            Clobber(tmpFrom);
        };
        int tmpByte = 0;
        auto tmpMemset = [&] {
            memset(tmpFrom, tmpByte, tmpSize);
            tmpByte = (tmpByte + 1) & 0xFF;
            Clobber(tmpFrom);
        };
        const double tmpRatio = Ratio(tmpFill, tmpMemset);
        printf("  FillRect full screen, rounding %u          %5.2fx memset   (goal within 1.25x)\n", tmpRounding,
               tmpRatio);
        snprintf(tmpName, sizeof(tmpName), "%ux%u FillRect full screen, rounding %u", aWidth, aHeight, tmpRounding);
        CountInstructions(tmpName, tmpFill, 20);
        }
    // A quarter-turned page (the portrait layouts) shown on the screen.
    CPageSurface tmpPage(aHeight, aWidth);
    CDesktop::FillRect(tmpPage, 0, 0, aHeight - 1, aWidth - 1, KMidBlue, 4);
    auto tmpTurn = [&] {
        TurnPage(ERotationQuarterTurn, tmpPage, tmpScreen);
        Clobber(tmpFrom);
    };
    const double tmpTurnRatio = Ratio(tmpTurn, tmpMemcpy);
    if (!CountingOnly())
        {
        printf("  TurnPage, quarter turn                    %5.2fx memcpy\n", tmpTurnRatio);
        }
    snprintf(tmpName, sizeof(tmpName), "%ux%u TurnPage, quarter turn", aWidth, aHeight);
    CountInstructions(tmpName, tmpTurn, 5);
    snprintf(tmpName, sizeof(tmpName), "%ux%u memset of the frame", aWidth, aHeight);
    CountInstructions(
        tmpName, [&] {
            memset(tmpFrom, 0x5A, tmpSize);
            Clobber(tmpFrom);
        },
        20);
    }
}

int main()
    {
    char tmpRoot[] = "/tmp/fieldmark-bench-XXXXXX";
    if (mkdtemp(tmpRoot) == nullptr)
        {
        perror("mkdtemp");
        return 1;
        }
    // Must come before the first TDevicePath: from here on "/proc" and the model file resolve
    // below the temporary folder instead of the host's own paths.
    const TDeviceRootScope tmpScope(tmpRoot);
    mkdir(TDevicePath("/proc").Ptr(), 0755);
    mkdir(TDevicePath(KDeviceInfoFolder).Ptr(), 0755);
    BenchScreen(320, 240);
    BenchScreen(480, 272);
    // Removal runs from the inside out, since rmdir takes only empty folders. A benchmark that
    // creates another file in this root has to unlink it here too, or the folders stay behind.
    unlink(TDevicePath(KModelIdFile).Ptr());
    rmdir(TDevicePath(KDeviceInfoFolder).Ptr());
    rmdir(TDevicePath("/proc").Ptr());
    rmdir(tmpRoot);
    return 0;
    }
