#ifndef FIELDMARK_LIB_CFOLDERCHANGEWATCH_H
#define FIELDMARK_LIB_CFOLDERCHANGEWATCH_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// Tells, for a few folders, whether anything in them may have changed since
// a moment its caller noted, from inotify events (inotify_init and
// inotify_add_watch, Linux 2.6.13 and later) instead of a stat of each file.
//
// Each watched folder has a generation: a number that changes at every
// event in the folder (a file made, written, closed, renamed, deleted or its
// attributes changed), when the folder itself is moved, deleted or
// unmounted, when events were lost, and when its path no longer leads to
// the folder watched. A caller that stats a file after watching its folder
// and notes the generation knows, while the generation stays the same, that
// the file is as its stat said.
//
// Events are taken only by Refresh, which also stats each watched folder's
// path once, so that a folder renamed above, replaced or mounted over is not
// trusted. Without inotify (no kernel support, no instance left) nothing is
// watched and every answer is "may have changed".
// An inotify instance that never blocks a read and is closed on exec
// (inotify_init1, which does both, needs Linux 2.6.27); -1 without inotify.
int OpenNotify();

class CFolderChangeWatch
    {
public:
    static const int KMaxFolders = 4;
    // A folder not used by Watch for this many refreshes is let go.
    static const unsigned int KIdleRefreshes = 64;
    // A folder path longer than this is not watched.
    static const size_t KMaxFolderLength = 255;

    CFolderChangeWatch();
    ~CFolderChangeWatch();
    CFolderChangeWatch(const CFolderChangeWatch&) = delete;
    CFolderChangeWatch& operator=(const CFolderChangeWatch&) = delete;

    // Takes the queued events and checks each watched folder's path.
    void Refresh();
    // The slot watching the folder of aPath (the part before its last '/'),
    // watched from now on; -1 when it cannot be watched. Call it before the
    // stat whose answer the generation is to vouch for.
    int Watch(const char* aPath);
    // The current generation of a slot; 0 for -1 or a slot not watching.
    uint32_t Generation(int aSlot) const;
    // True when aSlot watches and is still at aGeneration (not 0): nothing
    // in its folder changed since the generation was noted. Counts as a use.
    bool Unchanged(int aSlot, uint32_t aGeneration);
    // Lets every folder go and closes the inotify instance.
    void Close();
    // Tests only: false acts as a kernel without inotify.
    void SetEnabled(bool aEnabled);

private:
    struct TFolder
        {
        int iWatch;
        uint32_t iGeneration;
        unsigned int iLastUse;
        dev_t iDevice;
        ino_t iInode;
        char iPath[KMaxFolderLength + 1];
        };

    bool EnsureNotify();
    void TakeEvents();
    void Drop(TFolder& aFolder);
    void Bump(TFolder& aFolder);
    TFolder* FreeSlot();

private:
    int iNotify;
    bool iEnabled;
    unsigned int iRefreshes;
    unsigned int iRetryAt;
    uint32_t iGenerations;
    TFolder iFolders[KMaxFolders];
    };

#endif
