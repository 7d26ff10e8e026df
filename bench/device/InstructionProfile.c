/*
 * A qemu-user plug-in that counts how often each translated block of the
 * guest runs, so that the ARM instructions of a stretch of a program that
 * never exits can be told function by function:
 *   qemu-arm -plugin libfmprofile.so,out=FILE PROGRAM
 * Each time FILE.dump appears the plug-in writes FILE.N (N = 1, 2, ...), one
 * line "ADDRESS INSTRUCTIONS" a block with the instructions it has run so far,
 * and removes FILE.dump. The difference of two dumps is the profile of what
 * ran between them (scripts/profile-device.sh). The counts are inline adds,
 * exact and repeatable like those of InstructionCounter.c.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <qemu-plugin.h>

#include "PluginStart.h"

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

typedef struct TBlock
    {
    uint64_t iAddress;
    uint64_t iInstructions;
    uint64_t iRuns;
    } TBlock;

enum { KChunkBlocks = 65536, KMaxChunks = 256 };

static TBlock* gChunks[KMaxChunks];
static volatile unsigned gBlockCount;
static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static unsigned gDumps;

static TBlock* NewBlock(void)
    {
    pthread_mutex_lock(&gLock);
    const unsigned tmpIndex = gBlockCount;
    const unsigned tmpChunk = tmpIndex / KChunkBlocks;
    TBlock* tmpBlock = NULL;
    if (tmpChunk < KMaxChunks)
        {
        if (gChunks[tmpChunk] == NULL)
            {
            gChunks[tmpChunk] = calloc(KChunkBlocks, sizeof(TBlock));
            }
        if (gChunks[tmpChunk] != NULL)
            {
            tmpBlock = &gChunks[tmpChunk][tmpIndex % KChunkBlocks];
            __atomic_store_n(&gBlockCount, tmpIndex + 1, __ATOMIC_RELEASE);
            }
        }
    pthread_mutex_unlock(&gLock);
    return tmpBlock;
    }

static void Dump(void)
    {
    char tmpPath[4096];
    snprintf(tmpPath, sizeof(tmpPath), "%s.%u", gOutPath, ++gDumps);
    FILE* tmpFile = fopen(tmpPath, "w");
    if (tmpFile == NULL)
        {
        return;
        }
    const unsigned tmpCount = __atomic_load_n(&gBlockCount, __ATOMIC_ACQUIRE);
    for (unsigned tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
        {
        const TBlock* tmpBlock = &gChunks[tmpIndex / KChunkBlocks][tmpIndex % KChunkBlocks];
        const uint64_t tmpRuns = __atomic_load_n(&tmpBlock->iRuns, __ATOMIC_RELAXED);
        if (tmpRuns != 0)
            {
            fprintf(tmpFile, "%llx %llu\n", (unsigned long long)tmpBlock->iAddress,
                    (unsigned long long)(tmpRuns * tmpBlock->iInstructions));
            }
        }
    fclose(tmpFile);
    }

static void* Watcher(void* aUnused)
    {
    (void)aUnused;
    char tmpTrigger[4096];
    snprintf(tmpTrigger, sizeof(tmpTrigger), "%s.dump", gOutPath);
    const struct timespec tmpPeriod = {0, 20 * 1000 * 1000};
    while (!gStopping)
        {
        if (access(tmpTrigger, F_OK) == 0)
            {
            Dump();
            unlink(tmpTrigger);
            }
        nanosleep(&tmpPeriod, NULL);
        }
    return NULL;
    }

static void OnTranslate(qemu_plugin_id_t aId, struct qemu_plugin_tb* aBlock)
    {
    (void)aId;
    TBlock* tmpBlock = NewBlock();
    if (tmpBlock == NULL)
        {
        return;
        }
    tmpBlock->iAddress = qemu_plugin_tb_vaddr(aBlock);
    tmpBlock->iInstructions = qemu_plugin_tb_n_insns(aBlock);
    qemu_plugin_register_vcpu_tb_exec_inline(aBlock, QEMU_PLUGIN_INLINE_ADD_U64, &tmpBlock->iRuns, 1);
    }

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t aId, const qemu_info_t* aInfo, int aArgc,
                                           char** aArgv)
    {
    (void)aInfo;
    return FmInstall(aId, aArgc, aArgv, "fmprofile", Watcher, OnTranslate, Dump);
    }
