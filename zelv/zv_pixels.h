// The trusting inner loops of libzelv.so: they only move pixels. Called by
// the checking halves in zv_draw.cpp and zv_present.cpp, which have already
// clipped every rectangle, so nothing here checks a bound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// A rectangle of width x height pixels to move from src to dst.
struct PixelCopy {
  uint8_t* dst;
  std::ptrdiff_t dst_pitch;
  const uint8_t* src;
  std::ptrdiff_t src_pitch;
  int width;
  int height;
};

void blit_opaque(const PixelCopy& c);
// Skips source pixels equal to `key`.
void blit_keyed_plain(const PixelCopy& c, uint8_t key);
// Same result, 16 pixels at a time.
void blit_keyed_vector(const PixelCopy& c, uint8_t key);

void fill_rect(uint8_t* dst, std::ptrdiff_t pitch, int width, int height, uint8_t index);

// Destination pixel (i, j) takes rows[j][cols[i]].
void stretch_nearest(uint8_t* dst, std::ptrdiff_t dst_pitch, int width, int height,
                     const uint8_t* const* rows, const int32_t* cols);

}  // namespace zv
