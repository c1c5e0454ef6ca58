// SPDX-License-Identifier: AGPL-3.0-or-later
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// Replaces the C allocation functions and the global operator new and delete, so that heap
// requests pass through note() on their way to glibc's own allocator. A request is counted only
// while the thread making it is armed, and releases are not counted. The operators go through the
// C functions defined here, so one new adds one to the count, not two. Callers clear the counter,
// arm, run the code under test, disarm and then read the count.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// One flag per thread: arming one thread leaves the requests of the others out of the count.
thread_local bool armed = false;
// Shared by all threads, so two armed threads would add to the same total.
std::atomic<std::size_t> allocations { 0 };

// Runs inside malloc, so it must not allocate: that would call malloc again without end.
inline void note() noexcept
{
    if (armed)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace AllocationCounter
{
// Arming does not reset the count; without clear() a second run adds to the first.
void arm() noexcept { armed = true; }
void disarm() noexcept { armed = false; }
std::size_t count() noexcept { return allocations.load(); }
void clear() noexcept { allocations = 0; }
} // namespace AllocationCounter

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

// Reports failure by its return value and leaves *out untouched then.
int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    note();
    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *out = p;
    return 0;
}

void free (void* p)
{
    __libc_free (p);
}
}

namespace
{
void* allocate (std::size_t size)
{
    // A size of 0 asks for one byte, so a null result can only mean failure.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (void* p = aligned_alloc ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
