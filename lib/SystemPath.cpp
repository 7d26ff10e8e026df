// The device's fixed directories by identifier, built from their folder
// words into one shared string.
#include "lib/SystemPath.h"

#include <string.h>

#include "lib/DevicePaths.h"

namespace
{
const int KSharedCapacity = 256;
const unsigned int KMicrobrowser = 8;

struct TDirectoryWord
    {
    unsigned int iIdentifier;
    const char* iWord;
    };

// Identifiers named by one folder word; every other one has an empty name.
const TDirectoryWord KDirectoryWords[] = {
    {2, "art"},       {3, "schemes"},  {4, "contacts"}, {5, "demo"},
    {6, "itn"},       {7, "logging"},  {8, "microbrowser"},
    {13, "mp3"},      {14, "photos"},  {15, "zip"},     {16, "raster"},
    {18, "screen"},   {21, "script"},  {28, "voices"},  {29, "docs"},
    {30, "licenses"}, {31, "ephem"},
};

// Sub-folders of "microbrowser/".
const TDirectoryWord KMicrobrowserWords[] = {
    {10, "cache"}, {11, "download"}, {12, "resource"},
};

// Returns null, not an empty word, for an identifier missing from the table, so the callers can
// choose another route.
const char* FindWord(const TDirectoryWord* aTable, int aCount, unsigned int aIdentifier)
    {
    for (int tmpIndex = 0; tmpIndex < aCount; ++tmpIndex)
        {
        if (aTable[tmpIndex].iIdentifier == aIdentifier)
            {
            return aTable[tmpIndex].iWord;
            }
        }
    return nullptr;
    }

TString& SharedString()
    {
    static TStringBuffer<KSharedCapacity> sShared;
    return sShared;
    }

void AppendFolder(TString& aTarget, const char* aWord)
    {
    aTarget.Append(aWord, static_cast<int>(strlen(aWord)));
    aTarget.AppendChar('/');
    }

// The identifiers listed here have no entry in the word tables, so their full path is just this
// base: 26 gives "/mnt/flash/".
const char* BaseOf(unsigned int aIdentifier)
    {
    switch (aIdentifier)
        {
        case 24:
            return KSdkMessageFolder;
        case 26:
            return "/mnt/flash/";
        case 25:
            return "/mnt/sdcard/SdkRegistry/";
        case 9:
            return "/mnt/sdcard/LoquendoTTS/";
        default:
            return KSdCardFolder;
        }
    }
}

TString& SystemDirectoryName(unsigned int aIdentifier)
    {
    TString& tmpShared = SharedString();
    const int KSubCount = static_cast<int>(sizeof(KMicrobrowserWords) / sizeof(KMicrobrowserWords[0]));
    const char* tmpSubWord = FindWord(KMicrobrowserWords, KSubCount, aIdentifier);
    if (tmpSubWord != nullptr)
        {
        // Fills the shared string with "microbrowser/" first, so 10 becomes "microbrowser/cache/".
        // The recursion is one level deep because 8 is not itself a sub-folder identifier.
        SystemDirectoryName(KMicrobrowser);
        AppendFolder(tmpShared, tmpSubWord);
        return tmpShared;
        }
    const int KWordCount = static_cast<int>(sizeof(KDirectoryWords) / sizeof(KDirectoryWords[0]));
    const char* tmpWord = FindWord(KDirectoryWords, KWordCount, aIdentifier);
    if (tmpWord == nullptr)
        {
        // The shared string may still hold the previous result, so it is emptied.
        tmpShared.SetLength(0);
        return tmpShared;
        }
    tmpShared.Copy(tmpWord, static_cast<int>(strlen(tmpWord)));
    tmpShared.AppendChar('/');
    return tmpShared;
    }

TString& SystemPath(unsigned int aIdentifier)
    {
    // The base is kept apart because the name is built first and the base then inserted before it:
    // 2 gives "art/", then "/mnt/sdcard/art/".
    TStringBuffer<KSharedCapacity> tmpBase;
    const char* tmpBaseText = BaseOf(aIdentifier);
    tmpBase.Copy(tmpBaseText, static_cast<int>(strlen(tmpBaseText)));
    TString& tmpShared = SystemDirectoryName(aIdentifier);
    tmpShared.Insert(0, tmpBase);
    // Insert adds no zero byte, so termination comes last.
    tmpShared.ZeroTerminate();
    return tmpShared;
    }
