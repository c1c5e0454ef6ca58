// SPDX-License-Identifier: AGPL-3.0-or-later
// The counter's calls for an executable that keeps the system's allocator (or a sanitizer's):
// nothing is replaced and nothing is counted.
#include "support/AllocationCounter.h"

namespace AllocationCounter
{
bool isCounting() noexcept { return false; }
void arm() noexcept {}
void disarm() noexcept {}
std::size_t count() noexcept { return 0; }
void clear() noexcept {}
std::size_t releases() noexcept { return 0; }
std::size_t blockingLocks() noexcept { return 0; }
std::size_t numCallers() noexcept { return 0; }
const void* caller (std::size_t) noexcept { return nullptr; }
void countOnlyCallersIn (const void*, const void*) noexcept {}
} // namespace AllocationCounter
