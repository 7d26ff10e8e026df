#ifndef FIELDMARK_TESTS_TESTSUPPORT_H
#define FIELDMARK_TESTS_TESTSUPPORT_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceTree.h"
#include "lib/DevicePaths.h"
#include "lib/DeviceRoot.h"

// A fresh temporary folder, removed with everything in it on destruction.
class TTempDir
    {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return iPath; }
    // Path() + "/" + aRelative
    std::string Join(const std::string& aRelative) const;
    // The host path of aDevicePath with this folder as the device root, as
    // the program's file-system calls would see it (whatever root is set).
    std::string HostPath(const std::string& aDevicePath) const;
private:
    std::string iPath;
    };

// A temporary device root: sets it as the process's device root and puts the
// previous root back on destruction. Sub-folders are made on demand with
// MakeDir. Every host path is the resolver's, under this root.
class TTempRoot : public TTempDir
    {
public:
    TTempRoot();
    // Creates ROOT + aDevicePath (and its parents) as folders.
    void MakeDir(const std::string& aDevicePath) const;
    // Writes aContent to ROOT + aDevicePath, creating parent folders. A
    // trailing '/' is dropped: a file then stands where a folder belongs.
    void WriteFile(const std::string& aDevicePath, const std::string& aContent) const;
    // Reads ROOT + aDevicePath whole; "" when missing.
    std::string ReadFile(const std::string& aDevicePath) const;
    bool Exists(const std::string& aDevicePath) const;
private:
    TDeviceRootScope iScope;
    };

// The UI registration word naming aPid as the file holds it: 4 bytes,
// little-endian.
std::string RegistrationWord(int32_t aPid);

// A test that starts and ends with the UI registration closed, in a root
// that has the message folder.
class TRegistrationTest : public testing::Test
    {
protected:
    void SetUp() override;
    void TearDown() override;
    TTempRoot iRoot;
    };

// The names in the folder aPath, "." and ".." left out, in the order the
// folder gives them; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& aPath);

// Creates aPath and its parents.
void MakeDirs(const std::string& aPath);
std::string ReadWholeFile(const std::string& aPath);
void WriteWholeFile(const std::string& aPath, const std::string& aContent);

// What aCommand (an entry point taking an argument count and vector, such as
// a fieldmark-sim subcommand) returns for aArguments.
int RunWithArguments(int (*aCommand)(int, char**), std::vector<std::string> aArguments);

// What aStep prints on standard output.
template <typename TStep>
std::string PrintedBy(TStep aStep)
    {
    fflush(stdout);
    testing::internal::CaptureStdout();
    aStep();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
    }

#endif
