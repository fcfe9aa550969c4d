// The present's pixel loops (see zv_convert.h). Each loop converts one
// source row into the first destination row of its block, then copies that
// row down for the rest of the block, so every row is looked up once; at
// factor 2 (full screen) the vector loops store both rows from registers.
// The streaming twins convert every row of a block instead: a streamed row
// is in no cache to copy from.
// SPDX-License-Identifier: Zlib
#include "zv_convert.h"

#include <immintrin.h>

#include <cstring>
#include <initializer_list>

namespace zv {

namespace {

// The scale factors up to which the vector loops keep a pattern per phase;
// beyond it the plain loop runs (no screen is 16 times the frame's size).
constexpr int kMaxVectorScale = 16;

// Converts output pixels [from, count) of a row by the plain rule.
inline void PlainTail(const uint8_t* src, uint32_t* dst, int from, int count, int scale,
                      const uint32_t* table) {
  for (int o = from; o < count; ++o) dst[o] = table[src[o / scale]];
}

// Whether `p` lies on a line of `bytes` (a power of two): where a vector
// loop may stream.
inline bool OnLine(const void* p, std::uintptr_t bytes) {
  return (reinterpret_cast<std::uintptr_t>(p) & (bytes - 1)) == 0;
}

// Writes `count` pixels, pixel o taking next() (called in order): plain
// stores, or with kStream four at a time streamed from the row's first
// 16-byte line on.
template <bool kStream, class Next>
inline void WriteRow(uint32_t* dst, int count, Next next) {
  int o = 0;
  if constexpr (kStream) {
    for (; o < count && !OnLine(dst + o, 16); ++o) dst[o] = next();
    for (; o + 4 <= count; o += 4) {
      const uint32_t a = next();
      const uint32_t b = next();
      const uint32_t c = next();
      const uint32_t d = next();
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + o),
                       _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                                      static_cast<int>(d)));
    }
  }
  for (; o < count; ++o) dst[o] = next();
}

// Runs `row(src, dst, keep)` for each source row, then repeats the converted
// row down the block: copied with plain stores, converted again with
// streaming ones (the streamed row is in no cache to copy from). A row
// function that keeps the indices itself returns true; otherwise they are
// copied here.
template <bool kStream, typename RowFn>
void EachRow(const Conversion& c, RowFn row) {
  const uint8_t* src = c.src;
  uint8_t* keep = c.keep;
  uint32_t* dst = c.dst;
  const std::size_t row_bytes = static_cast<std::size_t>(c.width) * c.scale * 4;
  for (int y = 0; y < c.height; ++y, src += c.src_pitch, dst += c.dst_pitch * c.scale) {
    const bool kept = row(src, dst, keep);
    if (keep) {
      if (!kept) std::memcpy(keep, src, static_cast<std::size_t>(c.width));
      keep += c.keep_pitch;
    }
    for (int k = 1; k < c.scale; ++k) {
      if constexpr (kStream) {
        row(src, dst + c.dst_pitch * k, nullptr);
      } else {
        std::memcpy(dst + c.dst_pitch * k, dst, row_bytes);
      }
    }
  }
  if constexpr (kStream) _mm_sfence();
}

// Where a run of output pixels starts in the source: pixel `q` and how many
// of its `scale` copies lie before the run (`phase`). Each step moves on by
// the same number of output pixels, split once into whole pixels and copies.
struct Cursor {
  Cursor(int step, int scale) : whole(step / scale), part(step % scale), scale(scale) {}
  void Advance() {
    q += whole;
    phase += part;
    if (phase >= scale) {
      phase -= scale;
      ++q;
    }
  }
  int q = 0;
  int phase = 0;
  const int whole, part, scale;
};

// One register's pixels, streamed where the row allows it.
__attribute__((target("avx2"), always_inline)) inline void Put(__m256i* at, __m256i v,
                                                               bool stream) {
  if (stream) {
    _mm256_stream_si256(at, v);
  } else {
    _mm256_storeu_si256(at, v);
  }
}

__attribute__((target("avx2"))) void RowAvx2(const uint8_t* src, uint32_t* dst, int width,
                                             int scale, const uint32_t* table,
                                             const __m128i* patterns, bool stream) {
  const int count = width * scale;
  int o = 0;
  Cursor at(8, scale);
  // Each step reads source bytes q to q + 7, all inside the row.
  for (; o + 8 <= count && at.q + 8 <= width; o += 8) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at.q));
    if (scale > 1) bytes = _mm_shuffle_epi8(bytes, patterns[at.phase]);
    const __m256i indices = _mm256_cvtepu8_epi32(bytes);
    const __m256i colours = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
    Put(reinterpret_cast<__m256i*>(dst + o), colours, stream);
    at.Advance();
  }
  PlainTail(src, dst, o, count, scale, table);
}

// Factor 2 on AVX2: eight colours per gather, each doubled in registers and
// stored on both rows.
__attribute__((target("avx2"))) void RowAvx2x2(const uint8_t* src, uint32_t* row0, uint32_t* row1,
                                               int width, const uint32_t* table, bool stream) {
  const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int q = 0;
  for (; q + 8 <= width; q += 8) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + q));
    const __m256i indices = _mm256_cvtepu8_epi32(bytes);
    const __m256i colours = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
    const __m256i lo = _mm256_permutevar8x32_epi32(colours, first);
    const __m256i hi = _mm256_permutevar8x32_epi32(colours, second);
    for (uint32_t* row : {row0, row1}) {
      __m256i* at = reinterpret_cast<__m256i*>(row + 2 * q);
      Put(at, lo, stream);
      Put(at + 1, hi, stream);
    }
  }
  PlainTail(src, row0, 2 * q, 2 * width, 2, table);
  PlainTail(src, row1, 2 * q, 2 * width, 2, table);
}

template <bool kStream>
__attribute__((target("avx2"))) void ConvertAvx2x2(const Conversion& c) {
  const uint8_t* src = c.src;
  uint8_t* keep = c.keep;
  uint32_t* dst = c.dst;
  for (int y = 0; y < c.height; ++y, src += c.src_pitch, dst += 2 * c.dst_pitch) {
    uint32_t* next = dst + c.dst_pitch;
    RowAvx2x2(src, dst, next, c.width, c.table, kStream && OnLine(dst, 32) && OnLine(next, 32));
    if (keep) {
      std::memcpy(keep, src, static_cast<std::size_t>(c.width));
      keep += c.keep_pitch;
    }
  }
  if constexpr (kStream) _mm_sfence();
}

// The byte order that makes the two rounds of unpacking in RowVbmi come out
// as sixteen consecutive pixels per register: lane k, group m, byte j holds
// output pixel 16 m + 4 k + j.
constexpr int OrderOf(int p) {
  const int k = p / 16, m = (p / 4) % 4, j = p % 4;
  return 16 * m + 4 * k + j;
}

// The table split into its four byte planes, each 256 bytes in four registers.
struct Planes {
  __m512i plane[4][4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Lookup(const __m512i* plane,
                                                                             __m512i idx,
                                                                             __mmask64 high) {
  const __m512i low_half = _mm512_permutex2var_epi8(plane[0], idx, plane[1]);
  const __m512i high_half = _mm512_permutex2var_epi8(plane[2], idx, plane[3]);
  return _mm512_mask_blend_epi8(high, low_half, high_half);
}

// Up to 64 indices from `src` (`have` of them; kept in `keep` if given),
// put in `order` and looked up: their colours in four registers of 16.
struct Colours {
  __m512i v[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline Colours LookUpRun(
    const uint8_t* src, uint8_t* keep, int have, const Planes& t, __m512i order) {
  const __mmask64 load = have >= 64 ? ~__mmask64{0} : (__mmask64{1} << have) - 1;
  const __m512i bytes = _mm512_maskz_loadu_epi8(load, src);
  if (keep) _mm512_mask_storeu_epi8(keep, load, bytes);
  // The zero-masking form: GCC 12 warns about the plain one's undefined start.
  const __m512i idx = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, bytes);
  const __mmask64 high = _mm512_movepi8_mask(idx);
  const __m512i b = Lookup(t.plane[0], idx, high);
  const __m512i g = Lookup(t.plane[1], idx, high);
  const __m512i r = Lookup(t.plane[2], idx, high);
  const __m512i a = Lookup(t.plane[3], idx, high);
  const __m512i bg_lo = _mm512_unpacklo_epi8(b, g), bg_hi = _mm512_unpackhi_epi8(b, g);
  const __m512i ra_lo = _mm512_unpacklo_epi8(r, a), ra_hi = _mm512_unpackhi_epi8(r, a);
  return {{_mm512_unpacklo_epi16(bg_lo, ra_lo), _mm512_unpackhi_epi16(bg_lo, ra_lo),
           _mm512_unpacklo_epi16(bg_hi, ra_hi), _mm512_unpackhi_epi16(bg_hi, ra_hi)}};
}

// Stores the first `left` of a register's 16 pixels (all of them, or none):
// a whole register as a plain store, only a row's tail masked. Masked stores
// with every lane on made the full-screen conversion take about 1.6 times as
// long here.
// With `stream`, whole registers go past the caches (`at` then lies on a
// 64-byte line).
__attribute__((target("avx512f"))) inline void Store16(uint32_t* at, __m512i v, int left,
                                                       bool stream) {
  if (left >= 16) {
    if (stream) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(at), v);
    } else {
      _mm512_storeu_si512(at, v);
    }
  } else if (left > 0) {
    _mm512_mask_storeu_epi32(at, (__mmask16{1} << left) - 1, v);
  }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RowVbmi(
    const uint8_t* src, uint32_t* dst, uint8_t* keep, int width, int scale, const Planes& t,
    const __m512i* patterns, bool stream) {
  const int count = width * scale;
  Cursor at(64, scale);
  for (int o = 0; o < count; o += 64) {
    const Colours out =
        LookUpRun(src + at.q, keep ? keep + at.q : nullptr, width - at.q, t, patterns[at.phase]);
    for (int m = 0; m < 4; ++m) {
      Store16(dst + o + 16 * m, out.v[m], count - o - 16 * m, stream);
    }
    at.Advance();
  }
}

// Where each 16-pixel register of RowVbmi's unpacking goes at factor 2:
// pixel i of the first half, or of the second half, twice over.
struct Doubling {
  __m512i first, second;
};

// Factor 2: each 64-byte step is looked up once, each colour doubled in
// registers and stored on both rows, so no row is read back to copy it.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RowVbmi2(
    const uint8_t* src, uint32_t* row0, uint32_t* row1, uint8_t* keep, int width, const Planes& t,
    __m512i order, const Doubling& d, bool stream) {
  for (int q = 0; q < width; q += 64) {
    const Colours out = LookUpRun(src + q, keep ? keep + q : nullptr, width - q, t, order);
    for (int m = 0; m < 4; ++m) {
      const int left = 2 * (width - q - 16 * m);  // output pixels still to store
      if (left <= 0) break;
      const int o = 2 * (q + 16 * m);
      const __m512i first = _mm512_maskz_permutexvar_epi32(0xFFFF, d.first, out.v[m]);
      const __m512i second = _mm512_maskz_permutexvar_epi32(0xFFFF, d.second, out.v[m]);
      Store16(row0 + o, first, left, stream);
      Store16(row0 + o + 16, second, left - 16, stream);
      Store16(row1 + o, first, left, stream);
      Store16(row1 + o + 16, second, left - 16, stream);
    }
  }
}

template <bool kStream>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertVbmi2(const Conversion& c,
                                                                         const Planes& t) {
  alignas(64) uint8_t p[64];
  for (int i = 0; i < 64; ++i) p[i] = static_cast<uint8_t>(OrderOf(i));
  const __m512i order = _mm512_load_si512(p);
  alignas(64) uint32_t first[16], second[16];
  for (uint32_t i = 0; i < 16; ++i) {
    first[i] = i / 2;
    second[i] = 8 + i / 2;
  }
  const Doubling d{_mm512_load_si512(first), _mm512_load_si512(second)};
  const uint8_t* src = c.src;
  uint8_t* keep = c.keep;
  uint32_t* dst = c.dst;
  for (int y = 0; y < c.height; ++y, src += c.src_pitch, dst += 2 * c.dst_pitch) {
    uint32_t* next = dst + c.dst_pitch;
    RowVbmi2(src, dst, next, keep, c.width, t, order, d,
             kStream && OnLine(dst, 64) && OnLine(next, 64));
    if (keep) keep += c.keep_pitch;
  }
  if constexpr (kStream) _mm_sfence();
}

// The plain loop. Plain stores keep the loop of one table look-up per
// pixel and copy each row down its block.
template <bool kStream>
void ConvertPlain(const Conversion& c) {
  const int scale = c.scale;
  const int count = c.width * scale;
  const uint32_t* table = c.table;
  if constexpr (kStream) {
    EachRow<true>(c, [&](const uint8_t* src, uint32_t* dst, uint8_t*) {
      WriteRow<true>(dst, count, [=, x = 0, n = 0]() mutable {
        const uint32_t v = table[src[x]];
        if (++n == scale) {
          n = 0;
          ++x;
        }
        return v;
      });
      return false;
    });
  } else {
    EachRow<false>(c, [&](const uint8_t* src, uint32_t* dst, uint8_t*) {
      if (scale == 1) {
        for (int x = 0; x < count; ++x) dst[x] = table[src[x]];
        return false;
      }
      for (int x = 0, o = 0; o < count; ++x) {
        const uint32_t v = table[src[x]];
        for (int k = 0; k < scale; ++k) dst[o++] = v;
      }
      return false;
    });
  }
}

template <bool kStream>
void ConvertNearest(const Conversion& c, int out_width, int out_height) {
  const std::size_t row_bytes = static_cast<std::size_t>(out_width) * 4;
  const uint32_t* table = c.table;
  const int width = c.width;
  // A smaller picture skips rows: every one is kept all the same.
  if (c.keep) {
    for (int y = 0; y < c.height; ++y)
      std::memcpy(c.keep + c.keep_pitch * y, c.src + c.src_pitch * y,
                  static_cast<std::size_t>(c.width));
  }
  int previous = -1;
  for (int y = 0; y < out_height; ++y) {
    uint32_t* dst = c.dst + c.dst_pitch * y;
    const int sy = static_cast<int>(int64_t{y} * c.height / out_height);
    // A repeated row is copied, except when streamed: it is in no cache then.
    if (!kStream && sy == previous) {
      std::memcpy(dst, dst - c.dst_pitch, row_bytes);
      continue;
    }
    previous = sy;
    const uint8_t* src = c.src + c.src_pitch * sy;
    // sx = x * width / out_width, stepped without a division per pixel.
    WriteRow<kStream>(dst, out_width, [=, sx = 0, rest = 0]() mutable {
      const uint32_t v = table[src[sx]];
      rest += width;
      while (rest >= out_width) {
        rest -= out_width;
        ++sx;
      }
      return v;
    });
  }
  if constexpr (kStream) _mm_sfence();
}

template <bool kStream>
__attribute__((target("avx2"))) void ConvertAvx2(const Conversion& c) {
  if (c.scale > kMaxVectorScale) return ConvertPlain<kStream>(c);
  if (c.scale == 2) return ConvertAvx2x2<kStream>(c);
  // Byte i of pattern `phase` picks the source byte of output pixel i.
  __m128i patterns[kMaxVectorScale];
  for (int phase = 0; phase < c.scale; ++phase) {
    alignas(16) uint8_t p[16] = {};
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>((phase + i) / c.scale);
    patterns[phase] = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  EachRow<kStream>(c, [&](const uint8_t* src, uint32_t* dst, uint8_t*) {
    RowAvx2(src, dst, c.width, c.scale, c.table, patterns, kStream && OnLine(dst, 32));
    return false;
  });
}

template <bool kStream>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertVbmi(const Conversion& c) {
  if (c.scale > kMaxVectorScale) return ConvertPlain<kStream>(c);
  Planes t;
  for (int plane = 0; plane < 4; ++plane) {
    alignas(64) uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(c.table[i] >> (8 * plane));
    for (int part = 0; part < 4; ++part)
      t.plane[plane][part] = _mm512_load_si512(bytes + 64 * part);
  }
  if (c.scale == 2) return ConvertVbmi2<kStream>(c, t);
  // Byte p of pattern `phase` picks the source byte of the output pixel that
  // position p stands for after the unpacking.
  __m512i patterns[kMaxVectorScale];
  for (int phase = 0; phase < c.scale; ++phase) {
    alignas(64) uint8_t p[64];
    for (int i = 0; i < 64; ++i) p[i] = static_cast<uint8_t>((phase + OrderOf(i)) / c.scale);
    patterns[phase] = _mm512_load_si512(p);
  }
  EachRow<kStream>(c, [&](const uint8_t* src, uint32_t* dst, uint8_t* keep) {
    // At factor 1 each step's source bytes are its own: they are kept as read.
    RowVbmi(src, dst, c.scale == 1 ? keep : nullptr, c.width, c.scale, t, patterns,
            kStream && OnLine(dst, 64));
    return c.scale == 1;
  });
}

}  // namespace

void present_indexed_to_xrgb(const Conversion& c) {
  ConvertPlain<false>(c);
}
void present_indexed_to_xrgb_stream(const Conversion& c) {
  ConvertPlain<true>(c);
}
void present_indexed_to_xrgb_nearest(const Conversion& c, int out_width, int out_height) {
  ConvertNearest<false>(c, out_width, out_height);
}
void present_indexed_to_xrgb_nearest_stream(const Conversion& c, int out_width, int out_height) {
  ConvertNearest<true>(c, out_width, out_height);
}
void present_indexed_to_xrgb_avx2(const Conversion& c) {
  ConvertAvx2<false>(c);
}
void present_indexed_to_xrgb_avx2_stream(const Conversion& c) {
  ConvertAvx2<true>(c);
}
void present_indexed_to_xrgb_vbmi(const Conversion& c) {
  ConvertVbmi<false>(c);
}
void present_indexed_to_xrgb_vbmi_stream(const Conversion& c) {
  ConvertVbmi<true>(c);
}

}  // namespace zv
