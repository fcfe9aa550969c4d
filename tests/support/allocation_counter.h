// Counts calls to the malloc family, for the tests that check a steady
// frame allocates nothing. Linking tests/support/allocation_counter.cpp into
// a test program replaces malloc, calloc, realloc and the aligned forms for
// the whole process (the libraries it loads included) with ones that count
// and hand on to glibc's. Under AddressSanitizer, whose allocator must serve
// every block, nothing is replaced and nothing is counted.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>

#include "heap_in_use.h"

namespace test_support {

#ifdef ZELV_TEST_ASAN
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

// Allocations made in the process so far.
long AllocationCount();
// Those of them of at least kLargeAllocation bytes (a frame-sized image).
inline constexpr size_t kLargeAllocation = 64 * 1024;
long LargeAllocationCount();

}  // namespace test_support
