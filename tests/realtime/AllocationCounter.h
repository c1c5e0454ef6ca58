// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstddef>

/** Counts every heap allocation made by the calling thread while armed. The test binary
    replaces the global operator new/delete family and malloc, calloc, realloc and the
    aligned allocators, so nothing that reaches the heap goes unseen. */
namespace AllocationCounter
{
void arm() noexcept;
void disarm() noexcept;
std::size_t count() noexcept;
void clear() noexcept;
} // namespace AllocationCounter
