// A steady frame of the demo's kind allocates nothing inside the library:
// the clear, the clipped tile grid, colour-keyed sprites (some cut by the
// screen's edges), shapes, a line of UTF-8 text, a palette change and the
// present, counted by tests/support/allocation_counter.h. Nor does a frame of effect
// blits under an unchanged palette: its colour tables are kept from the
// frame before.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "zelv_api.h"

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
  // And shapes: a paddle, bricks, a ball and its trail, some cut by the edges.
  for (int i = 0; i < 40; ++i) {
    ZVFillRect(0, (i % 10) * 66 - n % 7, 20 + (i / 10) * 18, 62, 14, 40 + i);
    ZVDrawRect(0, (i % 10) * 66 - n % 7, 20 + (i / 10) * 18, 62, 14, 15);
  }
  ZVFillCircle(0, (n * 9) % 700 - 30, 300, 12, 14);
  ZVDrawCircle(0, (n * 9) % 700 - 30, 300, 14, 15);
  ZVDrawLine(0, -50, 470 - n % 100, 700, 400 + n % 60, 9);
  ZVPutPixel(0, n % 640, 10, 15);
  if (ZVGetPixel(0, n % 640, 10) != 15) return;
  // A program's own frame also times itself and writes a line of text.
  if (ZVGetTicks() == 0xFFFFFFFFu) return;
  ZVDrawText(0, 8 + n % 16, 440, "Frame café: ½ + ½", 15, "DejaVu Sans Mono", 24);
  for (int i = 0; i < 254; ++i) entries[i].red = static_cast<uint8_t>(entries[i].red + 2);
  ZVSetPaletteEntries(entries, 0, 254);
  ZVUpdate(0);
}

TEST(SteadyFrame, TheLibraryAllocatesNothing) {
  if (!test_support::kCountsAllocations)
    GTEST_SKIP() << "the sanitizer's allocator serves every block";
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 64, 32), ZV_OK);
  ASSERT_EQ(ZVSetColorKey(1, 0), ZV_OK);
  ZVPaletteEntry entries[256];
  ASSERT_EQ(ZVGetPaletteEntries(entries, 0, 256), 256);

  // The count sees the library's allocations: a new surface is one.
  long before = test_support::AllocationCount();
  ASSERT_EQ(ZVCreateSurface(2, 64, 64), ZV_OK);
  EXPECT_GT(test_support::AllocationCount(), before);

  for (int n = 0; n < 3; ++n) DrawFrame(n, entries);  // the first present keeps a copy
  before = test_support::AllocationCount();
  for (int n = 3; n < 103; ++n) DrawFrame(n, entries);
  EXPECT_EQ(test_support::AllocationCount() - before, 0);
  ZVEnd();
}

// A frame of every effect blit between ZVEffectPrepare and ZVEffectEnd.
void DrawEffectFrame(int n, const uint8_t* remap) {
  ASSERT_EQ(ZVEffectPrepare(0), ZV_OK);
  ZVClear(0, 0, 0);
  for (int i = 0; i < 20; ++i) {
    const int x = (i * 37 + n * 5) % 700 - 40, y = (i * 53 + n * 3) % 540 - 40;
    EXPECT_EQ(ZVEffectRotateBlt(0, x, y, 1, 0, 0, 32, 32, n * 7 + i * 11), ZV_OK);
    EXPECT_EQ(ZVEffectHalfBlt(0, y, x, 32, 32, 1, 0, 0), ZV_OK);
    EXPECT_EQ(ZVEffectAddBlt(0, x + 9, y, 32, 32, 1, 0, 0), ZV_OK);
    EXPECT_EQ(ZVEffectTableBlt(0, x, y + 9, 32, 32, 1, 0, 0, remap), ZV_OK);
  }
  ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  ZVUpdate(0);
}

TEST(SteadyFrame, AnEffectFrameUnderTheSamePaletteAllocatesNothing) {
  if (!test_support::kCountsAllocations)
    GTEST_SKIP() << "the sanitizer's allocator serves every block";
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 64, 32), ZV_OK);
  ASSERT_EQ(ZVSetColorKey(1, 0), ZV_OK);
  uint8_t remap[256];
  for (int i = 0; i < 256; ++i) remap[i] = static_cast<uint8_t>(255 - i);

  for (int n = 0; n < 3; ++n) DrawEffectFrame(n, remap);  // builds the tables once
  const long before = test_support::AllocationCount();
  for (int n = 3; n < 53; ++n) DrawEffectFrame(n, remap);
  EXPECT_EQ(test_support::AllocationCount() - before, 0);
  ZVEnd();
}

}  // namespace
