#ifndef FIELDMARK_DAVA_CFREETYPEMANAGER_H
#define FIELDMARK_DAVA_CFREETYPEMANAGER_H

struct FT_LibraryRec_;

// The one owner of the process's FreeType library handle. The library is
// made by the first handle asked for and freed when the last one is given
// back, so it exists exactly while some font uses it.
class CFreeTypeManager
    {
public:
    static CFreeTypeManager& Instance();

    // A reference to the current handle (fonts keep the reference, so they
    // always see the handle in use); counts one more user.
    FT_LibraryRec_* const& GetLibraryHandle();
    void ReleaseLibraryHandle();

    // Whether a library exists now, and how many handles are out.
    bool HasLibrary() const { return __null != iLibrary; }
    unsigned int RefCount() const { return iRefCount; }

    virtual ~CFreeTypeManager();

private:
    CFreeTypeManager();
    CFreeTypeManager(const CFreeTypeManager&) = delete;
    CFreeTypeManager& operator=(const CFreeTypeManager&) = delete;

    void InitLibrary();
    void DoneLibrary();

    FT_LibraryRec_* iLibrary;
    unsigned int iRefCount;
    };

#endif
