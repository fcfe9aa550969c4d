// PNG through libspng: the reader behind bitmap handles (indexed and grey
// pictures of 8 bits or fewer to indices, the rest to 0xAARRGGBB; Adam7
// interlacing undone by the library) and the indexed writer behind the
// graphics library's saving.
// SPDX-License-Identifier: Zlib
#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "sh_picture.h"

namespace sh {

namespace {

struct CtxFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

struct Reading {
  ByteSource* in;
  uint64_t at = 0;
};

// libspng asks for exactly the bytes of the next chunk part, so the reader
// stops at IEND and never sees a tail.
int ReadSome(spng_ctx*, void* user, void* dest, size_t length) {
  auto* r = static_cast<Reading*>(user);
  const std::size_t got = r->in->ReadAt(r->at, static_cast<uint8_t*>(dest), length);
  r->at += got;
  return got == length ? 0 : SPNG_IO_EOF;
}

bool Refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

std::string Said(int error) {
  if (error == SPNG_IO_EOF) return "PNG file ends early";
  return std::string("bad PNG file (") + spng_strerror(error) + ")";
}

// Packed rows of `bits` (1, 2 or 4) a pixel, `packed` bytes apart, into one
// byte a pixel `width` apart, in place: each row's bytes move only forward,
// so the rows go from the last up and each from its right end.
void Unpack(uint8_t* pixels, int32_t width, int32_t height, int bits, std::size_t packed) {
  const int per_byte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* src = pixels + static_cast<std::size_t>(y) * packed;
    uint8_t* dst = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int32_t x = width - 1; x >= 0; --x) {
      const int shift = 8 - bits * (x % per_byte + 1);
      dst[x] = static_cast<uint8_t>((src[x / per_byte] >> shift) & mask);
    }
  }
}

}  // namespace

bool LooksLikePng(const uint8_t* start, std::size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(start, kSignature, 8) == 0;
}

bool ReadPng(ByteSource& in, Picture* out, std::string* why) {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return Refuse(why, "no memory for a PNG reader");
  Reading reading{&in};
  spng_set_png_stream(ctx.get(), ReadSome, &reading);
  // Ancillary chunks (text, profiles) held at most 8 MiB together.
  spng_set_chunk_limits(ctx.get(), 0x7FFFFFFF, std::size_t{8} << 20);
  spng_ihdr ihdr{};
  if (const int e = spng_get_ihdr(ctx.get(), &ihdr)) return Refuse(why, Said(e));
  if (ihdr.width > static_cast<uint32_t>(kMaxPictureSide) ||
      ihdr.height > static_cast<uint32_t>(kMaxPictureSide)) {
    return Refuse(why,
                  "PNG of " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) +
                      " pixels, more than the largest surface (" + std::to_string(kMaxPictureSide) +
                      " x " + std::to_string(kMaxPictureSide) + ")");
  }
  Picture p;
  p.width = static_cast<int32_t>(ihdr.width);
  p.height = static_cast<int32_t>(ihdr.height);
  const int bits = ihdr.bit_depth;
  const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
  const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && bits <= 8;
  spng_trns trns{};
  const bool has_trns = spng_get_trns(ctx.get(), &trns) == 0;
  if (indexed) {
    spng_plte plte{};
    if (const int e = spng_get_plte(ctx.get(), &plte)) return Refuse(why, Said(e));
    for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i) {
      const uint32_t alpha = has_trns && i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
      const spng_plte_entry& e = plte.entries[i];
      p.colors.push_back(alpha << 24 | static_cast<uint32_t>(e.red) << 16 |
                         static_cast<uint32_t>(e.green) << 8 | e.blue);
      if (alpha == 0 && p.transparent < 0) p.transparent = static_cast<int32_t>(i);
    }
  } else if (grey) {
    // The grey levels are the indices; the colours widen them to 8 bits.
    const uint32_t levels = 1u << bits;
    for (uint32_t v = 0; v < levels; ++v) {
      const uint32_t g = v * 255 / (levels - 1);
      const bool clear = has_trns && trns.gray == v;
      p.colors.push_back((clear ? 0u : 0xFF000000u) | g << 16 | g << 8 | g);
      if (clear) p.transparent = static_cast<int32_t>(v);
    }
  }
  // Deflate makes at most 1032 bytes of 1: a file far too short for the
  // pixels its header claims is refused before they are allocated.
  std::size_t stored = 0;
  if (const int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &stored))
    return Refuse(why, Said(e));
  if (stored / 1032 > in.Size()) {
    return Refuse(why, "PNG of " + std::to_string(in.Size()) + " bytes claiming " +
                           std::to_string(p.width) + " x " + std::to_string(p.height) + " pixels");
  }
  const bool to_indices = indexed || grey;
  const int fmt = to_indices ? SPNG_FMT_PNG : SPNG_FMT_RGBA8;
  std::size_t length = 0;
  if (const int e = spng_decoded_image_size(ctx.get(), fmt, &length)) return Refuse(why, Said(e));
  p.bits_per_pixel = to_indices ? 8 : 32;
  p.pitch = to_indices ? p.width : 4 * p.width;
  try {
    p.pixels.resize(std::max(length, static_cast<std::size_t>(p.pitch) * p.height));
  } catch (const std::bad_alloc&) {
    return Refuse(why, "no memory for a picture of " + std::to_string(p.width) + " x " +
                           std::to_string(p.height) + " pixels");
  }
  const int flags = to_indices ? 0 : SPNG_DECODE_TRNS;
  if (const int e = spng_decode_image(ctx.get(), p.pixels.data(), length, fmt, flags))
    return Refuse(why, Said(e));
  if (to_indices && bits < 8) {
    Unpack(p.pixels.data(), p.width, p.height, bits,
           (static_cast<std::size_t>(p.width) * bits + 7) / 8);
  }
  if (!to_indices) {
    // Red, green, blue, alpha bytes to 0xAARRGGBB in memory order.
    for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
      std::swap(p.pixels[i], p.pixels[i + 2]);
  }
  p.pixels.resize(static_cast<std::size_t>(p.pitch) * p.height);
  *out = std::move(p);
  return true;
}

std::vector<uint8_t> EncodePng8(int32_t width, int32_t height, const uint8_t* pixels,
                                std::size_t pitch, const uint32_t* colors, int32_t transparent) {
  if (width <= 0 || height <= 0 || !pixels || !colors) return {};
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte plte{};
  plte.n_entries = 256;
  for (int i = 0; i < 256; ++i) {
    plte.entries[i] = {static_cast<uint8_t>(colors[i] >> 16), static_cast<uint8_t>(colors[i] >> 8),
                       static_cast<uint8_t>(colors[i]), 255};
  }
  if (spng_set_ihdr(ctx.get(), &ihdr) || spng_set_plte(ctx.get(), &plte)) return {};
  if (transparent >= 0 && transparent < 256) {
    spng_trns trns{};
    trns.n_type3_entries = static_cast<uint32_t>(transparent) + 1;
    std::memset(trns.type3_alpha, 255, sizeof trns.type3_alpha);
    trns.type3_alpha[transparent] = 0;
    if (spng_set_trns(ctx.get(), &trns)) return {};
  }
  // The encoder takes rows without padding: rows of a surface with a wider
  // pitch go through one row at a time.
  if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                        SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE))
    return {};
  for (int32_t y = 0; y < height; ++y) {
    const int e = spng_encode_row(ctx.get(), pixels + static_cast<std::size_t>(y) * pitch,
                                  static_cast<std::size_t>(width));
    if (e != 0 && !(e == SPNG_EOI && y == height - 1)) return {};
  }
  size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer || error) {
    std::free(buffer);
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return bytes;
}

}  // namespace sh
