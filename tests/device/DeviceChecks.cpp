// fieldmark-device-checks: the device build's own checks, run under qemu-arm
// on an ARMv4T and an ARMv5 core. GoogleTest needs libstdc++, which the
// device build does not have, so this runner is plain C++ and printf.
//
// The font check's verdicts are those of the host build (FontChecks.cpp).
// The division helpers are checked by what division means rather than
// against the compiler's '/' (which calls these same helpers here): for
// every edge pair and many random pairs, quotient * divisor + remainder
// gives the dividend back, the remainder is smaller than the divisor and has
// the dividend's sign. The 64-bit cases go through '/' and '%', so the
// assembly entries and their register convention are checked too.
// The device run-time's strstr, qsort, ioctl, fcntl and clock_gettime
// (lib/device/CompactLibc.cpp, in place of musl's) are checked against what
// the functions must give; the clocks against the kernel's own answers.
// A failed contract check, in a child process, must end it with abort and
// one line naming the condition, the file and the line.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fb.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "lib/ContractCheck.h"
#include "lib/device/AeabiDivision.h"
#include "tests/device/DivisionCases.h"
#include "tests/device/FontChecks.h"

namespace
{
const int KRandomPairs = 1000000;
int gFailures = 0;

void Fail(const char* aWhat, unsigned long long aDividend, unsigned long long aDivisor)
    {
    if (++gFailures <= 20)
        {
        printf("FAIL %s: %llu / %llu\n", aWhat, aDividend, aDivisor);
        }
    }

uint32_t Magnitude(int32_t aValue)
    {
    return aValue < 0 ? 0u - static_cast<uint32_t>(aValue) : static_cast<uint32_t>(aValue);
    }

uint64_t Magnitude64(int64_t aValue)
    {
    return aValue < 0 ? 0u - static_cast<uint64_t>(aValue) : static_cast<uint64_t>(aValue);
    }

void Check32(uint32_t aDividend, uint32_t aDivisor)
    {
    const uint32_t tmpQuotient = __aeabi_uidiv(aDividend, aDivisor);
    const uint64_t tmpBoth = __aeabi_uidivmod(aDividend, aDivisor);
    const uint32_t tmpRest = static_cast<uint32_t>(tmpBoth >> 32);
    if (static_cast<uint32_t>(tmpBoth) != tmpQuotient || tmpRest >= aDivisor ||
        static_cast<uint64_t>(tmpQuotient) * aDivisor + tmpRest != aDividend)
        {
        Fail("unsigned 32", aDividend, aDivisor);
        }

    const int32_t tmpA = static_cast<int32_t>(aDividend);
    const int32_t tmpB = static_cast<int32_t>(aDivisor);
    const int32_t tmpSignedQuotient = __aeabi_idiv(tmpA, tmpB);
    const uint64_t tmpSignedBoth = __aeabi_idivmod(tmpA, tmpB);
    const int32_t tmpSignedRest = static_cast<int32_t>(static_cast<uint32_t>(tmpSignedBoth >> 32));
    const bool tmpSignOk = tmpSignedRest == 0 || (tmpSignedRest < 0) == (tmpA < 0);
    // INT_MIN / -1 wraps to INT_MIN with remainder 0; in wrapping arithmetic
    // the identity holds for it as well.
    const uint32_t tmpBack = static_cast<uint32_t>(tmpSignedQuotient) * static_cast<uint32_t>(tmpB) +
                             static_cast<uint32_t>(tmpSignedRest);
    if (static_cast<int32_t>(static_cast<uint32_t>(tmpSignedBoth)) != tmpSignedQuotient || !tmpSignOk ||
        Magnitude(tmpSignedRest) >= Magnitude(tmpB) || tmpBack != aDividend)
        {
        Fail("signed 32", aDividend, aDivisor);
        }
    }

void Check64(uint64_t aDividend, uint64_t aDivisor)
    {
    const uint64_t tmpQuotient = aDividend / aDivisor;
    const uint64_t tmpRest = aDividend % aDivisor;
    if (tmpRest >= aDivisor || tmpQuotient * aDivisor + tmpRest != aDividend ||
        (aDivisor > aDividend && tmpQuotient != 0))
        {
        Fail("unsigned 64", aDividend, aDivisor);
        }
    const int64_t tmpA = static_cast<int64_t>(aDividend);
    const int64_t tmpB = static_cast<int64_t>(aDivisor);
    int64_t tmpSignedRest = 0;
    const int64_t tmpSignedQuotient = tmpA == LLONG_MIN && tmpB == -1 ? SignedDivMod64(tmpA, tmpB, &tmpSignedRest)
                                                                      : tmpA / tmpB;
    if (!(tmpA == LLONG_MIN && tmpB == -1))
        {
        tmpSignedRest = tmpA % tmpB;
        }
    const bool tmpSignOk = tmpSignedRest == 0 || (tmpSignedRest < 0) == (tmpA < 0);
    const uint64_t tmpBack = static_cast<uint64_t>(tmpSignedQuotient) * static_cast<uint64_t>(tmpB) +
                             static_cast<uint64_t>(tmpSignedRest);
    if (!tmpSignOk || Magnitude64(tmpSignedRest) >= Magnitude64(tmpB) || tmpBack != aDividend)
        {
        Fail("signed 64", aDividend, aDivisor);
        }
    }

void CheckDivision()
    {
    uint32_t tmpValues[96];
    const int tmpCount = DivisionEdgeValues(tmpValues, 96);
    for (int tmpI = 0; tmpI < tmpCount; ++tmpI)
        for (int tmpJ = 0; tmpJ < tmpCount; ++tmpJ)
            if (tmpValues[tmpJ] != 0)
                Check32(tmpValues[tmpI], tmpValues[tmpJ]);
    uint64_t tmpWide[200];
    const int tmpWideCount = DivisionEdgeValues64(tmpWide, 200);
    for (int tmpI = 0; tmpI < tmpWideCount; ++tmpI)
        for (int tmpJ = 0; tmpJ < tmpWideCount; ++tmpJ)
            if (tmpWide[tmpJ] != 0)
                Check64(tmpWide[tmpI], tmpWide[tmpJ]);
    TDivisionRandom tmpRandom;
    for (int tmpIndex = 0; tmpIndex < KRandomPairs; ++tmpIndex)
        {
        const uint32_t tmpDivisor = tmpRandom.Next32();
        const uint32_t tmpDividend = tmpRandom.Next32();
        if (tmpDivisor != 0)
            Check32(tmpDividend, tmpDivisor);
        const uint64_t tmpWideDivisor = tmpRandom.Next64();
        const uint64_t tmpWideDividend = tmpRandom.Next64();
        if (tmpWideDivisor != 0)
            Check64(tmpWideDividend, tmpWideDivisor);
        }
    // Known results, so that a helper that is wrong in a consistent way
    // (an identity that still holds) cannot pass.
    const uint64_t tmpKnown = __aeabi_uidivmod(1000000007u, 97u);
    if (static_cast<uint32_t>(tmpKnown) != 10309278u || (tmpKnown >> 32) != 41u)
        Fail("known 1000000007 / 97", 1000000007u, 97u);
    volatile int64_t tmpBig = -9000000000000000123ll;
    volatile int64_t tmpTen = 10;
    if (tmpBig / tmpTen != -900000000000000012ll || tmpBig % tmpTen != -3)
        Fail("known -9000000000000000123 / 10", static_cast<unsigned long long>(tmpBig), 10u);
    if (__aeabi_uidiv(5u, 0u) != 0u || (__aeabi_uidivmod(5u, 0u) >> 32) != 5u)
        Fail("division by zero", 5u, 0u);
    }

int gLibcFailures = 0;

void FailLibc(const char* aWhat, const char* aText, const char* aWanted)
    {
    if (++gLibcFailures <= 20)
        {
        printf("FAIL %s: \"%s\" in \"%s\"\n", aWhat, aWanted, aText);
        }
    }

// strstr against a search by hand at every place, for every cut of a few
// texts: found at the first place only, null when absent.
void CheckStrstr()
    {
    const char* const KTexts[] = {"", "a", "aaab", "abcabcabd", "/var/run/..", "Fieldmark.Fieldmark.1.2.message"};
    const char* const KWanted[] = {"", "a", "b", "ab", "abd", "aab", "..", "message", "messages", "zzz"};
    for (const char* tmpText : KTexts)
        {
        for (const char* tmpWanted : KWanted)
            {
            const size_t tmpLength = strlen(tmpWanted);
            const char* tmpExpected = nullptr;
            for (const char* tmpAt = tmpText; tmpExpected == nullptr && strlen(tmpAt) >= tmpLength; ++tmpAt)
                {
                if (memcmp(tmpAt, tmpWanted, tmpLength) == 0)
                    {
                    tmpExpected = tmpAt;
                    }
                if (*tmpAt == '\0')
                    {
                    break;
                    }
                }
            if (strstr(tmpText, tmpWanted) != tmpExpected)
                {
                FailLibc("strstr", tmpText, tmpWanted);
                }
            }
        }
    }

struct TSortItem
    {
    unsigned char iKey;
    unsigned short iOrder;
    };

int CompareKeys(const void* aLeft, const void* aRight)
    {
    return static_cast<const TSortItem*>(aLeft)->iKey - static_cast<const TSortItem*>(aRight)->iKey;
    }

// qsort of random arrays of every length up to 64, keys often equal: the
// result is in key order, equal keys in their old order, and every item is
// still there once.
void CheckQsort()
    {
    srand(2027);
    for (size_t tmpCount = 0; tmpCount <= 64; ++tmpCount)
        {
        TSortItem tmpItems[64];
        for (size_t tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
            {
            tmpItems[tmpIndex].iKey = static_cast<unsigned char>(rand() % 8);
            tmpItems[tmpIndex].iOrder = static_cast<unsigned short>(tmpIndex);
            }
        qsort(tmpItems, tmpCount, sizeof(TSortItem), CompareKeys);
        bool tmpSeen[64] = {};
        for (size_t tmpIndex = 0; tmpIndex < tmpCount; ++tmpIndex)
            {
            const TSortItem& tmpItem = tmpItems[tmpIndex];
            const bool tmpInOrder = tmpIndex == 0 || tmpItems[tmpIndex - 1].iKey < tmpItem.iKey ||
                                    (tmpItems[tmpIndex - 1].iKey == tmpItem.iKey &&
                                     tmpItems[tmpIndex - 1].iOrder < tmpItem.iOrder);
            if (!tmpInOrder || tmpItem.iOrder >= tmpCount || tmpSeen[tmpItem.iOrder])
                {
                FailLibc("qsort", "random keys", "order");
                break;
                }
            tmpSeen[tmpItem.iOrder] = true;
            }
        }
    }

// ioctl: a pipe's waiting bytes through FIONREAD; -1 with EBADF for a
// closed descriptor and with ENOTTY for a request the pipe does not know.
void CheckIoctl()
    {
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0 || write(tmpPipe[1], "abc", 3) != 3)
        {
        FailLibc("ioctl", "pipe", "a pipe");
        return;
        }
    int tmpWaiting = 0;
    if (ioctl(tmpPipe[0], FIONREAD, &tmpWaiting) != 0 || tmpWaiting != 3)
        {
        FailLibc("ioctl", "FIONREAD", "3 bytes waiting");
        }
    fb_var_screeninfo tmpScreen = {};
    errno = 0;
    if (ioctl(tmpPipe[0], FBIOGET_VSCREENINFO, &tmpScreen) != -1 || errno != ENOTTY)
        {
        FailLibc("ioctl", "FBIOGET_VSCREENINFO on a pipe", "-1, ENOTTY");
        }
    close(tmpPipe[0]);
    close(tmpPipe[1]);
    errno = 0;
    if (ioctl(tmpPipe[0], FIONREAD, &tmpWaiting) != -1 || errno != EBADF)
        {
        FailLibc("ioctl", "FIONREAD on a closed descriptor", "-1, EBADF");
        }
    }

// fcntl: a pipe's status flags (O_NONBLOCK set and cleared, read back) and
// its descriptor flag (FD_CLOEXEC); -1 with EBADF for a closed descriptor.
void CheckFcntl()
    {
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0)
        {
        FailLibc("fcntl", "pipe", "a pipe");
        return;
        }
    const int tmpFlags = fcntl(tmpPipe[0], F_GETFL);
    if (tmpFlags < 0 || (tmpFlags & O_NONBLOCK) != 0 ||
        fcntl(tmpPipe[0], F_SETFL, tmpFlags | O_NONBLOCK) != 0 ||
        (fcntl(tmpPipe[0], F_GETFL) & O_NONBLOCK) == 0)
        {
        FailLibc("fcntl", "F_SETFL O_NONBLOCK", "the flag set");
        }
    char tmpByte = 0;
    errno = 0;
    if (read(tmpPipe[0], &tmpByte, 1) != -1 || errno != EAGAIN)
        {
        FailLibc("fcntl", "a read of an empty pipe without blocking", "-1, EAGAIN");
        }
    if (fcntl(tmpPipe[0], F_SETFL, tmpFlags) != 0 || (fcntl(tmpPipe[0], F_GETFL) & O_NONBLOCK) != 0)
        {
        FailLibc("fcntl", "F_SETFL without O_NONBLOCK", "the flag cleared");
        }
    if (fcntl(tmpPipe[1], F_SETFD, FD_CLOEXEC) != 0 || fcntl(tmpPipe[1], F_GETFD) != FD_CLOEXEC)
        {
        FailLibc("fcntl", "F_SETFD FD_CLOEXEC", "the flag set");
        }
    close(tmpPipe[0]);
    close(tmpPipe[1]);
    errno = 0;
    if (fcntl(tmpPipe[0], F_GETFL) != -1 || errno != EBADF)
        {
        FailLibc("fcntl", "F_GETFL on a closed descriptor", "-1, EBADF");
        }
    }

const long KNanosecondsASecond = 1000000000l;

long long Nanoseconds(long long aSeconds, long aNanoseconds)
    {
    return aSeconds * KNanosecondsASecond + aNanoseconds;
    }

// The kernel's answer for a clock, through its 32-bit call (the only one
// Linux 2.6 has) made here by number; -1 when the kernel refuses it.
long long KernelNanoseconds(clockid_t aClock)
    {
#if defined(SYS_clock_gettime32)
    const long tmpCall = SYS_clock_gettime32;
#else
    const long tmpCall = SYS_clock_gettime;
#endif
    long tmpNow[2] = {};
    if (syscall(tmpCall, aClock, tmpNow) != 0)
        {
        return -1;
        }
    return Nanoseconds(tmpNow[0], tmpNow[1]);
    }

// One read of a clock: its nanoseconds in range, and the time between the
// kernel's answers just before and just after it.
void CheckClockRead(clockid_t aClock, const char* aName)
    {
    const long long tmpBefore = KernelNanoseconds(aClock);
    struct timespec tmpNow = {};
    const int tmpResult = clock_gettime(aClock, &tmpNow);
    const long long tmpAfter = KernelNanoseconds(aClock);
    const long long tmpRead = Nanoseconds(static_cast<long long>(tmpNow.tv_sec), tmpNow.tv_nsec);
    if (tmpResult != 0 || tmpBefore < 0 || tmpNow.tv_nsec < 0 || tmpNow.tv_nsec >= KNanosecondsASecond ||
        tmpRead < tmpBefore || tmpRead > tmpAfter)
        {
        FailLibc("clock_gettime", aName, "the kernel's time");
        }
    }

// clock_gettime: the realtime, monotonic and process clocks as the kernel
// tells them; the realtime clock as gettimeofday and time() tell it; the
// monotonic clock never back over many reads and on by a sleep; a clock the
// kernel does not have refused with EINVAL, the time given left as it was.
void CheckClocks()
    {
    CheckClockRead(CLOCK_REALTIME, "CLOCK_REALTIME");
    CheckClockRead(CLOCK_MONOTONIC, "CLOCK_MONOTONIC");
    CheckClockRead(CLOCK_PROCESS_CPUTIME_ID, "CLOCK_PROCESS_CPUTIME_ID");

    struct timespec tmpRealtime = {};
    long tmpDay[2] = {};
#if defined(SYS_gettimeofday_time32)
    const long tmpDayCall = SYS_gettimeofday_time32;
#else
    const long tmpDayCall = SYS_gettimeofday;
#endif
    const time_t tmpSeconds = time(nullptr);
    if (clock_gettime(CLOCK_REALTIME, &tmpRealtime) != 0 || syscall(tmpDayCall, tmpDay, nullptr) != 0 ||
        tmpRealtime.tv_sec < tmpSeconds || tmpRealtime.tv_sec > tmpSeconds + 1 ||
        tmpDay[0] < tmpRealtime.tv_sec || tmpDay[0] > tmpRealtime.tv_sec + 1)
        {
        FailLibc("clock_gettime", "CLOCK_REALTIME", "the seconds of time() and gettimeofday");
        }

    struct timespec tmpFirst = {};
    clock_gettime(CLOCK_MONOTONIC, &tmpFirst);
    long long tmpLast = Nanoseconds(static_cast<long long>(tmpFirst.tv_sec), tmpFirst.tv_nsec);
    for (int tmpRead = 0; tmpRead < 20000; ++tmpRead)
        {
        struct timespec tmpNow = {};
        clock_gettime(CLOCK_MONOTONIC, &tmpNow);
        const long long tmpAt = Nanoseconds(static_cast<long long>(tmpNow.tv_sec), tmpNow.tv_nsec);
        if (tmpAt < tmpLast)
            {
            FailLibc("clock_gettime", "CLOCK_MONOTONIC", "never back");
            break;
            }
        tmpLast = tmpAt;
        }
    const struct timespec tmpSleep = {0, 30000000l};
    nanosleep(&tmpSleep, nullptr);
    struct timespec tmpWoken = {};
    clock_gettime(CLOCK_MONOTONIC, &tmpWoken);
    if (Nanoseconds(static_cast<long long>(tmpWoken.tv_sec), tmpWoken.tv_nsec) - tmpLast < 30000000ll)
        {
        FailLibc("clock_gettime", "CLOCK_MONOTONIC", "30 ms on after a 30 ms sleep");
        }

    const clockid_t KMissing[] = {16, 1000};
    for (const clockid_t tmpClock : KMissing)
        {
        struct timespec tmpKept = {12345, 678};
        errno = 0;
        if (clock_gettime(tmpClock, &tmpKept) != -1 || errno != EINVAL || tmpKept.tv_sec != 12345 ||
            tmpKept.tv_nsec != 678)
            {
            FailLibc("clock_gettime", "a clock the kernel lacks", "-1, EINVAL, the time untouched");
            }
        }
    }

volatile int gCheckedSize = 4;

void NeedsSize(int aSize)
    {
    FM_CHECK(aSize > 4);
    }
const int KCheckLine = __LINE__ - 2; // the check's line, which the device build names

bool CheckFailedContract()
    {
    int tmpPipe[2];
    if (pipe(tmpPipe) != 0)
        {
        return false;
        }
    fflush(stdout);
    const pid_t tmpChild = fork();
    if (tmpChild == 0)
        {
        dup2(tmpPipe[1], 2);
        NeedsSize(gCheckedSize);
        _exit(0);
        }
    close(tmpPipe[1]);
    char tmpText[256] = {};
    size_t tmpLength = 0;
    ssize_t tmpRead = 0;
    while (tmpLength < sizeof(tmpText) - 1 &&
           (tmpRead = read(tmpPipe[0], tmpText + tmpLength, sizeof(tmpText) - 1 - tmpLength)) > 0)
        {
        tmpLength += static_cast<size_t>(tmpRead);
        }
    close(tmpPipe[0]);
    int tmpStatus = 0;
    if (tmpChild < 0 || waitpid(tmpChild, &tmpStatus, 0) != tmpChild)
        {
        return false;
        }
    char tmpWanted[128];
    snprintf(tmpWanted, sizeof(tmpWanted),
             "Assertion \"aSize > 4\" failed: file \"device/DeviceChecks\", line %d\n", KCheckLine);
    // (qemu-arm may add a line of its own about the signal.)
    if (strncmp(tmpText, tmpWanted, strlen(tmpWanted)) != 0 || !WIFSIGNALED(tmpStatus) || WTERMSIG(tmpStatus) != SIGABRT)
        {
        printf("FAIL contract check: status %d, logged \"%s\"\n", tmpStatus, tmpText);
        return false;
        }
    return true;
    }
}

int main()
    {
    CheckDivision();
    printf("%s division helpers (%d failures)\n", gFailures == 0 ? "ok  " : "FAIL", gFailures);
    CheckStrstr();
    CheckQsort();
    CheckIoctl();
    CheckFcntl();
    CheckClocks();
    printf("%s strstr, qsort, ioctl, fcntl and clock_gettime of the device run-time (%d failures)\n",
           gLibcFailures == 0 ? "ok  " : "FAIL", gLibcFailures);
    const bool tmpContract = CheckFailedContract();
    printf("%s a failed contract check names its condition, file and line\n", tmpContract ? "ok  " : "FAIL");
    const int tmpFontFailures = CheckFontVerdicts();
    return gFailures == 0 && gLibcFailures == 0 && tmpContract && tmpFontFailures == 0 ? 0 : 1;
    }
