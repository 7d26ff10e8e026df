// Writing a file whole or not at all: "<name>.part" written, flushed and
// synced, renamed into place, synced again there and the folder synced; a
// file already under the name is kept unless the caller asks to replace it.
#include "lib/CDurableFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "lib/DescriptorIo.h"
#include "lib/DeviceFiles.h"

namespace
{
const char KTemporarySuffix[] = ".part";

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

// Renames aFrom to aTo unless aTo already exists. Where the kernel cannot
// refuse an existing target itself, the target is looked for just before.
bool RenameWithoutReplacing(const char* aFrom, const char* aTo)
    {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, aFrom, AT_FDCWD, aTo, RENAME_NOREPLACE) == 0)
        {
        return true;
        }
    // ENOSYS means the kernel lacks the call and EINVAL that the flag is not supported there; only
    // these two go on to the check below. Another error, such as EEXIST for a taken name, is
    // final.
    if (errno != ENOSYS && errno != EINVAL)
        {
        return false;
        }
#endif
    struct stat tmpInfo;
    // lstat does not follow links, so a dangling symbolic link also counts as an existing target.
    if (lstat(aTo, &tmpInfo) == 0)
        {
        return false;
        }
    return rename(aFrom, aTo) == 0;
    }

// Syncs the folder that holds aResolvedPath, and the card, so that the
// rename itself survives a power cut. A folder that cannot be synced leaves
// the file in place: its bytes are already on the card.
void SyncFolderOf(const char* aResolvedPath)
    {
    char tmpFolder[KMaxDevicePathSize];
    const char* tmpSlash = strrchr(aResolvedPath, '/');
    if (tmpSlash == nullptr)
        {
        snprintf(tmpFolder, sizeof(tmpFolder), ".");
        }
    else if (tmpSlash == aResolvedPath)
        {
        snprintf(tmpFolder, sizeof(tmpFolder), "/");
        }
    else
        {
        snprintf(tmpFolder, sizeof(tmpFolder), "%.*s", static_cast<int>(tmpSlash - aResolvedPath), aResolvedPath);
        }
    const int tmpDescriptor = open(tmpFolder, O_RDONLY | O_DIRECTORY);
    if (tmpDescriptor < 0)
        {
        return;
        }
    fsync(tmpDescriptor);
    close(tmpDescriptor);
    // On FAT the folder's sync does not write its entries (the new name's
    // long-name slots, the temporary name's removal): a power cut then
    // leaves both names on one chain of clusters, and the next commit's
    // removal of the stale temporary frees the stored file's clusters.
    // sync() writes them.
    sync();
    }
}

CDurableFile::CDurableFile() : iDescriptor(-1), iResult(EFileOk)
    {
    iTarget[0] = '\0';
    iTemporary[0] = '\0';
    }

CDurableFile::~CDurableFile()
    {
    Abort();
    }

EFileResult CDurableFile::Open(const char* aDevicePath)
    {
    Abort();
    iResult = EFileRefused;
    if (aDevicePath == nullptr || aDevicePath[0] == '\0')
        {
        return iResult;
        }
    ResolveDevicePath(aDevicePath, iTarget, sizeof(iTarget));
    const int tmpLength = snprintf(iTemporary, sizeof(iTemporary), "%s%s", iTarget, KTemporarySuffix);
    if (iTarget[0] == '\0' || tmpLength < 0 || tmpLength >= static_cast<int>(sizeof(iTemporary)))
        {
        iTemporary[0] = '\0';
        return iResult;
        }
    // A stale temporary file is removed, and so is a link under its name: the
    // new one is created exclusively, never through a link.
    unlink(iTemporary);
    iDescriptor = open(iTemporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (iDescriptor < 0)
        {
        iTemporary[0] = '\0';
        return iResult;
        }
    iResult = EFileOk;
    return iResult;
    }

EFileResult CDurableFile::Write(const void* aData, size_t aLength)
    {
    if (iDescriptor < 0)
        {
        return EFileRefused;
        }
    if (iResult != EFileOk)
        {
        return iResult;
        }
    if (!WriteWhole(iDescriptor, aData, aLength))
        {
        iResult = EFileShortWrite;
        return iResult;
        }
    return EFileOk;
    }

EFileResult CDurableFile::Commit()
    {
    return Finish(false);
    }

EFileResult CDurableFile::CommitReplacing()
    {
    return Finish(true);
    }

EFileResult CDurableFile::Finish(bool aReplace)
    {
    if (iDescriptor < 0)
        {
        return EFileRefused;
        }
    EFileResult tmpResult = iResult;
    if (tmpResult == EFileOk && fsync(iDescriptor) != 0)
        {
        tmpResult = EFileRefused;
        }
    if (tmpResult == EFileOk)
        {
        const bool tmpRenamed = aReplace ? rename(iTemporary, iTarget) == 0 : RenameWithoutReplacing(iTemporary, iTarget);
        if (!tmpRenamed)
            {
            tmpResult = EFileRefused;
            }
        }
    // Synced again under its new name: on FAT the file's directory entry is
    // written with the file, not with the folder, so until then the card
    // still holds the replaced file's entry, whose clusters the rename has
    // freed; power lost then leaves a name on freed clusters, and Linux sets
    // the whole card read-only when that file is read.
    if (tmpResult == EFileOk)
        {
        fsync(iDescriptor);
        }
    // Its bytes were synced before the rename; closing can add nothing.
    close(iDescriptor);
    iDescriptor = -1;
    if (tmpResult != EFileOk)
        {
        unlink(iTemporary);
        iTemporary[0] = '\0';
        iResult = tmpResult;
        return tmpResult;
        }
    iTemporary[0] = '\0';
    SyncFolderOf(iTarget);
    return EFileOk;
    }

void CDurableFile::Abort()
    {
    if (iDescriptor >= 0)
        {
        close(iDescriptor);
        iDescriptor = -1;
        }
    if (iTemporary[0] != '\0')
        {
        unlink(iTemporary);
        iTemporary[0] = '\0';
        }
    }

EFileResult WriteFileDurably(const char* aDevicePath, const void* aData, size_t aLength, bool aReplace)
    {
    CDurableFile tmpFile;
    EFileResult tmpResult = tmpFile.Open(aDevicePath);
    if (tmpResult == EFileOk)
        {
        tmpResult = tmpFile.Write(aData, aLength);
        }
    if (tmpResult == EFileOk)
        {
        tmpResult = aReplace ? tmpFile.CommitReplacing() : tmpFile.Commit();
        }
    return tmpResult;
    }
