// The effect blits, pixel by pixel: the prepared state and its refusals,
// index-table, half and additive copies against a per-pixel model (the
// colour tables, whole, against a brute-force nearest-colour search), tables
// that follow the palette, and turned copies against exact quarter turns, a
// hand-drawn diamond and a floating-point model.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::ClipCase;
using zelv_test::Headless;
using zelv_test::kKey;
using zelv_test::kSrcH;
using zelv_test::kSrcW;
using zelv_test::Paint;
using zelv_test::Pixels;
using zelv_test::Rect;
using zelv_test::SourcePixel;

// Effects drawn on surface 2 from surface 1, prepared for surface 2.
class EffectsTest : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    ASSERT_EQ(ZVCreateSurface(2, kDstW, kDstH), ZV_OK);
    ASSERT_EQ(ZVEffectPrepare(2), ZV_OK);
  }
  static constexpr int kDstW = 20, kDstH = 12;
};

// The blit tests' source, keyed.
void MakeKeyedSource(int32_t n) {
  zelv_test::MakeSource(n);
  ASSERT_EQ(ZVSetColorKey(n, kKey), ZV_OK);
}

using Mix = std::function<uint8_t(uint8_t source, uint8_t destination)>;

std::vector<ZVPaletteEntry> Palette() {
  std::vector<ZVPaletteEntry> p(256);
  EXPECT_EQ(ZVGetPaletteEntries(p.data(), 0, 256), 256);
  return p;
}

// The nearest entry found the slow way: every entry, lowest index on a tie.
uint8_t Nearest(const std::vector<ZVPaletteEntry>& p, int r, int g, int b) {
  int best = 0;
  long best_distance = LONG_MAX;
  for (int i = 0; i < 256; ++i) {
    const long distance = (p[i].red - r) * (p[i].red - r) + (p[i].green - g) * (p[i].green - g) +
                          (p[i].blue - b) * (p[i].blue - b);
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return static_cast<uint8_t>(best);
}

Mix HalfModel(const std::vector<ZVPaletteEntry>& p) {
  return [p](uint8_t s, uint8_t d) {
    return Nearest(p, (p[s].red + p[d].red) / 2, (p[s].green + p[d].green) / 2,
                   (p[s].blue + p[d].blue) / 2);
  };
}

Mix AddModel(const std::vector<ZVPaletteEntry>& p) {
  return [p](uint8_t s, uint8_t d) {
    return Nearest(p, std::min(p[s].red + p[d].red, 255), std::min(p[s].green + p[d].green, 255),
                   std::min(p[s].blue + p[d].blue, 255));
  };
}

// A table that sends index i to 255 - i.
std::vector<uint8_t> Reversed() {
  std::vector<uint8_t> t(256);
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
  return t;
}

TEST_F(EffectsTest, RectangleEffectsAreClippedAndSkipKeyedPixels) {
  MakeKeyedSource(1);
  const std::vector<uint8_t> table = Reversed();
  const std::vector<ZVPaletteEntry> palette = Palette();
  struct Effect {
    const char* what;
    std::function<int32_t(const ClipCase&)> call;
    Mix mix;
  };
  const Effect effects[] = {
      {"table",
       [&](const ClipCase& c) {
         return ZVEffectTableBlt(2, c.x, c.y, c.w, c.h, 1, c.sx, c.sy, table.data());
       },
       [&](uint8_t s, uint8_t) { return table[s]; }},
      {"half",
       [](const ClipCase& c) { return ZVEffectHalfBlt(2, c.x, c.y, c.w, c.h, 1, c.sx, c.sy); },
       HalfModel(palette)},
      {"add",
       [](const ClipCase& c) { return ZVEffectAddBlt(2, c.x, c.y, c.w, c.h, 1, c.sx, c.sy); },
       AddModel(palette)},
  };
  for (const Effect& e : effects) {
    for (const ClipCase& c : zelv_test::kClipCases) {
      SCOPED_TRACE(std::string(e.what) + ": " + c.what);
      // A destination of many colours, so that blending shows its pairs.
      Paint(2, [](int x, int y) { return (x * 37 + y * 91) % 256; });
      const std::vector<uint8_t> before = Pixels(2);
      if (c.set) {
        ASSERT_EQ(ZVSetClipRect(2, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom), ZV_OK);
      } else {
        ASSERT_EQ(ZVResetClipRect(2), ZV_OK);
      }
      const Rect clip = c.set ? c.clip : Rect{0, 0, kDstW, kDstH};
      EXPECT_EQ(e.call(c), ZV_OK);
      EXPECT_EQ(Pixels(2), zelv_test::RectModel(before, kDstW, kDstH, clip, c.x, c.y, c.w, c.h,
                                                c.sx, c.sy, true, e.mix));
    }
  }
}

TEST_F(EffectsTest, HalfAndAddTakeTheNearestEntryToTheMixedColour) {
  // Default palette. Source row over destination row, one pair per column.
  ASSERT_EQ(ZVCreateSurface(1, 6, 1), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 6, 1), ZV_OK);
  const std::vector<uint8_t> src = {9, 15, 15, 12, 1, 8};
  const std::vector<uint8_t> dst = {10, 0, 9, 12, 2, 8};
  Paint(1, [&](int x, int) { return src[x]; });
  Paint(2, [&](int x, int) { return dst[x]; });
  ASSERT_EQ(ZVEffectHalfBlt(2, 0, 0, 6, 1, 1, 0, 0), ZV_OK);
  // red + lime: (127, 127, 0), olive 3; white + black: grey 127, 8 before
  // the equal grey 244; white + red: (255, 127, 127), cube entry 210
  // (255, 102, 102); blue with itself: 12, not the equal cube entry 21;
  // maroon + green: (64, 64, 0), cube 58 (51, 51, 0); grey 8 with itself.
  EXPECT_EQ(Pixels(2), (std::vector<uint8_t>{3, 8, 210, 12, 58, 8}));

  Paint(2, [&](int x, int) { return dst[x]; });
  ASSERT_EQ(ZVEffectAddBlt(2, 0, 0, 6, 1, 1, 0, 0), ZV_OK);
  // red + lime: yellow 11; white + anything: white 15; blue + blue stays
  // 12; maroon + green: (128, 128, 0), olive 3; grey 128 twice: 256 is
  // held at 255, white 15.
  EXPECT_EQ(Pixels(2), (std::vector<uint8_t>{11, 15, 15, 12, 3, 15}));
}

TEST_F(EffectsTest, ColourTablesFollowEveryChangeOfThePalette) {
  ASSERT_EQ(ZVCreateSurface(1, 1, 1), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 1, 1), ZV_OK);
  const auto half_of_red_and_lime = [] {
    Paint(1, [](int, int) { return 9; });
    Paint(2, [](int, int) { return 10; });
    EXPECT_EQ(ZVEffectHalfBlt(2, 0, 0, 1, 1, 1, 0, 0), ZV_OK);
    return Pixels(2)[0];
  };
  ASSERT_EQ(half_of_red_and_lime(), 3);  // olive
  const ZVPaletteEntry dark{0, 0, 1, 0};
  ASSERT_EQ(ZVSetPaletteEntries(&dark, 3, 1), 1);
  const uint8_t after_set = half_of_red_and_lime();
  EXPECT_NE(after_set, 3);
  EXPECT_EQ(after_set, HalfModel(Palette())(9, 10));
  ZVGetPalettePtr()[after_set] = dark;  // written behind the library's back
  const uint8_t after_write = half_of_red_and_lime();
  EXPECT_NE(after_write, after_set);
  EXPECT_EQ(after_write, HalfModel(Palette())(9, 10));

  // Random palettes and pairs against the slow search, both tables.
  std::mt19937 rng(12);
  std::vector<ZVPaletteEntry> p(256);
  for (auto& e : p) e = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
  ASSERT_EQ(ZVSetPaletteEntries(p.data(), 0, 256), 256);
  ASSERT_EQ(ZVCreateSurface(1, 64, 64), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 64, 64), ZV_OK);
  std::vector<uint8_t> s(64 * 64), d(64 * 64);
  for (auto& v : s) v = uint8_t(rng());
  for (auto& v : d) v = uint8_t(rng());
  const Mix half = HalfModel(p), add = AddModel(p);
  std::vector<uint8_t> want_half(64 * 64), want_add(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) {
    want_half[i] = half(s[i], d[i]);
    want_add[i] = add(s[i], d[i]);
  }
  Paint(1, [&](int x, int y) { return s[y * 64 + x]; });
  Paint(2, [&](int x, int y) { return d[y * 64 + x]; });
  ASSERT_EQ(ZVEffectHalfBlt(2, 0, 0, 64, 64, 1, 0, 0), ZV_OK);
  EXPECT_EQ(Pixels(2), want_half);
  Paint(2, [&](int x, int y) { return d[y * 64 + x]; });
  ASSERT_EQ(ZVEffectAddBlt(2, 0, 0, 64, 64, 1, 0, 0), ZV_OK);
  EXPECT_EQ(Pixels(2), want_add);
}

// Every pair of both tables against the slow search, under palettes that
// test the table build's shortcuts: random, a few colours repeated (ties,
// where the lowest index wins), a grey ramp, and one where every sum is
// held at 255. The source's column is s, the destination's row d, so the
// 256 x 256 blit shows the whole table. The palette changes while nothing
// is prepared, so the tables built under one palette must not serve the next.
TEST_F(EffectsTest, WholeTablesMatchTheSlowSearchUnderManyPalettes) {
  std::mt19937 rng(31);
  const auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
  std::vector<std::vector<ZVPaletteEntry>> palettes;
  std::vector<ZVPaletteEntry> p(256);
  for (auto& e : p) e = {byte(), byte(), byte(), 0};
  palettes.push_back(p);
  std::vector<ZVPaletteEntry> few(256);
  for (auto& e : few) e = p[rng() % 6];
  palettes.push_back(few);
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<uint8_t>(i / 2 * 2);
    p[i] = {g, g, g, 0};
  }
  palettes.push_back(p);
  for (auto& e : p) e = {uint8_t(byte() | 0x80), uint8_t(byte() | 0x80), uint8_t(byte() | 0x80), 0};
  palettes.push_back(p);

  ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 256, 256), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 256, 256), ZV_OK);
  Paint(1, [](int x, int) { return x; });
  for (std::size_t k = 0; k < palettes.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(ZVSetPaletteEntries(palettes[k].data(), 0, 256), 256);
    const Mix half = HalfModel(palettes[k]), add = AddModel(palettes[k]);
    std::vector<uint8_t> want_half(256 * 256), want_add(256 * 256);
    for (int d = 0; d < 256; ++d) {
      for (int s = 0; s < 256; ++s) {
        want_half[d * 256 + s] = half(static_cast<uint8_t>(s), static_cast<uint8_t>(d));
        want_add[d * 256 + s] = add(static_cast<uint8_t>(s), static_cast<uint8_t>(d));
      }
    }
    ASSERT_EQ(ZVEffectPrepare(2), ZV_OK);
    Paint(2, [](int, int y) { return y; });
    ASSERT_EQ(ZVEffectHalfBlt(2, 0, 0, 256, 256, 1, 0, 0), ZV_OK);
    EXPECT_EQ(Pixels(2), want_half);
    Paint(2, [](int, int y) { return y; });
    ASSERT_EQ(ZVEffectAddBlt(2, 0, 0, 256, 256, 1, 0, 0), ZV_OK);
    EXPECT_EQ(Pixels(2), want_add);
    ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  }
}

TEST_F(EffectsTest, EffectWithinOneSurfaceReadsTheOldPixels) {
  ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 12, 8), ZV_OK);
  ASSERT_EQ(ZVEffectPrepare(1), ZV_OK);
  const std::vector<uint8_t> table = Reversed();
  for (const int dx : {-2, 2}) {
    SCOPED_TRACE(dx);
    Paint(1, [](int x, int y) { return 1 + x + 12 * y; });
    std::vector<uint8_t> want = Pixels(1);
    const std::vector<uint8_t> before = want;
    for (int y = 1; y < 5; ++y) {
      for (int x = 3; x < 9; ++x) want[(y + 1) * 12 + x + dx] = table[before[y * 12 + x]];
    }
    ASSERT_EQ(ZVEffectTableBlt(1, 3 + dx, 2, 6, 4, 1, 3, 1, table.data()), ZV_OK);
    EXPECT_EQ(Pixels(1), want);
  }
}

// Surface 1 of n x n distinct indices, a key on one pixel.
void MakeSquare(int n) {
  ASSERT_EQ(ZVCreateSurface(1, n, n), ZV_OK);
  Paint(1, [](int x, int y) { return 30 + x + 10 * y; });
  ASSERT_EQ(ZVSetColorKey(1, 30 + 1 + 10 * 2), ZV_OK);  // pixel (1, 2)
}

TEST_F(EffectsTest, QuarterTurnsOfASquareAreExact) {
  struct Turn {
    int angle;
    // Source pixel that lands on (i, j) of the square's place.
    int (*u)(int n, int i, int j);
    int (*v)(int n, int i, int j);
  };
  const Turn turns[] = {
      {0, [](int, int i, int) { return i; }, [](int, int, int j) { return j; }},
      {360, [](int, int i, int) { return i; }, [](int, int, int j) { return j; }},
      {90, [](int, int, int j) { return j; }, [](int n, int i, int) { return n - 1 - i; }},
      {-270, [](int, int, int j) { return j; }, [](int n, int i, int) { return n - 1 - i; }},
      {180, [](int n, int i, int) { return n - 1 - i; },
       [](int n, int, int j) { return n - 1 - j; }},
      {270, [](int n, int, int j) { return n - 1 - j; }, [](int, int i, int) { return i; }},
      {-90, [](int n, int, int j) { return n - 1 - j; }, [](int, int i, int) { return i; }},
      {450, [](int, int, int j) { return j; }, [](int n, int i, int) { return n - 1 - i; }},
  };
  for (const int n : {4, 5}) {
    MakeSquare(n);
    for (const Turn& t : turns) {
      SCOPED_TRACE(testing::Message() << n << " x " << n << " by " << t.angle);
      ASSERT_EQ(ZVFillMemory(2, 1), ZV_OK);
      ASSERT_EQ(ZVEffectRotateBlt(2, 3, 4, 1, 0, 0, n, n, t.angle), ZV_OK);
      std::vector<uint8_t> want(kDstW * kDstH, 1);
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const int u = t.u(n, i, j), v = t.v(n, i, j);
          if (u == 1 && v == 2) continue;  // keyed
          want[(4 + j) * kDstW + 3 + i] = static_cast<uint8_t>(30 + u + 10 * v);
        }
      }
      EXPECT_EQ(Pixels(2), want);
    }
  }
}

TEST_F(EffectsTest, TurnedPictureReachesBeyondItsRectangle) {
  // A 3 x 1 bar turned a quarter stands 1 x 3 on the same centre, its left
  // end on top.
  ASSERT_EQ(ZVCreateSurface(1, 3, 1), ZV_OK);
  Paint(1, [](int x, int) { return 50 + x; });
  ASSERT_EQ(ZVEffectRotateBlt(2, 5, 5, 1, 0, 0, 3, 1, 90), ZV_OK);
  std::vector<uint8_t> want(kDstW * kDstH, 0);
  want[4 * kDstW + 6] = 50;
  want[5 * kDstW + 6] = 51;
  want[6 * kDstW + 6] = 52;
  EXPECT_EQ(Pixels(2), want);

  // A 5 x 5 square turned by 45 degrees is a diamond: pixel centres at
  // most 3 steps (|dx| + |dy|) from the centre pixel, two rows and columns
  // beyond the square on each side.
  ASSERT_EQ(ZVCreateSurface(1, 5, 5), ZV_OK);
  Paint(1, [](int, int) { return 60; });
  ASSERT_EQ(ZVFillMemory(2, 0), ZV_OK);
  ASSERT_EQ(ZVEffectRotateBlt(2, 7, 3, 1, 0, 0, 5, 5, 45), ZV_OK);
  const std::vector<uint8_t> got = Pixels(2);
  for (int y = 0; y < kDstH; ++y) {
    for (int x = 0; x < kDstW; ++x) {
      const bool inside = std::abs(x - 9) + std::abs(y - 5) <= 3;
      ASSERT_EQ(got[y * kDstW + x], inside ? 60 : 0) << x << "," << y;
    }
  }
}

// What a turned blit from the 7 x 5 source must leave on a destination of
// zeros, worked out in floating point.
std::vector<uint8_t> TurnModel(Rect clip, int x, int y, int sx, int sy, int w, int h, int angle) {
  const double a = angle * std::numbers::pi / 180;
  std::vector<uint8_t> out(20 * 12, 0);
  for (int py = 0; py < 12; ++py) {
    for (int px = 0; px < 20; ++px) {
      if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
      const double dx = px + 0.5 - (x + w / 2.0), dy = py + 0.5 - (y + h / 2.0);
      const int u =
          static_cast<int>(std::floor(sx + w / 2.0 + dx * std::cos(a) + dy * std::sin(a)));
      const int v =
          static_cast<int>(std::floor(sy + h / 2.0 - dx * std::sin(a) + dy * std::cos(a)));
      if (u < sx || u >= sx + w || v < sy || v >= sy + h) continue;
      if (u < 0 || u >= kSrcW || v < 0 || v >= kSrcH) continue;
      if (SourcePixel(u, v) == kKey) continue;
      out[py * 20 + px] = SourcePixel(u, v);
    }
  }
  return out;
}

TEST_F(EffectsTest, TurnsByAnyAngleMatchAFloatingPointModel) {
  struct Case {
    int angle;
    Rect clip;
    int x, y, sx, sy, w, h;
  };
  // Angles such as 60 degrees put sample points exactly on pixel edges,
  // where the model's rounding rather than the rule would decide; these
  // keep every sample clear of an edge.
  const Case cases[] = {
      {33, {0, 0, 20, 12}, 6, 3, 0, 0, 7, 5},     // whole
      {-50, {0, 0, 20, 12}, 6, 3, 0, 0, 7, 5},    // anticlockwise
      {135, {0, 0, 20, 12}, 6, 3, 0, 0, 7, 5},    // past a quarter
      {200, {0, 0, 20, 12}, 6, 3, 1, 1, 5, 3},    // part of the source
      {17, {8, 2, 13, 9}, 6, 3, 0, 0, 7, 5},      // clip rectangle
      {-35, {0, 0, 20, 12}, -3, -2, 0, 0, 7, 5},  // off the top left
      {100, {0, 0, 20, 12}, 15, 8, 0, 0, 7, 5},   // off the bottom right
      {25, {0, 0, 20, 12}, 6, 3, -2, -1, 9, 7},   // source rectangle past the source
  };
  MakeKeyedSource(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.x << "," << c.y);
    ASSERT_EQ(ZVFillMemory(2, 0), ZV_OK);
    ASSERT_EQ(ZVSetClipRect(2, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom), ZV_OK);
    ASSERT_EQ(ZVEffectRotateBlt(2, c.x, c.y, 1, c.sx, c.sy, c.w, c.h, c.angle), ZV_OK);
    EXPECT_EQ(Pixels(2), TurnModel(c.clip, c.x, c.y, c.sx, c.sy, c.w, c.h, c.angle));
  }
}

TEST_F(EffectsTest, TurnWithinOneSurfaceReadsTheOldPixels) {
  ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 8, 8), ZV_OK);
  ASSERT_EQ(ZVEffectPrepare(1), ZV_OK);
  Paint(1, [](int x, int y) { return 1 + x + 8 * y; });
  const std::vector<uint8_t> before = Pixels(1);
  std::vector<uint8_t> want = before;
  // The 4 x 4 square at (1, 1) turned a half onto (3, 2): overlapping.
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) want[(2 + j) * 8 + 3 + i] = before[(1 + 3 - j) * 8 + 1 + 3 - i];
  }
  ASSERT_EQ(ZVEffectRotateBlt(1, 3, 2, 1, 1, 1, 4, 4, 180), ZV_OK);
  EXPECT_EQ(Pixels(1), want);
}

TEST_F(EffectsTest, ExtremeCoordinatesNeitherCrashNorDraw) {
  MakeKeyedSource(1);
  const int32_t big = INT32_MAX, small = INT32_MIN;
  const std::vector<uint8_t> table = Reversed();
  for (const int angle : {0, 45, 90, 179, big, small}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(ZVEffectRotateBlt(2, big, big, 1, 0, 0, big, big, angle), ZV_OK);
    EXPECT_EQ(ZVEffectRotateBlt(2, small, small, 1, small, small, big, big, angle), ZV_OK);
    EXPECT_EQ(ZVEffectRotateBlt(2, big, small, 1, big, small, 7, 5, angle), ZV_OK);
  }
  EXPECT_EQ(ZVEffectTableBlt(2, small, small, big, big, 1, small, small, table.data()), ZV_OK);
  EXPECT_EQ(ZVEffectHalfBlt(2, big, big, big, big, 1, 0, 0), ZV_OK);
  EXPECT_EQ(ZVEffectAddBlt(2, 0, 0, big, big, 1, big, big), ZV_OK);
  EXPECT_EQ(Pixels(2), std::vector<uint8_t>(kDstW * kDstH, 0));
  // A huge rectangle centred on the surface covers it with the source where
  // the source reaches: nothing beyond the source surface is read.
  EXPECT_EQ(ZVEffectRotateBlt(2, small / 2, small / 2, 1, small / 2, small / 2, big, big, 0),
            ZV_OK);
}

TEST_F(EffectsTest, PreparedStateAndBadArgumentsAreRefusedAndChangeNothing) {
  MakeKeyedSource(1);
  ASSERT_EQ(ZVCreateSurface(3, kDstW, kDstH), ZV_OK);
  Paint(2, [](int x, int y) { return x + y; });
  const std::vector<uint8_t> two = Pixels(2);
  const std::vector<uint8_t> table = Reversed();
  const uint8_t* t = table.data();
  struct Case {
    std::string what;
    std::function<int32_t()> call;
    int32_t want;
  };
  std::vector<Case> cases = {
      {"prepare twice", [] { return ZVEffectPrepare(2); }, ZV_ERR_BUSY},
      {"table blit without a table",
       [] { return ZVEffectTableBlt(2, 0, 0, 7, 5, 1, 0, 0, nullptr); }, ZV_ERR_BAD_ARGUMENT},
      {"table blit width -1", [t] { return ZVEffectTableBlt(2, 0, 0, -1, 5, 1, 0, 0, t); },
       ZV_ERR_BAD_ARGUMENT},
      {"half blit height -1", [] { return ZVEffectHalfBlt(2, 0, 0, 7, -1, 1, 0, 0); },
       ZV_ERR_BAD_ARGUMENT},
      {"add blit width INT32_MIN", [] { return ZVEffectAddBlt(2, 0, 0, INT32_MIN, 5, 1, 0, 0); },
       ZV_ERR_BAD_ARGUMENT},
      {"turn width -1", [] { return ZVEffectRotateBlt(2, 0, 0, 1, 0, 0, -1, 5, 0); },
       ZV_ERR_BAD_ARGUMENT},
      {"turn height -1", [] { return ZVEffectRotateBlt(2, 0, 0, 1, 0, 0, 7, -1, 0); },
       ZV_ERR_BAD_ARGUMENT},
  };
  for (const int32_t n : {-1, 256, INT32_MIN, 9}) {
    const std::string at = " " + std::to_string(n);
    cases.push_back({"table blit from" + at,
                     [n, t] { return ZVEffectTableBlt(2, 0, 0, 7, 5, n, 0, 0, t); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"half blit from" + at, [n] { return ZVEffectHalfBlt(2, 0, 0, 7, 5, n, 0, 0); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"add blit from" + at, [n] { return ZVEffectAddBlt(2, 0, 0, 7, 5, n, 0, 0); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"turn from" + at, [n] { return ZVEffectRotateBlt(2, 0, 0, n, 0, 0, 7, 5, 0); },
                     ZV_ERR_BAD_SURFACE});
  }
  // Surface 3 exists but is not the prepared one.
  for (const int32_t n : {3, 0, 1, -1, 9}) {
    const std::string at = " " + std::to_string(n);
    cases.push_back({"table blit onto" + at,
                     [n, t] { return ZVEffectTableBlt(n, 0, 0, 7, 5, 1, 0, 0, t); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"half blit onto" + at, [n] { return ZVEffectHalfBlt(n, 0, 0, 7, 5, 1, 0, 0); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"add blit onto" + at, [n] { return ZVEffectAddBlt(n, 0, 0, 7, 5, 1, 0, 0); },
                     ZV_ERR_BAD_SURFACE});
    cases.push_back({"turn onto" + at, [n] { return ZVEffectRotateBlt(n, 0, 0, 1, 0, 0, 7, 5, 0); },
                     ZV_ERR_BAD_SURFACE});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.want);
    EXPECT_EQ(Pixels(2), two);
  }

  // Ended: every effect blit is refused until prepared again.
  ASSERT_EQ(ZVEffectEnd(), ZV_OK);
  EXPECT_EQ(ZVEffectEnd(), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVEffectTableBlt(2, 0, 0, 7, 5, 1, 0, 0, t), ZV_ERR_NOT_PREPARED);
  EXPECT_EQ(ZVEffectHalfBlt(2, 0, 0, 7, 5, 1, 0, 0), ZV_ERR_NOT_PREPARED);
  EXPECT_EQ(ZVEffectAddBlt(2, 0, 0, 7, 5, 1, 0, 0), ZV_ERR_NOT_PREPARED);
  EXPECT_EQ(ZVEffectRotateBlt(2, 0, 0, 1, 0, 0, 7, 5, 0), ZV_ERR_NOT_PREPARED);
  EXPECT_EQ(Pixels(2), two);
  for (const int32_t n : {-1, 256, 9}) EXPECT_EQ(ZVEffectPrepare(n), ZV_ERR_BAD_SURFACE) << n;
  // Deleting the prepared surface leaves nothing to draw on.
  ASSERT_EQ(ZVEffectPrepare(3), ZV_OK);
  ASSERT_EQ(ZVDeleteSurface(3), ZV_OK);
  EXPECT_EQ(ZVEffectHalfBlt(3, 0, 0, 7, 5, 1, 0, 0), ZV_ERR_BAD_SURFACE);
  // A new start of the library has no effects prepared.
  ASSERT_EQ(ZVEnd(), ZV_OK);
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  EXPECT_EQ(ZVEffectRotateBlt(0, 0, 0, 0, 0, 0, 7, 5, 0), ZV_ERR_NOT_PREPARED);
}

}  // namespace
