// The present's pixel loops: palette indices through a colour table straight
// into the image that goes to the screen, each pixel scaled by a whole
// factor. Called by zv_present.cpp once per present, and by
// ZVTestPresentedFrame; the tests call each loop directly to hold the fast
// ones to the plain one.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// One present's pixels. The caller has checked every size: the loops trust
// them. The destination holds width * scale x height * scale pixels.
struct Conversion {
  const uint8_t* src;
  std::ptrdiff_t src_pitch;  // bytes
  uint8_t* keep;             // a copy of the indices goes here; null for none
  std::ptrdiff_t keep_pitch;
  uint32_t* dst;
  std::ptrdiff_t dst_pitch;  // pixels
  int width;                 // source pixels
  int height;
  int scale;              // each source pixel becomes scale x scale pixels
  const uint32_t* table;  // 256 colours as the destination stores them
};

using ConvertLoop = void (*)(const Conversion& c);
// A picture of out_width x out_height pixels instead (see
// present_indexed_to_xrgb_nearest).
using NearestLoop = void (*)(const Conversion& c, int out_width, int out_height);

// Each loop comes twice: with plain stores, and as `..._stream` with
// streaming stores past the caches wherever a row lies on whole vector
// lines (16 bytes for the plain loops, a register's width for the others)
// and a store fence after the image. Same pixels either way; which is the
// faster depends on the machine (zv_stores.h times them).

// Each pixel through the table, one at a time.
void present_indexed_to_xrgb(const Conversion& c);
void present_indexed_to_xrgb_stream(const Conversion& c);
// A picture of out_width x out_height pixels, no whole multiple of the
// source (a screen scaled by 1.5): destination pixel (x, y) takes source
// pixel (x * width / out_width, y * height / out_height), rounded down, so
// each source pixel becomes a block of whole pixels, never a blend (1 or 2
// wide between factors 1 and 2). `scale` is not read.
void present_indexed_to_xrgb_nearest(const Conversion& c, int out_width, int out_height);
void present_indexed_to_xrgb_nearest_stream(const Conversion& c, int out_width, int out_height);
// Eight pixels per step with a gather from the table; at factor 2 both rows
// are stored from the registers. Only where the CPU has AVX2.
void present_indexed_to_xrgb_avx2(const Conversion& c);
void present_indexed_to_xrgb_avx2_stream(const Conversion& c);
// Sixty-four pixels per step: the table's bytes sit in vector registers and
// a two-register byte permute looks up each of a colour's bytes. At factor 2
// each colour is doubled in registers and stored on both rows. Only where
// the CPU has AVX-512 F, BW and VBMI.
void present_indexed_to_xrgb_vbmi(const Conversion& c);
void present_indexed_to_xrgb_vbmi_stream(const Conversion& c);

}  // namespace zv
