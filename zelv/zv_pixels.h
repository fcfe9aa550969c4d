// The trusting inner loops of libzelv.so: they only move pixels. Called by
// the checking halves in zv_draw.cpp (blits, through a level's table of
// zv_cpu.h) and zv_shapes.cpp (fills), which have already clipped every
// rectangle, so nothing here checks a bound.
// SPDX-License-Identifier: Zlib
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

// The plain loops: one memcpy per row, one byte at a time with a key.
void blit_opaque(const PixelCopy& c);
// Skips source pixels equal to `key`.
void blit_keyed_plain(const PixelCopy& c, uint8_t key);

// The same results, faster. Each row in whole vectors, the last one
// overlapping the one before where the width is not a multiple: storing a
// pixel twice with the same value is harmless, and no row needs a scalar tail
// unless it is narrower than one vector. The source and destination must not
// overlap. 16 bytes at a time, on every x86-64:
void blit_opaque_vector(const PixelCopy& c);
void blit_keyed_vector(const PixelCopy& c, uint8_t key);
// 32 at a time; only where the CPU has AVX2 (zv_cpu.h's levels choose).
void blit_keyed_avx2(const PixelCopy& c, uint8_t key);
// Any width with masked loads and stores, 32 at a time; only where the CPU
// has AVX-512 BW and VL, and BMI2 for the masks.
void blit_keyed_avx512(const PixelCopy& c, uint8_t key);

void fill_rect(uint8_t* dst, std::ptrdiff_t pitch, int width, int height, uint8_t index);

// Destination pixel (i, j) takes rows[j][cols[i]].
void stretch_nearest(uint8_t* dst, std::ptrdiff_t dst_pitch, int width, int height,
                     const uint8_t* const* rows, const int32_t* cols);
// The same, 32 pixels a step gathered as four bytes each: every row needs 4
// readable bytes past its last pixel (kGatherSlack: surfaces and snapshots
// have them). Only where the CPU has AVX2.
void stretch_nearest_avx2(uint8_t* dst, std::ptrdiff_t dst_pitch, int width, int height,
                          const uint8_t* const* rows, const int32_t* cols);

// One level's blit loops (zv_cpu.h).
struct BlitLoops {
  void (*opaque)(const PixelCopy&);
  void (*keyed)(const PixelCopy&, uint8_t);
  void (*stretch)(uint8_t*, std::ptrdiff_t, int, int, const uint8_t* const*, const int32_t*);
};

}  // namespace zv
