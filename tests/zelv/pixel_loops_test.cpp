// Every fast blit loop of zv_pixels.cpp against its plain loop, called
// directly (the loops are not exported by libzelv.so, so this test compiles
// them in): random rectangles of every width from 1 to 100 at random places
// and pitches, with the whole destination compared, so that a loop that
// writes outside its rectangle or skips a pixel fails. Loops that the CPU
// cannot run are skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zv_pixels.h"

namespace {

using zv::PixelCopy;

struct Case {
  int width, height, src_pitch, dst_pitch, src_offset, dst_offset;
};

// One blit of `c` with `loop` (key 200, or opaque when keyed is false),
// from and onto buffers filled from `seed`; returns the destination buffer.
template <class Loop>
std::vector<uint8_t> BlitOnce(const Case& c, uint32_t seed, Loop loop) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> src(static_cast<std::size_t>(c.src_offset + c.src_pitch * c.height));
  std::vector<uint8_t> dst(static_cast<std::size_t>(c.dst_offset + c.dst_pitch * c.height + 64));
  for (uint8_t& p : src) p = rng() % 3 == 0 ? 200 : static_cast<uint8_t>(rng());
  for (uint8_t& p : dst) p = static_cast<uint8_t>(rng());
  loop(PixelCopy{dst.data() + c.dst_offset, c.dst_pitch, src.data() + c.src_offset, c.src_pitch,
                 c.width, c.height});
  return dst;
}

// Widths 1-100 with random heights, pitches and offsets.
std::vector<Case> Cases() {
  std::mt19937 rng(20261212);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Case> cases;
  for (int width = 1; width <= 100; ++width) {
    for (int k = 0; k < 4; ++k) {
      cases.push_back(
          {width, pick(1, 9), width + pick(0, 40), width + pick(0, 40), pick(0, 63), pick(0, 63)});
    }
  }
  return cases;
}

void ExpectKeyedMatchesPlain(void (*fast)(const PixelCopy&, uint8_t)) {
  uint32_t seed = 1;
  for (const Case& c : Cases()) {
    ++seed;
    const auto plain = BlitOnce(c, seed, [](const PixelCopy& p) { zv::blit_keyed_plain(p, 200); });
    const auto got = BlitOnce(c, seed, [fast](const PixelCopy& p) { fast(p, 200); });
    ASSERT_EQ(got, plain) << "width " << c.width << " height " << c.height << " pitches "
                          << c.src_pitch << "/" << c.dst_pitch;
  }
}

TEST(PixelLoopsTest, OpaqueVectorCopyMatchesThePlainLoop) {
  uint32_t seed = 1;
  std::vector<Case> cases = Cases();
  cases.push_back({300, 3, 320, 333, 5, 7});  // long rows go to the C library's copy
  for (const Case& c : cases) {
    ++seed;
    const auto plain = BlitOnce(c, seed, zv::blit_opaque);
    ASSERT_EQ(BlitOnce(c, seed, zv::blit_opaque_vector), plain) << "width " << c.width;
  }
}

TEST(PixelLoopsTest, KeyedVectorLoopMatchesThePlainLoop) {
  ExpectKeyedMatchesPlain(zv::blit_keyed_vector);
}

TEST(PixelLoopsTest, KeyedAvx2LoopMatchesThePlainLoop) {
  if (!zv::cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this CPU";
  ExpectKeyedMatchesPlain(zv::blit_keyed_avx2);
}

TEST(PixelLoopsTest, KeyedAvx512LoopMatchesThePlainLoop) {
  if (!zv::cpu_has_avx512()) GTEST_SKIP() << "no AVX-512 BW and VL on this CPU";
  ExpectKeyedMatchesPlain(zv::blit_keyed_avx512);
}

TEST(PixelLoopsTest, TheFastLoopsAreChosenUnlessPlainIsAsked) {
  EXPECT_EQ(zv::ChooseBlitLoops(true).keyed, &zv::blit_keyed_plain);
  EXPECT_EQ(zv::ChooseBlitLoops(true).opaque, &zv::blit_opaque);
  EXPECT_NE(zv::ChooseBlitLoops(false).keyed, &zv::blit_keyed_plain);
  EXPECT_EQ(zv::ChooseBlitLoops(false).opaque, &zv::blit_opaque_vector);
}

}  // namespace
