#include "dava/CFreeTypeManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "lib/ContractCheck.h"

CFreeTypeManager& CFreeTypeManager::Instance()
    {
    static CFreeTypeManager tmpManager;
    return tmpManager;
    }

CFreeTypeManager::CFreeTypeManager()
    : iLibrary(__null), iRefCount(0)
    {
    }

CFreeTypeManager::~CFreeTypeManager()
    {
    DoneLibrary();
    }

FT_LibraryRec_* const& CFreeTypeManager::GetLibraryHandle()
    {
    if (__null == iLibrary)
        {
        FM_CHECK(!iRefCount);
        InitLibrary();
        }
    ++iRefCount;
    return iLibrary;
    }

void CFreeTypeManager::ReleaseLibraryHandle()
    {
    if (__null == iLibrary)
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
    if (__null != iLibrary)
        {
        FT_Done_FreeType(iLibrary);
        iLibrary = __null;
        }
    }
