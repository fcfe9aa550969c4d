// The sprite sheet's drawing rules: ball runs, shading, block frame and
// face ramp, and the colour table that gives every used index its colour.
// SPDX-License-Identifier: Zlib
#include "sheet_draw.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sh_bmp.h"

namespace sheet {
namespace {

constexpr int kTile = 32;
constexpr int kGreenLevels = 90;  // indices 28-144 hold these and 27 greys
constexpr int kRimLevels = 10;    // the darkest greens, kept for the silhouette

// First and last ball column of a row; first > last for a row without ball.
struct BallRun {
  int first, last;
};

// Ball columns per row; rows 0-2 and 28-31 have none.
constexpr BallRun kBallRuns[kTile] = {
    {1, 0},  {1, 0},  {1, 0},  {12, 19}, {10, 20}, {8, 22}, {7, 23}, {6, 24},
    {5, 25}, {4, 26}, {3, 27}, {3, 27},  {2, 28},  {2, 28}, {2, 29}, {2, 29},
    {2, 29}, {1, 29}, {2, 28}, {2, 28},  {2, 28},  {3, 27}, {3, 27}, {4, 26},
    {5, 25}, {6, 24}, {8, 22}, {10, 20}, {1, 0},   {1, 0},  {1, 0},  {1, 0},
};

bool InBall(int x, int y) {
  if (x < 0 || x >= kTile || y < 0 || y >= kTile) return false;
  return x >= kBallRuns[y].first && x <= kBallRuns[y].last;
}

Rgb Grey(int level) {
  const auto v = static_cast<uint8_t>(level);
  return {v, v, v};
}

// The ball's greens from near black to the highlight; red and blue rise
// late so that only the brightest greens turn pale.
Rgb Green(int level) {
  const double f = static_cast<double>(level) / (kGreenLevels - 1);
  return {static_cast<uint8_t>(std::lround(1 + 115 * f * f)),
          static_cast<uint8_t>(std::lround(8 + 247 * f)),
          static_cast<uint8_t>(std::lround(4 + 115 * f * f))};
}

// The darker face greys, indices 3-27, from 191 down to 140.
std::vector<int> DarkGreys() {
  std::vector<int> levels;
  for (int v = 191; v >= 169; v -= 2) levels.push_back(v);
  for (int v = 165; v >= 143; v -= 2) levels.push_back(v);
  levels.push_back(140);
  return levels;
}

// The lighter face greys, kept among the greens at indices 28-144.
std::vector<int> LightGreys() {
  std::vector<int> levels;
  for (int v = 241; v >= 193; v -= 2) levels.push_back(v);
  levels.push_back(167);
  levels.push_back(166);
  return levels;
}

// Grey level of face pixel (i, j), 0-25 each: a diagonal ramp of odd levels.
// The 167 diagonal is dithered over 167, 166 and 165, and the last pixel
// (141) takes 140, so that every grey of the table occurs.
int FaceLevel(int i, int j) {
  const int base = 241 - 2 * (i + j);
  if (base == 167) return 167 - (i + 2 * j) % 3;
  if (base == 141) return 140;
  return base;
}

// The bevel: lit along the top and left, shadow along the bottom and right;
// at the top-right and bottom-left corners the two meet on the diagonal.
uint8_t FrameIndex(int u, int v) {
  if (v <= 2) return u + v <= 31 ? kLit : kShadow;
  if (v >= 29) return u + v <= 30 ? kLit : kShadow;
  return u <= 2 ? kLit : kShadow;
}

}  // namespace

Picture Draw() {
  Picture pic;
  for (auto& c : pic.colors) c = {0, 0, 0};
  pic.colors[kShadow] = Grey(128);
  pic.colors[kLit] = Grey(255);
  pic.colors[kMagenta] = {255, 0, 255};

  const std::vector<int> dark = DarkGreys();
  for (std::size_t k = 0; k < dark.size(); ++k) pic.colors[3 + k] = Grey(dark[k]);

  // Indices 28-144: greens and lighter greys, brightest green channel first.
  std::vector<Rgb> mixed;
  for (int v : LightGreys()) mixed.push_back(Grey(v));
  for (int k = 0; k < kGreenLevels; ++k) mixed.push_back(Green(k));
  if (3 + dark.size() != 28 || 28 + mixed.size() != kMagenta)
    throw std::logic_error("sheet colour table does not fill indices 3-144");
  std::stable_sort(mixed.begin(), mixed.end(), [](const Rgb& a, const Rgb& b) {
    return a.green != b.green ? a.green > b.green : a.red > b.red;
  });
  for (std::size_t k = 0; k < mixed.size(); ++k) pic.colors[28 + k] = mixed[k];

  auto index_of = [&](const Rgb& c) {
    for (int n = 1; n <= kMagenta; ++n) {
      const Rgb& t = pic.colors[n];
      if (t.red == c.red && t.green == c.green && t.blue == c.blue) return static_cast<uint8_t>(n);
    }
    throw std::logic_error("sheet colour missing from the table");
  };

  // Sprite tile: magenta field, ball shaded as a sphere lit from the upper
  // left. Shades are handed out by rank of brightness so that every green
  // level is used: the rim takes the darkest levels, the inside the rest.
  struct Shade {
    double light;
    int x, y;
  };
  std::vector<Shade> rim, inside;
  const double cx = 15.5, cy = 15.5, radius = 14.6;
  const double lx = -5.0 / 14.0, ly = -5.0 / 14.0, lz = std::sqrt(1.0 - lx * lx - ly * ly);
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      pic.pixels[y][x] = kMagenta;
      if (!InBall(x, y)) continue;
      const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius;
      const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
      const Shade s{nx * lx + ny * ly + nz * lz, x, y};
      const bool edge =
          !InBall(x - 1, y) || !InBall(x + 1, y) || !InBall(x, y - 1) || !InBall(x, y + 1);
      (edge ? rim : inside).push_back(s);
    }
  }
  auto shade = [&](std::vector<Shade>& group, int first_level, int levels) {
    std::stable_sort(group.begin(), group.end(),
                     [](const Shade& a, const Shade& b) { return a.light < b.light; });
    const int count = static_cast<int>(group.size());
    for (int rank = 0; rank < count; ++rank) {
      const int level = first_level + rank * levels / count;
      pic.pixels[group[rank].y][group[rank].x] = index_of(Green(level));
    }
  };
  shade(rim, 0, kRimLevels);
  shade(inside, kRimLevels, kGreenLevels - kRimLevels);

  // Background tile: 3-pixel bevel, lit edges meeting shadow edges on the
  // diagonal at the top-right and bottom-left corners, and the face ramp.
  for (int v = 0; v < kTile; ++v) {
    for (int u = 0; u < kTile; ++u) {
      const bool in_face = u >= 3 && u <= 28 && v >= 3 && v <= 28;
      const uint8_t index = in_face ? index_of(Grey(FaceLevel(u - 3, v - 3))) : FrameIndex(u, v);
      pic.pixels[v][kTile + u] = index;
    }
  }
  return pic;
}

std::vector<uint8_t> Encode(const Picture& picture) {
  std::array<uint32_t, 256> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const Rgb& c = picture.colors[i];
    colors[i] = static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
  }
  static_assert(sizeof picture.pixels == kWidth * kHeight, "rows follow each other");
  return sh::EncodeBmp8(kWidth, kHeight, colors.data(), colors.size(), picture.pixels[0].data());
}

}  // namespace sheet
