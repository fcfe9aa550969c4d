// A steady frame of the demo's kind allocates nothing inside the library:
// the clear, the clipped tile grid, colour-keyed sprites (some cut by the
// screen's edges), a palette change and the present. This program's own
// malloc family counts every call, the library's and the C++ runtime's
// included; it stands aside under AddressSanitizer, whose allocator must
// serve every block.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "../support/heap_in_use.h"
#include "zelv_api.h"

#ifndef ZELV_TEST_ASAN
namespace {
std::atomic<long> allocations{0};
void Count() {
  allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// glibc's allocator under its own names.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

extern "C" void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  Count();
  return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
  Count();
  void* block = __libc_memalign(alignment, size);
  if (!block) return 12;  // ENOMEM
  *out = block;
  return 0;
}
#endif

namespace {

constexpr int kSprites = 300;

// One frame as the demo draws it, its positions moved on by frame n.
void DrawFrame(int n, ZVPaletteEntry (&entries)[256]) {
  ZVClear(0, 0, 0);
  const int inset = (n * 4) % 300;
  ZVSetClipRect(0, inset, inset * 3 / 4, 640 - inset, (640 - inset) * 3 / 4);
  const int scroll = -(n % 64) - 1;
  for (int x = scroll; x <= 640; x += 32) {
    for (int y = scroll; y <= 480; y += 32) ZVBitBlt(0, x, y, 32, 32, 1, 32, 0, 0);
  }
  ZVResetClipRect(0);
  for (int i = 0; i < kSprites; ++i) {
    const int x = (i * 37 + n * 5) % 700 - 40, y = (i * 53 + n * 3) % 540 - 40;
    ZVBitBlt(0, x, y, 32, 32, 1, 0, 0, 0);
  }
  for (int i = 0; i < 254; ++i) entries[i].red = static_cast<uint8_t>(entries[i].red + 2);
  ZVSetPaletteEntries(entries, 0, 254);
  ZVUpdate(0);
}

TEST(SteadyFrame, TheLibraryAllocatesNothing) {
#ifdef ZELV_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's allocator serves every block";
#else
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 64, 32), ZV_OK);
  ASSERT_EQ(ZVSetColorKey(1, 0), ZV_OK);
  ZVPaletteEntry entries[256];
  ASSERT_EQ(ZVGetPaletteEntries(entries, 0, 256), 256);

  // The count sees the library's allocations: a new surface is one.
  long before = allocations.load();
  ASSERT_EQ(ZVCreateSurface(2, 64, 64), ZV_OK);
  EXPECT_GT(allocations.load(), before);

  for (int n = 0; n < 3; ++n) DrawFrame(n, entries);  // the first present keeps a copy
  before = allocations.load();
  for (int n = 3; n < 103; ++n) DrawFrame(n, entries);
  EXPECT_EQ(allocations.load() - before, 0);
  ZVEnd();
#endif
}

}  // namespace
