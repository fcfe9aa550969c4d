// The faster pixel loops against the plain ones: the same random blits with
// the loops of each CPU level this CPU runs (ZVTestSetCpuLevel), and the
// surfaces must come out identical.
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

// The levels above plain that this CPU runs (0 plain ... 4 vbmi).
std::vector<int32_t> FastLevels() {
  std::vector<int32_t> levels;
  for (int32_t level = 1; level <= 4; ++level) {
    if (ZVTestSetCpuLevel(level) == level) levels.push_back(level);
  }
  return levels;
}

// Runs `count` random blits from surface 1 onto surface 2 and returns
// surface 2 after each, with the loops of CPU level `level`.
std::vector<std::vector<uint8_t>> RandomBlits(int32_t level, uint32_t seed, int count) {
  EXPECT_EQ(ZVTestSetCpuLevel(level), level);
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
  for (const int32_t level : FastLevels()) {
    for (uint32_t seed : {1u, 2u, 3u, 20261212u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
      const auto plain = RandomBlits(0, seed, 200);
      const auto fast = RandomBlits(level, seed, 200);
      ASSERT_EQ(plain.size(), fast.size());
      for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], fast[i]) << "blit " << i;
    }
  }
}

TEST_F(FastPathTest, LevelsOutsideTheRangeAreRefused) {
  for (const int32_t level : {-1, 5, 1000})
    EXPECT_EQ(ZVTestSetCpuLevel(level), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVTestSetCpuLevel(0), 0);
}

TEST_F(FastPathTest, KeyedBlitsOfEveryWidthUpTo40MatchThePlainLoop) {
  ASSERT_EQ(ZVCreateSurface(1, 48, 3), ZV_OK);
  Paint(1, [](int x, int y) { return (x * 5 + y) % 3 == 0 ? 17 : x + 1; });
  ASSERT_EQ(ZVSetColorKey(1, 17), ZV_OK);
  const auto blit = [](int32_t level, int width, int offset) {
    EXPECT_EQ(ZVTestSetCpuLevel(level), level);
    EXPECT_EQ(ZVCreateSurface(2, 50, 3), ZV_OK);
    Paint(2, [](int, int) { return 250; });
    EXPECT_EQ(ZVBitBlt(2, offset, 0, width, 3, 1, offset, 0, 0), ZV_OK);
    return Pixels(2);
  };
  for (const int32_t level : FastLevels()) {
    for (int width = 1; width <= 40; ++width) {
      for (int offset = 0; offset < 3; ++offset) {
        ASSERT_EQ(blit(level, width, offset), blit(0, width, offset))
            << "level " << level << " width " << width << " offset " << offset;
      }
    }
  }
}

}  // namespace
