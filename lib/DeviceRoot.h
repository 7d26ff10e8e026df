#ifndef FIELDMARK_LIB_DEVICEROOT_H
#define FIELDMARK_LIB_DEVICEROOT_H

// The one seam between the program's fixed device paths ("/dev/fb",
// "/var/run/", "/mnt/sdcard/...") and the file system. Every file-system
// call on such a path resolves it here first. On the device the root is
// empty and a path resolves to itself; host tools and tests set a root
// folder before any device or file is opened.

// Longest resolved path (root + device path), terminating zero included.
const int KMaxDevicePathSize = 1024;
// Longest root, terminating zero included.
const int KMaxDeviceRootSize = KMaxDevicePathSize / 2;

// Sets the process-wide root (no trailing '/' needed; "" or null clears it).
// Returns false, leaving the root unchanged, when it is longer than fits.
bool SetDeviceRoot(const char* aRoot);

// The current root, "" on the device.
const char* DeviceRoot();

// Counts the changes of the root: a path resolved once and kept is resolved
// again when this differs from the count it was resolved at.
unsigned int DeviceRootGeneration();

// Writes root + aDevicePath, zero-terminated, into aOut (aSize bytes) and
// returns aOut. Relative paths are not device paths and pass unchanged.
// A result that does not fit is never cut into another, shorter path: aOut
// then holds "" (which every file-system call rejects) and the result is
// still aOut.
const char* ResolveDevicePath(const char* aDevicePath, char* aOut, int aSize);

// The same for the aLength bytes at aDevicePath (no NUL needed there): a
// path whose length is known is not measured again.
const char* ResolveDevicePath(const char* aDevicePath, int aLength, char* aOut, int aSize);

// A resolved path on the stack: TDevicePath(path).Ptr() for open(), stat() ...
class TDevicePath
    {
public:
    explicit TDevicePath(const char* aDevicePath);
    const char* Ptr() const { return iPath; }
private:
    char iPath[KMaxDevicePathSize];
    };

// Sets a root for its own lifetime and puts the previous one back when it
// ends: host tools and tests set their root this way, so that nothing is
// left rooted where it was not before. IsSet() is false when aRoot did not
// fit (the root is then unchanged).
class TDeviceRootScope
    {
public:
    explicit TDeviceRootScope(const char* aRoot);
    ~TDeviceRootScope();
    TDeviceRootScope(const TDeviceRootScope&) = delete;
    TDeviceRootScope& operator=(const TDeviceRootScope&) = delete;
    bool IsSet() const { return iSet; }
private:
    char iPrevious[KMaxDeviceRootSize];
    bool iSet;
    };

#endif
