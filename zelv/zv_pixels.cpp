// The inner loops of libzelv.so (see zv_pixels.h). Each loop takes its
// pointers and row skips from the caller and keeps its body to locals.
// SPDX-License-Identifier: Zlib
#include "zv_pixels.h"

#include <immintrin.h>

#include <cstring>

namespace zv {

void blit_opaque(const PixelCopy& c) {
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  const std::size_t bytes = static_cast<std::size_t>(c.width);
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    std::memcpy(d, s, bytes);
  }
}

void blit_keyed_plain(const PixelCopy& c, uint8_t key) {
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  const int width = c.width;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < width; ++x) {
      const uint8_t p = s[x];
      if (p != key) d[x] = p;
    }
  }
}

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// n bytes (N <= n <= 2N) as two moves of N bytes that overlap where n < 2N.
// memcpy of a constant size compiles to one unaligned load or store.
template <std::size_t N>
inline void move_pair(uint8_t* d, const uint8_t* s, std::size_t n) {
  uint8_t head[N], tail[N];
  std::memcpy(head, s, N);
  std::memcpy(tail, s + n - N, N);
  std::memcpy(d, head, N);
  std::memcpy(d + n - N, tail, N);
}

// Runs `row(d, s)` for every row of the copy.
template <class Row>
inline void each_row(const PixelCopy& c, Row row) {
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) row(d, s);
}

// Source where it is not the key, else the destination: 16 pixels.
inline void keyed16(uint8_t* d, const uint8_t* s, Bytes16 keys) {
  Bytes16 sv, dv;
  std::memcpy(&sv, s, 16);
  std::memcpy(&dv, d, 16);
  const Bytes16 keyed = reinterpret_cast<Bytes16>(sv == keys);
  const Bytes16 out = (dv & keyed) | (sv & ~keyed);
  std::memcpy(d, &out, 16);
}

}  // namespace

// The row width picks one loop for the whole rectangle; a small blit (a
// tile, a sprite) then costs a few vector moves per row and no call.
void blit_opaque_vector(const PixelCopy& c) {
  const auto n = static_cast<std::size_t>(c.width);
  if (n >= 256) {
    blit_opaque(c);  // long rows: the C library's copy is as fast as any
  } else if (n > 32) {
    each_row(c, [n](uint8_t* d, const uint8_t* s) {
      for (std::size_t x = 0; x < n - 32; x += 32) move_pair<16>(d + x, s + x, 32);
      move_pair<16>(d + n - 32, s + n - 32, 32);
    });
  } else if (n >= 16) {
    each_row(c, [n](uint8_t* d, const uint8_t* s) { move_pair<16>(d, s, n); });
  } else if (n >= 8) {
    each_row(c, [n](uint8_t* d, const uint8_t* s) { move_pair<8>(d, s, n); });
  } else if (n >= 4) {
    each_row(c, [n](uint8_t* d, const uint8_t* s) { move_pair<4>(d, s, n); });
  } else {
    blit_opaque(c);
  }
}

// The generic vector type lets the compiler use whatever the target offers;
// memcpy loads and stores keep it free of alignment demands.
void blit_keyed_vector(const PixelCopy& c, uint8_t key) {
  const int width = c.width;
  if (width < 16) {
    blit_keyed_plain(c, key);
    return;
  }
  Bytes16 keys;
  for (int i = 0; i < 16; ++i) keys[i] = key;
  each_row(c, [width, keys](uint8_t* d, const uint8_t* s) {
    for (int x = 0; x < width - 16; x += 16) keyed16(d + x, s + x, keys);
    keyed16(d + width - 16, s + width - 16, keys);
  });
}

__attribute__((target("avx2"))) void blit_keyed_avx2(const PixelCopy& c, uint8_t key) {
  const int width = c.width;
  if (width < 32) {
    blit_keyed_vector(c, key);
    return;
  }
  const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
  const auto keyed32 = [keys](uint8_t * d, const uint8_t* s) __attribute__((target("avx2"))) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i out = _mm256_blendv_epi8(sv, dv, _mm256_cmpeq_epi8(sv, keys));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
  };
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    for (int x = 0; x < width - 32; x += 32) keyed32(d + x, s + x);
    keyed32(d + width - 32, s + width - 32);
  }
}

// Asks for the cache lines of a row's first and last pixel, to be written.
// Rows lie a pitch apart, where no hardware prefetcher looks: asking for the
// row four ahead took about a sixth off the demo's 300 balls and its tile
// grid. (In a lambda, GCC drops a prefetch for writing: it is not compiled
// for the caller's target.)
__attribute__((target("prfchw"), always_inline)) inline void FetchRow(const uint8_t* row,
                                                                      int width) {
  __builtin_prefetch(row, 1);
  __builtin_prefetch(row + width - 1, 1);
}

// Masked loads and stores: the key's pixels are simply not stored, and a
// row's last part is a mask too, so a clipped tile or sprite of any width up
// to 32 is one load, one compare and one store per row.
__attribute__((target("avx512bw,avx512vl,bmi2,prfchw"))) void blit_keyed_avx512(const PixelCopy& c,
                                                                                uint8_t key) {
  const int width = c.width;
  const int whole = width & ~31;
  const auto tail = static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(width - whole)));
  const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  const std::ptrdiff_t dp = c.dst_pitch, sp = c.src_pitch;
  const int height = c.height;
  if (width <= 0) return;
  constexpr int kAhead = 4;
  for (int y = 0; y < kAhead && y < height; ++y) FetchRow(c.dst + y * dp, width);
  if (width == 32) {  // a whole sprite or tile: one vector a row, no inner loop
    for (int y = 0; y < height; ++y, d += dp, s += sp) {
      if (y + kAhead < height) FetchRow(d + kAhead * dp, width);
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
      _mm256_mask_storeu_epi8(d, _mm256_cmpneq_epi8_mask(sv, keys), sv);
    }
    return;
  }
  for (int y = 0; y < height; ++y, d += dp, s += sp) {
    if (y + kAhead < height) FetchRow(d + kAhead * dp, width);
    for (int x = 0; x < whole; x += 32) {
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
      _mm256_mask_storeu_epi8(d + x, _mm256_cmpneq_epi8_mask(sv, keys), sv);
    }
    if (tail) {
      const __m256i sv = _mm256_maskz_loadu_epi8(tail, s + whole);
      _mm256_mask_storeu_epi8(d + whole, _mm256_mask_cmpneq_epi8_mask(tail, sv, keys), sv);
    }
  }
}

void fill_rect(uint8_t* dst, std::ptrdiff_t pitch, int width, int height, uint8_t index) {
  const std::size_t bytes = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y, dst += pitch) std::memset(dst, index, bytes);
}

void stretch_nearest(uint8_t* dst, std::ptrdiff_t dst_pitch, int width, int height,
                     const uint8_t* const* rows, const int32_t* cols) {
  for (int y = 0; y < height; ++y, dst += dst_pitch) {
    const uint8_t* s = rows[y];
    for (int x = 0; x < width; ++x) dst[x] = s[cols[x]];
  }
}

// The low byte of each of eight dwords, in order, in the low 8 bytes.
__attribute__((target("avx2"))) inline __m128i LowBytes8(__m256i v) {
  const __m256i pick =
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i p = _mm256_shuffle_epi8(v, pick);
  return _mm_unpacklo_epi32(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1));
}

__attribute__((target("avx2"))) void stretch_nearest_avx2(uint8_t* dst, std::ptrdiff_t dst_pitch,
                                                          int width, int height,
                                                          const uint8_t* const* rows,
                                                          const int32_t* cols) {
  for (int y = 0; y < height; ++y, dst += dst_pitch) {
    const auto* s = reinterpret_cast<const int*>(rows[y]);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + x));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x),
                       LowBytes8(_mm256_i32gather_epi32(s, at, 1)));
    }
    for (; x < width; ++x) dst[x] = rows[y][cols[x]];
  }
}

}  // namespace zv
