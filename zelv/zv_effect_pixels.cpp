// The inner loops of the effect blits (see zv_effect_pixels.h): plain loops,
// one pixel at a time.
#include "zv_effect_pixels.h"

namespace zv {

void blit_mapped(const PixelCopy& c, const uint8_t* table, int key) {
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < c.width; ++x) {
      if (s[x] != key) d[x] = table[s[x]];
    }
  }
}

void blit_blended(const PixelCopy& c, const uint8_t* table, int key) {
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < c.width; ++x) {
      if (s[x] != key) d[x] = table[s[x] << 8 | d[x]];
    }
  }
}

void rotate_nearest(const RotateCopy& r, int key) {
  uint8_t* d = r.dst;
  int64_t row_u = r.u, row_v = r.v;
  for (int y = 0; y < r.height; ++y, d += r.dst_pitch, row_u += r.du_dy, row_v += r.dv_dy) {
    int64_t u = row_u, v = row_v;
    for (int x = 0; x < r.width; ++x, u += r.du_dx, v += r.dv_dx) {
      // Arithmetic shifts round towards minus infinity: -0.5 is outside.
      const int64_t i = u >> kRotateShift;
      const int64_t j = v >> kRotateShift;
      if (i < 0 || i >= r.src_width || j < 0 || j >= r.src_height) continue;
      const uint8_t p = r.src[j * r.src_pitch + i];
      if (p != key) d[x] = p;
    }
  }
}

}  // namespace zv
