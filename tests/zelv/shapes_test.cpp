// The shape routines (zelv/zv_shapes.cpp) against plain models: each shape
// drawn pixel by pixel by the textbook loop (Bresenham's line, the midpoint
// circle) or by testing every pixel of the surface, kept to the clip
// rectangle and the surface. Tables of edges, clips at each side, zero and
// negative sizes and shapes off the surface; random shapes beside them;
// coordinates at the ends of int32_t, which no model can walk, by what the
// pixels must be; and the errors with their details.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;
using zelv_test::Pixels;
using zelv_test::Rect;

constexpr int kW = 20, kH = 12;  // surface 1: odd sizes show off-by-ones
constexpr uint8_t kGround = 7;   // what lies under every shape
constexpr int32_t kInk = 200;    // what every shape draws

// The surface and clip rectangle a model draws on: pixels row after row.
struct Canvas {
  int w, h;
  Rect clip;  // already cut to the surface, as ZVSetClipRect leaves it
  std::vector<uint8_t> pixels;

  Canvas(int width, int height, Rect c) : w(width), h(height), clip(c) {
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, w);
    clip.bottom = std::min(clip.bottom, h);
    pixels.assign(static_cast<size_t>(w) * h, kGround);
  }
  void Plot(int64_t x, int64_t y) {
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
      pixels[static_cast<size_t>(y * w + x)] = kInk;
  }
  void Span(int64_t y, int64_t from, int64_t to) {
    for (int64_t x = from; x <= to; ++x) Plot(x, y);
  }
};

// The textbook line: the major axis steps every pixel, the minor one when
// the error term passes zero.
void ModelLine(Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int64_t x = x1, y = y1;
  if (dx >= dy) {
    int64_t d = 2 * dy - dx;
    for (int64_t i = 0; i <= dx; ++i, x += sx) {
      c.Plot(x, y);
      if (d > 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
    }
  } else {
    int64_t d = 2 * dx - dy;
    for (int64_t i = 0; i <= dy; ++i, y += sy) {
      c.Plot(x, y);
      if (d > 0) {
        x += sx;
        d -= 2 * dy;
      }
      d += 2 * dx;
    }
  }
}

// The textbook midpoint circle, its eight points a step or, filled, the
// four rows they span.
void ModelCircle(Canvas& c, int64_t cx, int64_t cy, int64_t r, bool filled) {
  int64_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    if (filled) {
      c.Span(cy + y, cx - x, cx + x);
      c.Span(cy - y, cx - x, cx + x);
      c.Span(cy + x, cx - y, cx + y);
      c.Span(cy - x, cx - y, cx + y);
    } else {
      for (int64_t sx : {-1, 1}) {
        for (int64_t sy : {-1, 1}) {
          c.Plot(cx + sx * x, cy + sy * y);
          c.Plot(cx + sx * y, cy + sy * x);
        }
      }
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Every pixel of the surface tested against the rectangle, in 64 bits: no
// size is too large for it.
void ModelRect(Canvas& c, int64_t x, int64_t y, int64_t w, int64_t h, bool filled) {
  for (int64_t py = 0; py < c.h; ++py) {
    for (int64_t px = 0; px < c.w; ++px) {
      if (px < x || px > x + w - 1 || py < y || py > y + h - 1) continue;
      if (filled || px == x || px == x + w - 1 || py == y || py == y + h - 1) c.Plot(px, py);
    }
  }
}

// Surface n cleared to kGround, with the clip rectangle `clip` when `set`.
Canvas Prepare(int32_t n, Rect clip, bool set) {
  int32_t w = 0, h = 0;
  EXPECT_NE(ZVGetSurfacePtr(n, &w, &h, nullptr), nullptr);
  EXPECT_EQ(ZVFillMemory(n, kGround), ZV_OK);
  if (set) {
    EXPECT_EQ(ZVSetClipRect(n, clip.left, clip.top, clip.right, clip.bottom), ZV_OK);
  } else {
    EXPECT_EQ(ZVResetClipRect(n), ZV_OK);
    clip = {0, 0, w, h};
  }
  return Canvas(w, h, clip);
}

// Where two pictures differ first, for a message.
std::string FirstDifference(const std::vector<uint8_t>& got, const Canvas& want) {
  if (got.size() != want.pixels.size()) return "sizes differ";
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want.pixels[i]) {
      return "first at (" + std::to_string(i % want.w) + ", " + std::to_string(i / want.w) +
             "): " + std::to_string(got[i]) + " instead of " + std::to_string(want.pixels[i]);
    }
  }
  return "";
}

class ShapesTest : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    ASSERT_EQ(ZVCreateSurface(1, kW, kH), ZV_OK);
  }
};

// Clip rectangles of surface 1 that every table runs under.
struct ClipChoice {
  const char* what;
  Rect clip;
  bool set;
};
constexpr ClipChoice kClips[] = {
    {"no clip", {}, false},
    {"clip inside", {3, 2, 15, 9}, true},
    {"clip partly off the surface", {-4, 5, 30, 40}, true},
    {"empty clip", {6, 0, 6, 12}, true},
};

struct LineCase {
  const char* what;
  int32_t x1, y1, x2, y2;
};
constexpr LineCase kLines[] = {
    {"one point", 4, 5, 4, 5},
    {"horizontal, left to right", 2, 3, 17, 3},
    {"horizontal, right to left", 17, 4, 2, 4},
    {"vertical, down", 5, 1, 5, 10},
    {"vertical, up", 6, 10, 6, 1},
    {"diagonal", 0, 0, 11, 11},
    {"anti-diagonal", 19, 0, 8, 11},
    {"shallow, ties at every other step", 1, 2, 9, 6},
    {"the same line drawn backwards", 9, 6, 1, 2},
    {"steep, ties", 3, 1, 7, 9},
    {"steep, backwards", 7, 9, 3, 1},
    {"off the left side", -9, 2, 8, 7},
    {"off the right side", 12, 1, 31, 10},
    {"off the top", 4, -13, 15, 6},
    {"off the bottom", 2, 5, 9, 25},
    {"through the surface, both ends off", -30, -7, 45, 20},
    {"far ends, shallow", -1000, -537, 1013, 611},
    {"far ends, steep", -301, -1500, 317, 1499},
    {"wholly left", -9, 0, -1, 11},
    {"wholly below", 0, 12, 19, 30},
    {"passes the corner without touching", -5, 4, 4, -5},
    {"touches the corner", -5, 5, 5, -5},
};

TEST_F(ShapesTest, LinesAgreeWithBresenhamsLoop) {
  for (const ClipChoice& clip : kClips) {
    for (const LineCase& c : kLines) {
      SCOPED_TRACE(std::string(clip.what) + ": " + c.what);
      Canvas want = Prepare(1, clip.clip, clip.set);
      ModelLine(want, c.x1, c.y1, c.x2, c.y2);
      ASSERT_EQ(ZVDrawLine(1, c.x1, c.y1, c.x2, c.y2, kInk), ZV_OK);
      EXPECT_EQ(FirstDifference(Pixels(1), want), "");
    }
  }
}

TEST_F(ShapesTest, RandomLinesAndCirclesAgreeWithTheModelsOnBothKindsOfSurface) {
  std::mt19937 random(25);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  ASSERT_EQ(ZVCreateSurface(2, 37, 29), ZV_OK);
  for (int32_t n : {0, 1, 2}) {
    for (int i = 0; i < 400; ++i) {
      const bool set = in(0, 1) == 1;
      const Rect clip{in(-5, 30), in(-5, 30), in(0, 60), in(0, 60)};
      Canvas want = Prepare(n, clip, set);
      const int span = want.w + 40;
      const int kind = in(0, 2);
      if (kind == 0) {
        const int x1 = in(-20, span), y1 = in(-20, span), x2 = in(-20, span), y2 = in(-20, span);
        SCOPED_TRACE("line " + std::to_string(x1) + "," + std::to_string(y1) + " " +
                     std::to_string(x2) + "," + std::to_string(y2));
        ModelLine(want, x1, y1, x2, y2);
        ASSERT_EQ(ZVDrawLine(n, x1, y1, x2, y2, kInk), ZV_OK);
      } else {
        const int x = in(-20, span), y = in(-20, span), r = in(0, 40);
        SCOPED_TRACE("circle " + std::to_string(x) + "," + std::to_string(y) + " r " +
                     std::to_string(r) + (kind == 2 ? " filled" : ""));
        ModelCircle(want, x, y, r, kind == 2);
        ASSERT_EQ(kind == 2 ? ZVFillCircle(n, x, y, r, kInk) : ZVDrawCircle(n, x, y, r, kInk),
                  ZV_OK);
      }
      ASSERT_EQ(FirstDifference(Pixels(n), want), "") << "surface " << n;
    }
  }
}

TEST_F(ShapesTest, LinesWithEndsAtTheLimitsOfInt32DrawOnlyWhatShows) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    int64_t (*y_at)(int64_t x);  // the one pixel of column x, or -1 for none
  };
  const Case cases[] = {
      {"the main diagonal", kMin, kMin, kMax, kMax, [](int64_t x) { return x; }},
      {"a row", kMin, 5, kMax, 5, [](int64_t) -> int64_t { return 5; }},
      // Slope 1/2 exactly: every other column is a tie, which goes to the
      // pixel nearer the start.
      {"half a slope, ties towards the start below", kMin, -(1 << 30), kMax - 1, (1 << 30) - 1,
       [](int64_t x) { return x >> 1; }},
      {"half a slope drawn backwards, ties above", kMax - 1, (1 << 30) - 1, kMin, -(1 << 30),
       [](int64_t x) { return (x + 1) >> 1; }},
      {"wholly off to the left", kMin, kMin, -1, kMax, [](int64_t) -> int64_t { return -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
    ASSERT_EQ(ZVDrawLine(1, c.x1, c.y1, c.x2, c.y2, kInk), ZV_OK);
    Canvas want(kW, kH, {0, 0, kW, kH});
    for (int64_t x = 0; x < kW; ++x) want.Plot(x, c.y_at(x));
    EXPECT_EQ(FirstDifference(Pixels(1), want), "");
  }
  // The steep case is the same with x and y swapped.
  ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
  ASSERT_EQ(ZVDrawLine(1, -(1 << 30), kMin, (1 << 30) - 1, kMax - 1, kInk), ZV_OK);
  Canvas want(kW, kH, {0, 0, kW, kH});
  for (int64_t y = 0; y < kH; ++y) want.Plot(y >> 1, y);
  EXPECT_EQ(FirstDifference(Pixels(1), want), "");
}

struct RectCase {
  const char* what;
  int32_t x, y, w, h;
};
constexpr RectCase kRects[] = {
    {"inside", 3, 2, 9, 6},
    {"one pixel", 5, 5, 1, 1},
    {"one row", 2, 7, 12, 1},
    {"one column", 8, 1, 1, 9},
    {"two by two", 4, 4, 2, 2},
    {"zero width", 3, 3, 0, 5},
    {"zero height", 3, 3, 5, 0},
    {"off the left", -4, 2, 9, 5},
    {"off the right", 15, 2, 9, 5},
    {"off the top", 2, -3, 5, 6},
    {"off the bottom", 2, 9, 5, 6},
    {"over the whole surface", -1, -1, 22, 14},
    {"wholly right", 20, 0, 5, 5},
    {"wholly above", 0, -5, 5, 5},
    {"from the far corner, ending at -2", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    {"ends just left of the surface", INT32_MIN, 0, INT32_MAX, 5},
    {"starts at the far right", INT32_MAX, 0, INT32_MAX, 5},
    {"wide from inside", 4, 3, INT32_MAX, INT32_MAX},
};

TEST_F(ShapesTest, RectanglesAndTheirOutlinesAgreeWithTheModel) {
  for (const bool filled : {false, true}) {
    for (const ClipChoice& clip : kClips) {
      for (const RectCase& c : kRects) {
        SCOPED_TRACE(std::string(filled ? "filled, " : "outline, ") + clip.what + ": " + c.what);
        Canvas want = Prepare(1, clip.clip, clip.set);
        ModelRect(want, c.x, c.y, c.w, c.h, filled);
        ASSERT_EQ(filled ? ZVFillRect(1, c.x, c.y, c.w, c.h, kInk)
                         : ZVDrawRect(1, c.x, c.y, c.w, c.h, kInk),
                  ZV_OK);
        EXPECT_EQ(FirstDifference(Pixels(1), want), "");
      }
    }
  }
}

struct CircleCase {
  const char* what;
  int32_t x, y, r;
};
constexpr CircleCase kCircles[] = {
    {"radius 0", 5, 5, 0},
    {"radius 1", 5, 5, 1},
    {"radius 2", 9, 6, 2},
    {"radius 5, whole", 10, 6, 5},
    {"off the left", 1, 6, 4},
    {"off the right", 18, 6, 4},
    {"off the top", 10, 1, 5},
    {"off the bottom", 10, 11, 5},
    {"corner", 0, 0, 7},
    {"centre off, arc shows", -10, 5, 14},
    {"larger than the surface", 10, 6, 30},
    {"wholly off", -10, 5, 9},
    {"just touches the left edge", -9, 5, 9},
};

TEST_F(ShapesTest, CirclesAgreeWithTheMidpointLoop) {
  for (const bool filled : {false, true}) {
    for (const ClipChoice& clip : kClips) {
      for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(std::string(filled ? "filled, " : "outline, ") + clip.what + ": " + c.what);
        Canvas want = Prepare(1, clip.clip, clip.set);
        ModelCircle(want, c.x, c.y, c.r, filled);
        ASSERT_EQ(
            filled ? ZVFillCircle(1, c.x, c.y, c.r, kInk) : ZVDrawCircle(1, c.x, c.y, c.r, kInk),
            ZV_OK);
        EXPECT_EQ(FirstDifference(Pixels(1), want), "");
      }
    }
  }
}

// Circles wholly inside the clip rectangle take the midpoint loop itself,
// the others each row's closed form: every radius up to 150 both ways.
TEST_F(ShapesTest, EveryRadiusAgreesWithTheModelWholeAndCut) {
  for (const bool filled : {false, true}) {
    for (int32_t r = 0; r <= 150; ++r) {
      for (const int32_t x : {320, r / 2}) {  // whole, and cut by the left edge
        SCOPED_TRACE(std::string(filled ? "filled" : "outline") + " radius " + std::to_string(r) +
                     " at " + std::to_string(x));
        Canvas want = Prepare(0, {}, false);
        ModelCircle(want, x, 240, r, filled);
        ASSERT_EQ(filled ? ZVFillCircle(0, x, 240, r, kInk) : ZVDrawCircle(0, x, 240, r, kInk),
                  ZV_OK);
        ASSERT_EQ(FirstDifference(Pixels(0), want), "");
      }
    }
  }
}

TEST_F(ShapesTest, CirclesOfTheLargestRadiusDrawOnlyTheRowsThatShow) {
  // Its rightmost column at x = 10: near its middle the outline is
  // upright, one pixel a row.
  const int32_t r = INT32_MAX, cx = 10 - INT32_MAX;
  ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
  ASSERT_EQ(ZVDrawCircle(1, cx, 6, r, kInk), ZV_OK);
  Canvas outline(kW, kH, {0, 0, kW, kH});
  for (int y = 0; y < kH; ++y) outline.Plot(10, y);
  EXPECT_EQ(FirstDifference(Pixels(1), outline), "");

  ASSERT_EQ(ZVFillCircle(1, cx, 6, r, kInk), ZV_OK);
  Canvas disc(kW, kH, {0, 0, kW, kH});
  for (int y = 0; y < kH; ++y) disc.Span(y, 0, 10);
  EXPECT_EQ(FirstDifference(Pixels(1), disc), "");

  // Centred on the surface, the outline lies far outside and the disc
  // covers everything.
  ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
  ASSERT_EQ(ZVDrawCircle(1, 10, 6, r, kInk), ZV_OK);
  EXPECT_EQ(FirstDifference(Pixels(1), Canvas(kW, kH, {0, 0, kW, kH})), "");
  ASSERT_EQ(ZVFillCircle(1, INT32_MIN, INT32_MAX, r, kInk), ZV_OK);
  EXPECT_EQ(FirstDifference(Pixels(1), Canvas(kW, kH, {0, 0, kW, kH})), "");
  ASSERT_EQ(ZVFillCircle(1, 10, 6, r, kInk), ZV_OK);
  EXPECT_EQ(Pixels(1), std::vector<uint8_t>(kW * kH, kInk));
}

TEST_F(ShapesTest, PixelsAreSetInsideTheClipAndReadAnywhereInTheSurface) {
  ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
  ASSERT_EQ(ZVSetClipRect(1, 2, 2, 10, 8), ZV_OK);
  struct Case {
    int32_t x, y;
    bool drawn;
  };
  const Case cases[] = {{2, 2, true},         {9, 7, true},   {10, 7, false},
                        {9, 8, false},        {1, 5, false},  {5, 1, false},
                        {-1, 0, false},       {25, 3, false}, {INT32_MIN, INT32_MAX, false},
                        {INT32_MAX, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(ZVPutPixel(1, c.x, c.y, kInk), ZV_OK);
  }
  Canvas want(kW, kH, {0, 0, kW, kH});
  for (const Case& c : cases) {
    if (c.drawn) want.Plot(c.x, c.y);
  }
  EXPECT_EQ(FirstDifference(Pixels(1), want), "");

  // Reading ignores the clip rectangle but not the surface's bounds.
  ASSERT_EQ(ZVFillRect(1, 0, 0, 1, 1, 0), ZV_OK);  // clipped away
  EXPECT_EQ(ZVGetPixel(1, 0, 0), kGround);
  EXPECT_EQ(ZVGetPixel(1, 9, 7), kInk);
  EXPECT_EQ(ZVGetPixel(1, kW - 1, kH - 1), kGround);
  EXPECT_EQ(ZVPutPixel(0, 639, 479, 3), ZV_OK);
  EXPECT_EQ(ZVGetPixel(0, 639, 479), 3);
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
           {kW, 0}, {0, kH}, {-1, 3}, {3, -1}, {INT32_MIN, INT32_MIN}}) {
    ZVClearError();
    EXPECT_EQ(ZVGetPixel(1, x, y), ZV_ERR_BAD_ARGUMENT) << x << ", " << y;
    EXPECT_NE(std::string(ZVGetError()).find("outside surface 1 (20 x 12)"), std::string::npos)
        << ZVGetError();
  }
}

// Every shape routine with otherwise good arguments, on `surface` with
// `index`, and a size or radius of `size`.
std::vector<std::pair<const char*, int32_t>> DrawEach(int32_t surface, int32_t index,
                                                      int32_t size) {
  return {{"ZVPutPixel", ZVPutPixel(surface, 1, 1, index)},
          {"ZVDrawLine", ZVDrawLine(surface, 0, 0, 5, 3, index)},
          {"ZVDrawRect", ZVDrawRect(surface, 1, 1, size, size, index)},
          {"ZVFillRect", ZVFillRect(surface, 1, 1, size, size, index)},
          {"ZVDrawCircle", ZVDrawCircle(surface, 5, 5, size, index)},
          {"ZVFillCircle", ZVFillCircle(surface, 5, 5, size, index)}};
}

TEST_F(ShapesTest, BadArgumentsAreRefusedWithADetailAndDrawNothing) {
  ASSERT_EQ(ZVFillMemory(1, kGround), ZV_OK);
  const std::vector<uint8_t> before = Pixels(1);
  for (const int32_t index : {256, -1, 0xFFFFFF, INT32_MIN}) {
    for (const auto& [name, result] : DrawEach(1, index, 3)) {
      EXPECT_EQ(result, ZV_ERR_BAD_ARGUMENT) << name << " index " << index;
    }
    EXPECT_EQ(std::string(ZVGetError()),
              "index " + std::to_string(index) +
                  " is no palette index (0 to 255); ZVColorMatch gives the index "
                  "of a colour value");
  }
  // The other routines that take an index say the same.
  ZVClearError();
  EXPECT_EQ(ZVDrawText(1, 0, 0, "Zelv", 0xFFFFFF, nullptr, 12), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(std::string(ZVGetError()),
            "index 16777215 is no palette index (0 to 255); ZVColorMatch gives the "
            "index of a colour value");
  ZVClearError();
  EXPECT_EQ(ZVFillMemory(1, -3), ZV_ERR_BAD_ARGUMENT);
  EXPECT_NE(std::string(ZVGetError()).find("index -3 is no palette index"), std::string::npos);
  EXPECT_EQ(ZVDrawText(1, 0, 0, "Zelv", 1, nullptr, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_STREQ(ZVGetError(), "text size 0 is not 1 to 1000 pixels");
  EXPECT_EQ(ZVDrawText(1, 0, 0, nullptr, 1, nullptr, 12), ZV_ERR_BAD_ARGUMENT);
  EXPECT_STREQ(ZVGetError(), "no text (a null pointer)");

  ZVClearError();
  EXPECT_EQ(ZVFillRect(1, 0, 0, 4, -1, kInk), ZV_ERR_BAD_ARGUMENT);
  EXPECT_STREQ(ZVGetError(), "rectangle 4 x -1: a negative size");
  EXPECT_EQ(ZVDrawRect(1, 0, 0, INT32_MIN, 2, kInk), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVFillCircle(1, 5, 5, -2, kInk), ZV_ERR_BAD_ARGUMENT);
  EXPECT_STREQ(ZVGetError(), "circle of radius -2: a negative radius");
  EXPECT_EQ(ZVDrawCircle(1, 5, 5, INT32_MIN, kInk), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(Pixels(1), before);

  for (const int32_t surface : {3, -1, 256}) {
    for (const auto& [name, result] : DrawEach(surface, kInk, 3)) {
      EXPECT_EQ(result, ZV_ERR_BAD_SURFACE) << name << " surface " << surface;
    }
    EXPECT_EQ(ZVGetPixel(surface, 0, 0), ZV_ERR_BAD_SURFACE);
  }
  // A locked surface is drawn on as ZVFillMemory draws on it: the lock pins
  // the pixels, it does not guard them.
  ASSERT_EQ(ZVLock(1), ZV_OK);
  for (const auto& [name, result] : DrawEach(1, kInk, 3)) EXPECT_EQ(result, ZV_OK) << name;
  EXPECT_EQ(ZVUnlock(1), ZV_OK);

  ZVEnd();
  for (const auto& [name, result] : DrawEach(0, kInk, 3))
    EXPECT_EQ(result, ZV_ERR_NOT_INITIALISED) << name;
  EXPECT_EQ(ZVGetPixel(0, 0, 0), ZV_ERR_NOT_INITIALISED);
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);  // for TearDown
}

}  // namespace
