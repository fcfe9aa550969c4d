// Shared helpers for the graphics library's tests: a started library on a
// headless display, reading and writing surfaces, and tiny BMP images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pf_bmp.h"
#include "zelv_api.h"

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
  return pf::EncodeBmp8(width, height, colors.data(), colors.size(), pixels.data());
}

// A 32-bit BMP file image; `pixels` as 0x00RRGGBB, top row first.
inline std::vector<uint8_t> Bmp32(int width, int height, const std::vector<uint32_t>& pixels) {
  const std::size_t offset = pf::kBmpFileHeaderSize + pf::kBmpInfoHeaderSize;
  std::vector<uint8_t> b(offset + static_cast<std::size_t>(width) * height * 4, 0);
  pf::BmpFileHeader file;
  file.bfType[0] = 'B';
  file.bfType[1] = 'M';
  file.bfSize = static_cast<int32_t>(b.size());
  file.bfOffBits = static_cast<int32_t>(offset);
  pf::BmpInfoHeader info;
  info.biSize = static_cast<int32_t>(pf::kBmpInfoHeaderSize);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  pf::PutBmpFileHeader(b.data(), file);
  pf::PutBmpInfoHeader(b.data() + pf::kBmpFileHeaderSize, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Put32(b, offset + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4,
            pixels[y * width + x]);
    }
  }
  return b;
}

}  // namespace zelv_test
