// Counts the heap of a statically linked device program (massif cannot see
// malloc in a static binary). Linked into `fieldmark-heap`, the device
// program with -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=free:
// every call of those four, by the program, its operator new and delete,
// FreeType and musl's own stdio and directory functions, comes here first.
//
// Each block carries a header of KHeader bytes with the size asked for, so
// the figures are the bytes requested, as massif counts them (the
// allocator's own rounding and bookkeeping are not in them). Calls that the
// C library makes from inside one of the four (calloc asks malloc) pass
// straight through.
//
// SIGUSR1 writes "heap: now N bytes in B blocks, peak P bytes" to standard
// error; the same line, with "at exit", is written when the program ends.
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

extern "C"
{
void* __real_malloc(size_t aSize);
void* __real_calloc(size_t aCount, size_t aSize);
void* __real_realloc(void* aPointer, size_t aSize);
void __real_free(void* aPointer);
}

namespace
{
// Keeps the blocks' alignment (16 bytes on x86-64, 8 on 32-bit ARM).
const size_t KHeader = 2 * sizeof(size_t) > 16 ? 2 * sizeof(size_t) : 16;

size_t gNow = 0;
size_t gPeak = 0;
size_t gBlocks = 0;
int gDepth = 0;

void Add(size_t aSize)
    {
    gNow += aSize;
    ++gBlocks;
    if (gNow > gPeak)
        {
        gPeak = gNow;
        }
    }

void Remove(size_t aSize)
    {
    gNow -= aSize;
    --gBlocks;
    }

char* Header(void* aBlock)
    {
    return static_cast<char*>(aBlock) - KHeader;
    }

size_t SizeOf(void* aBlock)
    {
    size_t tmpSize = 0;
    memcpy(&tmpSize, Header(aBlock), sizeof(tmpSize));
    return tmpSize;
    }

void* Start(void* aRaw, size_t aSize)
    {
    if (aRaw == nullptr)
        {
        return nullptr;
        }
    memcpy(aRaw, &aSize, sizeof(aSize));
    Add(aSize);
    return static_cast<char*>(aRaw) + KHeader;
    }

// Decimal digits of aValue into aText, which has room; returns the end.
char* PutNumber(char* aText, size_t aValue)
    {
    char tmpDigits[24];
    int tmpCount = 0;
    do
        {
        tmpDigits[tmpCount++] = static_cast<char>('0' + aValue % 10);
        aValue /= 10;
        }
    while (aValue != 0);
    while (tmpCount > 0)
        {
        *aText++ = tmpDigits[--tmpCount];
        }
    return aText;
    }

char* PutText(char* aText, const char* aWords)
    {
    const size_t tmpLength = strlen(aWords);
    memcpy(aText, aWords, tmpLength);
    return aText + tmpLength;
    }

// Only write(2) and plain stores: safe in a signal handler.
void Report(const char* aWhen)
    {
    char tmpLine[160];
    char* tmpAt = PutText(tmpLine, "heap");
    tmpAt = PutText(tmpAt, aWhen);
    tmpAt = PutText(tmpAt, ": now ");
    tmpAt = PutNumber(tmpAt, gNow);
    tmpAt = PutText(tmpAt, " bytes in ");
    tmpAt = PutNumber(tmpAt, gBlocks);
    tmpAt = PutText(tmpAt, " blocks, peak ");
    tmpAt = PutNumber(tmpAt, gPeak);
    tmpAt = PutText(tmpAt, " bytes\n");
    const ssize_t tmpIgnored = write(2, tmpLine, static_cast<size_t>(tmpAt - tmpLine));
    (void)tmpIgnored;
    }

void OnSignal(int)
    {
    Report("");
    }

__attribute__((constructor)) void InstallReport()
    {
    struct sigaction tmpAction;
    memset(&tmpAction, 0, sizeof(tmpAction));
    tmpAction.sa_handler = OnSignal;
    tmpAction.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &tmpAction, nullptr);
    }

// Runs after the static destructors (musl runs the fini array last).
__attribute__((destructor)) void ReportAtExit()
    {
    Report(" at exit");
    }
}

extern "C"
{
void* __wrap_malloc(size_t aSize)
    {
    if (gDepth > 0)
        {
        return __real_malloc(aSize);
        }
    ++gDepth;
    void* tmpBlock = aSize > static_cast<size_t>(-1) - KHeader ? nullptr : Start(__real_malloc(aSize + KHeader), aSize);
    --gDepth;
    return tmpBlock;
    }

void* __wrap_calloc(size_t aCount, size_t aSize)
    {
    if (gDepth > 0)
        {
        return __real_calloc(aCount, aSize);
        }
    if (aSize != 0 && aCount > (static_cast<size_t>(-1) - KHeader) / aSize)
        {
        return nullptr;
        }
    ++gDepth;
    // The C library's own calloc, so that fresh pages stay untouched as
    // they would without the count.
    void* tmpBlock = Start(__real_calloc(1, aCount * aSize + KHeader), aCount * aSize);
    --gDepth;
    return tmpBlock;
    }

void* __wrap_realloc(void* aPointer, size_t aSize)
    {
    if (gDepth > 0)
        {
        return __real_realloc(aPointer, aSize);
        }
    if (aPointer == nullptr)
        {
        return __wrap_malloc(aSize);
        }
    if (aSize > static_cast<size_t>(-1) - KHeader)
        {
        return nullptr;
        }
    ++gDepth;
    const size_t tmpOld = SizeOf(aPointer);
    void* tmpRaw = __real_realloc(Header(aPointer), aSize + KHeader);
    void* tmpBlock = nullptr;
    if (tmpRaw != nullptr)
        {
        Remove(tmpOld);
        tmpBlock = Start(tmpRaw, aSize);
        }
    --gDepth;
    return tmpBlock;
    }

void __wrap_free(void* aPointer)
    {
    if (gDepth > 0)
        {
        __real_free(aPointer);
        return;
        }
    if (aPointer == nullptr)
        {
        return;
        }
    ++gDepth;
    Remove(SizeOf(aPointer));
    __real_free(Header(aPointer));
    --gDepth;
    }
}
