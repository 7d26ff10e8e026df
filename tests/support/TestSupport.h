#ifndef FIELDMARK_TESTS_TESTSUPPORT_H
#define FIELDMARK_TESTS_TESTSUPPORT_H

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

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
private:
    std::string iPath;
    };

// A temporary device root: sets it as the process's device root and clears it
// again on destruction. Sub-folders are made on demand with MakeDir.
class TTempRoot : public TTempDir
    {
public:
    TTempRoot();
    ~TTempRoot();
    // Creates ROOT + aDevicePath (and its parents) as folders.
    void MakeDir(const std::string& aDevicePath) const;
    // Writes aContent to ROOT + aDevicePath, creating parent folders.
    void WriteFile(const std::string& aDevicePath, const std::string& aContent) const;
    // Reads ROOT + aDevicePath whole; "" when missing.
    std::string ReadFile(const std::string& aDevicePath) const;
    bool Exists(const std::string& aDevicePath) const;
    };

// Creates aPath and its parents.
void MakeDirs(const std::string& aPath);
std::string ReadWholeFile(const std::string& aPath);
void WriteWholeFile(const std::string& aPath, const std::string& aContent);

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
