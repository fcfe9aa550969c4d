// The inner loops of the effect blits (see zv_effect_pixels.h): the plain
// loops, one pixel at a time, and the faster ones beside them.
#include "zv_effect_pixels.h"

#include <immintrin.h>

#include <algorithm>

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

// The mask of the first n of 16 lanes, n in 1-16.
inline __mmask16 FirstLanes(int64_t n) {
  return n >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << n) - 1);
}

}  // namespace

// Within a span every sample lies inside the source, whose side is at most
// kMaxSide (2^14): a position fits 32 unsigned bits and an offset 31, so
// 16 lanes step together. A lane's position wraps modulo 2^32 like the
// others, and lands on the same value as the 64-bit sum.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void rotate_nearest_avx512(const RotateCopy& r,
                                                                                int key) {
  const bool keyed = key >= 0 && key <= 255;
  const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const auto du = static_cast<int32_t>(r.du_dx), dv = static_cast<int32_t>(r.dv_dx);
  const __m512i u_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(du));
  const __m512i v_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(dv));
  const __m512i u_step = _mm512_set1_epi32(16 * du), v_step = _mm512_set1_epi32(16 * dv);
  const __m512i pitch = _mm512_set1_epi32(static_cast<int32_t>(r.src_pitch));
  const uint8_t* src = r.src;
  each_span(
      r, [&](uint8_t * d, int64_t u, int64_t v, int64_t lo,
             int64_t hi) __attribute__((target("avx512f,avx512bw,avx512vl"))) {
        __m512i uu = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u)), u_lanes);
        __m512i vv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(v)), v_lanes);
        for (int64_t x = lo; x < hi; x += 16) {
          const __mmask16 inside = FirstLanes(hi - x);
          const __m512i offset = _mm512_add_epi32(
              _mm512_mullo_epi32(_mm512_maskz_srli_epi32(kAll, vv, kRotateShift), pitch),
              _mm512_maskz_srli_epi32(kAll, uu, kRotateShift));
          const __m512i got =
              _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, offset, src, 1);
          const __m128i p = _mm512_maskz_cvtepi32_epi8(kAll, got);
          const __mmask16 store = keyed ? _mm_mask_cmpneq_epi8_mask(inside, p, keys) : inside;
          _mm_mask_storeu_epi8(d + x, store, p);
          uu = _mm512_add_epi32(uu, u_step);
          vv = _mm512_add_epi32(vv, v_step);
        }
      });
}

// Row d of a symmetric table is its column d too: the pixels of a row part
// that lie over one destination index take their colours from that row,
// looked up by their source indices with byte permutes. A part mostly over
// one index (a flat background) costs that one look and the few pixels
// left; a part where the look would serve fewer than kWorthALook pixels goes
// one pixel at a time, as in the plain loop. (More looks a part cost more
// than they saved on the effects frame of bench/peers.)
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2,popcnt"))) void
blit_blended_vbmi(const PixelCopy& c, const uint8_t* table, int key) {
  constexpr int kWorthALook = 8;
  const bool keyed = key >= 0 && key <= 255;
  const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < c.width; x += 64) {
      const int n = std::min(c.width - x, 64);
      const __mmask64 inside = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n));
      const __m512i sv = _mm512_maskz_loadu_epi8(inside, s + x);
      const __m512i dv = _mm512_maskz_loadu_epi8(inside, d + x);
      uint64_t left = keyed ? _mm512_mask_cmpneq_epi8_mask(inside, sv, keys) : inside;
      if (!left) continue;
      const uint8_t under = d[x + _tzcnt_u64(left)];
      const __mmask64 over =
          _mm512_mask_cmpeq_epi8_mask(left, dv, _mm512_set1_epi8(static_cast<char>(under)));
      if (_mm_popcnt_u64(over) < kWorthALook) {
        for (int i = x; i < x + n; ++i) {
          if (s[i] != key) d[i] = table[s[i] << 8 | d[i]];
        }
        continue;
      }
      const uint8_t* row = table + (under << 8);
      const __m512i low =
          _mm512_permutex2var_epi8(_mm512_loadu_si512(row), sv, _mm512_loadu_si512(row + 64));
      const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(row + 128), sv,
                                                    _mm512_loadu_si512(row + 192));
      const __m512i out = _mm512_mask_blend_epi8(_mm512_movepi8_mask(sv), low, high);
      _mm512_mask_storeu_epi8(d + x, over, out);
      for (left &= ~over; left; left &= left - 1) {
        const auto i = static_cast<int>(_tzcnt_u64(left)) + x;
        d[i] = table[s[i] << 8 | d[i]];
      }
    }
  }
}

// Bit 7 of an index picks the upper or lower half of the table, and each
// half is one two-register byte permute.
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
      const __m512i low = _mm512_permutex2var_epi8(t0, sv, t1);
      const __m512i high = _mm512_permutex2var_epi8(t2, sv, t3);
      const __m512i out = _mm512_mask_blend_epi8(_mm512_movepi8_mask(sv), low, high);
      const __mmask64 drawn = keyed ? _mm512_mask_cmpneq_epi8_mask(inside, sv, keys) : inside;
      _mm512_mask_storeu_epi8(d + x, drawn, out);
    }
  }
}

bool cpu_has_avx512f() {
  return __builtin_cpu_supports("avx512f");
}

bool cpu_has_avx512_vbmi() {
  return cpu_has_avx512() && cpu_has_avx512f() && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("bmi");
}

const EffectLoops& ChooseEffectLoops(bool plain) {
  static const EffectLoops plain_loops{blit_mapped, blit_blended, rotate_nearest};
  static const bool avx512 = cpu_has_avx512() && cpu_has_avx512f();
  static const EffectLoops fast_loops{
      cpu_has_avx512_vbmi() ? blit_mapped_vbmi : blit_mapped,
      cpu_has_avx512_vbmi() ? blit_blended_vbmi : blit_blended,
      avx512 ? rotate_nearest_avx512 : rotate_nearest_spans,
  };
  return plain ? plain_loops : fast_loops;
}

}  // namespace zv
