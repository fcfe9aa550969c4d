// The faster pixel loops against the plain ones: the same random blits with
// each, and the surfaces must come out identical.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;
using zelv_test::Paint;
using zelv_test::Pixels;

using FastPathTest = Headless;

// Runs `count` random blits from surface 1 onto surface 2 and returns
// surface 2 after each, with the plain loops forced on or off.
std::vector<std::vector<uint8_t>> RandomBlits(bool plain, uint32_t seed, int count) {
  EXPECT_EQ(ZVTestSetPlainPixels(plain ? 1 : 0), ZV_OK);
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Odd sizes, so rows end off any 16-byte boundary.
  EXPECT_EQ(ZVCreateSurface(1, 77, 45), ZV_OK);
  EXPECT_EQ(ZVCreateSurface(2, 131, 67), ZV_OK);
  Paint(1, [&](int, int) { return pick(0, 3) == 0 ? 200 : pick(0, 255); });
  Paint(2, [&](int, int) { return pick(0, 255); });
  EXPECT_EQ(ZVSetColorKey(1, 200), ZV_OK);
  std::vector<std::vector<uint8_t>> states;
  for (int i = 0; i < count; ++i) {
    if (pick(0, 4) == 0) {
      EXPECT_EQ(ZVSetClipRect(2, pick(-10, 60), pick(-10, 30), pick(40, 140), pick(20, 80)), ZV_OK);
    } else {
      EXPECT_EQ(ZVResetClipRect(2), ZV_OK);
    }
    const int flags = pick(0, 3) == 0 ? 1 : 0;
    EXPECT_EQ(ZVBitBlt(2, pick(-40, 140), pick(-40, 70), pick(0, 90), pick(0, 50), 1, pick(-10, 80),
                       pick(-10, 50), flags),
              ZV_OK);
    states.push_back(Pixels(2));
  }
  return states;
}

TEST_F(FastPathTest, KeyedBlitsMatchThePlainLoopOnRandomRectangles) {
  for (uint32_t seed : {1u, 2u, 3u, 20261212u}) {
    SCOPED_TRACE(seed);
    const auto plain = RandomBlits(true, seed, 200);
    const auto fast = RandomBlits(false, seed, 200);
    ASSERT_EQ(plain.size(), fast.size());
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], fast[i]) << "blit " << i;
  }
}

TEST_F(FastPathTest, KeyedBlitsOfEveryWidthUpTo40MatchThePlainLoop) {
  ASSERT_EQ(ZVCreateSurface(1, 48, 3), ZV_OK);
  Paint(1, [](int x, int y) { return (x * 5 + y) % 3 == 0 ? 17 : x + 1; });
  ASSERT_EQ(ZVSetColorKey(1, 17), ZV_OK);
  for (int width = 1; width <= 40; ++width) {
    for (int offset = 0; offset < 3; ++offset) {
      std::vector<uint8_t> result[2];
      for (int plain = 0; plain < 2; ++plain) {
        ASSERT_EQ(ZVTestSetPlainPixels(plain), ZV_OK);
        ASSERT_EQ(ZVCreateSurface(2, 50, 3), ZV_OK);
        Paint(2, [](int, int) { return 250; });
        ASSERT_EQ(ZVBitBlt(2, offset, 0, width, 3, 1, offset, 0, 0), ZV_OK);
        result[plain] = Pixels(2);
      }
      ASSERT_EQ(result[0], result[1]) << "width " << width << " offset " << offset;
    }
  }
}

}  // namespace
