// The process's FreeType library handle and the faces shared by the fonts
// of one file, counted so each is freed when its last user gives it back.
#include "dava/CFreeTypeManager.h"

#include <string.h>

#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "lib/ContractCheck.h"
#include "lib/DeviceRoot.h"

CFreeTypeManager& CFreeTypeManager::Instance()
    {
    static CFreeTypeManager tmpManager;
    return tmpManager;
    }

CFreeTypeManager::CFreeTypeManager()
    : iLibrary(nullptr), iRefCount(0), iOwnFaces(0)
    {
    for (TSharedFace& tmpEntry : iFaces)
        {
        tmpEntry.iPath = nullptr;
        tmpEntry.iFace = nullptr;
        tmpEntry.iUsers = 0;
        }
    }

FT_FaceRec_* CFreeTypeManager::AcquireFace(const char* aPath)
    {
    FM_CHECK(__null != iLibrary);
    FM_CHECK(__null != aPath);
    TSharedFace* tmpFree = nullptr;
    // The scan goes on past a free entry because a match may stand behind it: entries are freed in
    // any order, so stopping early could open the same file twice.
    for (TSharedFace& tmpEntry : iFaces)
        {
        if (nullptr != tmpEntry.iPath && 0 == strcmp(tmpEntry.iPath, aPath))
            {
            ++tmpEntry.iUsers;
            return tmpEntry.iFace;
            }
        if (nullptr == tmpEntry.iPath && nullptr == tmpFree)
            {
            tmpFree = &tmpEntry;
            }
        }
    FT_Face tmpFace = nullptr;
    if (FT_New_Face(iLibrary, aPath, 0, &tmpFace) || nullptr == tmpFace)
        {
        return nullptr;
        }
    const size_t tmpLength = strlen(aPath);
    // The table keeps its own copy of the path, since the caller's string may be gone by the next
    // lookup.
    char* tmpPath = nullptr == tmpFree ? nullptr : new (std::nothrow) char[tmpLength + 1];
    if (nullptr == tmpPath)
        {
        ++iOwnFaces;
        return tmpFace;
        }
    memcpy(tmpPath, aPath, tmpLength + 1);
    tmpFree->iPath = tmpPath;
    tmpFree->iFace = tmpFace;
    tmpFree->iUsers = 1;
    return tmpFace;
    }

void CFreeTypeManager::ReleaseFace(FT_FaceRec_* aFace)
    {
    if (nullptr == aFace)
        {
        return;
        }
    for (TSharedFace& tmpEntry : iFaces)
        {
        if (tmpEntry.iFace != aFace || nullptr == tmpEntry.iPath)
            {
            continue;
            }
        FM_CHECK(tmpEntry.iUsers);
        if (0 == --tmpEntry.iUsers)
            {
            FT_Done_Face(tmpEntry.iFace);
            delete[] tmpEntry.iPath;
            tmpEntry.iPath = nullptr;
            tmpEntry.iFace = nullptr;
            }
        return;
        }
    // A face not found in the table must be one of those counted outside it. With four files in
    // the table, a fifth file acquired twice is opened twice and needs two releases.
    FM_CHECK(iOwnFaces);
    --iOwnFaces;
    FT_Done_Face(aFace);
    }

unsigned int CFreeTypeManager::OpenFaces() const
    {
    unsigned int tmpCount = iOwnFaces;
    for (const TSharedFace& tmpEntry : iFaces)
        {
        tmpCount += nullptr != tmpEntry.iPath ? 1u : 0u;
        }
    return tmpCount;
    }

CFreeTypeManager::~CFreeTypeManager()
    {
    DoneLibrary();
    }

FT_LibraryRec_* const& CFreeTypeManager::GetLibraryHandle()
    {
    if (nullptr == iLibrary)
        {
        FM_CHECK(!iRefCount);
        InitLibrary();
        }
    ++iRefCount;
    return iLibrary;
    }

// A release with no library is ignored; otherwise it must match an earlier GetLibraryHandle.
void CFreeTypeManager::ReleaseLibraryHandle()
    {
    if (nullptr == iLibrary)
        {
        return;
        }
    FM_CHECK(iRefCount);
    --iRefCount;
    if (0 == iRefCount)
        {
        DoneLibrary();
        }
    }

void CFreeTypeManager::InitLibrary()
    {
    const FT_Error error = FT_Init_FreeType(&iLibrary);
    FM_CHECK(!error);
    FM_CHECK(__null != iLibrary);
    }

void CFreeTypeManager::DoneLibrary()
    {
    if (nullptr != iLibrary)
        {
        FT_Done_FreeType(iLibrary);
        iLibrary = nullptr;
        }
    }

CFontFileHold::CFontFileHold(const char* aFontFile) : iFace(nullptr), iHolds(aFontFile != nullptr)
    {
    if (!iHolds)
        {
        return;
        }
    CFreeTypeManager& tmpManager = CFreeTypeManager::Instance();
    tmpManager.GetLibraryHandle();
    iFace = tmpManager.AcquireFace(TDevicePath(aFontFile).Ptr());
    }

CFontFileHold::~CFontFileHold()
    {
    if (!iHolds)
        {
        return;
        }
    CFreeTypeManager& tmpManager = CFreeTypeManager::Instance();
    tmpManager.ReleaseFace(iFace);
    iFace = nullptr;
    tmpManager.ReleaseLibraryHandle();
    }
