// The trusting inner loops of the effect blits. Called by the checking
// halves in zv_effects.cpp, which have clipped every rectangle and the
// rotation's box, so nothing here checks a bound of memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zv_pixels.h"

namespace zv {

// Each loop skips source pixels equal to `key`; a key outside 0-255 skips none.
// Destination pixel d from source pixel s becomes table[s].
void blit_mapped(const PixelCopy& c, const uint8_t* table, int key);
// Destination pixel d from source pixel s becomes table[s << 8 | d].
void blit_blended(const PixelCopy& c, const uint8_t* table, int key);

// A box of destination pixels and where each samples the source. Source
// positions are in 1/2^17 pixels (kRotateShift) relative to `src`, the
// readable part of the source rectangle.
struct RotateCopy {
  uint8_t* dst;
  std::ptrdiff_t dst_pitch;
  int width, height;  // the box
  const uint8_t* src;
  std::ptrdiff_t src_pitch;
  int src_width, src_height;  // samples outside these are not drawn
  int64_t u, v;               // source position of the box's first pixel
  int64_t du_dx, dv_dx;       // per pixel to the right
  int64_t du_dy, dv_dy;       // per row down
};
constexpr int kRotateShift = 17;
void rotate_nearest(const RotateCopy& r, int key);

}  // namespace zv
