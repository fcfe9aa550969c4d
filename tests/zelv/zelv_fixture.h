// Shared helpers for the graphics library's tests: a started library on a
// headless display, reading and writing surfaces, a source picture with a
// per-pixel model of rectangle blits from it, and tiny BMP images.
// SPDX-License-Identifier: Zlib
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sh_bmp.h"
#include "zelv_test.h"

namespace zelv_test {

// Each test starts the library headless (window 0) and ends it.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ZVInit(1, 0), ZV_OK); }
  void TearDown() override { ZVEnd(); }
};

// A surface's pixels, row after row without padding.
inline std::vector<uint8_t> Pixels(int32_t surface) {
  int32_t w = 0, h = 0, pitch = 0;
  const uint8_t* p = ZVGetSurfacePtr(surface, &w, &h, &pitch);
  std::vector<uint8_t> out;
  if (!p) return out;
  for (int32_t y = 0; y < h; ++y) out.insert(out.end(), p + y * pitch, p + y * pitch + w);
  return out;
}

// Fills a surface from `f(x, y)`.
template <typename F>
void Paint(int32_t surface, F f) {
  int32_t w = 0, h = 0, pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(surface, &w, &h, &pitch);
  ASSERT_NE(p, nullptr);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) p[y * pitch + x] = static_cast<uint8_t>(f(x, y));
  }
}

// A source of 7 x 5 distinct indices (10 + 7y + x), key index 99 on a
// diagonal: odd sizes and an asymmetric picture show flips, swaps and
// off-by-one rows at once.
constexpr int kSrcW = 7, kSrcH = 5;
constexpr uint8_t kKey = 99;
inline uint8_t SourcePixel(int x, int y) {
  return x == y ? kKey : static_cast<uint8_t>(10 + 7 * y + x);
}

// Surface n as that source, without a key.
inline void MakeSource(int32_t n) {
  ASSERT_EQ(ZVCreateSurface(n, kSrcW, kSrcH), ZV_OK);
  Paint(n, SourcePixel);
}

struct Rect {
  int32_t left, top, right, bottom;
};

// Blits onto a 20 x 12 destination that its clip rectangle and the bounds
// of both surfaces cut in every way, from the 7 x 5 source.
struct ClipCase {
  const char* what;
  Rect clip;  // as set; with set false, none (the whole surface)
  bool set;
  int x, y, w, h, sx, sy;
};
inline constexpr ClipCase kClipCases[] = {
    {"whole, no clip", {}, false, 2, 3, 7, 5, 0, 0},
    {"clip inside", {4, 3, 8, 6}, true, 2, 2, 7, 5, 0, 0},
    {"off the left and top", {}, false, -3, -2, 7, 5, 0, 0},
    {"off the right and bottom", {}, false, 16, 9, 7, 5, 0, 0},
    {"wholly left", {}, false, -7, 0, 7, 5, 0, 0},
    {"wholly below", {}, false, 0, 12, 7, 5, 0, 0},
    {"starts exactly at the right edge", {}, false, 20, 0, 7, 5, 0, 0},
    {"clip partly outside the surface", {-5, -5, 6, 40}, true, 0, 0, 7, 5, 0, 0},
    {"clip wholly outside the surface", {25, 0, 40, 12}, true, 0, 0, 7, 5, 0, 0},
    {"empty clip (left == right)", {5, 0, 5, 12}, true, 0, 0, 7, 5, 0, 0},
    {"inverted clip", {10, 8, 2, 1}, true, 0, 0, 7, 5, 0, 0},
    {"source rectangle past the source", {}, false, 1, 1, 10, 10, 3, 2},
    {"negative source position", {}, false, 5, 5, 7, 5, -2, -3},
    {"source wholly outside", {}, false, 0, 0, 7, 5, 7, 0},
    {"zero size", {}, false, 0, 0, 0, 5, 0, 0},
    {"clip and both edges at once", {1, 1, 19, 11}, true, -4, 8, 7, 5, 1, 1},
};

// What a rectangle blit of w x h from (sx, sy) of the 7 x 5 source to
// (x, y) must leave on a dw x dh destination that held `out`: each visible
// source pixel s over destination pixel d becomes mix(s, d); with `keyed`,
// pixels of index kKey leave d as it was.
template <typename Mix>
std::vector<uint8_t> RectModel(std::vector<uint8_t> out, int dw, int dh, Rect clip, int x, int y,
                               int w, int h, int sx, int sy, bool keyed, Mix mix) {
  for (int py = 0; py < dh; ++py) {
    for (int px = 0; px < dw; ++px) {
      if (px < x || px >= x + w || py < y || py >= y + h) continue;
      if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
      const int qx = px - x + sx, qy = py - y + sy;
      if (qx < 0 || qx >= kSrcW || qy < 0 || qy >= kSrcH) continue;
      const uint8_t v = SourcePixel(qx, qy);
      if (keyed && v == kKey) continue;
      uint8_t& d = out[py * dw + px];
      d = mix(v, d);
    }
  }
  return out;
}

inline void Put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// An 8-bit BMP file image: `colors` as 0x00RRGGBB (256 entries written),
// `pixels` top row first, rows padded to 4 bytes and stored bottom-up.
inline std::vector<uint8_t> Bmp8(int width, int height, const std::vector<uint32_t>& colors,
                                 const std::vector<uint8_t>& pixels) {
  return sh::EncodeBmp8(width, height, colors.data(), colors.size(), pixels.data());
}

// The bytes of a row of `width` pixels of `bits` each in a BMP file,
// padded to 4.
inline std::size_t BmpRowBytes(int width, int bits) {
  return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

// Where the colour table of the BMP files below begins.
constexpr std::size_t kBmpTableAt = sh::kBmpFileHeaderSize + sh::kBmpInfoHeaderSize;

// A BMP file image of `bits` a pixel with a table of `table_entries`
// colours: its headers written, the rest zero for the caller to fill (the
// table at kBmpTableAt, the rows bottom-up from BmpPixelsAt).
inline std::vector<uint8_t> BmpFrame(int width, int height, int bits, std::size_t table_entries) {
  const std::size_t offset = kBmpTableAt + table_entries * 4;
  std::vector<uint8_t> b(offset + BmpRowBytes(width, bits) * height, 0);
  sh::BmpFileHeader file;
  file.bfType[0] = 'B';
  file.bfType[1] = 'M';
  file.bfSize = static_cast<int32_t>(b.size());
  file.bfOffBits = static_cast<int32_t>(offset);
  sh::BmpInfoHeader info;
  info.biSize = static_cast<int32_t>(sh::kBmpInfoHeaderSize);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = static_cast<int16_t>(bits);
  info.biClrUsed = static_cast<int32_t>(table_entries);
  sh::PutBmpFileHeader(b.data(), file);
  sh::PutBmpInfoHeader(b.data() + sh::kBmpFileHeaderSize, info);
  return b;
}

// Where the pixel rows of a BmpFrame of `table_entries` colours begin.
inline std::size_t BmpPixelsAt(std::size_t table_entries) {
  return kBmpTableAt + table_entries * 4;
}

// A 32-bit BMP file image; `pixels` as 0x00RRGGBB, top row first.
inline std::vector<uint8_t> Bmp32(int width, int height, const std::vector<uint32_t>& pixels) {
  const std::size_t offset = BmpPixelsAt(0);
  std::vector<uint8_t> b = BmpFrame(width, height, 32, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Put32(b, offset + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4,
            pixels[y * width + x]);
    }
  }
  return b;
}

}  // namespace zelv_test
