/*
 * What the qemu-user plug-ins here share: the output path given as
 * "out=FILE", a thread that serves it while the guest runs, the flag that
 * stops that thread, and the install steps. Included by one plug-in source
 * each (its state is the plug-in's own).
 */
#ifndef FIELDMARK_BENCH_DEVICE_PLUGINSTART_H
#define FIELDMARK_BENCH_DEVICE_PLUGINSTART_H

#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <qemu-plugin.h>

/* Room for suffixes such as ".dump" after the path. */
static char gOutPath[4000];
static volatile int gStopping;
static void (*gFinish)(void);

static void FmOnExit(qemu_plugin_id_t aId, void* aUnused)
    {
    (void)aId;
    (void)aUnused;
    gStopping = 1;
    gFinish();
    }

/* Takes out=FILE from the arguments, starts aServe on a thread of its own
 * and registers aTranslate for each translated block and aFinish for the
 * guest's exit. 0 when installed; -1 (with a line naming aName) when not. */
static int FmInstall(qemu_plugin_id_t aId, int aArgc, char** aArgv, const char* aName, void* (*aServe)(void*),
                     qemu_plugin_vcpu_tb_trans_cb_t aTranslate, void (*aFinish)(void))
    {
    for (int tmpIndex = 0; tmpIndex < aArgc; ++tmpIndex)
        {
        if (strncmp(aArgv[tmpIndex], "out=", 4) == 0)
            {
            snprintf(gOutPath, sizeof(gOutPath), "%s", aArgv[tmpIndex] + 4);
            }
        }
    if (gOutPath[0] == '\0')
        {
        fprintf(stderr, "%s: give the output file as out=FILE\n", aName);
        return -1;
        }
    pthread_t tmpThread;
    if (pthread_create(&tmpThread, NULL, aServe, NULL) != 0)
        {
        return -1;
        }
    pthread_detach(tmpThread);
    gFinish = aFinish;
    qemu_plugin_register_vcpu_tb_trans_cb(aId, aTranslate);
    qemu_plugin_register_atexit_cb(aId, FmOnExit, NULL);
    return 0;
    }

#endif
