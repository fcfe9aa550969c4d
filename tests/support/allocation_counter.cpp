// The counting malloc family of allocation_counter.h.
// SPDX-License-Identifier: Zlib
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
// Relaxed atomics suffice because any thread may allocate and the tests read only the totals,
// never ordering against other memory.
std::atomic<long> allocations{0};
std::atomic<long> large_allocations{0};
}  // namespace

long test_support::AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

long test_support::LargeAllocationCount() {
  return large_allocations.load(std::memory_order_relaxed);
}

#ifndef ZELV_TEST_ASAN
namespace {
// Every counted call adds one, and adds to the large count when size is at least kLargeAllocation:
// 65536 bytes counts in both, 65535 only in the first.
void Count(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (size >= test_support::kLargeAllocation) {
    large_allocations.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

// glibc's allocator under its own names.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

extern "C" void* malloc(size_t size) {
  Count(size);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  // The product is what is counted, so calloc(256, 256) asks for 65536 bytes and counts as large.
  Count(count * size);
  return __libc_calloc(count, size);
}
// Each realloc counts as one allocation whatever the block, growing or shrinking.
extern "C" void* realloc(void* block, size_t size) {
  Count(size);
  return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}
// A null block gives ENOMEM and leaves *out unwritten; success stores the block and gives 0.
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
  Count(size);
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}
#endif
