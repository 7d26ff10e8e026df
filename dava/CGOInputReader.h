#ifndef FIELDMARK_DAVA_CGOINPUTREADER_H
#define FIELDMARK_DAVA_CGOINPUTREADER_H

// The device's touch screen and remote control as polled input.

#include "dava/MInputReader.h"

// Size of one record of the touch-screen and of the remote-control device.
const int KInputRecordSize = 8;

// The touch screen and the remote control, read without blocking. Touch
// records are 8 bytes: pressure, x, y and padding, each 16 bits signed,
// little-endian. Remote records are 8 bytes with the key code in byte 5.
// Nothing is read while another process owns the user interface.
class CGOInputReader : public MInputReader
    {
public:
    CGOInputReader(const char* aTouchDeviceName, const char* aRemoteDeviceName);
    virtual ~CGOInputReader();
    CGOInputReader(const CGOInputReader&) = delete;
    CGOInputReader& operator=(const CGOInputReader&) = delete;

    // True and aEvent filled for a new record; false, aEvent unchanged, when
    // none waits, when it only jitters around the last accepted one (same
    // pressure, x and y each within 4) or when the screen is not ours.
    virtual bool ReadTouch(TTouchEvent& aEvent);
    // aKey is 0 first; true when a record was taken (aKey the mapped key,
    // 0 for an unknown code).
    virtual bool ReadRemote(int& aKey);

    // Throws away every touch and remote record waiting in the devices (at
    // most one pipe's worth of each): taps made while the screen was not
    // ours must not act on the session that starts now.
    void DiscardQueued();

    // The value delivered for a remote key code (codes 1 to 10); 0 for any
    // other code.
    static int MapRemoteKey(unsigned int aKeyCode);

    // The devices WaitForInput can wait for, as bits.
    static constexpr unsigned int KTouchDevice = 1;
    static constexpr unsigned int KRemoteDevice = 2;

    // Waits at most aTimeoutMilliseconds for a record on the devices named
    // in aDevices (poll), returning as soon as one is there: the bits of the
    // devices with a record waiting, 0 when the time ran out. While the
    // screen is not ours, and for a device that cannot be waited on (a
    // regular file standing in for it, one that was not opened, a FIFO that
    // nobody writes), it sleeps out the time: records stay queued as they do
    // for the reads. Ask only for devices that are then read, or a record
    // left queued ends every wait at once.
    unsigned int WaitForInput(unsigned int aDevices, unsigned int aTimeoutMilliseconds);
    // Whether the screen was this program's when the last WaitForInput
    // began (true before the first).
    bool OwnedAtLastWait() const { return iOwnedAtWait; }

private:
    int iTouchDevice;
    int iRemoteDevice;
    // The devices that poll can wait on (character devices and FIFOs).
    unsigned int iWaitable;
    // The last accepted touch record, all zero at start, never reset.
    unsigned char iLastTouch[KInputRecordSize];
    bool iOwnedAtWait;
    };

// The program's one input reader on "/dev/ts" and "/dev/remote", made on the
// first call (so under a device root, after the root is set) and destroyed
// at exit.
CGOInputReader& GetInputReader();

#endif
