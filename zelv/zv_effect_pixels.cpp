// The inner loops of the effect blits (see zv_effect_pixels.h): the plain
// loops, one pixel at a time, and the faster ones beside them.
// SPDX-License-Identifier: Zlib
#include "zv_effect_pixels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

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

namespace {

// floor(a / m) for m > 0.
int64_t FloorDiv(int64_t a, int64_t m) {
  const int64_t q = a / m;
  return a % m != 0 && a < 0 ? q - 1 : q;
}

// One side of the source as the rows see it: the pixels x of row y where
// c(x) = a_y + x * step >= 0, a_y growing by `grow` from row to row. For a
// positive step that is x >= -floor(a_y / step), for a negative one
// x <= floor(a_y / -step), for none every x or none. The quotient and its
// remainder are carried from row to row in whole numbers, so a row costs a
// few additions and no division, and the result is exact.
class Side {
 public:
  Side(int64_t a, int64_t step, int64_t grow)
      : kind_(step > 0   ? kFrom
              : step < 0 ? kUpTo
                         : kAll),
        m_(step > 0   ? step
           : step < 0 ? -step
                      : 1),
        q_(FloorDiv(a, m_)),
        e_(a - q_ * m_),
        grow_q_(FloorDiv(grow, m_)),
        grow_e_(grow - grow_q_ * m_) {}

  // Narrows [lo, hi) to this row's pixels on the inner side.
  void Keep(int64_t& lo, int64_t& hi) const {
    switch (kind_) {
      case kFrom:
        lo = std::max(lo, -q_);
        break;
      case kUpTo:
        hi = std::min(hi, q_ + 1);
        break;
      case kAll:
        if (q_ < 0) hi = lo;
        break;
    }
  }

  void NextRow() {
    q_ += grow_q_;
    e_ += grow_e_;
    if (e_ >= m_) e_ -= m_, ++q_;
  }

 private:
  enum Kind { kFrom, kUpTo, kAll };
  Kind kind_;
  int64_t m_, q_, e_;  // a_y = q_ * m_ + e_, 0 <= e_ < m_
  int64_t grow_q_, grow_e_;
};

// Runs `span(d, u, v, lo, hi)` for each row of the box that samples the
// source, with the destination row, the sample position of pixel lo, and
// the pixels [lo, hi) whose samples fall inside the source: the x where
// 0 <= u(x) <= u_last and 0 <= v(x) <= v_last, the positions of a row being
// exactly u + x * du_dx and v + x * dv_dx, as rotate_nearest steps them.
template <class Span>
inline void each_span(const RotateCopy& r, Span span) {
  const int64_t u_last = (int64_t{r.src_width} << kRotateShift) - 1;
  const int64_t v_last = (int64_t{r.src_height} << kRotateShift) - 1;
  // Four named sides rather than an array, so that they stay in registers.
  Side left(r.u, r.du_dx, r.du_dy), right(u_last - r.u, -r.du_dx, -r.du_dy);
  Side top(r.v, r.dv_dx, r.dv_dy), bottom(v_last - r.v, -r.dv_dx, -r.dv_dy);
  uint8_t* d = r.dst;
  int64_t row_u = r.u, row_v = r.v;
  for (int y = 0; y < r.height; ++y, d += r.dst_pitch, row_u += r.du_dy, row_v += r.dv_dy) {
    int64_t lo = 0, hi = r.width;
    left.Keep(lo, hi);
    right.Keep(lo, hi);
    top.Keep(lo, hi);
    bottom.Keep(lo, hi);
    left.NextRow();
    right.NextRow();
    top.NextRow();
    bottom.NextRow();
    if (lo < hi) span(d, row_u + lo * r.du_dx, row_v + lo * r.dv_dx, lo, hi);
  }
}

}  // namespace

void rotate_nearest_spans(const RotateCopy& r, int key) {
  const std::ptrdiff_t pitch = r.src_pitch;
  const uint8_t* src = r.src;
  const int64_t du = r.du_dx, dv = r.dv_dx;
  each_span(r, [=](uint8_t* d, int64_t u, int64_t v, int64_t lo, int64_t hi) {
    for (int64_t x = lo; x < hi; ++x, u += du, v += dv) {
      const uint8_t p = src[(v >> kRotateShift) * pitch + (u >> kRotateShift)];
      d[x] = p != key ? p : d[x];  // a store either way: no branch to mispredict at the edges
    }
  });
}

namespace {

// Every lane. The unmasked forms of some AVX-512 conversions and shifts
// start from an undefined register, which GCC 12 takes for an uninitialised
// read; their zero-masked forms with every lane are the same instruction.
constexpr __mmask16 kAll = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;
constexpr __mmask64 kAll64 = ~__mmask64{0};

// The mask of the first n of 16 lanes, n in 1-16.
inline __mmask16 FirstLanes(int64_t n) {
  return n >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << n) - 1);
}

// Whether every sample position of the box fits a signed 32-bit lane. The
// positions are linear in x and y, so the four corners bound them all.
bool BoxFits32(const RotateCopy& r) {
  const int64_t last_x = r.width - 1, last_y = r.height - 1;
  for (const int64_t x : {int64_t{0}, last_x}) {
    for (const int64_t y : {int64_t{0}, last_y}) {
      const int64_t u = r.u + x * r.du_dx + y * r.du_dy;
      const int64_t v = r.v + x * r.dv_dx + y * r.dv_dy;
      if (u < INT32_MIN || u > INT32_MAX || v < INT32_MIN || v > INT32_MAX) return false;
    }
  }
  return true;
}

// The first position past a side of the source in every lane, compared
// unsigned: a side is at most 2^14 pixels (kMaxSide), so the end is at most
// 2^31.
__attribute__((target("avx512f"))) inline __m512i EndOfSide(int side) {
  return _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(side) << kRotateShift));
}

}  // namespace

// Every pixel of the box, 16 at a time, with no cut of the rows: finding
// each row's part inside the source cost more than the vector work it
// saved on small sources. The lanes whose samples fall outside are masked
// (a negative position, read as unsigned, lies past the source too), and a
// group of 16 with none inside gathers nothing. Where a position of the box
// does not fit 32 bits (a far or huge source), the rows are cut as above.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void rotate_nearest_avx512(const RotateCopy& r,
                                                                                int key) {
  if (!BoxFits32(r)) {
    rotate_nearest_spans(r, key);
    return;
  }
  const bool keyed = key >= 0 && key <= 255;
  const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const auto du = static_cast<int32_t>(r.du_dx), dv = static_cast<int32_t>(r.dv_dx);
  const __m512i u_step = _mm512_set1_epi32(16 * du), v_step = _mm512_set1_epi32(16 * dv);
  const __m512i u_down = _mm512_set1_epi32(static_cast<int32_t>(r.du_dy));
  const __m512i v_down = _mm512_set1_epi32(static_cast<int32_t>(r.dv_dy));
  const __m512i u_end = EndOfSide(r.src_width), v_end = EndOfSide(r.src_height);
  const __m512i pitch = _mm512_set1_epi32(static_cast<int32_t>(r.src_pitch));
  __m512i row_u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(r.u)),
                                   _mm512_mullo_epi32(lanes, _mm512_set1_epi32(du)));
  __m512i row_v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(r.v)),
                                   _mm512_mullo_epi32(lanes, _mm512_set1_epi32(dv)));
  uint8_t* d = r.dst;
  for (int y = 0; y < r.height; ++y, d += r.dst_pitch) {
    __m512i u = row_u, v = row_v;
    for (int x = 0; x < r.width; x += 16) {
      __mmask16 inside = _mm512_mask_cmplt_epu32_mask(FirstLanes(r.width - x), u, u_end);
      inside = _mm512_mask_cmplt_epu32_mask(inside, v, v_end);
      if (inside) {
        const __m512i offset = _mm512_add_epi32(
            _mm512_mullo_epi32(_mm512_maskz_srli_epi32(kAll, v, kRotateShift), pitch),
            _mm512_maskz_srli_epi32(kAll, u, kRotateShift));
        const __m512i got =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, offset, r.src, 1);
        const __m128i p = _mm512_maskz_cvtepi32_epi8(kAll, got);
        const __mmask16 store = keyed ? _mm_mask_cmpneq_epi8_mask(inside, p, keys) : inside;
        _mm_mask_storeu_epi8(d + x, store, p);
      }
      u = _mm512_add_epi32(u, u_step);
      v = _mm512_add_epi32(v, v_step);
    }
    row_u = _mm512_add_epi32(row_u, u_down);
    row_v = _mm512_add_epi32(row_v, v_down);
  }
}

// A source of at most 32 x 32 pixels fits 16 registers, rows 32 bytes
// apart, 4 rows to a register pair; a sample at column i and row j is byte
// i + 32 * (j % 4) of pair j / 4, which one two-register byte permute picks
// out of 128 bytes. The box goes in blocks of 16 x 4 pixels, 64 samples a
// block: each pair looks up the lanes whose rows it holds, in place, so
// that after eight permutes every lane holds its sample. Outside lanes are
// masked as above. On the effects frame of bench/peers that took a fifth
// less time than gathering the samples; larger sources, and boxes whose
// positions do not fit 32 bits, are turned as above.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2"))) void rotate_nearest_vbmi(
    const RotateCopy& r, int key) {
  if (r.src_width > 32 || r.src_height > 32 || !BoxFits32(r)) {
    rotate_nearest_avx512(r, key);
    return;
  }
  // The source 32 bytes a row by masked loads (no call per row), the rows
  // past its last zeros.
  alignas(64) uint8_t packed[32 * 32];
  const auto width = static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(r.src_width)));
  for (int j = 0; j < 32; ++j) {
    const bool there = j < r.src_height;
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(packed + 32 * j),
        _mm256_maskz_loadu_epi8(there ? width : 0, there ? r.src + j * r.src_pitch : r.src));
  }
  __m512i rows[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) rows[k] = _mm512_load_si512(packed + 64 * k);

  const bool keyed = key >= 0 && key <= 255;
  const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
  const auto du = static_cast<int32_t>(r.du_dx), dv = static_cast<int32_t>(r.dv_dx);
  const auto du_dy = static_cast<int32_t>(r.du_dy), dv_dy = static_cast<int32_t>(r.dv_dy);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // Positions along a block row from its first pixel.
  const __m512i u_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(du));
  const __m512i v_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(dv));
  const __m512i u_end = EndOfSide(r.src_width), v_end = EndOfSide(r.src_height);
  const __m512i row_in_pair = _mm512_set1_epi32(0x60);
  // Byte 4k of the first vector, then of the second, for k of 0-15: the
  // low bytes of two vectors' dwords, in order.
  const __m512i low_bytes =
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0x7C787470, 0x6C686460, 0x5C585450, 0x4C484440,
                       0x3C383430, 0x2C282420, 0x1C181410, 0x0C080400);
  const auto pack = [&](__m512i a, __m512i b, __m512i c, __m512i d)
      __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) {
    const __m512i ab = _mm512_permutex2var_epi8(a, low_bytes, b);
    const __m512i cd = _mm512_permutex2var_epi8(c, low_bytes, d);
    return _mm512_mask_blend_epi64(0xF0, ab, _mm512_maskz_shuffle_i64x2(kAll8, cd, cd, 0x44));
  };

  int32_t block_row_u = static_cast<int32_t>(r.u), block_row_v = static_cast<int32_t>(r.v);
  for (int y = 0; y < r.height; y += 4) {
    const int block_rows = std::min(r.height - y, 4);
    int32_t block_u = block_row_u, block_v = block_row_v;
    for (int x = 0; x < r.width; x += 16) {
      const __mmask16 columns = FirstLanes(r.width - x);
      __m512i i[4], j[4];
      __mmask16 in[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m512i u = _mm512_add_epi32(_mm512_set1_epi32(block_u + k * du_dy), u_lanes);
        const __m512i v = _mm512_add_epi32(_mm512_set1_epi32(block_v + k * dv_dy), v_lanes);
        in[k] = k < block_rows ? _mm512_mask_cmplt_epu32_mask(columns, u, u_end) : 0;
        in[k] = _mm512_mask_cmplt_epu32_mask(in[k], v, v_end);
        // Column, and the row's place in its pair at bits 5 and 6.
        i[k] = _mm512_ternarylogic_epi32(_mm512_maskz_srli_epi32(kAll, u, kRotateShift),
                                         _mm512_maskz_srli_epi32(kAll, v, kRotateShift - 5),
                                         row_in_pair, 0xF8);
        j[k] = _mm512_maskz_srli_epi32(kAll, v, kRotateShift + 2);  // the pair
      }
      const uint64_t inside =
          uint64_t{in[0]} | uint64_t{in[1]} << 16 | uint64_t{in[2]} << 32 | uint64_t{in[3]} << 48;
      block_u += 16 * du;
      block_v += 16 * dv;
      if (!inside) continue;
      __m512i got = pack(i[0], i[1], i[2], i[3]);
      const __m512i pair = pack(j[0], j[1], j[2], j[3]);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const __mmask64 held = _mm512_cmpeq_epi8_mask(pair, _mm512_set1_epi8(static_cast<char>(k)));
        got = _mm512_mask2_permutex2var_epi8(rows[2 * k], got, held, rows[2 * k + 1]);
      }
      const uint64_t drawn = keyed ? _mm512_mask_cmpneq_epi8_mask(inside, got, keys) : inside;
      uint8_t* d = r.dst + y * r.dst_pitch + x;
      _mm_mask_storeu_epi8(d, static_cast<__mmask16>(drawn),
                           _mm512_maskz_extracti32x4_epi32(0xF, got, 0));
      _mm_mask_storeu_epi8(d + r.dst_pitch, static_cast<__mmask16>(drawn >> 16),
                           _mm512_maskz_extracti32x4_epi32(0xF, got, 1));
      _mm_mask_storeu_epi8(d + 2 * r.dst_pitch, static_cast<__mmask16>(drawn >> 32),
                           _mm512_maskz_extracti32x4_epi32(0xF, got, 2));
      _mm_mask_storeu_epi8(d + 3 * r.dst_pitch, static_cast<__mmask16>(drawn >> 48),
                           _mm512_maskz_extracti32x4_epi32(0xF, got, 3));
    }
    block_row_u += 4 * du_dy;
    block_row_v += 4 * dv_dy;
  }
}

namespace {

// A 256-entry table of bytes looked up by 64 byte indices at once, the table
// in four registers: bit 7 of an index picks the upper or lower half, and
// each half is one two-register byte permute.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp256(
    __m512i t0, __m512i t1, __m512i t2, __m512i t3, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
  const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The table entries of the lanes of group k (lanes 16k to 16k + 15) in
// `lanes`, gathered as dwords at s << 8 | d, into those lanes of `out`.
template <int k>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline __m512i GatherGroup(
    __m512i out, uint64_t lanes, __m512i s, __m512i d, const uint8_t* table) {
  const auto group = static_cast<__mmask16>(lanes >> (16 * k));
  if (!group) return out;
  const __m512i at = _mm512_or_si512(
      _mm512_maskz_slli_epi32(
          kAll, _mm512_maskz_cvtepu8_epi32(kAll, _mm512_maskz_extracti32x4_epi32(0xF, s, k)), 8),
      _mm512_maskz_cvtepu8_epi32(kAll, _mm512_maskz_extracti32x4_epi32(0xF, d, k)));
  const __m512i got = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), group, at, table, 1);
  // Byte 4j of the gathered dwords (the low byte of dword j) to lane j of
  // every group; the blend keeps group k's.
  const __m512i low_bytes =
      _mm512_set_epi32(0x3C383430, 0x2C282420, 0x1C181410, 0x0C080400, 0x3C383430, 0x2C282420,
                       0x1C181410, 0x0C080400, 0x3C383430, 0x2C282420, 0x1C181410, 0x0C080400,
                       0x3C383430, 0x2C282420, 0x1C181410, 0x0C080400);
  return _mm512_mask_blend_epi8(uint64_t{group} << (16 * k), out,
                                _mm512_maskz_permutexvar_epi8(kAll64, low_bytes, got));
}

// The blend of 64 lanes of source `s` over destination `d`, the lanes
// `drawn` counting. Row d of a symmetric table is its column d too, so the
// lanes over destination index `under` (the first drawn lane's: all of them
// over a flat background) take their colours from that row by byte
// permutes. Each group of 16 with other lanes left gathers their entries; a
// gather costs about the same for one lane as for 16 on the CPUs measured,
// and less than a loop of single look-ups that mispredicts its end.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi"))) inline __m512i BlendLanes(
    __m512i s, __m512i d, uint64_t drawn, uint8_t under, const uint8_t* table) {
  const uint8_t* row = table + under * 256;
  __m512i out = LookUp256(_mm512_loadu_si512(row), _mm512_loadu_si512(row + 64),
                          _mm512_loadu_si512(row + 128), _mm512_loadu_si512(row + 192), s);
  const uint64_t rest =
      drawn & ~_mm512_cmpeq_epi8_mask(d, _mm512_set1_epi8(static_cast<char>(under)));
  if (!rest) return out;
  out = GatherGroup<0>(out, rest, s, d, table);
  out = GatherGroup<1>(out, rest, s, d, table);
  out = GatherGroup<2>(out, rest, s, d, table);
  return GatherGroup<3>(out, rest, s, d, table);
}

}  // namespace

// Rows of at most 32 pixels (a sprite's) go two to a vector, so that one
// look-up in the table's row serves both; wider rows 64 pixels at a time.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2,popcnt"))) void
blit_blended_vbmi(const PixelCopy& c, const uint8_t* table, int key) {
  const bool keyed = key >= 0 && key <= 255;
  const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  if (c.width <= 32) {
    const auto row = static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(c.width)));
    for (int y = 0; y < c.height; y += 2, d += 2 * c.dst_pitch, s += 2 * c.src_pitch) {
      const __mmask32 next = y + 1 < c.height ? row : 0;
      const __m512i sv =
          _mm512_maskz_inserti64x4(kAll8, _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(row, s)),
                                   _mm256_maskz_loadu_epi8(next, s + c.src_pitch), 1);
      const __m512i dv =
          _mm512_maskz_inserti64x4(kAll8, _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(row, d)),
                                   _mm256_maskz_loadu_epi8(next, d + c.dst_pitch), 1);
      const __mmask64 both = uint64_t{row} | uint64_t{next} << 32;
      const uint64_t drawn = keyed ? _mm512_mask_cmpneq_epi8_mask(both, sv, keys) : both;
      if (!drawn) continue;
      const auto first = static_cast<std::ptrdiff_t>(_tzcnt_u64(drawn));
      const uint8_t under = first < 32 ? d[first] : d[c.dst_pitch + first - 32];
      const __m512i out = BlendLanes(sv, dv, drawn, under, table);
      _mm256_mask_storeu_epi8(d, static_cast<__mmask32>(drawn),
                              _mm512_maskz_extracti64x4_epi64(0xF, out, 0));
      _mm256_mask_storeu_epi8(d + c.dst_pitch, static_cast<__mmask32>(drawn >> 32),
                              _mm512_maskz_extracti64x4_epi64(0xF, out, 1));
    }
    return;
  }
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < c.width; x += 64) {
      const __mmask64 inside =
          _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(std::min(c.width - x, 64)));
      const __m512i sv = _mm512_maskz_loadu_epi8(inside, s + x);
      const __m512i dv = _mm512_maskz_loadu_epi8(inside, d + x);
      const uint64_t drawn = keyed ? _mm512_mask_cmpneq_epi8_mask(inside, sv, keys) : inside;
      if (!drawn) continue;
      const uint8_t under = d[x + _tzcnt_u64(drawn)];
      _mm512_mask_storeu_epi8(d + x, drawn, BlendLanes(sv, dv, drawn, under, table));
    }
  }
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2"))) void blit_mapped_vbmi(
    const PixelCopy& c, const uint8_t* table, int key) {
  const bool keyed = key >= 0 && key <= 255;
  const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
  const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < c.width; x += 64) {
      const int n = std::min(c.width - x, 64);
      const __mmask64 inside = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n));
      const __m512i sv = _mm512_maskz_loadu_epi8(inside, s + x);
      const __mmask64 drawn = keyed ? _mm512_mask_cmpneq_epi8_mask(inside, sv, keys) : inside;
      _mm512_mask_storeu_epi8(d + x, drawn, LookUp256(t0, t1, t2, t3, sv));
    }
  }
}

namespace {

// Runs `step(d, s)` over each row's 32-pixel runs in place; a row's last
// part, narrower than 32, is worked on in a copy, so that no step reads or
// writes past the rectangle and no pixel is blended twice.
template <class Step>
__attribute__((target("avx2"), always_inline)) inline void EachRun32(const PixelCopy& c,
                                                                     Step step) {
  const int whole = c.width & ~31, tail = c.width - whole;
  alignas(32) uint8_t ts[32] = {}, td[32] = {};
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < whole; x += 32) step(d + x, s + x);
    if (tail) {
      std::memcpy(ts, s + whole, static_cast<std::size_t>(tail));
      std::memcpy(td, d + whole, static_cast<std::size_t>(tail));
      step(td, ts);
      std::memcpy(d + whole, td, static_cast<std::size_t>(tail));
    }
  }
}

// The lanes to draw: those whose source pixel is not the key.
__attribute__((target("avx2"), always_inline)) inline __m256i Drawn(__m256i sv, bool keyed,
                                                                    __m256i keys) {
  return keyed ? _mm256_xor_si256(_mm256_cmpeq_epi8(sv, keys), _mm256_set1_epi8(-1))
               : _mm256_set1_epi8(-1);
}

// The low bytes of 4 x 8 dwords, in order.
__attribute__((target("avx2"), always_inline)) inline __m256i LowBytes32(__m256i a, __m256i b,
                                                                         __m256i c, __m256i d) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i ab = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
  const __m256i cd = _mm256_packus_epi32(_mm256_and_si256(c, low), _mm256_and_si256(d, low));
  // Each lane holds four dwords of bytes: a, b, c, d's first halves, then
  // their second halves.
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd),
                                     _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

}  // namespace

// A byte shuffle looks up 16 entries: each of the 16 rows of 16 entries
// answers every lane by its low nibble, and the lanes whose high nibble
// names that row keep its answer.
__attribute__((target("avx2"))) void blit_mapped_avx2(const PixelCopy& c, const uint8_t* table,
                                                      int key) {
  __m256i rows[16];
  for (int h = 0; h < 16; ++h) {
    rows[h] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * h)));
  }
  const bool keyed = key >= 0 && key <= 255;
  const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  EachRun32(
      c, [&](uint8_t * d, const uint8_t* s) __attribute__((target("avx2"))) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i low = _mm256_and_si256(sv, nibble);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(sv, 4), nibble);
        __m256i out = _mm256_setzero_si256();
        for (int h = 0; h < 16; ++h) {
          const __m256i mine = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(h)));
          out = _mm256_or_si256(out, _mm256_and_si256(mine, _mm256_shuffle_epi8(rows[h], low)));
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_blendv_epi8(dv, out, Drawn(sv, keyed, keys)));
      });
}

__attribute__((target("avx2"))) void blit_blended_avx2(const PixelCopy& c, const uint8_t* table,
                                                       int key) {
  const bool keyed = key >= 0 && key <= 255;
  const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
  const auto* entries = reinterpret_cast<const int*>(table);
  EachRun32(
      c, [&](uint8_t * d, const uint8_t* s) __attribute__((target("avx2"))) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        // s << 8 | d as 16 bits: pixels 0-7 and 16-23 in `lo`, 8-15 and 24-31 in `hi`.
        const __m256i lo = _mm256_unpacklo_epi8(dv, sv), hi = _mm256_unpackhi_epi8(dv, sv);
        const __m256i g0 =
            _mm256_i32gather_epi32(entries, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(lo)), 1);
        const __m256i g1 =
            _mm256_i32gather_epi32(entries, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(hi)), 1);
        const __m256i g2 = _mm256_i32gather_epi32(
            entries, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(lo, 1)), 1);
        const __m256i g3 = _mm256_i32gather_epi32(
            entries, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(hi, 1)), 1);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(d),
            _mm256_blendv_epi8(dv, LowBytes32(g0, g1, g2, g3), Drawn(sv, keyed, keys)));
      });
}

// As rotate_nearest_avx512, eight lanes at a time: positions shifted down
// to whole pixels as unsigned numbers, so that one signed compare against
// the side finds negative ones outside too (a side is at most 2^14 pixels).
__attribute__((target("avx2"))) void rotate_nearest_avx2(const RotateCopy& r, int key) {
  if (!BoxFits32(r)) {
    rotate_nearest_spans(r, key);
    return;
  }
  const bool keyed = key >= 0 && key <= 255;
  const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const auto du = static_cast<int32_t>(r.du_dx), dv = static_cast<int32_t>(r.dv_dx);
  const __m256i u_step = _mm256_set1_epi32(8 * du), v_step = _mm256_set1_epi32(8 * dv);
  const __m256i width = _mm256_set1_epi32(r.src_width), height = _mm256_set1_epi32(r.src_height);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int32_t>(r.src_pitch));
  const __m256i pick =
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const auto bytes8 = [pick](__m256i v) __attribute__((target("avx2"))) {
    const __m256i p = _mm256_shuffle_epi8(v, pick);
    return _mm_unpacklo_epi32(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1));
  };
  const auto* src = reinterpret_cast<const int*>(r.src);
  int32_t row_u = static_cast<int32_t>(r.u), row_v = static_cast<int32_t>(r.v);
  uint8_t* d = r.dst;
  for (int y = 0; y < r.height; ++y, d += r.dst_pitch) {
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(row_u),
                                 _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(row_v),
                                 _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    for (int x = 0; x < r.width; x += 8) {
      const __m256i i = _mm256_srli_epi32(u, kRotateShift), j = _mm256_srli_epi32(v, kRotateShift);
      const __m256i inside =
          _mm256_and_si256(_mm256_cmpgt_epi32(width, i), _mm256_cmpgt_epi32(height, j));
      u = _mm256_add_epi32(u, u_step);
      v = _mm256_add_epi32(v, v_step);
      if (_mm256_testz_si256(inside, inside)) continue;
      const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(j, pitch), i);
      const __m256i got =
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), src, offset, inside, 1);
      const __m128i p = bytes8(got);
      __m128i drawn = bytes8(inside);
      if (keyed) drawn = _mm_andnot_si128(_mm_cmpeq_epi8(p, keys), drawn);
      const int n = std::min(r.width - x, 8);
      if (n == 8) {
        const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_blendv_epi8(under, p, drawn));
      } else {
        alignas(16) uint8_t part[16] = {};
        std::memcpy(part, d + x, static_cast<std::size_t>(n));
        const __m128i under = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
        _mm_store_si128(reinterpret_cast<__m128i*>(part), _mm_blendv_epi8(under, p, drawn));
        std::memcpy(d + x, part, static_cast<std::size_t>(n));
      }
    }
    row_u += static_cast<int32_t>(r.du_dy);
    row_v += static_cast<int32_t>(r.dv_dy);
  }
}

}  // namespace zv
