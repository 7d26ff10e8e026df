/*
 * A qemu-user plug-in that counts the guest's executed instructions and
 * keeps the running total in a file, so that a program that never exits (the
 * application's idle loop) can be measured from outside:
 *   qemu-arm -plugin libfmcount.so,out=FILE PROGRAM
 * FILE holds one decimal number, rewritten every 20 ms and at exit. Each
 * instruction adds one to the counter inline (no callback), so the count is
 * exact and repeats from run to run.
 * Built on the host against qemu's plug-in header (scripts/bench-device.sh).
 */
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <qemu-plugin.h>

#include "PluginStart.h"

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

static uint64_t gCount;

static void WriteCount(void)
    {
    char tmpText[32];
    const int tmpLength = snprintf(tmpText, sizeof(tmpText), "%20llu\n",
                                   (unsigned long long)__atomic_load_n(&gCount, __ATOMIC_RELAXED));
    const int tmpFile = open(gOutPath, O_WRONLY | O_CREAT, 0644);
    if (tmpFile < 0)
        {
        return;
        }
    /* Fixed width, written in place: a reader never sees a half number. */
    if (pwrite(tmpFile, tmpText, (size_t)tmpLength, 0) != tmpLength)
        {
        fprintf(stderr, "fmcount: cannot write %s\n", gOutPath);
        }
    close(tmpFile);
    }

static void* Writer(void* aUnused)
    {
    (void)aUnused;
    const struct timespec tmpPeriod = {0, 20 * 1000 * 1000};
    while (!gStopping)
        {
        WriteCount();
        nanosleep(&tmpPeriod, NULL);
        }
    return NULL;
    }

static void OnTranslate(qemu_plugin_id_t aId, struct qemu_plugin_tb* aBlock)
    {
    (void)aId;
    const size_t tmpCount = qemu_plugin_tb_n_insns(aBlock);
    for (size_t tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
        {
        struct qemu_plugin_insn* tmpInsn = qemu_plugin_tb_get_insn(aBlock, tmpIndex);
        qemu_plugin_register_vcpu_insn_exec_inline(tmpInsn, QEMU_PLUGIN_INLINE_ADD_U64, &gCount, 1);
        }
    }

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t aId, const qemu_info_t* aInfo, int aArgc,
                                           char** aArgv)
    {
    (void)aInfo;
    return FmInstall(aId, aArgc, aArgv, "fmcount", Writer, OnTranslate, WriteCount);
    }
