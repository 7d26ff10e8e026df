// bench_device_frame_copy N: copies a 320 x 240 frame of 16-bit pixels N
// times with the C library's memcpy. The baseline of the device
// instruction counts (scripts/bench-device.sh): counted under qemu-arm like
// the application, the difference between two values of N gives the
// instructions of one frame copy.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const size_t KFrameBytes = 320 * 240 * 2;
uint16_t gSource[KFrameBytes / 2];
uint16_t gTarget[KFrameBytes / 2];
}

int main(int aArgc, char** aArgv)
    {
    const long tmpCopies = aArgc > 1 ? strtol(aArgv[1], 0, 10) : 1;
    for (size_t tmpIndex = 0; tmpIndex < KFrameBytes / 2; ++tmpIndex)
        {
        gSource[tmpIndex] = static_cast<uint16_t>(tmpIndex * 2654435761u >> 16);
        }
    for (long tmpCopy = 0; tmpCopy < tmpCopies; ++tmpCopy)
        {
        gSource[0] = static_cast<uint16_t>(tmpCopy);
        memcpy(gTarget, gSource, KFrameBytes);
        }
    // The copies are used, so none of them can be left out.
    return gTarget[KFrameBytes / 2 - 1] == gSource[KFrameBytes / 2 - 1] && gTarget[0] == gSource[0] ? 0 : 1;
    }
