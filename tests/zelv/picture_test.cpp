// Pictures in and out: every BMP layout that mainstream readers take and the
// ones refused by name, PNG of every colour type and depth, interlaced or
// not, readers that ask for no byte past the picture, a picture's palette
// made the library's with its indices kept, and surfaces written as BMP and
// PNG that read back the same. The files are made here, byte by byte.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pf_bitmap.h"
#include "pf_zelv.h"
#include "png_maker.h"
#include "sh_picture.h"
#include "temp_files.h"
#include "zelv_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using test_support::MakePng;
using test_support::PngPicture;

// Writes the low n bytes of v at `at`, least significant first. The bytes must already exist.
void Le(Bytes& b, std::size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file as the test lays it out.
struct BmpLayout {
  // 12 selects the core layout with 16-bit sizes and three-byte entries. Any other size uses the
  // 40-byte field layout, cut to this many bytes.
  uint32_t header = 40;  // info header bytes (12: the core header)
  int bits = 8;
  uint32_t compression = 0;
  // For headers of 52 bytes or more the masks go at offset 40; for shorter headers they are
  // appended after the header.
  std::vector<uint32_t> masks;  // inside a header of 52 bytes or more, else after it
  std::vector<uint32_t> table;  // colour entries, 0x00RRGGBB
  // Written at offset 32, so it survives only in headers longer than 32 bytes.
  uint32_t colors_used = 0;
  int32_t width = 3, height = 2;  // a negative height: rows top-down
  Bytes rows;                     // the pixel data as stored
};

// The info header is built in 124 zeroed bytes, the largest size used, and then cut to `header`.
// Fields past a short header are dropped and fields left unset stay 0.
Bytes MakeBmp(const BmpLayout& l) {
  Bytes info(124, 0);
  Le(info, 0, l.header, 4);
  if (l.header == 12) {
    Le(info, 4, static_cast<uint32_t>(l.width), 2);
    Le(info, 6, static_cast<uint32_t>(l.height), 2);
    Le(info, 8, 1, 2);
    Le(info, 10, static_cast<uint32_t>(l.bits), 2);
  } else {
    Le(info, 4, static_cast<uint32_t>(l.width), 4);
    Le(info, 8, static_cast<uint32_t>(l.height), 4);
    Le(info, 12, 1, 2);
    Le(info, 14, static_cast<uint32_t>(l.bits), 2);
    Le(info, 16, l.compression, 4);
    // The image size field is the number of stored pixel bytes.
    Le(info, 20, static_cast<uint32_t>(l.rows.size()), 4);
    Le(info, 32, l.colors_used, 4);
    if (l.header >= 52) {
      for (std::size_t i = 0; i < l.masks.size(); ++i) Le(info, 40 + 4 * i, l.masks[i], 4);
    }
  }
  info.resize(l.header);
  if (l.header < 52) {
    for (uint32_t m : l.masks) {
      info.resize(info.size() + 4);
      Le(info, info.size() - 4, m, 4);
    }
  }
  // Entries take four bytes with a zero fourth byte, or three under the core header. Le stores
  // 0x00RRGGBB as blue, green, red.
  const int entry = l.header == 12 ? 3 : 4;
  for (uint32_t c : l.table) {
    info.resize(info.size() + entry);
    Le(info, info.size() - entry, c, 3);
  }
  // The file header is 'BM', then the total size at offset 2, and at offset 10 the offset of the
  // pixels, which lie straight after the header, the masks and the table.
  Bytes b(14 + info.size() + l.rows.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Le(b, 2, static_cast<uint32_t>(b.size()), 4);
  Le(b, 10, static_cast<uint32_t>(14 + info.size()), 4);
  std::copy(info.begin(), info.end(), b.begin() + 14);
  std::copy(l.rows.begin(), l.rows.end(),
            b.begin() + 14 + static_cast<std::ptrdiff_t>(info.size()));
  return b;
}

// `values` (top row first, one a pixel) stored as BMP rows of `bits` a pixel:
// little-endian, sub-byte values from the high bits, rows padded to 4 bytes,
// bottom row first unless `top_down`.
Bytes Rows(int bits, int width, int height, const std::vector<uint64_t>& values,
           bool top_down = false) {
  // Rows are padded to whole 32-bit words. Three pixels take 4 bytes at 1, 2, 4 or 8 bits, and (72
  // + 31) / 32 * 4 = 12 bytes at 24 bits.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  Bytes out(stride * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + stride * (top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const uint64_t v = values[y * width + x];
      if (bits < 8) {
        const int bit = x * bits;
        // The first pixel fills the high bits: at 2 bits, x = 1 starts at bit 2 and is shifted 8 -
        // 2 - 2 = 4 places.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      } else {
        // Pixels of 8 bits or more are stored whole, least significant byte first, up to 8 bytes
        // at 64 bits.
        for (int i = 0; i < bits / 8; ++i) row[x * bits / 8 + i] = static_cast<uint8_t>(v >> 8 * i);
      }
    }
  }
  return out;
}

// Widening as every reader does it: the bits repeated down to the 8th.
uint32_t Widen(uint32_t v, int bits) {
  // Above 8 bits the low bits are dropped, so 1023 at 10 bits gives 255. Below 8 bits, copies of v
  // are laid side by side and the top 8 bits kept: 16 at 5 bits gives 10000 10000, whose top 8
  // bits are 132.
  if (bits >= 8) return v >> (bits - 8);
  uint32_t wide = 0;
  int filled = 0;
  for (; filled < 8; filled += bits) wide = wide << bits | v;
  return (wide >> (filled - 8)) & 0xFF;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The decoded pixels of a handle, one value a pixel: the index, or 0xAARRGGBB.
std::vector<uint32_t> Decoded(const pf::BitmapInfo& info) {
  std::vector<uint32_t> out;
  for (int y = 0; y < info.height; ++y) {
    for (int x = 0; x < info.width; ++x) {
      // Rows start `pitch` bytes apart, which may be more than the width. A 32-bit pixel is read
      // as one native uint32.
      const uint8_t* p = info.bits + y * info.pitch;
      if (info.bits_per_pixel == 8) {
        out.push_back(p[x]);
      } else {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        out.push_back(v);
      }
    }
  }
  return out;
}

struct Expect {
  int bits_per_pixel = 0;        // 8 or 32; 0: refused
  std::vector<uint32_t> pixels;  // indices or 0xAARRGGBB, top row first
  std::vector<uint32_t> colors;  // 8-bit: the colour table, 0xAARRGGBB
  std::string refusal;           // part of the reason
};

struct FileCase {
  std::string what;
  Bytes bytes;
  Expect expect;
};

// A refusal needs a null handle and `refusal` somewhere in the reason. A picture needs a matching
// depth, matching pixels and, at 8 bits, exactly color_count matching table entries. The handle is
// deleted afterwards.
void Check(const FileCase& c) {
  SCOPED_TRACE(c.what);
  std::string why;
  const pf::Handle h = pf::LoadBitmapFromMemory(c.bytes.data(), c.bytes.size(), &why);
  if (c.expect.bits_per_pixel == 0) {
    EXPECT_EQ(h, 0);
    EXPECT_NE(why.find(c.expect.refusal), std::string::npos) << why;
    return;
  }
  ASSERT_NE(h, 0) << why;
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(h, &info));
  EXPECT_EQ(info.bits_per_pixel, c.expect.bits_per_pixel);
  EXPECT_EQ(Decoded(info), c.expect.pixels);
  if (c.expect.bits_per_pixel == 8) {
    EXPECT_EQ(std::vector<uint32_t>(info.colors, info.colors + info.color_count), c.expect.colors);
  }
  pf::DeleteBitmap(h);
}

// The reader's table entries carry alpha 255, so the expected tables are given it too.
std::vector<uint32_t> Opaque(const std::vector<uint32_t>& rgb) {
  std::vector<uint32_t> out;
  for (uint32_t c : rgb) out.push_back(0xFF000000u | c);
  return out;
}

// 3 x 2, every value distinct.
const std::vector<uint64_t> kIndices = {0, 1, 1, 0, 1, 0};
// Colours for entries 0 and 1, as 0x00RRGGBB.
const std::vector<uint32_t> kTwo = {0x102030, 0xF0E0D0};

TEST(BmpVariantTest, EveryLayoutMainstreamReadersTakeAndTheRefusedOnesByName) {
  std::vector<FileCase> cases;
  const std::vector<uint32_t> idx(kIndices.begin(), kIndices.end());
  // An indexed expectation is 8 bits with the table made opaque.
  auto indexed = [&](std::vector<uint32_t> pixels, std::vector<uint32_t> colors) {
    return Expect{8, std::move(pixels), Opaque(colors), ""};
  };
  auto refused = [](std::string why) { return Expect{0, {}, {}, std::move(why)}; };

  // Indexed depths, each going to indices.
  {
    BmpLayout l;
    // At 1 bit, each 3-pixel row fills the high 3 bits of one byte and is padded to 4 bytes.
    l.bits = 1, l.table = kTwo, l.rows = Rows(1, 3, 2, kIndices);
    cases.push_back({"1-bit", MakeBmp(l), indexed(idx, kTwo)});
    const std::vector<uint64_t> four = {0, 1, 2, 3, 2, 1};
    const std::vector<uint32_t> four_colors = {0x000001, 0x000100, 0x010000, 0xABCDEF};
    l.bits = 2, l.table = four_colors, l.rows = Rows(2, 3, 2, four);
    cases.push_back({"2-bit", MakeBmp(l), indexed({0, 1, 2, 3, 2, 1}, four_colors)});
    const std::vector<uint64_t> sixteen = {15, 0, 7, 3, 9, 12};
    std::vector<uint32_t> colors16;
    for (uint32_t i = 0; i < 3; ++i) colors16.push_back(0x111111 * (i + 1));
    // Indices 15, 7, 9 and 12 lie past the 3-entry table and still come back unchanged, while only
    // the 3 entries are reported.
    l.bits = 4, l.table = colors16, l.colors_used = 3, l.rows = Rows(4, 3, 2, sixteen);
    cases.push_back(
        {"4-bit, a table of 3 colours", MakeBmp(l), indexed({15, 0, 7, 3, 9, 12}, colors16)});
    // A table longer than the bit count needs: the extra entries are skipped.
    l.bits = 1, l.table = {0x102030, 0xF0E0D0, 0x777777, 0x888888, 0x999999}, l.colors_used = 5;
    l.rows = Rows(1, 3, 2, kIndices);
    cases.push_back({"1-bit with a table of 5", MakeBmp(l), indexed(idx, kTwo)});
    // The core header: 16-bit sizes, three-byte entries.
    BmpLayout core;
    core.header = 12, core.bits = 8, core.table = kTwo, core.rows = Rows(8, 3, 2, kIndices);
    cases.push_back({"core header, 8-bit", MakeBmp(core), indexed(idx, kTwo)});
    // OS/2 2.x headers of 64 bytes and of 16 (only sizes, planes and depth).
    for (uint32_t header : {64u, 16u, 24u}) {
      BmpLayout os2;
      os2.header = header, os2.bits = 4, os2.table = kTwo, os2.colors_used = header > 32 ? 2 : 0;
      // These short headers have no colours-used field, so the reader takes 1 << 4 = 16 entries.
      // The table is padded with zeros, which come back as opaque black.
      if (header <= 32) os2.table.resize(16, 0);
      os2.rows = Rows(4, 3, 2, kIndices);
      std::vector<uint32_t> colors = os2.table;
      cases.push_back({"OS/2 2.x header of " + std::to_string(header) + " bytes", MakeBmp(os2),
                       indexed(idx, colors)});
    }
    // Top-down, run-length 4.
    BmpLayout down;
    down.bits = 8, down.table = kTwo, down.height = -2, down.rows = Rows(8, 3, 2, kIndices, true);
    cases.push_back({"8-bit top-down", MakeBmp(down), indexed(idx, kTwo)});
    BmpLayout rle4;
    // Run byte 3 with 0x10 gives nibbles 1, 0, 1, and 0 0 ends the line. Then 0 3 starts an
    // absolute run of 3 nibbles from 0x01 0x10, two bytes and so already even, and 0 1 ends the
    // picture.
    rle4.bits = 4, rle4.compression = 2, rle4.table = kTwo;
    // Bottom row 1 0 1 as a run of 3 alternating nibbles; top row absolute 0 1 1.
    rle4.rows = {3, 0x10, 0, 0, 0, 3, 0x01, 0x10, 0, 1};
    cases.push_back({"4-bit run-length", MakeBmp(rle4), indexed({0, 1, 1, 1, 0, 1}, kTwo)});
  }

  // Deep pixels: each channel from its mask, widened by repeating its bits.
  {
    // 5-5-5 without masks: channel values 31, 16, 1 ...
    const uint32_t r[6] = {31, 16, 1, 0, 7, 30}, g[6] = {0, 31, 16, 1, 9, 2},
                   b[6] = {1, 0, 31, 16, 21, 8};
    std::vector<uint64_t> v555, v565;
    std::vector<uint32_t> e555, e565;
    for (int i = 0; i < 6; ++i) {
      // Without masks, 16 bits means 5 bits a channel with red highest. A 16-bit file is read into
      // 32-bit ARGB.
      v555.push_back(r[i] << 10 | g[i] << 5 | b[i]);
      e555.push_back(Argb(255, Widen(r[i], 5), Widen(g[i], 5), Widen(b[i], 5)));
      // Green gets a sixth bit, 2g + 1, so the 5-6-5 case differs from 5-5-5. For example g = 16
      // becomes 33, and widening 100001 100001 gives 134.
      const uint32_t g6 = g[i] * 2 + 1;
      v565.push_back(r[i] << 11 | g6 << 5 | b[i]);
      e565.push_back(Argb(255, Widen(r[i], 5), Widen(g6, 6), Widen(b[i], 5)));
    }
    // Checks the helper against the shift form: 16 << 3 | 16 >> 2 = 132.
    EXPECT_EQ(Widen(16, 5), 132u) << "(v << 3) | (v >> 2)";
    BmpLayout l;
    l.bits = 16, l.rows = Rows(16, 3, 2, v555);
    cases.push_back({"16-bit 5-5-5", MakeBmp(l), {32, e555, {}, ""}});
    // Compression 3 reads the three masks, which here follow the 40-byte header.
    l.compression = 3, l.masks = {0xF800, 0x07E0, 0x001F}, l.rows = Rows(16, 3, 2, v565);
    cases.push_back({"16-bit 5-6-5 bit fields", MakeBmp(l), {32, e565, {}, ""}});
    // A 52-byte header holds the same masks at offset 40, with nothing after it.
    l.header = 52;
    cases.push_back({"16-bit 5-6-5 in a 52-byte header", MakeBmp(l), {32, e565, {}, ""}});
  }
  {
    // Unusual masks: 3-10-3 in 16 bits (52-byte header), 10-10-10-2 and
    // 4-4-4-4 with alpha (56-byte header, alpha bit fields after a 40-byte one).
    std::vector<uint64_t> v3103, v1010, v4444;
    std::vector<uint32_t> e3103, e1010, e4444;
    for (uint32_t i = 0; i < 6; ++i) {
      // The masks 0xE000, 0x1FF8 and 0x0007 put red in bits 15 to 13, green in bits 12 to 3 and
      // blue in bits 2 to 0. Ten-bit green is widened by dropping 2 bits.
      const uint32_t r3 = (i * 3 + 1) & 7, g10 = (i * 171 + 5) & 1023, b3 = (7 - i) & 7;
      v3103.push_back(r3 << 13 | g10 << 3 | b3);
      e3103.push_back(Argb(255, Widen(r3, 3), Widen(g10, 10), Widen(b3, 3)));
      const uint32_t r10 = (i * 200 + 3) & 1023, gg = (1023 - i * 77) & 1023, bb = i * 31,
                     a2 = i % 4;
      v1010.push_back(static_cast<uint64_t>(a2) << 30 | r10 << 20 | gg << 10 | bb);
      e1010.push_back(Argb(Widen(a2, 2), Widen(r10, 10), Widen(gg, 10), Widen(bb, 10)));
      const uint32_t a4 = i * 3, r4 = 15 - i, g4 = i * 2, b4 = (i * 5) & 15;
      v4444.push_back(a4 << 12 | r4 << 8 | g4 << 4 | b4);
      e4444.push_back(Argb(Widen(a4, 4), Widen(r4, 4), Widen(g4, 4), Widen(b4, 4)));
    }
    BmpLayout l;
    l.header = 52, l.bits = 16, l.compression = 3, l.masks = {0xE000, 0x1FF8, 0x0007};
    l.rows = Rows(16, 3, 2, v3103);
    cases.push_back({"16-bit 3-10-3", MakeBmp(l), {32, e3103, {}, ""}});
    // Compression stays 3 from the case before. The 56-byte header holds a fourth mask, with alpha
    // in the top 2 bits: an alpha of 3 widens to 255 and 1 to 85.
    l.header = 56, l.bits = 32, l.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
    l.rows = Rows(32, 3, 2, v1010);
    cases.push_back({"32-bit 10-10-10-2 with alpha", MakeBmp(l), {32, e1010, {}, ""}});
    // Compression 6 under a 40-byte header takes four masks after the header, with alpha in the
    // top 4 bits.
    l.header = 40, l.bits = 16, l.compression = 6, l.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    l.rows = Rows(16, 3, 2, v4444);
    cases.push_back({"16-bit 4-4-4-4 alpha bit fields", MakeBmp(l), {32, e4444, {}, ""}});
  }
  {
    // 24 and 32-bit: a colour table in a 24-bit file is passed over; a
    // 124-byte header's alpha mask means nothing without bit fields.
    std::vector<uint64_t> v;
    std::vector<uint32_t> e;
    for (uint32_t i = 0; i < 6; ++i) {
      // 24-bit rows store blue, green, red, which is the order Rows gives a 0x00RRGGBB value.
      v.push_back(0x123456u * (i + 1) & 0xFFFFFF);
      e.push_back(0xFF000000u | (0x123456u * (i + 1) & 0xFFFFFF));
    }
    BmpLayout l;
    // The table lies between the header and the rows, and the pixel offset at byte 10 points past
    // it.
    l.bits = 24, l.table = {0xFFFFFF, 0, 0x00FF00, 0xFF}, l.colors_used = 4;
    l.rows = Rows(24, 3, 2, v);
    cases.push_back({"24-bit with a colour table", MakeBmp(l), {32, e, {}, ""}});
    BmpLayout top;
    top.bits = 24, top.height = -2, top.rows = Rows(24, 3, 2, v, true);
    cases.push_back({"24-bit top-down", MakeBmp(top), {32, e, {}, ""}});
    std::vector<uint64_t> with_alpha;
    for (uint64_t x : v) with_alpha.push_back(x | 0x5A000000u);
    BmpLayout v5;
    // Without bit-field compression this alpha mask is ignored, so every pixel comes back opaque
    // as `e` says.
    v5.header = 124, v5.bits = 32, v5.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    v5.rows = Rows(32, 3, 2, with_alpha);
    cases.push_back({"32-bit plain in a 124-byte header", MakeBmp(v5), {32, e, {}, ""}});
    // Under compression 3 the same masks apply, and the 0x5A top byte becomes the alpha.
    v5.header = 108, v5.compression = 3;
    std::vector<uint32_t> e_alpha;
    for (uint32_t x : e) e_alpha.push_back((x & 0xFFFFFF) | 0x5A000000u);
    cases.push_back(
        {"32-bit bit fields with alpha, 108-byte header", MakeBmp(v5), {32, e_alpha, {}, ""}});
  }
  {
    // 64-bit: linear light, 13 fraction bits, to sRGB levels.
    const int16_t levels[6] = {0, 8192, 4096, 1024, -100, 9000};
    // 8192 stands for 1.0. On the sRGB curve 4096 (0.5) becomes 188 and 1024 (0.125) becomes 99,
    // while -100 and 9000 are clamped to 0 and 255.
    const uint32_t srgb[6] = {0, 255, 188, 99, 0, 255};
    std::vector<uint64_t> v;
    std::vector<uint32_t> e;
    for (int i = 0; i < 6; ++i) {
      const uint64_t l16 = static_cast<uint16_t>(levels[i]);
      const uint64_t alpha = 8192;
      // From the low end, the 16-bit fields are blue, green, red and alpha: blue 0, green and
      // alpha 1.0, and red the level under test.
      v.push_back(alpha << 48 | l16 << 32 | static_cast<uint64_t>(8192) << 16 | 0);
      e.push_back(Argb(255, srgb[i], 255, 0));
    }
    BmpLayout l;
    l.bits = 64, l.rows = Rows(64, 3, 2, v);
    cases.push_back({"64-bit", MakeBmp(l), {32, e, {}, ""}});
  }
  // Refused, each by name.
  {
    BmpLayout l;
    l.bits = 24, l.rows = Rows(24, 3, 2, std::vector<uint64_t>(6, 0));
    l.compression = 4;
    cases.push_back({"embedded JPEG", MakeBmp(l), refused("JPEG")});
    l.compression = 5;
    cases.push_back({"embedded PNG", MakeBmp(l), refused("PNG")});
    // Under a 64-byte header, compression 4 names a 24-bit run-length scheme and compression 3
    // Huffman, so the reason depends on the header size as well as the code.
    l.header = 64, l.compression = 4;
    cases.push_back({"OS/2 24-bit run-length", MakeBmp(l), refused("24-bit run-length")});
    l.bits = 1, l.compression = 3, l.table = kTwo, l.rows = Rows(1, 3, 2, kIndices);
    cases.push_back({"OS/2 Huffman", MakeBmp(l), refused("Huffman")});
    BmpLayout gap;
    // 0xF00F sets two separate runs of bits. The reason quotes the mask as 8 hex digits.
    gap.bits = 16, gap.compression = 3, gap.masks = {0xF00F, 0x0F00, 0x00F0};
    gap.rows = Rows(16, 3, 2, std::vector<uint64_t>(6, 0));
    cases.push_back({"a mask in two runs", MakeBmp(gap), refused("0x0000F00F")});
    BmpLayout wide;
    wide.bits = 8, wide.table = kTwo, wide.width = 16385, wide.height = 1;
    // 16385 one-byte pixels pad to 16388 bytes, one whole row.
    wide.rows = Bytes(16388, 0);
    cases.push_back({"16385 wide", MakeBmp(wide), refused("largest surface (16384 x 16384)")});
    // A negative height counts by its size, so -16385 is refused just like 16385.
    wide.width = 1, wide.height = -16385;
    cases.push_back({"16385 high, top-down", MakeBmp(wide), refused("16384")});
    BmpLayout odd;
    // 100 is a header size that is refused, and the reason names it.
    odd.header = 100, odd.rows = Rows(8, 3, 2, kIndices);
    cases.push_back({"a 100-byte header", MakeBmp(odd), refused("100 bytes")});
  }
  for (const FileCase& c : cases) Check(c);
}

// Grey levels of `bits` as the reader's colour table gives them.
std::vector<uint32_t> Greys(int bits) {
  std::vector<uint32_t> out;
  const uint32_t top = (1u << bits) - 1;
  // Level v at `bits` becomes v * 255 / top: at 2 bits that gives 0, 85, 170 and 255.
  for (uint32_t v = 0; v <= top; ++v) out.push_back(0xFF000000u | (v * 255 / top) * 0x010101u);
  return out;
}

TEST(PngTest, EveryColourTypeAndDepthInterlacedOrNot) {
  // 11 x 9: wider and higher than one Adam7 block, odd both ways.
  constexpr uint32_t kW = 11, kH = 9;
  std::vector<FileCase> cases;
  for (bool interlaced : {false, true}) {
    const std::string how = interlaced ? ", interlaced" : "";
    for (int depth : {1, 2, 4, 8}) {
      PngPicture p;
      p.width = kW, p.height = kH, p.depth = depth, p.color_type = 3, p.interlaced = interlaced;
      // Depth 8 uses 200 entries, so a table shorter than 256 must be reported at its own length.
      const uint32_t count = depth == 8 ? 200 : 1u << depth;
      std::vector<uint32_t> colors;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = (i * 0x3A5F17u + 0x010203u) & 0xFFFFFF;
        colors.push_back(0xFF000000u | c);
        p.plte.insert(p.plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c)});
      }
      std::vector<uint32_t> expected;
      for (uint32_t i = 0; i < kW * kH; ++i) {
        // Adding i / kW shifts the pattern on each row, so rows differ: i = 11 gives (77 + 1) %
        // count.
        const uint32_t v = (i * 7 + i / kW) % count;
        p.samples.push_back(static_cast<uint16_t>(v));
        expected.push_back(v);
      }
      cases.push_back({"indexed " + std::to_string(depth) + "-bit" + how,
                       MakePng(p),
                       {8, expected, colors, ""}});
      // Grey of the same depth: the levels are the indices.
      p.color_type = 0;
      p.plte.clear();
      cases.push_back({"grey " + std::to_string(depth) + "-bit" + how,
                       MakePng(p),
                       {8, expected, Greys(depth), ""}});
    }
    // Colours: RGB, RGBA, grey with alpha, 16-bit RGB.
    PngPicture rgb;
    rgb.width = kW, rgb.height = kH, rgb.color_type = 2, rgb.interlaced = interlaced;
    // The copies share width, height and interlacing.
    PngPicture rgba = rgb, ga = rgb, rgb16 = rgb;
    rgba.color_type = 6, ga.color_type = 4, rgb16.depth = 16;
    std::vector<uint32_t> e_rgb, e_rgba, e_ga;
    for (uint32_t i = 0; i < kW * kH; ++i) {
      const uint16_t r = static_cast<uint16_t>(i * 3 % 256), g = static_cast<uint16_t>(255 - i),
                     b = static_cast<uint16_t>(i * 11 % 256),
                     a = static_cast<uint16_t>(i * 29 % 256);
      rgb.samples.insert(rgb.samples.end(), {r, g, b});
      // r * 257 puts r in both bytes of a 16-bit sample, so r comes back whether the reader keeps
      // the high byte or divides by 257.
      rgb16.samples.insert(rgb16.samples.end(),
                           {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                            static_cast<uint16_t>(b * 257)});
      rgba.samples.insert(rgba.samples.end(), {r, g, b, a});
      ga.samples.insert(ga.samples.end(), {g, a});
      e_rgb.push_back(Argb(255, r, g, b));
      e_rgba.push_back(Argb(a, r, g, b));
      // Grey with alpha comes back with the grey in all three colour channels.
      e_ga.push_back(Argb(a, g, g, g));
    }
    cases.push_back({"RGB" + how, MakePng(rgb), {32, e_rgb, {}, ""}});
    cases.push_back({"RGB 16-bit" + how, MakePng(rgb16), {32, e_rgb, {}, ""}});
    cases.push_back({"RGBA" + how, MakePng(rgba), {32, e_rgba, {}, ""}});
    cases.push_back({"grey and alpha" + how, MakePng(ga), {32, e_ga, {}, ""}});
  }
  // Broken files.
  PngPicture small;
  small.width = 2, small.height = 2, small.plte = {1, 2, 3, 4, 5, 6}, small.samples = {0, 1, 1, 0};
  const Bytes good = MakePng(small);
  Bytes bad_crc = good;
  // The IHDR checksum starts at 29: 8 signature bytes, 4 for the length, 4 for the type and 13 of
  // data.
  bad_crc[29] ^= 1;  // IHDR's CRC
  Bytes cut = good;
  // Dropping 20 bytes removes the 12-byte end chunk and part of the data before it.
  cut.resize(good.size() - 20);
  PngPicture wide = small;
  wide.width = 16385, wide.samples.assign(2 * 16385, 0);
  // 16384 x 16384 RGBA (1 GiB decoded) from a file of a few hundred bytes.
  Bytes bomb = good;
  for (int i = 0; i < 2; ++i) {
    // Width at 16 and height at 20, big-endian, both become 0x00004000 = 16384.
    bomb[16 + 4 * i] = 0, bomb[17 + 4 * i] = 0, bomb[18 + 4 * i] = 0x40, bomb[19 + 4 * i] = 0;
  }
  // The colour type sits at 16 + 9 = 25.
  bomb[25] = 6;  // RGBA
  // The checksum is recomputed over the 17 bytes of type and data from offset 12 and written
  // big-endian at 29, so the header passes its check. The refusal must then come from the size it
  // claims, while the compressed data still describes 2 x 2 pixels.
  const uint32_t crc = test_support::png_detail::Crc(bomb.data() + 12, 17) ^ 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) bomb[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  PngPicture no_palette = small;
  no_palette.plte.clear();
  const FileCase refusals[] = {
      {"a flipped bit", bad_crc, {0, {}, {}, "bad PNG file"}},
      {"cut short", cut, {0, {}, {}, "PNG"}},
      {"16385 wide", MakePng(wide), {0, {}, {}, "largest surface (16384 x 16384)"}},
      {"a few bytes claiming 16384 x 16384", bomb, {0, {}, {}, "claiming 16384 x 16384 pixels"}},
      {"indexed without a palette", MakePng(no_palette), {0, {}, {}, "bad PNG file"}},
      {"neither", Bytes{'G', 'I', 'F', '8', '9', 'a'}, {0, {}, {}, "neither a BMP nor a PNG"}},
  };
  for (const FileCase& c : cases) Check(c);
  for (const FileCase& c : refusals) Check(c);
}

TEST(PngTest, ATransparentPaletteEntryIsReported) {
  PngPicture p;
  p.width = 3, p.height = 1, p.plte = {255, 0, 255, 0, 0, 0, 9, 9, 9}, p.samples = {0, 1, 2};
  // tRNS gives alphas for entry 0 (255) and entry 1 (0); entry 2 has none and stays opaque.
  p.trns = {255, 0};  // entry 1 transparent, entry 2 opaque by default
  const Bytes png = MakePng(p);
  const pf::Handle h = pf::LoadBitmapFromMemory(png.data(), png.size(), nullptr);
  ASSERT_NE(h, 0);
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(h, &info));
  EXPECT_EQ(info.transparent, 1);
  pf::DeleteBitmap(h);
}

// A source that notes the furthest byte asked for.
class Counting : public sh::MemorySource {
 public:
  using MemorySource::MemorySource;
  // Notes the end of the range asked for, not of the bytes returned, so a request running past the
  // file still counts.
  std::size_t ReadAt(uint64_t offset, uint8_t* out, std::size_t n) override {
    furthest = std::max<uint64_t>(furthest, offset + n);
    return MemorySource::ReadAt(offset, out, n);
  }
  uint64_t furthest = 0;
};

// A picture followed by a long tail (or a file still growing): the reader
// stops where the picture ends and never asks for the tail.
TEST(PictureReadTest, NoByteAfterThePictureIsAskedFor) {
  BmpLayout plain;
  plain.bits = 1, plain.table = kTwo, plain.width = 16, plain.height = 16;
  // 16 one-bit pixels take 2 bytes a row, padded to 4, so the rows are 64 bytes.
  plain.rows = Bytes(4 * 16, 0x5A);
  BmpLayout rle;
  rle.bits = 8, rle.compression = 1, rle.table = kTwo, rle.width = 4, rle.height = 1;
  // Compression 1: a run of 4 pixels of index 1, then 0 1 ends the picture.
  rle.rows = {4, 1, 0, 1};
  PngPicture png;
  png.width = 16, png.height = 16, png.depth = 8, png.color_type = 2;
  png.samples.assign(16 * 16 * 3, 77);
  struct Case {
    const char* what;
    Bytes bytes;
    bool is_png;
    uint64_t slack;  // a buffered compressed stream may read this far ahead
  };
  const Case cases[] = {{"plain BMP", MakeBmp(plain), false, 0},
                        {"run-length BMP", MakeBmp(rle), false, 4096},
                        {"PNG", MakePng(png), true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = c.bytes;
    // A tail of 1 MiB of 0xEE follows the picture.
    file.resize(file.size() + (1 << 20), 0xEE);
    Counting in(file.data(), file.size());
    sh::Picture picture;
    std::string why;
    ASSERT_TRUE(c.is_png ? sh::ReadPng(in, &picture, &why) : sh::ReadBmp(in, &picture, &why))
        << why;
    EXPECT_LE(in.furthest, c.bytes.size() + c.slack);
    // Pictures of 8 bits or fewer are held as one index a byte.
    if (!c.is_png) {
      EXPECT_EQ(picture.bits_per_pixel, 8);
      // The 1-bit picture comes back as 16 x 16 = 256 bytes, one for each pixel.
      EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.width) * picture.height);
    }
  }
}

using PicturePaletteTest = zelv_test::Headless;

// An indexed PNG with magenta at 0 (its background, the sprite's key) and
// colours the default palette lacks.
Bytes KeyedPng() {
  PngPicture p;
  p.width = 4, p.height = 2;
  p.plte = {255, 0, 255, 10, 20, 30, 200, 100, 50, 1, 2, 3};
  p.samples = {0, 1, 2, 3, 3, 2, 1, 0};
  return MakePng(p);
}

TEST_F(PicturePaletteTest, ThePicturesPaletteKeepsItsIndicesAndItsKey) {
  test_support::TempDir dir("zelv-picture");
  const std::string path = (dir.path() / "keyed.png").string();
  test_support::WriteFile(path, KeyedPng());
  const intptr_t bitmap = ZVLoadBitmap(path.c_str(), nullptr, nullptr);
  // A handle is above 0; the failing loads elsewhere return an error code instead.
  ASSERT_GT(bitmap, 0) << ZVGetError();

  // Brought to the default palette, magenta lands on 13 and the rest moves.
  ASSERT_EQ(ZVCreateSprite(1, bitmap, 4, 2), ZV_OK);
  EXPECT_EQ(zelv_test::Pixels(1)[0], 13);

  ZVPaletteEntry given[256];
  int32_t key = 99;
  // The table's 4 entries are given, and the key is -1 because this picture marks no entry
  // transparent.
  EXPECT_EQ(ZVGetBitmapPalette(bitmap, given, &key), 4);
  EXPECT_EQ(key, -1);
  EXPECT_EQ(given[2].red, 200);
  EXPECT_EQ(given[2].green, 100);
  EXPECT_EQ(given[2].blue, 50);
  EXPECT_EQ(given[4].red + given[4].green + given[4].blue, 0) << "past the table: black";

  ZVPaletteEntry before[256];
  ASSERT_EQ(ZVGetPaletteEntries(before, 0, 256), 256);
  // Copies the picture's 4 entries into the palette in force and returns how many.
  EXPECT_EQ(ZVUseBitmapPalette(bitmap), 4);
  ZVPaletteEntry now[256];
  ASSERT_EQ(ZVGetPaletteEntries(now, 0, 256), 256);
  EXPECT_EQ(std::memcmp(now, given, 4 * sizeof(ZVPaletteEntry)), 0);
  EXPECT_EQ(std::memcmp(now + 4, before + 4, 252 * sizeof(ZVPaletteEntry)), 0)
      << "entries past the picture's stay";
  ASSERT_EQ(ZVCreateSprite(1, bitmap, 4, 2), ZV_OK);
  // With the colours now matching exactly, the sprite keeps the picture's indices.
  EXPECT_EQ(zelv_test::Pixels(1), (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
  ASSERT_EQ(ZVSetColorKey(1, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 4, 2), ZV_OK);
  // Surface 2 is filled with index 7, so skipped pixels show as 7.
  ZVFillMemory(2, 7);
  ASSERT_EQ(ZVBitBlt(2, 0, 0, 4, 2, 1, 0, 0, 0), ZV_OK);
  EXPECT_EQ(zelv_test::Pixels(2), (std::vector<uint8_t>{7, 1, 2, 3, 3, 2, 1, 7}))
      << "the key index stays the key";

  // A 32-bit picture has no table; stale handles are refused.
  const Bytes deep = zelv_test::Bmp32(2, 1, {0x112233, 0x445566});
  const pf::Handle deep_bitmap = pf::LoadBitmapFromBmp(deep.data(), deep.size());
  ASSERT_NE(deep_bitmap, 0);
  EXPECT_EQ(ZVGetBitmapPalette(deep_bitmap, given, &key), 0);
  EXPECT_EQ(ZVUseBitmapPalette(deep_bitmap), ZV_ERR_BAD_BITMAP);
  pf::DeleteBitmap(deep_bitmap);
  // Once freed, the handle is refused by both calls below.
  ASSERT_EQ(ZVFreeBitmap(bitmap), ZV_OK);
  EXPECT_EQ(ZVGetBitmapPalette(bitmap, given, &key), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(ZVUseBitmapPalette(bitmap), ZV_ERR_BAD_BITMAP);
}

TEST_F(PicturePaletteTest, APictureMadeForThePaletteInForceKeepsItsIndicesAlready) {
  ZVPaletteEntry palette[256];
  ASSERT_EQ(ZVGetPaletteEntries(palette, 0, 256), 256);
  std::vector<uint32_t> colors;
  for (const ZVPaletteEntry& e : palette)
    colors.push_back(static_cast<uint32_t>(e.red) << 16 | e.green << 8 | e.blue);
  // Index 16 is black as 0 is, 231 white as 15 is: the nearest search alone
  // would move them.
  const std::vector<uint8_t> pixels = {16, 231, 13, 0, 15, 200};
  // The whole palette in force becomes the BMP's table, each entry as 0x00RRGGBB.
  const Bytes bmp = zelv_test::Bmp8(3, 2, colors, pixels);
  const pf::Handle h = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
  ASSERT_NE(h, 0);
  ASSERT_EQ(ZVCreateSprite(1, h, 3, 2), ZV_OK);
  EXPECT_EQ(zelv_test::Pixels(1), pixels);
  pf::DeleteBitmap(h);
}

TEST_F(PicturePaletteTest, FullyTransparentPixelsTakeTheSurfacesKey) {
  PngPicture p;
  p.width = 3, p.height = 1, p.color_type = 6;
  // Opaque red, then blue with alpha 0, then green with alpha 128.
  p.samples = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 128};
  const Bytes png = MakePng(p);
  const pf::Handle h = pf::LoadBitmapFromMemory(png.data(), png.size(), nullptr);
  ASSERT_NE(h, 0);
  ASSERT_EQ(ZVCreateSurface(1, 3, 1), ZV_OK);
  ASSERT_EQ(ZVSetColorKey(1, 77), ZV_OK);
  ASSERT_EQ(ZVCopyBitmap(1, h), ZV_OK);
  // Only the pixel with alpha 0 takes key 77. Red matches 9, and green at alpha 128 still matches
  // its colour, 10.
  EXPECT_EQ(zelv_test::Pixels(1), (std::vector<uint8_t>{9, 77, 10}));
  pf::DeleteBitmap(h);
}

using PngFuzzTest = zelv_test::Headless;

// Mangled PNGs whose chunk checksums still hold, so that the damage reaches
// the header's fields and the compressed pixels: a picture or a refusal,
// and the library's copies stay inside the bitmap and the surface.
TEST_F(PngFuzzTest, MangledPicturesWithSoundChecksumsNeverCrash) {
  PngPicture p;
  // A 4-bit interlaced picture with a palette and tRNS, so damage can reach several decoding
  // paths.
  p.width = 7, p.height = 5, p.depth = 4, p.interlaced = true;
  for (int i = 0; i < 16; ++i) p.plte.insert(p.plte.end(), {uint8_t(i), uint8_t(i * 9), 40});
  p.trns = {0, 255, 128};
  for (int i = 0; i < 35; ++i) p.samples.push_back(static_cast<uint16_t>(i % 16));
  const Bytes good = MakePng(p);
  std::mt19937 rng(26);
  int loaded = 0;
  for (int round = 0; round < 600; ++round) {
    Bytes bytes = good;
    // 1 to 4 bytes are replaced, never inside the 8-byte signature.
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = 8 + rng() % (bytes.size() - 8);
      bytes[at] = static_cast<uint8_t>(rng());
    }
    // Each chunk's checksum made to fit its (changed) bytes again.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
      const uint32_t n = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                         uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
      // A length running past the file ends the walk, and later chunks keep their checksums. The
      // loop's at + 12 <= size test keeps this subtraction from wrapping.
      if (n > bytes.size() - at - 12) break;
      const uint32_t crc =
          test_support::png_detail::Crc(bytes.data() + at + 4, n + 4) ^ 0xFFFFFFFFu;
      // The new checksum goes big-endian after the chunk's data.
      for (int i = 0; i < 4; ++i) bytes[at + 8 + n + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      at += 12 + n;
    }
    std::string why;
    const pf::Handle h = pf::LoadBitmapFromMemory(bytes.data(), bytes.size(), &why);
    if (!h) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    ++loaded;
    // The sprite's 9 x 4 need not match the picture's size, which the mangling may have changed.
    // Running out of memory is the one failure allowed.
    const int32_t made = ZVCreateSprite(1, h, 9, 4);
    EXPECT_TRUE(made == ZV_OK || made == ZV_ERR_NO_MEMORY) << made;
    ASSERT_EQ(ZVCreateSurface(2, 3, 11), ZV_OK);
    ASSERT_EQ(ZVSetColorKey(2, 5), ZV_OK);
    // Copying into a 3 x 11 surface with key 5 must succeed whatever size the picture has.
    EXPECT_EQ(ZVCopyBitmap(2, h), ZV_OK);
    pf::DeleteBitmap(h);
  }
  // At least one mangled file must load, or the copies above never ran.
  EXPECT_GT(loaded, 0);
}

using PictureSaveTest = zelv_test::Headless;

TEST_F(PictureSaveTest, ASavedSurfaceReadsBackToTheSameIndicesAndPalette) {
  test_support::TempDir dir("zelv-save");
  ZVPaletteEntry palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                  static_cast<uint8_t>(i * 7), 0};
  ASSERT_EQ(ZVSetPaletteEntries(palette, 0, 256), 256);
  ASSERT_EQ(ZVCreateSurface(1, 13, 7), ZV_OK);  // pitch wider than the width
  zelv_test::Paint(1, [](int x, int y) { return (x * 37 + y * 11) % 256; });
  ASSERT_EQ(ZVSetColorKey(1, 11), ZV_OK);
  const std::vector<uint8_t> pixels = zelv_test::Pixels(1);
  // With umask 022 a newly made file is expected at mode 0644. The old mask is put back after the
  // loop.
  const mode_t mask = umask(022);
  for (int32_t format : {ZV_PICTURE_BMP, ZV_PICTURE_PNG}) {
    SCOPED_TRACE(format);
    const std::string path = (dir.path() / (format == ZV_PICTURE_BMP ? "s.bmp" : "s.png")).string();
    ASSERT_EQ(ZVSaveSurface(1, path.c_str(), format), ZV_OK) << ZVGetError();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a plain write's mode";
    int32_t w = 0, h = 0;
    const intptr_t bitmap = ZVLoadBitmap(path.c_str(), &w, &h);
    ASSERT_GT(bitmap, 0) << ZVGetError();
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    pf::BitmapInfo info;
    ASSERT_TRUE(pf::GetBitmap(bitmap, &info));
    ASSERT_EQ(info.bits_per_pixel, 8);
    std::vector<uint32_t> expected(pixels.begin(), pixels.end());
    EXPECT_EQ(Decoded(info), expected);
    ZVPaletteEntry back[256];
    int32_t key = -5;
    EXPECT_EQ(ZVGetBitmapPalette(bitmap, back, &key), 256);
    EXPECT_EQ(std::memcmp(back, palette, sizeof back), 0);
    // Only the PNG brings the key 11 back; the BMP reports -1.
    EXPECT_EQ(key, format == ZV_PICTURE_PNG ? 11 : -1);
    ZVFreeBitmap(bitmap);
    // Saving again over it keeps the file's mode.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Surface 0 is saved over the same path, whose mode is now 0600.
    ASSERT_EQ(ZVSaveSurface(0, path.c_str(), format), ZV_OK);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  umask(mask);
  // The parent folder "none" does not exist.
  const std::string missing = (dir.path() / "none" / "s.png").string();
  EXPECT_EQ(ZVSaveSurface(1, missing.c_str(), ZV_PICTURE_PNG), ZV_ERR_BAD_FILE);
  EXPECT_NE(std::string(ZVGetError()).find("No such file or directory"), std::string::npos);
  // The temporary folder itself as the target.
  EXPECT_EQ(ZVSaveSurface(1, dir.path().c_str(), ZV_PICTURE_BMP), ZV_ERR_BAD_FILE);
  EXPECT_EQ(ZVSaveSurface(1, nullptr, ZV_PICTURE_BMP), ZV_ERR_BAD_ARGUMENT);
  // 3 is neither picture format.
  EXPECT_EQ(ZVSaveSurface(1, "x.gif", 3), ZV_ERR_BAD_ARGUMENT);
  // Surface 9 was never created.
  EXPECT_EQ(ZVSaveSurface(9, "x.bmp", ZV_PICTURE_BMP), ZV_ERR_BAD_SURFACE);
}

// Whether `s` is well-formed UTF-8.
bool Utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the sequence length. C0, C1, F5 and above, and stray continuation bytes
    // give 0.
    int n = c < 0x80                 ? 1
            : c >= 0xC2 && c <= 0xDF ? 2
            : c >= 0xE0 && c <= 0xEF ? 3
            : c >= 0xF0 && c <= 0xF4 ? 4
                                     : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (int k = 1; k < n; ++k) {
      // Each byte after the lead must be 10xxxxxx: 0xC3 leads two bytes, and 0xA9 & 0xC0 is 0x80.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

TEST(PictureErrorTest, DetailsAreUtf8WithAPathsOtherBytesEscaped) {
  test_support::TempDir dir("zelv-utf8");
  // The name holds bytes that are not UTF-8 and a control byte.
  const std::string raw = (dir.path() / "p\xff\x9b\x1b[31m.bmp").string();
  const std::string named = (dir.path() / "\xc3\xa9t\xc3\xa9.bmp").string();  // été.bmp
  EXPECT_EQ(ZVLoadBitmap(raw.c_str(), nullptr, nullptr), ZV_ERR_BAD_FILE);
  std::string why = ZVGetError();
  EXPECT_TRUE(Utf8(why)) << why;
  // Each such byte appears in the message as a backslash, an x and two hex digits, while printable
  // bytes stay as they are.
  EXPECT_NE(why.find("p\\xff\\x9b\\x1b[31m.bmp: No such file"), std::string::npos) << why;
  EXPECT_EQ(ZVLoadBitmap(named.c_str(), nullptr, nullptr), ZV_ERR_BAD_FILE);
  why = ZVGetError();
  EXPECT_NE(why.find("\xc3\xa9t\xc3\xa9.bmp"), std::string::npos) << "UTF-8 names stay as they are";
  // This test has no fixture, so it starts the library for the palette and surface-0 calls below
  // and ends it afterwards.
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  EXPECT_EQ(ZVSetPalette(raw.c_str()), ZV_ERR_BAD_FILE);
  EXPECT_TRUE(Utf8(ZVGetError())) << ZVGetError();
  // The path runs through a folder that does not exist, whose name holds a byte that is not UTF-8.
  EXPECT_EQ(ZVSaveSurface(0, (dir.path() / "no\xfe" / "x.png").c_str(), ZV_PICTURE_PNG),
            ZV_ERR_BAD_FILE);
  EXPECT_TRUE(Utf8(ZVGetError())) << ZVGetError();
  ZVEnd();
}

}  // namespace
