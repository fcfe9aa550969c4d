// The present's fast pixel loops against the plain one: random frames,
// palettes, widths, pitches and scale factors through the loops of every
// CPU level this CPU runs, with plain and with streaming stores, and the
// destination must come out identical, borders untouched.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "zv_cpu.h"

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Case {
  int width, height, scale;
  bool aligned = false;  // rows start on 64-byte lines, as in a screen image
};

// Converts a random frame with `loop`; returns the destination (with a
// margin right of each row block) and the kept indices.
struct Result {
  std::vector<uint32_t> dst;
  std::vector<uint8_t> keep;
};

Result Convert(zv::ConvertLoop loop, const Case& c, uint32_t seed) {
  std::mt19937 rng(seed);
  const int src_pitch = c.width + static_cast<int>(rng() % 40);
  std::vector<uint8_t> src(static_cast<std::size_t>(src_pitch) * c.height);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  uint32_t table[256];
  for (auto& t : table) t = rng();
  const int dst_pitch = c.aligned ? (c.width * c.scale + 31) / 16 * 16 : c.width * c.scale + 7;
  const std::size_t dst_size = static_cast<std::size_t>(dst_pitch) * c.height * c.scale + 64;
  // Room to move the start onto a 64-byte line.
  std::vector<uint32_t> dst(dst_size + 16, kUntouched);
  uint32_t* start = dst.data();
  while (c.aligned && reinterpret_cast<uintptr_t>(start) % 64 != 0) ++start;
  Result r;
  r.keep.assign(static_cast<std::size_t>(c.width + 3) * c.height, 0xA5);
  const zv::Conversion conv{src.data(), src_pitch, r.keep.data(), c.width + 3, start,
                            dst_pitch,  c.width,   c.height,      c.scale,     table};
  loop(conv);
  r.dst.assign(start, start + dst_size);
  return r;
}

// Every level's loop with each kind of store, but the plain one itself.
struct NamedLoop {
  std::string name;
  zv::ConvertLoop loop;
};
std::vector<NamedLoop> LoopsOfThisCpu() {
  std::vector<NamedLoop> loops;
  for (int i = 0; i < zv::kCpuLevelCount; ++i) {
    const zv::PixelLoops& level = zv::LoopsFor(static_cast<zv::CpuLevel>(i));
    if (static_cast<int>(level.level) != i) break;
    for (const int stores : {0, 1}) {
      const zv::ConvertLoop loop = level.present.whole[stores];
      if (loop == &zv::present_indexed_to_xrgb) continue;
      bool seen = false;
      for (const NamedLoop& l : loops) seen = seen || l.loop == loop;
      if (!seen)
        loops.push_back(
            {std::string(zv::LevelName(level.level)) + (stores ? " stream" : " plain stores"),
             loop});
    }
  }
  return loops;
}

TEST(ConvertTest, EveryLevelWithEitherStoresMatchesThePlainLoop) {
  const std::vector<NamedLoop> loops = LoopsOfThisCpu();
  std::printf("loops on this CPU:");
  for (const NamedLoop& l : loops) std::printf(" [%s]", l.name.c_str());
  std::printf("\n");
  std::mt19937 rng(20261212);
  std::vector<Case> cases = {{640, 480, 1}, {640, 480, 2}, {640, 480, 2, true}, {640, 8, 3},
                             {1, 1, 1},     {1, 3, 5},     {63, 2, 1},          {64, 2, 1},
                             {65, 2, 1},    {7, 4, 16},    {9, 2, 17}};
  // Factor 2 has a loop of its own: every tail length of its 64-pixel step,
  // with the rows on 64-byte lines (streamed stores) and off them.
  for (int width : {1, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129}) {
    cases.push_back({width, 3, 2, false});
    cases.push_back({width, 3, 2, true});
  }
  for (int i = 0; i < 60; ++i) {
    cases.push_back({1 + static_cast<int>(rng() % 300), 1 + static_cast<int>(rng() % 6),
                     1 + static_cast<int>(rng() % 7), i % 2 == 0});
  }
  for (const Case& c : cases) {
    const uint32_t seed = rng();
    const Result want = Convert(zv::present_indexed_to_xrgb, c, seed);
    for (const NamedLoop& l : loops) {
      SCOPED_TRACE(testing::Message() << l.name << " " << c.width << " x " << c.height << " scale "
                                      << c.scale << (c.aligned ? " aligned" : ""));
      const Result got = Convert(l.loop, c, seed);
      ASSERT_EQ(got.dst, want.dst);
      ASSERT_EQ(got.keep, want.keep);
    }
  }
}

TEST(ConvertTest, PlainLoopScalesEachPixelAndLeavesTheRestAlone) {
  const uint8_t src[2 * 2] = {0, 1, 2, 3};
  const uint32_t table[256] = {10, 11, 12, 13};
  std::vector<uint32_t> dst(7 * 4, kUntouched);
  zv::present_indexed_to_xrgb({src, 2, nullptr, 0, dst.data(), 7, 2, 2, 2, table});
  const uint32_t u = kUntouched;
  const std::vector<uint32_t> want = {10, 10, 11, 11, u, u, u,  //
                                      10, 10, 11, 11, u, u, u,  //
                                      12, 12, 13, 13, u, u, u,  //
                                      12, 12, 13, 13, u, u, u};
  EXPECT_EQ(dst, want);
}

// A screen scaled by 1.5: a 2 x 2 frame into 3 x 3 pixels. Source pixels
// alternate between 2 and 1 pixels wide and high, every pixel one colour
// of the frame (no blend), nothing beyond the picture written, and every
// index kept.
TEST(ConvertTest, NearestLoopMakesWholeBlocksOfOneOrTwoPixels) {
  const uint8_t src[3 * 2] = {0, 1, 9, 3, 4, 9};  // pitch 3: index 9 is padding
  const uint32_t table[256] = {10, 11, 12, 13, 14};
  std::vector<uint32_t> dst(8 * 4, kUntouched);
  std::vector<uint8_t> keep(2 * 2, 0xEE);
  zv::present_indexed_to_xrgb_nearest({src, 3, keep.data(), 2, dst.data(), 8, 2, 2, 0, table}, 3,
                                      3);
  const uint32_t u = kUntouched;
  const std::vector<uint32_t> want = {10, 10, 11, u, u, u, u, u,  //
                                      10, 10, 11, u, u, u, u, u,  //
                                      13, 13, 14, u, u, u, u, u,  //
                                      u,  u,  u,  u, u, u, u, u};
  EXPECT_EQ(dst, want);
  EXPECT_EQ(keep, (std::vector<uint8_t>{0, 1, 3, 4}));

  // 640 x 480 at 1.5: every column and row of the frame 1 or 2 pixels,
  // 320 of each width, in the order the rule gives.
  const int w = 640, h = 480, ow = 960, oh = 720;
  std::vector<uint8_t> frame(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) frame[static_cast<std::size_t>(y) * w + x] = (x + 2 * y) % 3;
  uint32_t colours[256] = {};
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
  std::vector<uint32_t> big(static_cast<std::size_t>(ow) * oh, kUntouched);
  zv::present_indexed_to_xrgb_nearest(
      {frame.data(), w, nullptr, 0, big.data(), ow, w, h, 0, colours}, ow, oh);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      const int sx = x * w / ow, sy = y * h / oh;
      ASSERT_EQ(big[static_cast<std::size_t>(y) * ow + x], colours[(sx + 2 * sy) % 3])
          << x << ", " << y;
    }
  int doubled = 0;
  for (int x = 0; x + 1 < ow; ++x) doubled += x * w / ow == (x + 1) * w / ow;
  EXPECT_EQ(doubled, 320);
}

// The nearest loop's streaming twin against it: pictures larger and
// smaller than the frame, rows on 16-byte lines and off them (the plain
// stores before the first line, the tail after the last), every index kept.
TEST(ConvertTest, NearestLoopWithStreamingStoresMatchesThePlainOne) {
  std::mt19937 rng(20261213);
  for (int k = 0; k < 200; ++k) {
    const int w = 1 + static_cast<int>(rng() % 120), h = 1 + static_cast<int>(rng() % 9);
    const int ow = 1 + static_cast<int>(rng() % 200), oh = 1 + static_cast<int>(rng() % 14);
    const int skew = static_cast<int>(rng() % 4);  // pixels off a 16-byte line
    const int pitch = ow + static_cast<int>(rng() % 9);
    std::vector<uint8_t> src(static_cast<std::size_t>(w + 2) * h);
    for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
    uint32_t table[256];
    for (uint32_t& t : table) t = rng();
    Result r[2];
    for (int stream = 0; stream < 2; ++stream) {
      std::vector<uint32_t> dst(static_cast<std::size_t>(pitch) * oh + 32, kUntouched);
      uint32_t* start = dst.data();
      while (reinterpret_cast<uintptr_t>(start) % 16 != 0) ++start;
      r[stream].keep.assign(static_cast<std::size_t>(w + 1) * h, 0xA5);
      const zv::Conversion c{
          src.data(), w + 2, r[stream].keep.data(), w + 1, start + skew, pitch, w, h, 0, table};
      (stream ? zv::present_indexed_to_xrgb_nearest_stream : zv::present_indexed_to_xrgb_nearest)(
          c, ow, oh);
      r[stream].dst.assign(start, start + static_cast<std::ptrdiff_t>(pitch) * oh + 16);
    }
    ASSERT_EQ(r[1].dst, r[0].dst) << w << " x " << h << " into " << ow << " x " << oh;
    ASSERT_EQ(r[1].keep, r[0].keep);
  }
}

}  // namespace
