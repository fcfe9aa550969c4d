// The BMP reader behind bitmap handles (platform/pf_bitmap.cpp), on the
// header rules of sh_bmp.h: the file header, every info header that
// mainstream readers take (core, OS/2 2.x of any length, 40, 52, 56, 108 and
// 124 bytes), indexed pixels of 1, 2, 4 and 8 bits (plain or run-length)
// straight to indices, and 16, 24, 32 and 64-bit pixels with any bit-field
// masks to 0xAARRGGBB. Only the headers, the colour table and the pixel data
// the headers describe are read.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "sh_bmp.h"
#include "sh_picture.h"

namespace sh {

namespace {

using bmp_detail::Get;

// Windows' compression codes; OS/2 2.x reuses 3 and 4 for its own.
enum : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,  // OS/2 2.x: Huffman 1D
  kJpeg = 4,       // OS/2 2.x: 24-bit run-length
  kPng = 5,
  kAlphaBitFields = 6,
};

// One colour channel of a bit-field pixel: where it lies and how it widens.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;  // bits
  uint8_t widen[256] = {};

  // False for a mask that is not one run of bits.
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;
    shift = __builtin_ctz(m);
    const uint32_t run = m >> shift;
    if ((run & (run + 1)) != 0) return false;
    width = __builtin_popcount(m);
    // Fewer than 8 bits: the bits repeated down to the 8th, so that the
    // largest value is 255 and 5 bits widen as (v << 3) | (v >> 2).
    if (width < 8) {
      for (uint32_t v = 0; v < (1u << width); ++v) {
        uint32_t wide = 0;
        int filled = 0;
        while (filled < 8) {
          wide = (wide << width) | v;
          filled += width;
        }
        widen[v] = static_cast<uint8_t>(wide >> (filled - 8));
      }
    }
    return true;
  }
  uint32_t Of(uint32_t pixel, uint32_t absent) const {
    if (mask == 0) return absent;
    const uint32_t v = (pixel & mask) >> shift;
    return width >= 8 ? (v >> (width - 8)) & 0xFF : widen[v];
  }
};

// What the headers say, checked.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kRgb;
  Channel red, green, blue, alpha;
  uint64_t pixel_start = 0;
  uint64_t stride = 0;  // bytes a stored row (plain pictures)
};

std::string Num(uint64_t v) {
  return std::to_string(v);
}

// Linear light (the 64-bit format's s2.13 fixed point, 8192 = 1.0) to the
// sRGB levels of every other pixel.
const uint8_t* LinearToSrgb() {
  static const auto* table = [] {
    auto* t = new uint8_t[8193];
    for (int v = 0; v <= 8192; ++v) {
      const double l = v / 8192.0;
      const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
      t[v] = static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
    }
    return t;
  }();
  return table;
}

// Indices of `kBits` packed from each byte's high bits, one byte each.
template <int kBits>
void UnpackRow(const uint8_t* in, uint8_t* out, int32_t width) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int32_t x = 0; x < width; ++x) {
    const int shift = 8 - kBits * (x % kPerByte + 1);
    out[x] = static_cast<uint8_t>((in[x / kPerByte] >> shift) & kMask);
  }
}

// The rows as stored: indices for 8 bits or fewer, colours otherwise.
void DecodeRow(const Layout& l, const uint8_t* in, uint8_t* out) {
  const int32_t w = l.width;
  switch (l.bits) {
    case 1:
      return UnpackRow<1>(in, out, w);
    case 2:
      return UnpackRow<2>(in, out, w);
    case 4:
      return UnpackRow<4>(in, out, w);
    case 8:
      std::memcpy(out, in, static_cast<std::size_t>(w));
      return;
    case 64: {
      const uint8_t* srgb = LinearToSrgb();
      auto level = [](const uint8_t* p) {
        const int v = static_cast<int16_t>(Get(p, 2));
        return std::clamp(v, 0, 8192);
      };
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = in + 8 * x;
        const uint32_t a = static_cast<uint32_t>((level(p + 6) * 255 + 4096) / 8192);
        const uint32_t argb = a << 24 | static_cast<uint32_t>(srgb[level(p + 4)]) << 16 |
                              static_cast<uint32_t>(srgb[level(p + 2)]) << 8 | srgb[level(p)];
        bmp_detail::Put(out + 4 * x, argb, 4);
      }
      return;
    }
    default: {
      const int bytes = l.bits / 8;
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = Get(in + bytes * x, bytes);
        const uint32_t argb = l.alpha.Of(v, 0xFF) << 24 | l.red.Of(v, 0) << 16 |
                              l.green.Of(v, 0) << 8 | l.blue.Of(v, 0);
        bmp_detail::Put(out + 4 * x, argb, 4);
      }
    }
  }
}

// Reads the compressed stream a buffer at a time: the stream has no length
// of its own, so the buffer bounds how far past its end a read goes.
class Stream {
 public:
  Stream(ByteSource& in, uint64_t start) : in_(in), at_(start) {}
  bool Next(uint8_t* out) {
    if (pos_ == len_) {
      len_ = in_.ReadAt(at_, buffer_, sizeof buffer_);
      at_ += len_;
      pos_ = 0;
      if (len_ == 0) return false;
    }
    *out = buffer_[pos_++];
    return true;
  }

 private:
  ByteSource& in_;
  uint64_t at_;
  uint8_t buffer_[4096];
  std::size_t len_ = 0, pos_ = 0;
};

// RLE8 and RLE4 codes into indices; what they skip or never reach stays 0.
void DecodeRunLength(ByteSource& in, const Layout& l, Picture& p) {
  Stream s(in, l.pixel_start);
  const bool four = l.bits == 4;
  int64_t x = 0, y = 0;  // y counts stored rows
  auto put = [&](uint8_t index) {
    if (x < l.width && y < l.height) {
      const int64_t row = l.top_down ? y : l.height - 1 - y;
      p.pixels[static_cast<std::size_t>(row * p.pitch + x)] = index;
    }
    ++x;
  };
  uint8_t a, b;
  while (y < l.height && s.Next(&a) && s.Next(&b)) {
    if (a > 0) {
      for (int i = 0; i < a; ++i) put(four ? (i % 2 ? b & 15 : b >> 4) : b);
      continue;
    }
    if (b == 0) {
      x = 0;
      ++y;
    } else if (b == 1) {
      return;
    } else if (b == 2) {
      uint8_t dx, dy;
      if (!s.Next(&dx) || !s.Next(&dy)) return;
      x += dx;
      y += dy;
    } else {
      const int bytes = four ? (b + 1) / 2 : b;
      uint8_t v = 0;
      for (int i = 0; i < b; ++i) {
        if (!four || i % 2 == 0) {
          if (!s.Next(&v)) return;
        }
        put(four ? (i % 2 ? v & 15 : v >> 4) : v);
      }
      if (bytes % 2 && !s.Next(&v)) return;  // absolute runs end on a 16-bit boundary
    }
  }
}

bool Refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

bool ReadBmp(ByteSource& in, Picture* out, std::string* why) {
  constexpr std::size_t kFile = kBmpFileHeaderSize;
  uint8_t h[kFile + 124] = {};
  const std::size_t got = in.ReadAt(0, h, kFile + 4);
  if (got < 2 || h[0] != 'B' || h[1] != 'M') return Refuse(why, "not a BMP file");
  if (got < kFile + 4) return Refuse(why, "BMP file ends inside its headers");
  const uint32_t offbits = Get(h + 10, 4);
  const uint32_t header = Get(h + kFile, 4);
  const bool core = header == 12;
  const bool windows =
      header == 40 || header == 52 || header == 56 || header == 108 || header == 124;
  const bool os2 = !core && !windows && header >= 16 && header <= 64;
  if (!core && !windows && !os2) return Refuse(why, "BMP info header of " + Num(header) + " bytes");
  if (in.ReadAt(kFile + 4, h + kFile + 4, header - 4) != header - 4)
    return Refuse(why, "BMP file ends inside its headers");
  const uint8_t* ih = h + kFile;
  // An OS/2 2.x header may stop after any field: the rest are 0.
  auto field = [&](uint32_t at, int bytes) -> uint32_t {
    return at + bytes <= header ? Get(ih + at, bytes) : 0;
  };

  Layout l;
  int64_t width, height;
  uint32_t colors_used = 0;
  if (core) {
    width = static_cast<int16_t>(field(4, 2));
    height = static_cast<int16_t>(field(6, 2));
    l.bits = static_cast<int>(field(10, 2));
  } else {
    width = static_cast<int32_t>(field(4, 4));
    height = static_cast<int32_t>(field(8, 4));
    l.bits = static_cast<int>(field(14, 2));
    l.compression = field(16, 4);
    colors_used = field(32, 4);
  }
  // Compressions that are refused by name.
  const uint32_t c = l.compression;
  if (os2 && c == kBitFields) return Refuse(why, "BMP with Huffman 1D compression (not read)");
  if (os2 && c == kJpeg) return Refuse(why, "BMP with 24-bit run-length compression (not read)");
  if (c == kJpeg) return Refuse(why, "BMP with an embedded JPEG picture (not read)");
  if (c == kPng) return Refuse(why, "BMP with an embedded PNG picture (not read)");
  const int b = l.bits;
  const bool indexed = b == 1 || b == 2 || b == 4 || b == 8;
  if (!indexed && b != 16 && b != 24 && b != 32 && b != 64)
    return Refuse(why, "BMP of " + Num(static_cast<uint64_t>(b)) + " bits a pixel");
  const bool fields = c == kBitFields || c == kAlphaBitFields;
  const bool known = c == kRgb || (c == kRle8 && b == 8) || (c == kRle4 && b == 4) ||
                     (fields && (b == 16 || b == 32));
  if (!known) {
    return Refuse(why, "BMP of " + Num(static_cast<uint64_t>(b)) +
                           " bits a pixel with compression " + Num(c));
  }
  if (width <= 0 || height == 0) {
    return Refuse(why,
                  "BMP of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  l.top_down = height < 0;
  if (height < 0) height = -height;
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    return Refuse(why, "BMP of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, more than the largest surface (" + Num(kMaxPictureSide) +
                           " x " + Num(kMaxPictureSide) + ")");
  }
  l.width = static_cast<int32_t>(width);
  l.height = static_cast<int32_t>(height);

  // Masks: inside a header of 52 bytes or more, else behind a 40-byte one.
  uint64_t behind = kFile + header;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (fields) {
    const int count = c == kAlphaBitFields ? 4 : 3;
    if (header >= 52) {
      for (int i = 0; i < 4; ++i) masks[i] = field(40 + 4 * i, 4);
      if (c == kBitFields && header < 56) masks[3] = 0;
    } else {
      uint8_t m[16] = {};
      if (in.ReadAt(behind, m, 4 * count) != static_cast<std::size_t>(4 * count))
        return Refuse(why, "BMP file ends inside its colour masks");
      for (int i = 0; i < count; ++i) masks[i] = Get(m + 4 * i, 4);
      behind += 4 * count;
    }
  } else if (b == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (b == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  } else if (b == 24) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  if (b == 16) {
    for (uint32_t& m : masks) m &= 0xFFFF;
  }
  Channel* channels[4] = {&l.red, &l.green, &l.blue, &l.alpha};
  for (int i = 0; i < 4; ++i) {
    if (!channels[i]->Set(masks[i])) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", masks[i]);
      return Refuse(why, std::string("BMP bit-field mask ") + hex + " (not one run of bits)");
    }
  }

  // The colour table: any length; entries past what the pixels can index
  // are skipped, and it never reaches into the pixel data.
  const unsigned entry = core ? 3 : 4;
  uint64_t table = colors_used ? colors_used : (indexed ? 1u << b : 0);
  const bool offset_sound = offbits >= behind;
  if (offset_sound) table = std::min<uint64_t>(table, (offbits - behind) / entry);
  l.pixel_start = offset_sound ? offbits : behind + table * entry;
  Picture p;
  if (indexed) {
    const uint64_t keep = std::min<uint64_t>(table, 1u << b);
    uint8_t t[256 * 4];
    const std::size_t bytes = static_cast<std::size_t>(keep * entry);
    if (in.ReadAt(behind, t, bytes) != bytes)
      return Refuse(why, "BMP file ends inside its colour table");
    for (uint64_t i = 0; i < keep; ++i) p.colors.push_back(0xFF000000u | Get(t + i * entry, 3));
  }

  const uint64_t size = in.Size();
  const uint64_t present = size > l.pixel_start ? size - l.pixel_start : 0;
  const bool run_length = c == kRle8 || c == kRle4;
  l.stride = (static_cast<uint64_t>(l.width) * b + 31) / 32 * 4;
  const uint64_t rows = static_cast<uint64_t>(l.height);
  // A run of 255 pixels takes two bytes: what a run-length picture of this
  // many bytes can really hold; plain pixel data may lack at most half.
  if (run_length && static_cast<uint64_t>(l.width) * rows > present * 128) {
    return Refuse(why, "BMP run-length data of " + Num(present) + " bytes for " + Num(l.width) +
                           " x " + Num(l.height) + " pixels");
  }
  if (!run_length && present * 2 < l.stride * rows) {
    return Refuse(why,
                  "BMP pixel data of " + Num(present) + " of " + Num(l.stride * rows) + " bytes");
  }

  p.width = l.width;
  p.height = l.height;
  p.bits_per_pixel = indexed ? 8 : 32;
  p.pitch = indexed ? l.width : 4 * l.width;
  std::vector<uint8_t> row;
  try {
    p.pixels.assign(static_cast<std::size_t>(p.pitch) * static_cast<std::size_t>(p.height), 0);
    if (!run_length) row.resize(static_cast<std::size_t>(l.stride));
  } catch (const std::bad_alloc&) {
    return Refuse(why,
                  "no memory for a picture of " + Num(l.width) + " x " + Num(l.height) + " pixels");
  }
  if (run_length) {
    DecodeRunLength(in, l, p);
  } else {
    // Rows the file lacks are index 0, or opaque black.
    const uint32_t black = 0xFF000000u;
    bool ended = false;
    for (int32_t y = 0; y < l.height; ++y) {
      uint8_t* dst =
          p.pixels.data() + static_cast<std::size_t>(l.top_down ? y : l.height - 1 - y) * p.pitch;
      std::size_t n = 0;
      if (!ended) {
        n = in.ReadAt(l.pixel_start + static_cast<uint64_t>(y) * l.stride, row.data(), row.size());
        ended = n < row.size();
      }
      if (n == 0 && ended) {
        if (!indexed) {
          for (int32_t x = 0; x < l.width; ++x) bmp_detail::Put(dst + 4 * x, black, 4);
        }
        continue;
      }
      std::fill(row.begin() + static_cast<std::ptrdiff_t>(n), row.end(), 0);
      DecodeRow(l, row.data(), dst);
    }
  }
  *out = std::move(p);
  return true;
}

}  // namespace sh
