// Listing a directory entry by entry: names that cannot matter are passed
// over first, the entry's kind comes from the listing where it can, and a
// folder kept open is listed again from its start while its path still
// leads to it.
#include "lib/CFileScanner.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "lib/DeviceFiles.h"
#include "lib/DeviceRoot.h"

namespace
{
const char KRootName[] = "<ROOT>";
const char KVolumesPath[] = "/mnt/";
// Length of KVolumesPath without its zero byte; the two must change together, as name lengths and
// the fit test for volumes are worked out from it.
const int KVolumesPathLength = 5;
// Longest path handed out: the path buffer less the zero byte.
const int KMaxPathLength = CFileScanner::KPathCapacity - 1;

bool IsDotEntry(const char* aName)
    {
    return strcmp(aName, ".") == 0 || strcmp(aName, "..") == 0;
    }
}

// Fixes the flags and the base path; nothing is opened until First. iDirectory is an allocated
// cell that holds the DIR pointer, so the code tests both the cell and what it holds.
CFileScanner::CFileScanner(const TString& aPath, uint32_t aFlags)
    : iBaseLength(0), iPendingLength(0), iPending(nullptr), iFlags(aFlags), iDirectory(nullptr), iFilter(nullptr),
      iFilterContext(nullptr)
    {
    iEntry.iIsDirectory = 0;
    iEntry.iIsRegularFile = 0;
    iEntry.iPath = &iPath;
    iEntry.iNameLength = 0;
    iDirectory = static_cast<void**>(AllocZeroed(sizeof(void*)));
    if (aPath.Compare(TString(KRootName)) == 0)
        {
        iFlags |= KRoot;
        if ((iFlags & KDirectoriesOnly) != 0)
            {
            // Root with directories only: the volumes themselves become the entries and Next never
            // opens them. Without this flag they are opened and their contents listed.
            iFlags |= KRootVolumes;
            }
        }
    else if (aPath.ByteLength() <= KMaxPathLength)
        {
        iPath.Copy(aPath);
        // Entry paths are the directory path plus the name: make sure the
        // directory part ends in '/'.
        if (iPath.ByteLength() > 0 && iPath.Ptr()[iPath.ByteLength() - 1] != '/'
            && iPath.ByteLength() < KMaxPathLength)
            {
            iPath.AppendChar('/');
            }
        }
    // A longer path is left empty: cutting it would name another directory.
    iBaseLength = static_cast<uint16_t>(iPath.ByteLength());
    if ((iFlags & (KDescend | KRoot)) != 0)
        {
        // Keeping open suits a single folder only. These scans move from one queued folder to the
        // next, so a rewind would repeat just the one opened last.
        iFlags &= ~KKeepOpen;
        iPending = static_cast<char*>(AllocZeroed(KPendingSize));
        }
    }

CFileScanner::~CFileScanner()
    {
    // Must come before the cell is freed, since the DIR pointer is read out of it.
    CloseDirectory();
    FreeMemory(iDirectory);
    FreeMemory(iPending);
    }

// Starts a listing by one of three ways: rewinding the kept folder, queueing the volumes for a
// root scan, or opening the base path. Each ends in Next, which hands out the first entry that
// passes.
TFileScanEntry* CFileScanner::First()
    {
    if (RewindKept())
        {
        return Next();
        }
    CloseDirectory();
    iPendingLength = 0;
    if ((iFlags & KRoot) != 0)
        {
        QueueRootVolumes();
        return Next();
        }
    iPath.SetLength(iBaseLength);
    if (iPath.ByteLength() == 0)
        {
        // An empty path, which is also what the constructor leaves for one that is too long, lists
        // nothing.
        return nullptr;
        }
    OpenDirectory();
    // The result of OpenDirectory is not needed: after a failure KDirectoryOpen is clear, and Next
    // ends the listing.
    return Next();
    }

TFileScanEntry* CFileScanner::Next()
    {
    if (iDirectory == nullptr)
        {
        return nullptr;
        }
    for (;;)
        {
        // The flag is tested, not the DIR pointer: a kept folder still has its pointer after its
        // listing has ended.
        if ((iFlags & KDirectoryOpen) == 0)
            {
            if ((iFlags & (KDescend | KRoot)) == 0 || !TakePending())
                {
                return nullptr;
                }
            if ((iFlags & KRootVolumes) != 0)
                {
                iEntry.iIsDirectory = 1;
                // For "/mnt/sdcard/" this is 12 - 5 = 7, the length of "sdcard/": as for other
                // directories, the closing slash counts as part of the name.
                iEntry.iNameLength = iPath.ByteLength() - KVolumesPathLength;
                return &iEntry;
                }
            OpenDirectory(); // an unreadable directory yields no entries
            continue;
            }

        struct dirent* tmpEntry = readdir(static_cast<DIR*>(*iDirectory));
        if (tmpEntry == nullptr)
            {
            if ((iFlags & KKeepOpen) != 0)
                {
                // Further calls of Next return null, as a kept scan has no queue to turn to, until
                // First rewinds and sets the flag again.
                iFlags &= ~KDirectoryOpen; // the listing ends; the directory stays open
                return nullptr;
                }
            CloseDirectory();
            continue;
            }
        const char* tmpName = tmpEntry->d_name;
        // The filter sees the bare name, before its kind is known. It is asked about folders too,
        // so a folder it turns down is not descended into either.
        if (IsDotEntry(tmpName) || (iFilter != nullptr && !iFilter(tmpName, iFilterContext)))
            {
            continue;
            }
        const int tmpNameLength = static_cast<int>(strlen(tmpName));
        // The path has to be in place before TakeKind, which may look the entry up through iPath.
        if (!SetEntryPath(tmpName, tmpNameLength))
            {
            continue; // the full path would not fit: never hand out a cut one
            }
        bool tmpIsDirectory = false;
        bool tmpIsRegular = false;
        if (!TakeKind(tmpEntry->d_type, &tmpIsDirectory, &tmpIsRegular))
            {
            continue; // gone since it was listed, or a dangling link
            }
        if (tmpIsDirectory)
            {
            // A folder needs one more byte for its slash; a path that already fills the buffer is
            // passed over.
            if (iPath.ByteLength() >= KMaxPathLength)
                {
                continue;
                }
            iPath.AppendChar('/');
            }
        iEntry.iIsDirectory = tmpIsDirectory ? 1 : 0;
        iEntry.iIsRegularFile = tmpIsRegular ? 1 : 0;
        iEntry.iNameLength = tmpNameLength + (tmpIsDirectory ? 1 : 0);
        // Queued before the kind flags are applied, so a scan with KFilesOnly still goes into the
        // folders it does not report.
        if ((iFlags & KDescend) != 0 && tmpIsDirectory)
            {
            AddPending(iPath.Ptr(), iPath.ByteLength());
            }
        if (((iFlags & KFilesOnly) != 0 && tmpIsDirectory) || ((iFlags & KDirectoriesOnly) != 0 && !tmpIsDirectory))
            {
            continue;
            }
        // The same iEntry is returned each time and points at iPath; the caller must copy what it
        // wants to keep before calling Next or First again.
        return &iEntry;
        }
    }

void CFileScanner::SetNameFilter(TScanNameFilter aFilter, void* aContext)
    {
    iFilter = aFilter;
    iFilterContext = aContext;
    }

// Fills in the kind of the entry at iPath. The listing's own type spares a stat for each name;
// only an unknown type or a link needs one. stat follows links, so a link to a folder counts as a
// folder.
bool CFileScanner::TakeKind(unsigned char aType, bool* aIsDirectory, bool* aIsRegular)
    {
    if (aType != DT_UNKNOWN && aType != DT_LNK)
        {
        *aIsDirectory = aType == DT_DIR;
        *aIsRegular = aType == DT_REG;
        return true;
        }
    char tmpResolved[KMaxDevicePathSize];
    ResolveDevicePath(iPath.ZeroTerminate(), tmpResolved, sizeof(tmpResolved));
    struct stat tmpInfo;
    if (stat(tmpResolved, &tmpInfo) != 0)
        {
        return false;
        }
    *aIsDirectory = S_ISDIR(tmpInfo.st_mode);
    *aIsRegular = S_ISREG(tmpInfo.st_mode);
    return true;
    }

void CFileScanner::CloseDirectory()
    {
    if (iDirectory != nullptr && *iDirectory != nullptr)
        {
        closedir(static_cast<DIR*>(*iDirectory));
        *iDirectory = nullptr;
        }
    // Cleared even when no stream was open, so a call on a closed scanner is harmless and Next
    // cannot read from a stale one.
    iFlags &= ~KDirectoryOpen;
    }

// Makes First cheap for a kept folder. On false, First closes whatever is still open and opens the
// path afresh.
bool CFileScanner::RewindKept()
    {
    if ((iFlags & KKeepOpen) == 0 || iDirectory == nullptr || *iDirectory == nullptr)
        {
        return false;
        }
    // The folder may have been removed and made again, or the device root
    // moved: the open directory is reused only while the path leads to it.
    DIR* tmpDirectory = static_cast<DIR*>(*iDirectory);
    // iPath may still carry the last entry's name; cut back to the folder before it is resolved.
    iPath.SetLength(iBaseLength);
    char tmpResolved[KMaxDevicePathSize];
    ResolveDevicePath(iPath.ZeroTerminate(), tmpResolved, sizeof(tmpResolved));
    struct stat tmpNamed;
    struct stat tmpOpen;
    // Device and inode together identify a folder; a new one made under the same name differs from
    // the one held open.
    if (stat(tmpResolved, &tmpNamed) != 0 || fstat(dirfd(tmpDirectory), &tmpOpen) != 0
        || tmpNamed.st_dev != tmpOpen.st_dev || tmpNamed.st_ino != tmpOpen.st_ino)
        {
        return false;
        }
    rewinddir(tmpDirectory);
    iFlags |= KDirectoryOpen;
    return true;
    }

// Opens the folder iPath names at this moment and takes its length as the new base, so iPath must
// hold the folder alone, with no entry name after it.
bool CFileScanner::OpenDirectory()
    {
    CloseDirectory();
    if (iDirectory == nullptr)
        {
        return false;
        }
    iBaseLength = static_cast<uint16_t>(iPath.ByteLength());
    char tmpResolved[KMaxDevicePathSize];
    ResolveDevicePath(iPath.ZeroTerminate(), tmpResolved, sizeof(tmpResolved));
    DIR* tmpDirectory = opendir(tmpResolved);
    if (tmpDirectory == nullptr)
        {
        return false;
        }
    *iDirectory = tmpDirectory;
    iFlags |= KDirectoryOpen;
    return true;
    }

bool CFileScanner::SetEntryPath(const char* aName, int aNameLength)
    {
    // Tested before iPath is touched. With a base of 12 and a name of 8 bytes the path takes 20;
    // the name of the entry before is cut off first.
    if (iBaseLength + aNameLength > KMaxPathLength)
        {
        return false;
        }
    iPath.SetLength(iBaseLength);
    iPath.Append(aName, aNameLength);
    return true;
    }

// The queue is a run of zero-terminated paths packed end to end, and iPendingLength counts the
// zero bytes: "/mnt/a/" takes 8 bytes.
void CFileScanner::AddPending(const char* aPath, int aLength)
    {
    if (iPending == nullptr || iPendingLength + aLength + 1 > KPendingSize)
        {
        return; // no room: that directory is not visited
        }
    memcpy(iPending + iPendingLength, aPath, static_cast<size_t>(aLength));
    iPending[iPendingLength + aLength] = 0;
    iPendingLength = static_cast<uint16_t>(iPendingLength + aLength + 1);
    }

// Takes the oldest path, so folders are visited in the order they were found, level by level.
bool CFileScanner::TakePending()
    {
    if (iPending == nullptr || iPendingLength == 0)
        {
        return false;
        }
    const int tmpLength = static_cast<int>(strlen(iPending));
    iPath.Copy(iPending, tmpLength);
    const int tmpRest = iPendingLength - tmpLength - 1;
    // With "/mnt/a/" and "/mnt/b/" queued, 16 - 7 - 1 = 8 bytes move to the front. The two ranges
    // can overlap, hence memmove.
    memmove(iPending, iPending + tmpLength + 1, static_cast<size_t>(tmpRest));
    iPendingLength = static_cast<uint16_t>(tmpRest);
    iBaseLength = static_cast<uint16_t>(iPath.ByteLength());
    return true;
    }

// Fills the queue with the readable folders under KVolumesPath. If that cannot be opened the queue
// stays empty and the root scan yields nothing.
void CFileScanner::QueueRootVolumes()
    {
    DIR* tmpVolumes = opendir(TDevicePath(KVolumesPath).Ptr());
    if (tmpVolumes == nullptr)
        {
        return;
        }
    TStringBuffer<KPathCapacity> tmpVolume;
    for (struct dirent* tmpEntry = readdir(tmpVolumes); tmpEntry != nullptr; tmpEntry = readdir(tmpVolumes))
        {
        const char* tmpName = tmpEntry->d_name;
        if (IsDotEntry(tmpName) || strcmp(tmpName, "initrd") == 0)
            {
            continue;
            }
        const int tmpNameLength = static_cast<int>(strlen(tmpName));
        // The 1 is for the closing slash; the zero byte is already left out of KMaxPathLength.
        if (KVolumesPathLength + tmpNameLength + 1 > KMaxPathLength)
            {
            continue;
            }
        tmpVolume.Copy(KVolumesPath, KVolumesPathLength);
        tmpVolume.Append(tmpName, tmpNameLength);
        tmpVolume.AppendChar('/');
        // Plain files and folders without read permission are dropped here, so they are not
        // reported as volumes.
        if (IsReadableDirectory(tmpVolume) == 1)
            {
            AddPending(tmpVolume.Ptr(), tmpVolume.ByteLength());
            }
        }
    closedir(tmpVolumes);
    }
