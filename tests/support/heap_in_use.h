// Heap bytes that the process holds, for the tests that check memory stays
// flat over many frames (tests/zgdi, tests/overlay). Under AddressSanitizer
// the sanitizer's allocator serves every block, so mallinfo2 sees none of
// them, and freed blocks wait in its quarantine: the live bytes come from
// the sanitizer's own count, and resident memory says nothing there.
// SPDX-License-Identifier: Zlib
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZELV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELV_TEST_ASAN 1
#endif
#endif

#ifdef ZELV_TEST_ASAN
// From the sanitizer's runtime (sanitizer/allocator_interface.h, which g++
// does not ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace test_support {

#ifdef ZELV_TEST_ASAN
inline constexpr bool kUnderSanitizer = true;
inline size_t HeapInUse() {
  return __sanitizer_get_current_allocated_bytes();
}
#else
inline constexpr bool kUnderSanitizer = false;
inline size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

}  // namespace test_support
