// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstddef>

/** Counts every heap allocation made by the calling thread while armed. The test binary
    replaces the global operator new/delete family, malloc, calloc, realloc, free and the
    aligned allocators, so nothing that reaches the heap goes unseen, and pthread_mutex_lock. An executable linked with
    the leak sanitizer, which brings its own allocator, links AllocationCounterOff.cpp instead:
    the same calls, counting nothing. */
namespace AllocationCounter
{
/** False in an executable that cannot count (see above), where count() stays 0. */
bool isCounting() noexcept;

void arm() noexcept;
void disarm() noexcept;
std::size_t count() noexcept;
void clear() noexcept;

/** Calls to free() (of a null pointer too) and to pthread_mutex_lock, counted the same way
    (armed thread, counted callers): an audio thread must not call the heap at all, nor wait
    on a lock. */
std::size_t releases() noexcept;
std::size_t blockingLocks() noexcept;

/** Where counted allocations were asked for: the return address into the code that called
    malloc or operator new, for the first few counted ones. Lets a test tell that code in a
    loaded library is seen too. */
std::size_t numCallers() noexcept;
const void* caller (std::size_t index) noexcept;

/** From now on counts only allocations asked for by code in [begin, end), say one loaded
    library's; a null range counts them all again. */
void countOnlyCallersIn (const void* begin, const void* end) noexcept;
} // namespace AllocationCounter
