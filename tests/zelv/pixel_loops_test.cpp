// Every fast blit loop of zv_pixels.cpp and zv_effect_pixels.cpp against
// its plain loop, called directly (the loops are not exported by
// libzelv.so, so this test compiles them in): random rectangles of every
// width from 1 to 100 at random places and pitches, and turned boxes at
// every kind of angle and place, with the whole destination compared, so
// that a loop that writes outside its rectangle or skips a pixel fails.
// Each loop is taken from the table of every CPU level (zv_cpu.h) that this
// CPU runs; and the switches that choose the level. Then the library's own
// blits at each level (ZVTestSetCpuLevel), whose clipped rectangles in
// surfaces of 16-byte rows must reach the same pixels as the plain level.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "zelv_fixture.h"
#include "zv_cpu.h"

namespace {

using zv::PixelCopy;

// The loops of every level above plain that this CPU runs.
std::vector<const zv::PixelLoops*> FastLevels() {
  std::vector<const zv::PixelLoops*> levels;
  for (int i = 1; i < zv::kCpuLevelCount; ++i) {
    const zv::PixelLoops& loops = zv::LoopsFor(static_cast<zv::CpuLevel>(i));
    if (static_cast<int>(loops.level) == i) levels.push_back(&loops);
  }
  return levels;
}

// Runs `check(loops)` for each level whose loop (picked by `loop`) is not
// the plain level's, naming the level in any failure.
template <class Pick, class Check>
void ForEachFastLoop(Pick loop, Check check) {
  const zv::PixelLoops& plain = zv::LoopsFor(zv::CpuLevel::kPlain);
  for (const zv::PixelLoops* loops : FastLevels()) {
    if (loop(*loops) == loop(plain)) continue;
    SCOPED_TRACE(zv::LevelName(loops->level));
    check(loop(*loops));
  }
}

struct Case {
  int width, height, src_pitch, dst_pitch, src_offset, dst_offset;
};

// What lies under an effect blit: random indices; flat (stretches of one
// index with a few others between, as over a background with something
// drawn on it); or rows of either kind and rows flat on one side and random
// on the other, as where a sprite lands partly over a cleared background
// and partly over other sprites.
enum class Ground { kRandom, kFlat, kMixed };

// One blit of `c` with `loop` from and onto buffers filled from `seed`, a
// third of the source pixels 200 (the key of the keyed loops), or with
// `sprite`, the key all around a disc (whole rows of it above and below)
// and random indices within; returns the destination buffer. The source
// has the slack that the gathering loops may read.
template <class Loop>
std::vector<uint8_t> BlitOnce(const Case& c, uint32_t seed, Loop loop,
                              Ground ground = Ground::kRandom, bool sprite = false) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> src(static_cast<std::size_t>(c.src_offset + c.src_pitch * c.height) +
                           zv::kGatherSlack);
  std::vector<uint8_t> dst(static_cast<std::size_t>(c.dst_offset + c.dst_pitch * c.height + 64));
  for (uint8_t& p : src) p = rng() % 3 == 0 ? 200 : static_cast<uint8_t>(rng());
  if (sprite) {
    // An ellipse through the middle of the left and right edges, a row
    // short of the top and bottom ones.
    const double cx = (c.width - 1) / 2.0, cy = (c.height - 1) / 2.0;
    const double rx = c.width / 2.0, ry = std::max(c.height / 2.0 - 1, 0.5);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        uint8_t& p = src[static_cast<std::size_t>(c.src_offset + y * c.src_pitch + x)];
        const double ex = (x - cx) / rx, ey = (y - cy) / ry;
        const bool in = ex * ex + ey * ey <= 1;
        p = in ? static_cast<uint8_t>(30 + (x + y + seed) % 100) : 200;
      }
    }
  }
  const auto flat = [&rng] { return rng() % 8 ? 0 : static_cast<uint8_t>(rng() % 3 * 100); };
  for (uint8_t& p : dst) p = ground == Ground::kFlat ? flat() : static_cast<uint8_t>(rng());
  if (ground == Ground::kMixed) {
    for (int y = 0; y < c.height; ++y) {
      uint8_t* row = dst.data() + c.dst_offset + y * c.dst_pitch;
      const int kind = static_cast<int>(rng() % 4);
      const int split = static_cast<int>(rng() % static_cast<uint32_t>(c.width + 1));
      const auto index = static_cast<uint8_t>(rng());
      for (int x = 0; x < c.width; ++x) {
        if (kind == 0) row[x] = index;                        // one index all along
        if (kind == 1) row[x] = x < split ? flat() : row[x];  // flat, then busy
        if (kind == 2) row[x] = x < split ? row[x] : index;   // busy, then one index
      }
    }
  }
  loop(PixelCopy{dst.data() + c.dst_offset, c.dst_pitch, src.data() + c.src_offset, c.src_pitch,
                 c.width, c.height});
  return dst;
}

// Widths 1-100 and a few wide ones, with random heights, pitches and offsets.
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
  // Rows of whole screens, whose widths pass 255 (a count that a mask made
  // from its low byte would drop).
  for (const int width : {255, 256, 257, 320, 640}) {
    cases.push_back({width, pick(1, 4), width + pick(0, 40), width, pick(0, 63), pick(0, 63)});
  }
  return cases;
}

void ExpectKeyedMatchesPlain(void (*fast)(const PixelCopy&, uint8_t)) {
  std::vector<Case> cases = Cases();
  // The same place within a row on both sides, as in a blit between two
  // surfaces at one x: source and destination are aligned alike.
  for (int width = 1; width <= 40; ++width) {
    for (int offset = 0; offset < 3; ++offset) cases.push_back({width, 3, 48, 64, offset, offset});
  }
  uint32_t seed = 1;
  for (const Case& c : cases) {
    ++seed;
    const auto plain = BlitOnce(c, seed, [](const PixelCopy& p) { zv::blit_keyed_plain(p, 200); });
    const auto got = BlitOnce(c, seed, [fast](const PixelCopy& p) { fast(p, 200); });
    ASSERT_EQ(got, plain) << "width " << c.width << " height " << c.height << " pitches "
                          << c.src_pitch << "/" << c.dst_pitch;
  }
}

TEST(PixelLoopsTest, OpaqueCopyOfEveryLevelMatchesThePlainLoop) {
  std::vector<Case> cases = Cases();
  cases.push_back({300, 3, 320, 333, 5, 7});  // long rows go to the C library's copy
  ForEachFastLoop([](const zv::PixelLoops& l) { return l.blit.opaque; },
                  [&](void (*fast)(const PixelCopy&)) {
                    uint32_t seed = 1;
                    for (const Case& c : cases) {
                      ++seed;
                      const auto plain = BlitOnce(c, seed, zv::blit_opaque);
                      ASSERT_EQ(BlitOnce(c, seed, fast), plain) << "width " << c.width;
                    }
                  });
}

TEST(PixelLoopsTest, KeyedLoopOfEveryLevelMatchesThePlainLoop) {
  ForEachFastLoop([](const zv::PixelLoops& l) { return l.blit.keyed; }, ExpectKeyedMatchesPlain);
}

// ZVStretchBlt's tables: each destination column and row names a source
// one, repeated, skipped or out of order, the source rows anywhere in a
// buffer with the slack after it.
TEST(PixelLoopsTest, StretchOfEveryLevelMatchesThePlainLoop) {
  ForEachFastLoop(
      [](const zv::PixelLoops& l) { return l.blit.stretch; },
      [](void (*fast)(uint8_t*, std::ptrdiff_t, int, int, const uint8_t* const*, const int32_t*)) {
        std::mt19937 rng(20261213);
        for (int k = 0; k < 400; ++k) {
          const int sw = 1 + static_cast<int>(rng() % 90), sh = 1 + static_cast<int>(rng() % 9);
          std::vector<uint8_t> src(static_cast<std::size_t>(sw * sh) + zv::kGatherSlack);
          for (uint8_t& p : src) p = static_cast<uint8_t>(rng());
          const int width = 1 + static_cast<int>(rng() % 150),
                    height = 1 + static_cast<int>(rng() % 7);
          std::vector<int32_t> cols(static_cast<std::size_t>(width));
          for (int32_t& c : cols) c = static_cast<int32_t>(rng() % static_cast<uint32_t>(sw));
          if (k % 2) std::sort(cols.begin(), cols.end());
          std::vector<const uint8_t*> rows(static_cast<std::size_t>(height));
          for (auto& r : rows)
            r = src.data() + sw * static_cast<int>(rng() % static_cast<uint32_t>(sh));
          const int pitch = width + static_cast<int>(rng() % 20);
          std::vector<uint8_t> want(static_cast<std::size_t>(pitch * height + 16), 0x5A);
          std::vector<uint8_t> got = want;
          zv::stretch_nearest(want.data(), pitch, width, height, rows.data(), cols.data());
          fast(got.data(), pitch, width, height, rows.data(), cols.data());
          ASSERT_EQ(got, want) << "case " << k << ": " << width << " x " << height;
        }
      });
}

using EffectLoop = void (*)(const PixelCopy&, const uint8_t*, int);

// A random table of 256 entries, or of 256 x 256 that reads the same both
// ways (table[s << 8 | d] == table[d << 8 | s]), as the blend tables do,
// with the slack after it that the gathering loops may read.
std::vector<uint8_t> RandomTable(bool pairs, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> table(pairs ? 256 * 256 + zv::kGatherSlack : 256);
  for (uint8_t& t : table) t = static_cast<uint8_t>(rng());
  if (pairs) {
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < s; ++d) table[s << 8 | d] = table[d << 8 | s];
    }
  }
  return table;
}

// `fast` against `plain`, keyed on 200, on 0, on 255 and on nothing (-1, and
// 256, which no index equals either), over every kind of ground, from random
// sources and from sprites.
void ExpectEffectMatchesPlain(EffectLoop fast, EffectLoop plain, bool pairs) {
  uint32_t seed = 1;
  const std::vector<uint8_t> table = RandomTable(pairs, 99);
  for (const Ground ground : {Ground::kRandom, Ground::kFlat, Ground::kMixed}) {
    for (const bool sprite : {false, true}) {
      for (const int key : {200, 0, 255, -1, 256}) {
        for (const Case& c : Cases()) {
          ++seed;
          const auto want = BlitOnce(
              c, seed, [&](const PixelCopy& p) { plain(p, table.data(), key); }, ground, sprite);
          const auto got = BlitOnce(
              c, seed, [&](const PixelCopy& p) { fast(p, table.data(), key); }, ground, sprite);
          ASSERT_EQ(got, want) << "key " << key << " width " << c.width << " height " << c.height
                               << " ground " << static_cast<int>(ground)
                               << (sprite ? " sprite" : "");
        }
      }
    }
  }
}

TEST(PixelLoopsTest, MappedLoopOfEveryLevelMatchesThePlainLoop) {
  ForEachFastLoop([](const zv::PixelLoops& l) { return l.effect.mapped; },
                  [](EffectLoop fast) { ExpectEffectMatchesPlain(fast, zv::blit_mapped, false); });
}

TEST(PixelLoopsTest, BlendedLoopOfEveryLevelMatchesThePlainLoop) {
  ForEachFastLoop([](const zv::PixelLoops& l) { return l.effect.blended; },
                  [](EffectLoop fast) { ExpectEffectMatchesPlain(fast, zv::blit_blended, true); });
}

// A turned box over a random source, as ZVEffectRotateBlt sets it up: the
// sine and cosine of the angle in 1/65536 steps, doubled, and a first
// sample anywhere from well before the source to well past it, sometimes on
// a pixel edge exactly, sometimes very far off.
struct Turned {
  std::vector<uint8_t> src;
  zv::RotateCopy r;
};

Turned RandomTurn(std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Turned t{};
  const int sw = pick(1, 40), sh = pick(1, 40);
  const int pitch = sw + pick(0, 20);
  t.src.resize(static_cast<std::size_t>(pitch * sh) + zv::kGatherSlack);
  for (uint8_t& p : t.src) p = rng() % 4 == 0 ? 200 : static_cast<uint8_t>(rng());
  const int quarter = pick(0, 3);
  const int degrees = rng() % 3 == 0 ? quarter * 90 : pick(-720, 720);
  const double a = degrees * 3.14159265358979323846 / 180;
  const auto cosine = static_cast<int64_t>(std::lround(std::cos(a) * 65536));
  const auto sine = static_cast<int64_t>(std::lround(std::sin(a) * 65536));
  const int64_t unit = int64_t{1} << zv::kRotateShift;
  const auto place = [&](int side) {
    const int64_t at = int64_t{pick(-side - 30, 2 * side + 30)} * unit;
    return rng() % 2 ? at : at + pick(-70000, 70000) * 3;
  };
  t.r = {nullptr, 0,         pick(1, 70), pick(1, 40), t.src.data(), pitch,    sw,
         sh,      place(sw), place(sh),   2 * cosine,  -2 * sine,    2 * sine, 2 * cosine};
  // Sometimes a row further down starts exactly on a multiple of the step
  // along the row, where a row-to-row count of whole steps carries over.
  if (rng() % 3 == 0) {
    t.r.u = pick(-sw, 2 * sw) * t.r.du_dx - pick(0, 20) * t.r.du_dy;
    t.r.v = pick(-sh, 2 * sh) * t.r.dv_dx - pick(0, 20) * t.r.dv_dy;
  }
  // Sometimes the whole box 2^32 steps (32768 pixels) off the source to a
  // side: nothing is drawn, though positions cut to 32 bits would fall on
  // the source.
  if (rng() % 8 == 0) {
    const int64_t far = (rng() % 2 ? 1 : -1) * (int64_t{1} << 32);
    (rng() % 2 ? t.r.u : t.r.v) += far;
  }
  return t;
}

// The destination buffer after one turned copy onto a buffer filled from
// `seed`.
std::vector<uint8_t> TurnOnce(zv::RotateCopy r, uint32_t seed,
                              void (*loop)(const zv::RotateCopy&, int), int key) {
  std::mt19937 rng(seed);
  const int pitch = r.width + static_cast<int>(rng() % 30);
  std::vector<uint8_t> dst(static_cast<std::size_t>(pitch * r.height + 40));
  for (uint8_t& p : dst) p = static_cast<uint8_t>(rng());
  r.dst = dst.data() + 20;
  r.dst_pitch = pitch;
  loop(r, key);
  return dst;
}

void ExpectTurnMatchesPlain(void (*fast)(const zv::RotateCopy&, int)) {
  std::mt19937 rng(20261221);
  for (int k = 0; k < 3000; ++k) {
    const Turned t = RandomTurn(rng);
    const int key = k % 3 == 0 ? -1 : 200;
    const auto want = TurnOnce(t.r, k, zv::rotate_nearest, key);
    ASSERT_EQ(TurnOnce(t.r, k, fast, key), want)
        << "case " << k << ": box " << t.r.width << " x " << t.r.height << ", source "
        << t.r.src_width << " x " << t.r.src_height << ", steps " << t.r.du_dx << ", " << t.r.dv_dx;
  }
}

TEST(PixelLoopsTest, TurnOfEveryLevelMatchesThePlainLoop) {
  ForEachFastLoop([](const zv::PixelLoops& l) { return l.effect.rotate; }, ExpectTurnMatchesPlain);
}

// The loops that a level's own loops hand over to (far boxes, large
// sources) are held to the plain loop on their own too.
TEST(PixelLoopsTest, TurnBySpansMatchesThePlainLoop) {
  ExpectTurnMatchesPlain(zv::rotate_nearest_spans);
}

TEST(PixelLoopsTest, TurnAvx512LoopMatchesThePlainLoop) {
  if (zv::MachineLevel() < zv::CpuLevel::kAvx512) GTEST_SKIP() << "no AVX-512 on this CPU";
  ExpectTurnMatchesPlain(zv::rotate_nearest_avx512);
}

// The plain level is the plain loops; every level names itself, or the
// highest one below it that the CPU has.
TEST(CpuLevelTest, EachLevelRunsItsLoopsOrTheBestBelowIt) {
  const zv::PixelLoops& plain = zv::LoopsFor(zv::CpuLevel::kPlain);
  EXPECT_EQ(plain.level, zv::CpuLevel::kPlain);
  EXPECT_EQ(plain.blit.keyed, &zv::blit_keyed_plain);
  EXPECT_EQ(plain.blit.opaque, &zv::blit_opaque);
  EXPECT_EQ(plain.effect.mapped, &zv::blit_mapped);
  EXPECT_EQ(plain.effect.blended, &zv::blit_blended);
  EXPECT_EQ(plain.effect.rotate, &zv::rotate_nearest);
  EXPECT_EQ(plain.present.whole[0], &zv::present_indexed_to_xrgb);
  for (int i = 0; i < zv::kCpuLevelCount; ++i) {
    const auto level = static_cast<zv::CpuLevel>(i);
    const zv::CpuLevel got = zv::LoopsFor(level).level;
    EXPECT_EQ(got, std::min(level, zv::MachineLevel())) << zv::LevelName(level);
    zv::CpuLevel named;
    ASSERT_TRUE(zv::LevelByName(zv::LevelName(level), named));
    EXPECT_EQ(named, level);
  }
  // Every x86-64 has 16-byte vectors.
  EXPECT_GE(zv::MachineLevel(), zv::CpuLevel::kVector);
  std::printf("this CPU's level: %s\n", zv::LevelName(zv::MachineLevel()));
}

TEST(CpuLevelTest, SwitchesCapTheLevelAndIgnoreWhatNamesNone) {
  const zv::CpuLevel best = zv::MachineLevel();
  struct Switches {
    const char* cpu;
    bool plain_pixels;
    zv::CpuLevel want;
    bool warned;
  };
  const Switches cases[] = {
      {nullptr, false, best, false},
      {"", false, best, false},
      {"plain", false, zv::CpuLevel::kPlain, false},
      {"sse2", false, zv::CpuLevel::kVector, false},
      {"avx2", false, std::min(best, zv::CpuLevel::kAvx2), false},
      {"avx512", false, std::min(best, zv::CpuLevel::kAvx512), false},
      {"vbmi", false, best, false},                 // the highest level: the best this CPU has
      {"vbmi", true, zv::CpuLevel::kPlain, false},  // ZELV_PLAIN_PIXELS wins
      {nullptr, true, zv::CpuLevel::kPlain, false},
      {"AVX2", false, best, true},
      {"avx3", false, best, true},
      {"plain ", false, best, true},
      {"junk", true, zv::CpuLevel::kPlain, false},
  };
  for (const Switches& c : cases) {
    std::string warning = "stale";
    EXPECT_EQ(zv::LevelFromSwitches(c.cpu, c.plain_pixels, warning), c.want)
        << (c.cpu ? c.cpu : "(unset)") << " plain " << c.plain_pixels;
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
    if (c.warned) {
      EXPECT_NE(warning.find(c.cpu), std::string::npos) << warning;
    }
  }
}

// The levels above plain that the library runs on this CPU (0 plain ... 4
// vbmi), as ZVTestSetCpuLevel reports them.
std::vector<int32_t> LibraryFastLevels() {
  std::vector<int32_t> levels;
  for (int32_t level = 1; level <= 4; ++level) {
    if (ZVTestSetCpuLevel(level) == level) levels.push_back(level);
  }
  return levels;
}

// Runs `count` random blits from surface 1 onto surface 2 through the
// library, with the loops of CPU level `level`, and returns surface 2
// after each.
std::vector<std::vector<uint8_t>> RandomBlits(int32_t level, uint32_t seed, int count) {
  using zelv_test::Paint;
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
    states.push_back(zelv_test::Pixels(2));
  }
  return states;
}

using LibraryLevelsTest = zelv_test::Headless;

TEST_F(LibraryLevelsTest, BlitsOfEveryLevelMatchThePlainLevelOnRandomRectangles) {
  for (const int32_t level : LibraryFastLevels()) {
    for (uint32_t seed : {1u, 2u, 3u, 20261212u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
      const auto plain = RandomBlits(0, seed, 200);
      const auto fast = RandomBlits(level, seed, 200);
      ASSERT_EQ(plain.size(), fast.size());
      for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], fast[i]) << "blit " << i;
    }
  }
}

TEST_F(LibraryLevelsTest, LevelsOutsideTheRangeAreRefused) {
  for (const int32_t level : {-1, 5, 1000})
    EXPECT_EQ(ZVTestSetCpuLevel(level), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVTestSetCpuLevel(0), 0);
}

}  // namespace
