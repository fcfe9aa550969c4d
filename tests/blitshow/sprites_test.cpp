// The sprite field: scatter arithmetic, edge rules and the blits of a frame,
// seen through the recording stand-in of the graphics library.
// SPDX-License-Identifier: Zlib
#include "sprites.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "recorder.h"
#include "sh_clock.h"

namespace {

// A random source that plays back a fixed list, for exact expectations.
std::vector<float> g_draws;
size_t g_next = 0;
float Playback() {
  const float r = g_draws.empty() ? 0.0f : g_draws[g_next % g_draws.size()];
  ++g_next;
  return r;
}
void PlayBack(std::vector<float> draws) {
  g_draws = std::move(draws);
  g_next = 0;
}

constexpr float kLargestDraw = 1.0f - 1.0f / 16777216.0f;  // 1 - 2^-24

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override { rec::Reset(); }

  // Every sprite parked where no edge is near, so only sprite 0 matters.
  static SpriteField Parked() {
    SpriteField f;
    f.SpriteX.fill(100.0f);
    f.SpriteY.fill(100.0f);
    return f;
  }
};

TEST_F(SpritesTest, ScatterPutsAllAtTheStartPointAndDrawsSpeedThenAngle) {
  SpriteField f;
  PlayBack({0.0f, 0.25f});  // speed 3; a quarter turn: straight down
  ScatterSpritesLoad(f, Playback);
  EXPECT_EQ(g_next, 600u);
  for (int i = 0; i < kSpriteCount; ++i) {
    EXPECT_EQ(f.SpriteX[i], 304.0f);
    EXPECT_EQ(f.SpriteY[i], 228.0f);
    EXPECT_NEAR(f.SpriteDX[i], 0.0f, 1e-6);
    EXPECT_NEAR(f.SpriteDY[i], 3.0f, 1e-6);
  }

  PlayBack({0.5f, 0.0f});  // speed 5.5, angle 0: straight right
  ScatterSpritesKeyC(f, Playback);
  EXPECT_EQ(g_next, 600u);
  for (int i = 0; i < kSpriteCount; ++i) {
    EXPECT_EQ(f.SpriteX[i], 304.0f);
    EXPECT_EQ(f.SpriteY[i], 224.0f);
    EXPECT_EQ(f.SpriteDX[i], 5.5f);
    EXPECT_EQ(f.SpriteDY[i], 0.0f);
  }
}

TEST_F(SpritesTest, SpeedsLieFromThreeUpToButNotIncludingEight) {
  SpriteField f;
  PlayBack({0.0f, 0.0f, kLargestDraw, 0.0f});
  ScatterSpritesLoad(f, Playback);
  EXPECT_EQ(f.SpriteDX[0], 3.0f);
  EXPECT_LT(f.SpriteDX[1], 8.0f);
  EXPECT_GT(f.SpriteDX[1], 7.99999f);

  sh::RandomizeWith(2024);
  ScatterSpritesLoad(f, sh::Rnd);
  for (int i = 0; i < kSpriteCount; ++i) {
    const double speed = std::hypot(double(f.SpriteDX[i]), double(f.SpriteDY[i]));
    EXPECT_GE(speed, 3.0 - 1e-5) << i;
    EXPECT_LT(speed, 8.0) << i;
  }
}

// A draw near 1 turns almost a full circle, where the sine is tiny and shows
// every detail of the arithmetic: the factor 1130.973352326 / 180 (not 2 pi),
// the angle kept as a double at load and rounded to float on key C, and one
// rounding of the double product to float.
TEST_F(SpritesTest, AngleArithmeticAsWritten) {
  const float r2 = 1.0f - 8.0f / 16777216.0f;
  const double factor = 1130.973352326 / 180.0;
  const double angle = double(r2) * factor;
  const float want_load = static_cast<float>(std::sin(angle) * 3.0);
  const float want_keyc = static_cast<float>(std::sin(double(float(angle))) * 3.0);
  // The alternatives really differ here, so the test tells them apart.
  ASSERT_NE(want_load, want_keyc);
  ASSERT_NE(want_load, static_cast<float>(std::sin(double(r2) * 2.0 * M_PI) * 3.0));
  ASSERT_NE(want_load, static_cast<float>(static_cast<float>(std::sin(angle)) * 3.0f));
  ASSERT_NE(want_load, static_cast<float>(std::sin(float(angle)) * 3.0f));

  SpriteField f;
  PlayBack({0.0f, r2});
  ScatterSpritesLoad(f, Playback);
  EXPECT_EQ(f.SpriteDY[0], want_load);
  EXPECT_EQ(f.SpriteDX[0], static_cast<float>(std::cos(angle) * 3.0));

  PlayBack({0.0f, r2});
  ScatterSpritesKeyC(f, Playback);
  EXPECT_EQ(f.SpriteDY[0], want_keyc);
}

// One frame of sprite 0 from a given position and speed.
struct EdgeCase {
  const char* what;
  int16_t big;
  float x, y, dx, dy;
  float want_x, want_y, want_dx, want_dy;
};

const EdgeCase kEdgeCases[] = {
    // Left and top: strict, no sign test at either size.
    {"lands on 0", 0, 1, 50, -1, 0, 0, 50, -1, 0},
    {"just past the left", 0, 1, 50, -2, 0, 3, 50, 2, 0},
    {"top lands on 0", 0, 50, 1, 0, -1, 50, 0, 0, -1},
    {"just past the top", 0, 50, 0.5f, 0, -1, 50, 1.5f, 0, 1},
    {"left at 64", -1, 0.5f, 50, -1, 0, 1.5f, 50, 1, 0},
    {"top at 64", -1, 50, 0.5f, 0, -1, 50, 1.5f, 0, 1},
    // Right and bottom at 32: strict, and no sign test.
    {"lands on 608", 0, 607, 50, 1, 0, 608, 50, 1, 0},
    {"just past 608", 0, 608, 50, 1, 0, 607, 50, -1, 0},
    {"beyond 608 moving left", 0, 620, 50, -1, 0, 621, 50, 1, 0},
    {"lands on 448", 0, 50, 447, 0, 1, 50, 448, 0, 1},
    {"just past 448", 0, 50, 448, 0, 1, 50, 447, 0, -1},
    {"beyond 448 moving up", 0, 50, 460, 0, -1, 50, 461, 0, 1},
    // Right and bottom at 64: strict, and only while moving outwards.
    {"lands on 576", -1, 575, 50, 1, 0, 576, 50, 1, 0},
    {"just past 576", -1, 576, 50, 1, 0, 575, 50, -1, 0},
    {"beyond 576 moving left", -1, 590, 50, -1, 0, 589, 50, -1, 0},
    {"lands on 416", -1, 50, 415, 0, 1, 50, 416, 0, 1},
    {"just past 416", -1, 50, 416, 0, 1, 50, 415, 0, -1},
    {"beyond 416 moving up", -1, 50, 430, 0, -2, 50, 428, 0, -2},
    {"any non-zero is big", 1, 590, 50, -1, 0, 589, 50, -1, 0},
    // Both axes in one frame.
    {"corner", 0, 1, 447, -2, 3, 3, 444, 2, -3},
};

TEST_F(SpritesTest, EdgeRules) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    rec::Clear();
    SpriteField f = Parked();
    f.SpriteX[0] = c.x;
    f.SpriteY[0] = c.y;
    f.SpriteDX[0] = c.dx;
    f.SpriteDY[0] = c.dy;
    StepSprites(f, c.big);
    EXPECT_EQ(f.SpriteX[0], c.want_x);
    EXPECT_EQ(f.SpriteY[0], c.want_y);
    EXPECT_EQ(f.SpriteDX[0], c.want_dx);
    EXPECT_EQ(f.SpriteDY[0], c.want_dy);
    const auto blits = rec::Calls("ZVBitBlt");
    ASSERT_EQ(blits.size(), 300u);
    const int64_t s = c.big ? 64 : 32;
    EXPECT_EQ(blits[0].args, (std::vector<int64_t>{0, std::lrint(c.want_x), std::lrint(c.want_y), s,
                                                   s, c.big ? 2 : 1, 0, 0, 0}));
  }
}

TEST_F(SpritesTest, BeyondTheBigLimitAfterZ) {
  // Moving right between 576 and 608: turned once, then left alone.
  SpriteField f = Parked();
  f.SpriteX[0] = 590;
  f.SpriteDX[0] = 3;
  StepSprites(f, 0);
  EXPECT_EQ(f.SpriteX[0], 593);  // fine at 32 pixels
  std::vector<float> xs;
  for (int frame = 0; frame < 6; ++frame) {
    StepSprites(f, -1);
    xs.push_back(f.SpriteX[0]);
  }
  EXPECT_EQ(xs, (std::vector<float>{590, 587, 584, 581, 578, 575}));

  // Moving left there: never turned.
  f = Parked();
  f.SpriteX[0] = 600;
  f.SpriteDX[0] = -3;
  xs.clear();
  for (int frame = 0; frame < 3; ++frame) {
    StepSprites(f, -1);
    xs.push_back(f.SpriteX[0]);
  }
  EXPECT_EQ(xs, (std::vector<float>{597, 594, 591}));

  // At 32 pixels a sprite beyond the limit is turned in every frame.
  f = Parked();
  f.SpriteX[0] = 620;
  f.SpriteDX[0] = -3;
  xs.clear();
  for (int frame = 0; frame < 3; ++frame) {
    StepSprites(f, 0);
    xs.push_back(f.SpriteX[0]);
  }
  EXPECT_EQ(xs, (std::vector<float>{623, 620, 623}));
}

TEST_F(SpritesTest, DrawnPositionRoundsHalfToEven) {
  const struct {
    float pos, want;
  } cases[] = {{304.5f, 304}, {305.5f, 306}, {2.5f, 2}, {3.5f, 4}, {10.25f, 10}, {10.75f, 11}};
  for (const auto& c : cases) {
    rec::Clear();
    SpriteField f = Parked();
    f.SpriteX[0] = c.pos - 0.5f;
    f.SpriteDX[0] = 0.5f;
    f.SpriteY[0] = c.pos - 0.5f;
    f.SpriteDY[0] = 0.5f;
    StepSprites(f, 0);
    const auto blits = rec::Calls("ZVBitBlt");
    ASSERT_FALSE(blits.empty());
    EXPECT_EQ(blits[0].args[1], c.want) << c.pos;
    EXPECT_EQ(blits[0].args[2], c.want) << c.pos;
  }
}

// Positions far beyond the screen never arise from a scatter, but a blit
// coordinate must still be a defined value rather than an undefined cast.
TEST_F(SpritesTest, PositionsBeyondThirtyTwoBitsAreHeldAtTheLimits) {
  SpriteField f = Parked();
  f.SpriteX[0] = 3e9f;
  f.SpriteY[0] = -3e9f;
  f.SpriteX[1] = std::nanf("");
  StepSprites(f, 0);
  const auto blits = rec::Calls("ZVBitBlt");
  ASSERT_EQ(blits.size(), 300u);
  EXPECT_EQ(blits[0].args[1], INT32_MAX);
  EXPECT_EQ(blits[0].args[2], INT32_MIN);
  EXPECT_EQ(blits[1].args[1], INT32_MIN);
}

TEST_F(SpritesTest, FirstFrameAfterScatterMovesOutwardsAndDrawsInOrder) {
  SpriteField f;
  sh::RandomizeWith(7);
  ScatterSpritesLoad(f, sh::Rnd);
  const SpriteField before = f;
  StepSprites(f, 0);
  const auto log = rec::Log();
  ASSERT_EQ(log.size(), 300u);
  for (int i = 0; i < kSpriteCount; ++i) {
    const float x = 304.0f + before.SpriteDX[i];
    const float y = 228.0f + before.SpriteDY[i];
    EXPECT_EQ(f.SpriteX[i], x);
    EXPECT_EQ(f.SpriteY[i], y);
    EXPECT_EQ(rec::ToString(log[i]), "ZVBitBlt(0, " + std::to_string(std::lrint(x)) + ", " +
                                         std::to_string(std::lrint(y)) + ", 32, 32, 1, 0, 0, 0)")
        << i;
  }
}

TEST_F(SpritesTest, LaterSpritesAreDrawnLater) {
  SpriteField f = Parked();
  for (int i = 0; i < kSpriteCount; ++i) f.SpriteX[i] = static_cast<float>(i);
  StepSprites(f, -1);
  const auto blits = rec::Calls("ZVBitBlt");
  ASSERT_EQ(blits.size(), 300u);
  for (int i = 0; i < kSpriteCount; ++i) {
    EXPECT_EQ(blits[i].args[1], i);
    EXPECT_EQ(blits[i].args[3], 64);
    EXPECT_EQ(blits[i].args[5], 2);
  }
}

TEST_F(SpritesTest, GeneratorStaysBelowOne) {
  for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 123456789u}) {
    sh::RandomizeWith(seed);
    for (int n = 0; n < 200000; ++n) {
      const float r = sh::Rnd();
      ASSERT_GE(r, 0.0f);
      ASSERT_LT(r, 1.0f);
      ASSERT_EQ(r * 16777216.0f, std::floor(r * 16777216.0f));  // 24 bits
    }
  }
}

}  // namespace
