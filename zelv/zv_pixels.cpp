// The inner loops of libzelv.so (see zv_pixels.h). Each loop takes its
// pointers and row skips from the caller and keeps its body to locals.
#include "zv_pixels.h"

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

// Sixteen pixels per step as a select between source and destination.
// memcpy loads and stores keep it free of alignment demands; the generic
// vector type lets the compiler use whatever the target offers.
void blit_keyed_vector(const PixelCopy& c, uint8_t key) {
  typedef uint8_t Bytes16 __attribute__((vector_size(16)));
  Bytes16 keys;
  for (int i = 0; i < 16; ++i) keys[i] = key;
  uint8_t* d = c.dst;
  const uint8_t* s = c.src;
  const int width = c.width;
  const int whole = width & ~15;
  for (int y = 0; y < c.height; ++y, d += c.dst_pitch, s += c.src_pitch) {
    int x = 0;
    for (; x < whole; x += 16) {
      Bytes16 sv, dv;
      std::memcpy(&sv, s + x, 16);
      std::memcpy(&dv, d + x, 16);
      const Bytes16 keyed = reinterpret_cast<Bytes16>(sv == keys);
      const Bytes16 out = (dv & keyed) | (sv & ~keyed);
      std::memcpy(d + x, &out, 16);
    }
    for (; x < width; ++x) {
      const uint8_t p = s[x];
      if (p != key) d[x] = p;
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

}  // namespace zv
