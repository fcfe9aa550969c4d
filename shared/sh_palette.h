// The nearest palette colour: the one rule behind the graphics library's
// colour matching (ZVColorMatch, ZVClear, bitmaps converted to 8 bits) and
// the text layer's text and background colours. Header-only, so that
// libzelv.so and libzgdi.so share it without linking each other's code.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace sh {

// The entry of `palette` (256 x red, green, blue, flags) nearest to the
// 0x00BBGGRR colour `rgb` by squared distance over red, green and blue; the
// lowest index among equals.
inline uint8_t NearestPaletteIndex(const uint8_t* palette, uint32_t rgb) {
  const int r = static_cast<int>(rgb & 0xFF);
  const int g = static_cast<int>((rgb >> 8) & 0xFF);
  const int b = static_cast<int>((rgb >> 16) & 0xFF);
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = palette + 4 * i;
    const int dr = entry[0] - r;
    const int dg = entry[1] - g;
    const int db = entry[2] - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace sh
