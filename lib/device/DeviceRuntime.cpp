// The few pieces of the C++ run-time that the device program uses, so that
// it links without libstdc++ and libsupc++: allocation, the matching
// deletes, the pure-virtual trap and the handle that registered static
// destructors name.
#include <stdlib.h>
#include <unistd.h>

#include <new>

namespace
{
[[noreturn]] void Stop(const char* aText, size_t aLength)
    {
    write(2, aText, aLength);
    abort();
    }
}

const std::nothrow_t std::nothrow{};

// The plain form cannot throw in a build without exceptions, and callers
// rely on it never returning null: out of memory ends the program.
void* operator new(size_t aSize)
    {
    void* tmpMemory = malloc(aSize == 0 ? 1 : aSize);
    if (tmpMemory == 0)
        {
        static const char KText[] = "fieldmark: out of memory\n";
        Stop(KText, sizeof(KText) - 1);
        }
    return tmpMemory;
    }

void* operator new[](size_t aSize)
    {
    return operator new(aSize);
    }

void* operator new(size_t aSize, const std::nothrow_t&) noexcept
    {
    return malloc(aSize == 0 ? 1 : aSize);
    }

void* operator new[](size_t aSize, const std::nothrow_t&) noexcept
    {
    return malloc(aSize == 0 ? 1 : aSize);
    }

void operator delete(void* aPointer) noexcept
    {
    free(aPointer);
    }

void operator delete[](void* aPointer) noexcept
    {
    free(aPointer);
    }

void operator delete(void* aPointer, size_t) noexcept
    {
    free(aPointer);
    }

void operator delete[](void* aPointer, size_t) noexcept
    {
    free(aPointer);
    }

void operator delete(void* aPointer, const std::nothrow_t&) noexcept
    {
    free(aPointer);
    }

void operator delete[](void* aPointer, const std::nothrow_t&) noexcept
    {
    free(aPointer);
    }

extern "C"
{
// A call through a pure virtual slot: a broken object; stop at once.
void __cxa_pure_virtual()
    {
    static const char KText[] = "fieldmark: pure virtual function called\n";
    Stop(KText, sizeof(KText) - 1);
    }

// crtbegin.o normally defines this; static objects register their
// destructors with __cxa_atexit under it.
void* __dso_handle = &__dso_handle;
}
