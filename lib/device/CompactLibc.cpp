// Small forms of five C library functions for the device program, linked
// before musl so that they take the place of musl's larger or slower ones:
// strstr (musl's two-way search, about 1.1 KB), qsort (musl's smoothsort,
// about 1.6 KB), ioctl (musl's converts the time fields of some sound, video
// and PPP requests for 64-bit time, about 1 KB), fcntl (musl's also stands
// in for F_DUPFD_CLOEXEC on kernels older than 2.6.24 and reads F_GETOWN's
// process groups, about 0.4 KB) and clock_gettime (musl's asks for
// clock_gettime64 first, which Linux 2.6 lacks: a failed system call before
// every clock read). Their callers search and sort short things: the few
// fixed names the program looks for, and FreeType's handful of a font's
// hdmx records; the one ioctl asks the frame buffer for its screen
// information, which holds no time; fcntl is asked for descriptor and status
// flags only; the clocks are read for deadlines, log times and the message
// numbers, all well before 2038.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern "C" {

// The first place aText holds aWanted, by plain comparison at each place.
char* strstr(const char* aText, const char* aWanted)
    {
    const size_t tmpLength = strlen(aWanted);
    for (; *aText != '\0' || tmpLength == 0; ++aText)
        {
        if (strncmp(aText, aWanted, tmpLength) == 0)
            {
            return const_cast<char*>(aText);
            }
        }
    return nullptr;
    }

// Insertion sort: stable, no memory beyond one element's bytes at a time
// (swapped down byte by byte), quadratic only in the count.
void qsort(void* aBase, size_t aCount, size_t aSize, int (*aCompare)(const void*, const void*))
    {
    unsigned char* tmpBase = static_cast<unsigned char*>(aBase);
    for (size_t tmpNext = 1; tmpNext < aCount; ++tmpNext)
        {
        for (size_t tmpAt = tmpNext; tmpAt > 0; --tmpAt)
            {
            unsigned char* tmpHigher = tmpBase + tmpAt * aSize;
            unsigned char* tmpLower = tmpHigher - aSize;
            if (aCompare(tmpLower, tmpHigher) <= 0)
                {
                break;
                }
            for (size_t tmpByte = 0; tmpByte < aSize; ++tmpByte)
                {
                const unsigned char tmpSwap = tmpLower[tmpByte];
                tmpLower[tmpByte] = tmpHigher[tmpByte];
                tmpHigher[tmpByte] = tmpSwap;
                }
            }
        }
    }

// The system call alone: -1 with errno set on failure, as musl's.
int ioctl(int aDevice, int aRequest, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aRequest);
    void* tmpArgument = va_arg(tmpArguments, void*);
    va_end(tmpArguments);
    return static_cast<int>(syscall(SYS_ioctl, aDevice, aRequest, tmpArgument));
    }

// The system call, with O_LARGEFILE added to new status flags as musl adds
// it; -1 with errno set on failure.
int fcntl(int aDescriptor, int aCommand, ...)
    {
    va_list tmpArguments;
    va_start(tmpArguments, aCommand);
    unsigned long tmpArgument = va_arg(tmpArguments, unsigned long);
    va_end(tmpArguments);
    if (aCommand == F_SETFL)
        {
        tmpArgument |= O_LARGEFILE;
        }
#if defined(SYS_fcntl64)
    return static_cast<int>(syscall(SYS_fcntl64, aDescriptor, aCommand, tmpArgument));
#else
    return static_cast<int>(syscall(SYS_fcntl, aDescriptor, aCommand, tmpArgument));
#endif
    }

#if defined(SYS_clock_gettime32) && defined(__arm__)
// The kernel's clock_gettime, whose seconds are 32 bits wide, widened into
// musl's 64-bit time_t; -1 with errno set on failure (EINVAL for a clock the
// kernel does not have), the time given left as it was. The call is made
// in place, as musl makes its own, rather than through syscall(), whose
// six arguments taken from a va_list cost more than the rest of a read; the
// kernel writes its two words at the start of aNow, which are then spread
// to their wider fields. __clock_gettime is the name musl's own callers
// (time, clock, gettimeofday) use, clock_gettime the public one: with both
// here, musl's is not linked. The seconds are signed as the kernel's and
// turn negative after January 2038.
int __clock_gettime(clockid_t aClock, struct timespec* aNow);

// The kernel's answer, as it lies at the start of the caller's timespec.
struct __attribute__((may_alias)) TKernelTime
    {
    long iSeconds;
    long iNanoseconds;
    };

int __clock_gettime(clockid_t aClock, struct timespec* aNow)
    {
    static_assert(sizeof(aNow->tv_sec) == sizeof(TKernelTime), "the kernel's answer fits in the seconds");
    register long tmpResult __asm__("r0") = aClock;
    register struct timespec* tmpTime __asm__("r1") = aNow;
    register long tmpCall __asm__("r7") = SYS_clock_gettime32;
    __asm__ volatile("svc 0" : "+r"(tmpResult) : "r"(tmpTime), "r"(tmpCall) : "memory");
    if (tmpResult != 0)
        {
        errno = static_cast<int>(-tmpResult);
        return -1;
        }
    const TKernelTime tmpKernel = *reinterpret_cast<const TKernelTime*>(aNow);
    aNow->tv_nsec = tmpKernel.iNanoseconds;
    aNow->tv_sec = tmpKernel.iSeconds;
    return 0;
    }

int clock_gettime(clockid_t aClock, struct timespec* aNow)
    {
    return __clock_gettime(aClock, aNow);
    }
#endif
}
