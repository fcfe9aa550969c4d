// The committed sprite sheet against its drawing rules: file layout, ball
// runs, block bevel and ramp, and which palette indices the pixels use.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "sheet_draw.h"

namespace {

// Reads the whole file as bytes. If the file is missing the vector is empty, and the size
// assertion in SetUp stops the test before any index is read.
std::vector<uint8_t> ReadSheet() {
  std::ifstream in(SHEET_BMP_PATH, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian read. The top byte is cast so its shift by 24 stays unsigned. For example, bytes
// 0x36 0x0C 0 0 give 3126.
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

struct Color {
  int r, g, b;
};

class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = ReadSheet();
    // 3126 is 14 + 40 header bytes, plus 256 four-byte colour entries (1078 in all), plus 64 x 32
    // one-byte pixels (2048). With this asserted, every fixed offset used below lies inside the
    // vector.
    ASSERT_EQ(bytes.size(), 3126u);
  }
  // Pixel as seen: y from the top; the file stores the bottom row first.
  int Pixel(int x, int y) const { return bytes[1078 + (31 - y) * 64 + x]; }
  Color ColorOf(int index) const {
    // Colour entries start at byte 54 and are stored blue, green, red, reserved. Index 145
    // therefore sits at 634.
    const std::size_t at = 54 + 4 * index;
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
  }
  bool IsGrey(int index) const {
    const Color c = ColorOf(index);
    return c.r == c.g && c.g == c.b;
  }
  std::vector<uint8_t> bytes;
};

TEST_F(Sheet, HeaderFields) {
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  struct Field {
    std::size_t offset, size;
    uint32_t value;
  };
  // In order: file size, two reserved words, pixel offset 1078, header size 40, width 64, and
  // height 32. The height is positive, so the rows are bottom-up. Then one plane, 8 bits per
  // pixel, no compression, and zero for the remaining fields.
  const Field fields[] = {{2, 4, 3126}, {6, 2, 0},   {8, 2, 0},  {10, 4, 1078}, {14, 4, 40},
                          {18, 4, 64},  {22, 4, 32}, {26, 2, 1}, {28, 2, 8},    {30, 4, 0},
                          {34, 4, 0},   {38, 4, 0},  {42, 4, 0}, {46, 4, 0},    {50, 4, 0}};
  for (const Field& f : fields) {
    const uint32_t got = f.size == 4 ? U32(bytes, f.offset) : U16(bytes, f.offset);
    EXPECT_EQ(got, f.value) << "field at offset " << f.offset;
  }
  // The fourth byte of each of the 256 colour entries must be zero.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(bytes[54 + 4 * i + 3], 0) << "reserved byte " << i;
}

TEST_F(Sheet, ColourTable) {
  auto expect_color = [&](int index, Color want) {
    const Color c = ColorOf(index);
    EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b) << "index " << index;
  };
  expect_color(0, {0, 0, 0});
  expect_color(1, {128, 128, 128});
  expect_color(2, {255, 255, 255});
  expect_color(145, {255, 0, 255});
  for (int i = 146; i < 256; ++i) expect_color(i, {0, 0, 0});

  // Darker face greys: 191 first, 140 last, falling.
  EXPECT_EQ(ColorOf(3).g, 191);
  EXPECT_EQ(ColorOf(27).g, 140);
  // Indices 3 to 27 are greys whose level strictly falls, one index to the next.
  for (int i = 3; i <= 27; ++i) {
    EXPECT_TRUE(IsGrey(i)) << i;
    if (i > 3) {
      EXPECT_LT(ColorOf(i).g, ColorOf(i - 1).g) << i;
    }
  }
  // Greens of the ball, with lighter greys of the face among them.
  int darkest = 256, brightest = -1, greys = 0;
  // Greys here are the lighter face shades (166 to 241). Every other entry must have green above
  // both red and blue.
  for (int i = 28; i <= 144; ++i) {
    const Color c = ColorOf(i);
    if (IsGrey(i)) {
      ++greys;
      EXPECT_GE(c.g, 166) << i;
      EXPECT_LE(c.g, 241) << i;
      continue;
    }
    EXPECT_GT(c.g, c.r) << i;
    EXPECT_GT(c.g, c.b) << i;
    if (c.g < darkest) darkest = c.g;
    if (c.g > brightest) brightest = c.g;
  }
  EXPECT_GT(greys, 0);
  EXPECT_EQ(darkest, 8);
  EXPECT_EQ(brightest, 255);
  for (int i = 28; i <= 144; ++i) {
    const Color c = ColorOf(i);
    if (c.g == 8) {
      EXPECT_TRUE(c.r == 1 && c.b == 4);
    }
    if (c.g == 255) {
      EXPECT_TRUE(c.r == 116 && c.b == 119);
    }
  }
}

TEST_F(Sheet, BallRunsPerRow) {
  // Rows without an entry have no ball.
  struct Run {
    int first_row, last_row, first_col, last_col;
  };
  // Each entry covers the rows first_row..last_row and the columns first_col..last_col. Row 17 is
  // the widest, columns 1 to 29.
  const Run runs[] = {{3, 3, 12, 19},  {4, 4, 10, 20},  {5, 5, 8, 22},   {6, 6, 7, 23},
                      {7, 7, 6, 24},   {8, 8, 5, 25},   {9, 9, 4, 26},   {10, 11, 3, 27},
                      {12, 13, 2, 28}, {14, 16, 2, 29}, {17, 17, 1, 29}, {18, 20, 2, 28},
                      {21, 22, 3, 27}, {23, 23, 4, 26}, {24, 24, 5, 25}, {25, 25, 6, 24},
                      {26, 26, 8, 22}, {27, 27, 10, 20}};
  int ball = 0, magenta = 0;
  for (int y = 0; y < 32; ++y) {
    // With first 1 and last 0 no column qualifies, so a row without a run is all field.
    int first = 1, last = 0;
    for (const Run& r : runs)
      if (y >= r.first_row && y <= r.last_row) first = r.first_col, last = r.last_col;
    for (int x = 0; x < 32; ++x) {
      const bool in_ball = x >= first && x <= last;
      const int p = Pixel(x, y);
      if (in_ball) {
        ++ball;
        EXPECT_NE(p, 145) << "magenta inside the ball at " << x << "," << y;
        EXPECT_FALSE(IsGrey(p)) << "ball pixel not green at " << x << "," << y;
      } else {
        ++magenta;
        EXPECT_EQ(p, 145) << "field not magenta at " << x << "," << y;
      }
    }
  }
  // 551 ball pixels plus 473 field pixels make all 1024 pixels of the 32 x 32 left half.
  EXPECT_EQ(ball, 551);
  EXPECT_EQ(magenta, 473);
}

TEST_F(Sheet, BallShading) {
  // Brightest greens around (10, 10); the silhouette's rim near black; the
  // lower right darker than the upper left.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int p = Pixel(x, y);
      if (p == 145) continue;
      const Color c = ColorOf(p);
      if (c.g >= 250) {
        // Any green of 250 or more must lie within 4 pixels of (10, 10).
        EXPECT_LE(std::hypot(x - 10, y - 10), 4.0) << x << "," << y;
      }
      // A pixel counts as rim when it is in the first row or column, or when any of its four
      // neighbours is magenta. At x == 0 the short-circuit skips reading column -1.
      const bool rim = x == 0 || y == 0 || Pixel(x - 1, y) == 145 || Pixel(x + 1, y) == 145 ||
                       Pixel(x, y - 1) == 145 || Pixel(x, y + 1) == 145;
      if (rim) {
        EXPECT_LT(c.g, 48) << "rim not dark at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(ColorOf(Pixel(10, 10)).g, ColorOf(Pixel(21, 21)).g);
  EXPECT_GE(ColorOf(Pixel(10, 10)).g, 250);
}

TEST_F(Sheet, BlockBevel) {
  // Expected bevel rows as seen: 'W' lit (index 2), 'G' shadow (index 1),
  // '.' the face.
  auto bevel = [](int u, int v) -> char {
    if (v == 0) return 'W';
    if (v == 31) return 'G';
    if (v == 1) return u <= 30 ? 'W' : 'G';
    if (v == 2) return u <= 29 ? 'W' : 'G';
    if (v == 29) return u <= 1 ? 'W' : 'G';
    if (v == 30) return u == 0 ? 'W' : 'G';
    if (u <= 2) return 'W';
    if (u >= 29) return 'G';
    return '.';
  };
  for (int v = 0; v < 32; ++v) {
    for (int u = 0; u < 32; ++u) {
      // The block fills columns 32 to 63 of the sheet.
      const int p = Pixel(32 + u, v);
      EXPECT_NE(p, 145) << "magenta in the block at " << u << "," << v;
      const char want = bevel(u, v);
      if (want == 'W') {
        EXPECT_EQ(p, 2) << u << "," << v;
      }
      if (want == 'G') {
        EXPECT_EQ(p, 1) << u << "," << v;
      }
    }
  }
}

TEST_F(Sheet, BlockFaceRamp) {
  for (int j = 0; j < 26; ++j) {
    for (int i = 0; i < 26; ++i) {
      const int p = Pixel(35 + i, 3 + j);
      ASSERT_TRUE(IsGrey(p)) << i << "," << j;
      const int below = 241 - 2 * (i + j) - ColorOf(p).g;
      EXPECT_TRUE(below >= 0 && below <= 2) << "grey " << ColorOf(p).g << " at " << i << "," << j;
    }
  }
  EXPECT_EQ(ColorOf(Pixel(35, 3)).g, 241);
  EXPECT_EQ(ColorOf(Pixel(60, 28)).g, 140);
}

TEST_F(Sheet, IndicesThatOccur) {
  std::set<int> used;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) used.insert(Pixel(x, y));
  for (int i = 1; i <= 145; ++i) EXPECT_TRUE(used.count(i)) << "index " << i << " unused";
  EXPECT_FALSE(used.count(0));
  EXPECT_EQ(*used.rbegin(), 145);
}

TEST_F(Sheet, CommittedFileIsTheGeneratorsOutput) {
  // Compares byte for byte with the generator's drawing as encoded.
  EXPECT_EQ(bytes, sheet::Encode(sheet::Draw()))
      << "blitshow/sheet.bmp is stale: regenerate it with sheetgen";
}

}  // namespace
