// The trusting inner loops of the effect blits. Called by the checking
// halves in zv_effects.cpp, which have clipped every rectangle and the
// rotation's box, so nothing here checks a bound of memory.
// SPDX-License-Identifier: Zlib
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
// Every pixel of the box, each checked against the source's bounds.
void rotate_nearest(const RotateCopy& r, int key);

// The same results, faster.
// Each row cut first to the pixels whose samples fall inside the source
// (the positions step by whole numbers, so the cut is exact), then sampled
// without a check; on every x86-64.
void rotate_nearest_spans(const RotateCopy& r, int key);

// rotate_nearest_avx512 reads each sample as four bytes: the caller leaves
// kGatherSlack readable bytes after the source's last pixel (surfaces and
// snapshots have them).
constexpr std::size_t kGatherSlack = 4;
// Every pixel of the box, 16 samples gathered at a time, those outside the
// source masked (rows cut as above where a position does not fit 32 bits);
// only where the CPU has AVX-512 F, BW and VL.
void rotate_nearest_avx512(const RotateCopy& r, int key);
// 64 pixels a time, the table held in four registers and looked up by byte
// permutes; only where the CPU has AVX-512 VBMI too.
void blit_mapped_vbmi(const PixelCopy& c, const uint8_t* table, int key);
// For a symmetric table (table[s << 8 | d] == table[d << 8 | s], as the
// half and additive tables are): 64 pixels a time (two rows of at most 32),
// those over one destination index looked up by byte permutes in that
// index's row, the others gathered from the table as four bytes each: the
// table needs kGatherSlack readable bytes after its last entry. Same CPU.
void blit_blended_vbmi(const PixelCopy& c, const uint8_t* table, int key);
// Sources of at most 32 x 32 pixels held in registers and sampled by byte
// permutes, 16 x 4 pixels of the box at a time; others as
// rotate_nearest_avx512. Same CPU.
void rotate_nearest_vbmi(const RotateCopy& r, int key);

// Where the CPU has AVX2. 32 pixels a step, the table looked up 16 entries
// at a time by byte shuffles, so the caller's table needs no slack.
void blit_mapped_avx2(const PixelCopy& c, const uint8_t* table, int key);
// 32 pixels a step, each entry gathered as four bytes: the table needs
// kGatherSlack readable bytes after its last entry.
void blit_blended_avx2(const PixelCopy& c, const uint8_t* table, int key);
// As rotate_nearest_avx512, 8 samples gathered at a time.
void rotate_nearest_avx2(const RotateCopy& r, int key);

// One level's effect loops (zv_cpu.h).
struct EffectLoops {
  void (*mapped)(const PixelCopy&, const uint8_t*, int);
  void (*blended)(const PixelCopy&, const uint8_t*, int);
  void (*rotate)(const RotateCopy&, int);
};

}  // namespace zv
