// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

// Replaces the process's heap entry points and pthread_mutex_lock, so that calls made by an armed
// thread from a chosen address range are tallied before the real work is done. Each entry point
// takes its own return address and passes it to the counting helpers, which check the thread's
// switch and the range. The work then goes to glibc's __libc_ functions, or to the next
// pthread_mutex_lock, which keeps a replacement from calling itself. Tallies are shared by all
// threads, while arming is per thread.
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
// Constant-initialised, like the atomics below, so an allocation made before any constructor has
// run already reads a valid value.
thread_local bool armed = false;
std::atomic<std::size_t> allocations { 0 }, heapReleases { 0 }, mutexLocks { 0 };

constexpr std::size_t maxCallers = 64;
std::atomic<const void*> callers[maxCallers] {};
std::atomic<const char*> rangeBegin { nullptr }, rangeEnd { nullptr };

// A null begin lets every caller through, whatever end holds. Otherwise end itself is outside:
// with [0x1000, 0x2000), 0x1fff counts and 0x2000 does not. std::less gives an order even for
// pointers into unrelated objects, where a plain < need not.
inline bool inRange (const void* caller) noexcept
{
    const auto* begin = rangeBegin.load (std::memory_order_relaxed);
    const auto* end = rangeEnd.load (std::memory_order_relaxed);
    const auto* c = static_cast<const char*> (caller);
    return begin == nullptr || (std::less_equal<>() (begin, c) && std::less<>() (c, end));
}

inline void note (const void* caller) noexcept
{
    if (armed && inRange (caller))
    {
        // fetch_add returns the count before this call, so armed threads allocating at once each
        // get their own slot. The 64th allocation fills slot 63; the 65th gets index 64 and is
        // counted without its address.
        const auto index = allocations.fetch_add (1, std::memory_order_relaxed);

        if (index < maxCallers)
            callers[index].store (caller, std::memory_order_relaxed);
    }
}

inline void noteCall (std::atomic<std::size_t>& counter, const void* caller) noexcept
{
    if (armed && inRange (caller))
        counter.fetch_add (1, std::memory_order_relaxed);
}

// The caller is handed in because a return address taken here would point into the replacement,
// not into the code that asked for the release.
void release (void* p, const void* caller) noexcept
{
    noteCall (heapReleases, caller);
    __libc_free (p);
}
} // namespace

namespace AllocationCounter
{
bool isCounting() noexcept { return true; }
void arm() noexcept { armed = true; }
void disarm() noexcept { armed = false; }
std::size_t count() noexcept { return allocations.load(); }
// Resets the tallies for all threads, but leaves the recorded addresses and the range as they are.
// Old addresses therefore stay readable through caller() until overwritten; only indices below
// numCallers() belong to the current count.
void clear() noexcept
{
    allocations = 0;
    heapReleases = 0;
    mutexLocks = 0;
}

std::size_t releases() noexcept { return heapReleases.load(); }
std::size_t blockingLocks() noexcept { return mutexLocks.load(); }
// After 70 counted allocations count() gives 70 and this gives 64, the number of slots there are.
std::size_t numCallers() noexcept { return std::min (allocations.load(), maxCallers); }
const void* caller (std::size_t index) noexcept { return index < maxCallers ? callers[index].load() : nullptr; }

void countOnlyCallersIn (const void* begin, const void* end) noexcept
{
    rangeBegin = static_cast<const char*> (begin);
    rangeEnd = static_cast<const char*> (end);
}
} // namespace AllocationCounter

extern "C"
{
    void* malloc (std::size_t size)
    {
        note (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        note (__builtin_return_address (0));
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        note (__builtin_return_address (0));
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        note (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        note (__builtin_return_address (0));
        void* p = __libc_memalign (alignment, size);

        // The failure is reported through the return value, and *out keeps what it held.
        if (p == nullptr)
            return ENOMEM;

        *out = p;
        return 0;
    }

    void free (void* p)
    {
        release (p, __builtin_return_address (0));
    }

    // The C library's own, found once; glibc takes its internal locks without this entry point.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // Starts as null at compile time, so the first call needs no initialisation guard. Threads
        // that arrive together may each do the lookup and store the same address.
        static std::atomic<Lock> real { nullptr };
        auto lock = real.load (std::memory_order_acquire);

        if (lock == nullptr)
        {
            lock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            real.store (lock, std::memory_order_release);
        }

        // Counted before the lock is tried, so a mutex that was free counts as much as one that
        // makes the thread wait.
        noteCall (mutexLocks, __builtin_return_address (0));
        return lock (mutex);
    }
}

namespace
{
void* allocate (std::size_t size, const void* caller) noexcept
{
    note (caller);
    // A request for 0 bytes becomes 1, since malloc may answer 0 with null, which allocateOrThrow
    // would take for exhausted memory. Calling __libc_malloc rather than malloc keeps one new from
    // counting twice.
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateOrThrow (std::size_t size, const void* caller)
{
    if (void* p = allocate (size, caller))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment, const void* caller)
{
    note (caller);

    if (void* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

// The return address has to be read in each operator itself, so that it names the code containing
// the new expression.
void* operator new (std::size_t size) { return allocateOrThrow (size, __builtin_return_address (0)); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, __builtin_return_address (0)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, __builtin_return_address (0)); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, __builtin_return_address (0)); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a, __builtin_return_address (0)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a, __builtin_return_address (0)); }
// Plain, sized and aligned forms can share release() because __libc_free takes blocks from both
// __libc_malloc and __libc_memalign, and needs neither size nor alignment.
void operator delete (void* p) noexcept { release (p, __builtin_return_address (0)); }
void operator delete[] (void* p) noexcept { release (p, __builtin_return_address (0)); }
void operator delete (void* p, std::size_t) noexcept { release (p, __builtin_return_address (0)); }
void operator delete[] (void* p, std::size_t) noexcept { release (p, __builtin_return_address (0)); }
void operator delete (void* p, std::align_val_t) noexcept { release (p, __builtin_return_address (0)); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p, __builtin_return_address (0)); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p, __builtin_return_address (0)); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p, __builtin_return_address (0)); }
