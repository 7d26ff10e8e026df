/*
 * Gives each test its own temporary folder, which can also act as the device root, and the file
 * helpers that work inside it. Device paths go through HostPath to become host paths under that
 * folder, and the plain helpers at the end then do the reading and writing. The folder lives as
 * long as its object.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "lib/DeviceRoot.h"
#include "lib/UIRegistration.h"

namespace
{
int RemoveEntry(const char* aPath, const struct stat*, int, struct FTW*)
    {
    // The result is ignored and 0 returned because any other value would end the walk and leave
    // the remaining entries behind.
    remove(aPath);
    return 0;
    }
}

TTempDir::TTempDir()
    {
    const char* tmpBase = getenv("TMPDIR");
    std::string tmpTemplate = std::string(tmpBase != nullptr ? tmpBase : "/tmp") + "/fieldmark-test-XXXXXX";
    char* tmpMade = mkdtemp(&tmpTemplate[0]);
    if (tmpMade == nullptr)
        {
        perror("mkdtemp");
        abort();
        }
    // mkdtemp fills in the template and returns a pointer into it, so the path is copied before
    // the local string goes.
    iPath = tmpMade;
    }

TTempDir::~TTempDir()
    {
    // Leave folders made unwritable by a test removable again.
    chmod(iPath.c_str(), 0700);
    // FTW_DEPTH visits a folder's contents before the folder, which must be empty to be removed;
    // FTW_PHYS removes symbolic links without following them.
    nftw(iPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

std::string TTempDir::Join(const std::string& aRelative) const
    {
    return iPath + "/" + aRelative;
    }

// The base class has made the folder before iScope takes its path, and iScope ends before the
// folder is deleted.
TTempRoot::TTempRoot() : iScope(Path().c_str())
    {
    }

std::string TTempDir::HostPath(const std::string& aDevicePath) const
    {
    return HostPathUnder(Path(), aDevicePath);
    }

void TTempRoot::MakeDir(const std::string& aDevicePath) const
    {
    MakeDirs(HostPath(aDevicePath));
    }

void TTempRoot::WriteFile(const std::string& aDevicePath, const std::string& aContent) const
    {
    std::string tmpFull = HostPath(aDevicePath);
    // With a trailing slash left on, "/a/b/" would give "/a/b" as the parent, and MakeDirs would
    // create a folder where the file belongs.
    while (tmpFull.size() > 1 && tmpFull.back() == '/')
        {
        tmpFull.pop_back();
        }
    MakeDirs(tmpFull.substr(0, tmpFull.rfind('/')));
    WriteWholeFile(tmpFull, aContent);
    }

std::string TTempRoot::ReadFile(const std::string& aDevicePath) const
    {
    return ReadWholeFile(HostPath(aDevicePath));
    }

bool TTempRoot::Exists(const std::string& aDevicePath) const
    {
    struct stat tmpStat;
    return stat(HostPath(aDevicePath).c_str(), &tmpStat) == 0;
    }

std::string RegistrationWord(int32_t aPid)
    {
    const uint32_t tmpValue = static_cast<uint32_t>(aPid);
    std::string tmpWord(4, '\0');
    for (int tmpByte = 0; tmpByte < 4; ++tmpByte)
        {
        // Lowest byte first on any host: 4660 (0x1234) gives the bytes 34 12 00 00.
        tmpWord[tmpByte] = static_cast<char>((tmpValue >> (8 * tmpByte)) & 0xFF);
        }
    return tmpWord;
    }

int RunWithArguments(int (*aCommand)(int, char**), std::vector<std::string> aArguments)
    {
    std::vector<char*> tmpArgv;
    for (std::string& tmpArgument : aArguments)
        {
        // The pointers refer to this function's own copies, so the command may modify its
        // arguments without touching the caller's strings.
        tmpArgv.push_back(&tmpArgument[0]);
        }
    tmpArgv.push_back(nullptr);
    return aCommand(static_cast<int>(aArguments.size()), tmpArgv.data());
    }

void TRegistrationTest::SetUp()
    {
    CloseUIRegistration();
    iRoot.MakeDir(KSdkMessageFolder);
    }

void TRegistrationTest::TearDown()
    {
    // Runs while iRoot still exists, since the fixture's members are destroyed only after
    // TearDown.
    CloseUIRegistration();
    }

std::vector<std::string> FolderNames(const std::string& aPath)
    {
    std::vector<std::string> tmpNames;
    DIR* tmpDir = opendir(aPath.c_str());
    // A folder that can't be opened gives the same empty list as an empty one; otherwise names
    // come in readdir's order, which is unsorted.
    if (tmpDir == nullptr)
        {
        return tmpNames;
        }
    while (const dirent* tmpEntry = readdir(tmpDir))
        {
        const std::string tmpName = tmpEntry->d_name;
        if (tmpName != "." && tmpName != "..")
            {
            tmpNames.push_back(tmpName);
            }
        }
    closedir(tmpDir);
    return tmpNames;
    }

void MakeDirs(const std::string& aPath)
    {
    // Starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b". A folder that already
    // exists just makes mkdir fail, which is ignored.
    for (size_t tmpAt = 1; tmpAt <= aPath.size(); ++tmpAt)
        {
        if (tmpAt == aPath.size() || aPath[tmpAt] == '/')
            {
            mkdir(aPath.substr(0, tmpAt).c_str(), 0755);
            }
        }
    }

std::string ReadWholeFile(const std::string& aPath)
    {
    std::ifstream tmpIn(aPath, std::ios::binary);
    std::ostringstream tmpOut;
    // A file that can't be opened adds nothing here, so the result is "", as for an empty file.
    tmpOut << tmpIn.rdbuf();
    return tmpOut.str();
    }

void WriteWholeFile(const std::string& aPath, const std::string& aContent)
    {
    std::ofstream tmpOut(aPath, std::ios::binary | std::ios::trunc);
    tmpOut << aContent;
    }
