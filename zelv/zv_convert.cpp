// The present's pixel loops (see zv_convert.h). Each loop converts one
// source row into the first destination row of its block, then copies that
// row down for the rest of the block, so every row is looked up once; at
// factor 2 (full screen) the vector loops store both rows from registers.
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

// Runs `row(src, dst, keep)` for each source row, then repeats the converted
// row down the block. A row function that keeps the indices itself returns
// true; otherwise they are copied here.
template <typename RowFn>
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
    for (int k = 1; k < c.scale; ++k) std::memcpy(dst + c.dst_pitch * k, dst, row_bytes);
  }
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

__attribute__((target("avx2"))) void RowAvx2(const uint8_t* src, uint32_t* dst, int width,
                                             int scale, const uint32_t* table,
                                             const __m128i* patterns) {
  const int count = width * scale;
  int o = 0;
  Cursor at(8, scale);
  // Each step reads source bytes q to q + 7, all inside the row.
  for (; o + 8 <= count && at.q + 8 <= width; o += 8) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at.q));
    if (scale > 1) bytes = _mm_shuffle_epi8(bytes, patterns[at.phase]);
    const __m256i indices = _mm256_cvtepu8_epi32(bytes);
    const __m256i colours = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + o), colours);
    at.Advance();
  }
  PlainTail(src, dst, o, count, scale, table);
}

// Factor 2 on AVX2: eight colours per gather, each doubled in registers and
// stored on both rows.
__attribute__((target("avx2"))) void RowAvx2x2(const uint8_t* src, uint32_t* row0, uint32_t* row1,
                                               int width, const uint32_t* table) {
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
      _mm256_storeu_si256(at, lo);
      _mm256_storeu_si256(at + 1, hi);
    }
  }
  PlainTail(src, row0, 2 * q, 2 * width, 2, table);
  PlainTail(src, row1, 2 * q, 2 * width, 2, table);
}

__attribute__((target("avx2"))) void ConvertAvx2x2(const Conversion& c) {
  const uint8_t* src = c.src;
  uint8_t* keep = c.keep;
  uint32_t* dst = c.dst;
  for (int y = 0; y < c.height; ++y, src += c.src_pitch, dst += 2 * c.dst_pitch) {
    RowAvx2x2(src, dst, dst + c.dst_pitch, c.width, c.table);
    if (keep) {
      std::memcpy(keep, src, static_cast<std::size_t>(c.width));
      keep += c.keep_pitch;
    }
  }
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
__attribute__((target("avx512f"))) inline void Store16(uint32_t* at, __m512i v, int left) {
  if (left >= 16) {
    _mm512_storeu_si512(at, v);
  } else if (left > 0) {
    _mm512_mask_storeu_epi32(at, (__mmask16{1} << left) - 1, v);
  }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RowVbmi(const uint8_t* src,
                                                                    uint32_t* dst, uint8_t* keep,
                                                                    int width, int scale,
                                                                    const Planes& t,
                                                                    const __m512i* patterns) {
  const int count = width * scale;
  Cursor at(64, scale);
  for (int o = 0; o < count; o += 64) {
    const Colours out =
        LookUpRun(src + at.q, keep ? keep + at.q : nullptr, width - at.q, t, patterns[at.phase]);
    for (int m = 0; m < 4; ++m) Store16(dst + o + 16 * m, out.v[m], count - o - 16 * m);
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
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RowVbmi2(const uint8_t* src,
                                                                     uint32_t* row0, uint32_t* row1,
                                                                     uint8_t* keep, int width,
                                                                     const Planes& t, __m512i order,
                                                                     const Doubling& d) {
  for (int q = 0; q < width; q += 64) {
    const Colours out = LookUpRun(src + q, keep ? keep + q : nullptr, width - q, t, order);
    for (int m = 0; m < 4; ++m) {
      const int left = 2 * (width - q - 16 * m);  // output pixels still to store
      if (left <= 0) break;
      const int o = 2 * (q + 16 * m);
      const __m512i first = _mm512_maskz_permutexvar_epi32(0xFFFF, d.first, out.v[m]);
      const __m512i second = _mm512_maskz_permutexvar_epi32(0xFFFF, d.second, out.v[m]);
      Store16(row0 + o, first, left);
      Store16(row0 + o + 16, second, left - 16);
      Store16(row1 + o, first, left);
      Store16(row1 + o + 16, second, left - 16);
    }
  }
}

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
    RowVbmi2(src, dst, dst + c.dst_pitch, keep, c.width, t, order, d);
    if (keep) keep += c.keep_pitch;
  }
}

}  // namespace

void present_indexed_to_xrgb(const Conversion& c) {
  const int scale = c.scale;
  const int count = c.width * scale;
  const uint32_t* table = c.table;
  EachRow(c, [&](const uint8_t* src, uint32_t* dst, uint8_t*) {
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

void present_indexed_to_xrgb_nearest(const Conversion& c, int out_width, int out_height) {
  const std::size_t row_bytes = static_cast<std::size_t>(out_width) * 4;
  const uint32_t* table = c.table;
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
    if (sy == previous) {
      std::memcpy(dst, dst - c.dst_pitch, row_bytes);
      continue;
    }
    previous = sy;
    const uint8_t* src = c.src + c.src_pitch * sy;
    // sx = x * width / out_width, stepped without a division per pixel.
    int sx = 0, rest = 0;
    for (int x = 0; x < out_width; ++x) {
      dst[x] = table[src[sx]];
      rest += c.width;
      while (rest >= out_width) {
        rest -= out_width;
        ++sx;
      }
    }
  }
}

__attribute__((target("avx2"))) void present_indexed_to_xrgb_avx2(const Conversion& c) {
  if (c.scale > kMaxVectorScale) return present_indexed_to_xrgb(c);
  if (c.scale == 2) return ConvertAvx2x2(c);
  // Byte i of pattern `phase` picks the source byte of output pixel i.
  __m128i patterns[kMaxVectorScale];
  for (int phase = 0; phase < c.scale; ++phase) {
    alignas(16) uint8_t p[16] = {};
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>((phase + i) / c.scale);
    patterns[phase] = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  EachRow(c, [&](const uint8_t* src, uint32_t* dst, uint8_t*) {
    RowAvx2(src, dst, c.width, c.scale, c.table, patterns);
    return false;
  });
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void present_indexed_to_xrgb_vbmi(
    const Conversion& c) {
  if (c.scale > kMaxVectorScale) return present_indexed_to_xrgb(c);
  Planes t;
  for (int plane = 0; plane < 4; ++plane) {
    alignas(64) uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(c.table[i] >> (8 * plane));
    for (int part = 0; part < 4; ++part)
      t.plane[plane][part] = _mm512_load_si512(bytes + 64 * part);
  }
  if (c.scale == 2) {
    // Plain stores, not streamed ones: the X server reads the image next,
    // and from the cache its copy of a full-screen frame takes about a
    // quarter less time, which sets the frame rate there.
    return ConvertVbmi2(c, t);
  }
  // Byte p of pattern `phase` picks the source byte of the output pixel that
  // position p stands for after the unpacking.
  __m512i patterns[kMaxVectorScale];
  for (int phase = 0; phase < c.scale; ++phase) {
    alignas(64) uint8_t p[64];
    for (int i = 0; i < 64; ++i) p[i] = static_cast<uint8_t>((phase + OrderOf(i)) / c.scale);
    patterns[phase] = _mm512_load_si512(p);
  }
  EachRow(c, [&](const uint8_t* src, uint32_t* dst, uint8_t* keep) {
    // At factor 1 each step's source bytes are its own: they are kept as read.
    RowVbmi(src, dst, c.scale == 1 ? keep : nullptr, c.width, c.scale, t, patterns);
    return c.scale == 1;
  });
}

int AvailableConvertLoops(NamedLoop out[3]) {
  int n = 0;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi")) {
    out[n++] = {"avx512vbmi", present_indexed_to_xrgb_vbmi};
  }
  if (__builtin_cpu_supports("avx2")) out[n++] = {"avx2", present_indexed_to_xrgb_avx2};
  out[n++] = {"plain", present_indexed_to_xrgb};
  return n;
}

ConvertLoop ChooseConvertLoop(bool plain) {
  if (plain) return present_indexed_to_xrgb;
  NamedLoop loops[3];
  AvailableConvertLoops(loops);
  return loops[0].loop;
}

}  // namespace zv
