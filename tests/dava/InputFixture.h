#ifndef FIELDMARK_TESTS_DAVA_INPUTFIXTURE_H
#define FIELDMARK_TESTS_DAVA_INPUTFIXTURE_H

// A device root for the input tests, shared by every test of the program
// (the UI registration is mapped once per process): a real "uipidshm" that
// starts out naming another process, and FIFOs standing in for the devices.

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "lib/DeviceRoot.h"

class TInputRoot
    {
public:
    static TInputRoot& Get()
        {
        static TInputRoot sRoot;
        SetDeviceRoot(sRoot.iDir.Path().c_str());
        return sRoot;
        }

    const std::string& Path() const { return iDir.Path(); }
    std::string HostPath(const std::string& aDevicePath) const { return iDir.HostPath(aDevicePath); }

    // Writes aPid into the registration file; the program sees it through
    // its shared mapping of that file.
    void SetOwner(int32_t aPid) const
        {
        const int tmpFile = open(HostPath(KUIRegistrationFile).c_str(), O_WRONLY);
        ASSERT_GE(tmpFile, 0);
        unsigned char tmpWord[4] = {static_cast<unsigned char>(aPid), static_cast<unsigned char>(aPid >> 8),
                                    static_cast<unsigned char>(aPid >> 16), static_cast<unsigned char>(aPid >> 24)};
        ASSERT_EQ(4, pwrite(tmpFile, tmpWord, 4, 0));
        close(tmpFile);
        }
    void OwnScreen() const { SetOwner(static_cast<int32_t>(getpid())); }
    // The parent process: a real process that is not this one.
    void GiveScreenAway() const { SetOwner(static_cast<int32_t>(getppid())); }

    // A fresh FIFO under the root; returns its device path.
    std::string MakeFifo(const std::string& aName) const
        {
        const std::string tmpDevicePath = "/dev/" + aName + "-" + std::to_string(++iCounter);
        EXPECT_EQ(0, mkfifo(HostPath(tmpDevicePath).c_str(), 0600));
        return tmpDevicePath;
        }

    // Writes aBytes into the FIFO or file at aDevicePath without waiting.
    void Feed(const std::string& aDevicePath, const std::string& aBytes) const
        {
        const int tmpFile = open(HostPath(aDevicePath).c_str(), O_WRONLY | O_NONBLOCK | O_APPEND);
        ASSERT_GE(tmpFile, 0) << aDevicePath;
        ASSERT_EQ(static_cast<ssize_t>(aBytes.size()), write(tmpFile, aBytes.data(), aBytes.size()));
        close(tmpFile);
        }

private:
    TInputRoot()
        {
        iDir.MakeDir("/dev");
        iDir.WriteFile(KUIRegistrationFile, std::string(4, '\0'));
        GiveScreenAway();
        }
    TTempRoot iDir;
    mutable int iCounter = 0;
    };

// One 8-byte touch record: pressure, x, y, padding, 16 bits little-endian.
inline std::string TouchRecord(int aPressure, int aX, int aY, int aPadding = 0)
    {
    std::string tmpRecord(8, '\0');
    const int tmpValues[4] = {aPressure, aX, aY, aPadding};
    for (int tmpAt = 0; tmpAt < 4; ++tmpAt)
        {
        tmpRecord[tmpAt * 2] = static_cast<char>(tmpValues[tmpAt] & 0xFF);
        tmpRecord[tmpAt * 2 + 1] = static_cast<char>((tmpValues[tmpAt] >> 8) & 0xFF);
        }
    return tmpRecord;
    }

#endif
