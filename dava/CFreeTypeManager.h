#ifndef FIELDMARK_DAVA_CFREETYPEMANAGER_H
#define FIELDMARK_DAVA_CFREETYPEMANAGER_H

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The one owner of the process's FreeType library handle. The library is
// made by the first handle asked for and freed when the last one is given
// back, so it exists exactly while some font uses it.
//
// It also keeps one face per font file for all the fonts made from that
// file: each font sizes the shared face with a size object of its own, so
// the file is opened and mapped once, not once a font.
class CFreeTypeManager
    {
public:
    static CFreeTypeManager& Instance();

    // A reference to the current handle (fonts keep the reference, so they
    // always see the handle in use); counts one more user.
    FT_LibraryRec_* const& GetLibraryHandle();
    void ReleaseLibraryHandle();

    // The face of the font file at aPath (a path as the system sees it),
    // opened on first use and shared; null when the file does not open as a
    // face. Needs a library handle; give it back with ReleaseFace.
    FT_FaceRec_* AcquireFace(const char* aPath);
    // Closes the face once its last user gives it back.
    void ReleaseFace(FT_FaceRec_* aFace);
    // Faces open now.
    unsigned int OpenFaces() const;

    // Whether a library exists now, and how many handles are out.
    bool HasLibrary() const { return nullptr != iLibrary; }
    unsigned int RefCount() const { return iRefCount; }

    virtual ~CFreeTypeManager();

private:
    CFreeTypeManager();
    CFreeTypeManager(const CFreeTypeManager&) = delete;
    CFreeTypeManager& operator=(const CFreeTypeManager&) = delete;

    void InitLibrary();
    void DoneLibrary();

    // Shared faces; a file beyond them gets a face of its own.
    static const unsigned int KMaxSharedFaces = 4;
    struct TSharedFace
        {
        char* iPath;        // owned; null while the entry is free
        FT_FaceRec_* iFace;
        unsigned int iUsers;
        };

    FT_LibraryRec_* iLibrary;
    unsigned int iRefCount;
    TSharedFace iFaces[KMaxSharedFaces];
    unsigned int iOwnFaces; // faces outside the table, open now
    };

// Keeps the shared face of one font file open while it lives, so that fonts
// made and dropped meanwhile (the checks of MFont::CreateTrueTypeFont) use
// that one load of the file instead of each loading and closing it again.
// Holds only the library when the file does not open as a face.
class CFontFileHold
    {
public:
    // aFontFile is a device path; null holds nothing (no FreeType at all).
    explicit CFontFileHold(const char* aFontFile);
    ~CFontFileHold();

private:
    CFontFileHold(const CFontFileHold&) = delete;
    CFontFileHold& operator=(const CFontFileHold&) = delete;

    FT_FaceRec_* iFace;
    bool iHolds;
    };

#endif
