// PNG files made by the tests themselves, any colour type, depth and
// interlacing, with the deflate stream in stored blocks: small pictures whose
// every sample the test chose (tests/zelv/picture_test.cpp, the fuzz seeds).
// Header-only, with no library, so that it cannot share a fault with the
// reader it checks.
// SPDX-License-Identifier: Zlib
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct PngPicture {
  uint32_t width = 1;
  uint32_t height = 1;
  int depth = 8;       // bits a sample: 1, 2, 4, 8 or 16
  int color_type = 3;  // 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGBA
  bool interlaced = false;
  // Samples top row first, `Channels()` a pixel, each within `depth` bits.
  std::vector<uint16_t> samples;
  std::vector<uint8_t> plte;  // red, green, blue a colour (indexed only)
  std::vector<uint8_t> trns;  // the tRNS chunk's bytes, none when empty

  int Channels() const {
    return color_type == 2 ? 3 : color_type == 4 ? 2 : color_type == 6 ? 4 : 1;
  }
};

namespace png_detail {

inline uint32_t Crc(const uint8_t* p, std::size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
inline std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, b << 16 | a);
  return z;
}

}  // namespace png_detail

// The whole file: signature, IHDR, PLTE, tRNS, one IDAT (filter 0 rows,
// per Adam7 pass when interlaced), IEND.
inline std::vector<uint8_t> MakePng(const PngPicture& p) {
  using namespace png_detail;
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, p.width);
  Put32(ihdr, p.height);
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(p.depth), static_cast<uint8_t>(p.color_type), 0, 0,
                           static_cast<uint8_t>(p.interlaced ? 1 : 0)});
  Chunk(out, "IHDR", ihdr);
  if (!p.plte.empty()) Chunk(out, "PLTE", p.plte);
  if (!p.trns.empty()) Chunk(out, "tRNS", p.trns);
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      p.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
  const int channels = p.Channels();
  std::vector<uint8_t> raw;
  for (const Pass& pass : passes) {
    if (pass.x0 >= p.width) continue;  // a pass without columns has no rows either
    for (uint32_t y = pass.y0; y < p.height; y += pass.dy) {
      raw.push_back(0);  // filter: none
      uint32_t bits = 0;
      int filled = 0;
      for (uint32_t x = pass.x0; x < p.width; x += pass.dx) {
        for (int c = 0; c < channels; ++c) {
          const uint16_t v = p.samples[(static_cast<std::size_t>(y) * p.width + x) * channels + c];
          if (p.depth == 16) {
            raw.push_back(static_cast<uint8_t>(v >> 8));
            raw.push_back(static_cast<uint8_t>(v));
          } else if (p.depth == 8) {
            raw.push_back(static_cast<uint8_t>(v));
          } else {
            bits = bits << p.depth | v;
            filled += p.depth;
            if (filled == 8) {
              raw.push_back(static_cast<uint8_t>(bits));
              bits = 0;
              filled = 0;
            }
          }
        }
      }
      if (filled) raw.push_back(static_cast<uint8_t>(bits << (8 - filled)));
    }
  }
  Chunk(out, "IDAT", Stored(raw));
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace test_support
