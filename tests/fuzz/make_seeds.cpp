// Writes the fuzz targets' seed corpora at build time: small BMP images of
// every depth, compression and header size the readers meet, palette files
// and their near misses, and lines of text with the font to draw them in.
//   fuzz_make_seeds OUT   (makes OUT/bitmap, OUT/palette, OUT/text)
// The swatchgen target shares the bitmap corpus.
// SPDX-License-Identifier: Zlib
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_maker.h"
#include "sh_bmp.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

void Put(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Image {
  int header = 40;  // 12, 40 or 124
  int bpp = 8;
  uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
  int width = 4;
  int height = 3;  // negative: rows top-down
  int colors = 0;  // colour table entries; 0 for none
  Bytes pixels;    // as stored
};

Bytes Bmp(const Image& im) {
  const int entry = im.header == 12 ? 3 : 4;
  const uint32_t table = static_cast<uint32_t>(im.colors * entry);
  const uint32_t offset = 14 + im.header + table;
  sh::BmpFileHeader file;
  file.bfType[0] = 'B';
  file.bfType[1] = 'M';
  file.bfSize = static_cast<int32_t>(offset + im.pixels.size());
  file.bfOffBits = static_cast<int32_t>(offset);
  Bytes b(sh::kBmpFileHeaderSize);
  sh::PutBmpFileHeader(b.data(), file);
  if (im.header == 12) {  // the old core header: 16-bit sizes
    Put(b, im.header, 4);
    Put(b, im.width, 2);
    Put(b, im.height, 2);
    Put(b, 1, 2);
    Put(b, im.bpp, 2);
  } else {
    sh::BmpInfoHeader info;
    info.biSize = im.header;
    info.biWidth = im.width;
    info.biHeight = im.height;
    info.biPlanes = 1;
    info.biBitCount = static_cast<int16_t>(im.bpp);
    info.biCompression = static_cast<int32_t>(im.compression);
    info.biSizeImage = static_cast<int32_t>(im.pixels.size());
    info.biXPelsPerMeter = 2835;
    info.biYPelsPerMeter = 2835;
    info.biClrUsed = im.colors;
    b.resize(sh::kBmpFileHeaderSize + sh::kBmpInfoHeaderSize);
    sh::PutBmpInfoHeader(b.data() + sh::kBmpFileHeaderSize, info);
    if (im.header == 124) {
      // Masks for red, green, blue, alpha, then the colour space: sRGB.
      for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put(b, mask, 4);
      Put(b, 0x73524742, 4);
      while (b.size() < 14u + 124u) b.push_back(0);
    }
  }
  for (int i = 0; i < im.colors; ++i) {
    b.push_back(static_cast<uint8_t>(i * 37));
    b.push_back(static_cast<uint8_t>(i * 91));
    b.push_back(static_cast<uint8_t>(255 - i));
    if (entry == 4) b.push_back(0);
  }
  b.insert(b.end(), im.pixels.begin(), im.pixels.end());
  return b;
}

// Plain rows: `width * bpp` bits padded to 4 bytes, a pattern inside.
Bytes Rows(int width, int height, int bpp) {
  const int stride = ((width * bpp + 31) / 32) * 4;
  Bytes p(static_cast<size_t>(stride) * (height < 0 ? -height : height));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 29 + 7);
  return p;
}

Image Plain(int header, int bpp, int width, int height) {
  Image im;
  im.header = header;
  im.bpp = bpp;
  im.width = width;
  im.height = height;
  im.colors = bpp <= 8 ? 1 << bpp : 0;
  im.pixels = Rows(width, height, bpp);
  return im;
}

void Write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void Bitmaps(const fs::path& dir) {
  for (int header : {12, 40, 124})
    for (int bpp : {1, 4, 8, 24, 32}) {
      if (header == 12 && bpp == 32) continue;
      Write(dir / ("plain_h" + std::to_string(header) + "_" + std::to_string(bpp) + ".bmp"),
            Bmp(Plain(header, bpp, 5, 3)));
    }
  Write(dir / "top_down_8.bmp", Bmp(Plain(40, 8, 6, -4)));
  Write(dir / "top_down_24.bmp", Bmp(Plain(40, 24, 3, -2)));

  // RLE8: a run, absolute pixels, a delta jump, end of line, end of bitmap.
  Image rle8 = Plain(40, 8, 8, 4);
  rle8.compression = 1;
  rle8.pixels = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 2, 2, 0, 2, 1, 1, 2, 9, 0, 0, 8, 4, 0, 1};
  Write(dir / "rle8_delta.bmp", Bmp(rle8));
  // RLE4: alternating runs, absolute nibbles, a delta, end of bitmap.
  Image rle4 = Plain(40, 4, 8, 4);
  rle4.compression = 2;
  rle4.pixels = {6, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 2, 1, 1, 3, 0xAB, 0, 0, 8, 0xCD, 0, 1};
  Write(dir / "rle4_delta.bmp", Bmp(rle4));
  // 32 bits with explicit masks after a 40-byte header.
  Image fields = Plain(40, 32, 2, 2);
  fields.compression = 3;
  Bytes masks;
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) Put(masks, mask, 4);
  fields.pixels.insert(fields.pixels.begin(), masks.begin(), masks.end());
  Write(dir / "bitfields_32.bmp", Bmp(fields));

  // Half of a 16 x 16 picture's pixel bytes: the rest reads as index 0.
  Bytes truncated = Bmp(Plain(40, 8, 16, 16));
  truncated.resize(truncated.size() - 128);
  Write(dir / "truncated_8.bmp", truncated);
  // 1 KB that claims 5789 x 5789 pixels of 32 bits: refused before the
  // picture is allocated.
  Image claim = Plain(40, 32, 2, 2);
  claim.width = 5789;
  claim.height = 5789;
  Bytes oversized = Bmp(claim);
  oversized.resize(1024, 0x5A);
  Write(dir / "oversized_claim_32.bmp", oversized);
}

// The headers and depths that only the newer readers take: 2 and 64-bit
// pixels, OS/2 2.x and 56-byte headers; and PNG of each colour type.
void MoreBitmaps(const fs::path& dir) {
  Write(dir / "plain_h40_2.bmp", Bmp(Plain(40, 2, 5, 3)));
  Write(dir / "plain_h40_16.bmp", Bmp(Plain(40, 16, 5, 3)));
  Write(dir / "plain_h40_64.bmp", Bmp(Plain(40, 64, 3, 2)));
  Bytes os2 = Bmp(Plain(40, 4, 5, 3));
  os2[14] = 64;  // an OS/2 2.x header: its extra 24 bytes read from the table
  Write(dir / "os2_h64_4.bmp", os2);
  // 16 bits with alpha masks 4-4-4-4 after a 40-byte header.
  Image alpha = Plain(40, 16, 3, 2);
  alpha.compression = 6;
  Bytes masks;
  for (uint32_t mask : {0x0F00u, 0x00F0u, 0x000Fu, 0xF000u}) Put(masks, mask, 4);
  alpha.pixels.insert(alpha.pixels.begin(), masks.begin(), masks.end());
  Write(dir / "alpha_bitfields_16.bmp", Bmp(alpha));

  for (int type : {0, 2, 3, 4, 6}) {
    for (int depth : {1, 2, 4, 8, 16}) {
      const bool allowed = type == 0 || (type == 3 && depth <= 8) || depth >= 8;
      if (!allowed) continue;
      for (bool interlaced : {false, true}) {
        test_support::PngPicture p;
        p.width = 9, p.height = 5, p.depth = depth, p.color_type = type, p.interlaced = interlaced;
        const uint32_t top = (1u << depth) - 1;
        for (uint32_t i = 0; i < p.width * p.height * p.Channels(); ++i)
          p.samples.push_back(static_cast<uint16_t>((i * 2654435761u >> 7) & top));
        if (type == 3) {
          for (uint32_t i = 0; i <= top; ++i)
            p.plte.insert(p.plte.end(), {uint8_t(i * 37), uint8_t(i * 91), uint8_t(255 - i)});
          p.trns = {255, 0};
        }
        Write(dir / ("png_t" + std::to_string(type) + "_d" + std::to_string(depth) +
                     (interlaced ? "_i" : "") + ".png"),
              test_support::MakePng(p));
      }
    }
  }
}

void Palettes(const fs::path& dir) {
  Bytes pal = Bmp(Plain(40, 8, 16, 16));  // what the palette file maker writes
  Write(dir / "palette.pal", pal);
  Write(dir / "truncated.pal", Bytes(pal.begin(), pal.begin() + 600));
  Write(dir / "short_header.pal", Bmp(Plain(12, 8, 4, 4)));
  Write(dir / "depth_24.pal", Bmp(Plain(40, 24, 20, 20)));
  Write(dir / "not_bmp.pal", Bytes(1100, 'x'));
}

// A text case: the font's arguments, the pen, then the bytes of the text
// (layout in fuzz_text.cpp).
Bytes Text(int16_t height, uint8_t width, int16_t escapement, uint8_t flags, uint8_t face,
           int16_t x, int16_t y, const std::string& text) {
  Bytes b;
  Put(b, static_cast<uint16_t>(height), 2);
  b.push_back(width);
  Put(b, static_cast<uint16_t>(escapement), 2);
  b.push_back(flags);
  b.push_back(face);
  Put(b, static_cast<uint16_t>(x), 2);
  Put(b, static_cast<uint16_t>(y), 2);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

void Texts(const fs::path& dir) {
  const std::string sjis =
      "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8 ABC \xb1\xb2";  // kanji, kana, half-width
  Write(dir / "ascii.txt", Text(16, 0, 0, 0, 0, 2, 2, "FPS: 59.94"));
  Write(dir / "sjis_opaque.txt", Text(-20, 0, 0, 0x08, 1, 0, 10, sjis));
  Write(dir / "bold_italic_lines.txt", Text(24, 9, 0, 0x17, 2, -5, 30, "Esc-\x8f\x49\x97\xb9"));
  Write(dir / "turned.txt", Text(30, 0, 450, 0x08, 3, 40, 60, sjis));
  Write(dir / "invalid_bytes.txt", Text(12, 0, 0, 0, 0, 0, 0, "\x81\x20\xff\xa0\x80\xfd\x9f"));
  std::string longest;
  for (int i = 0; i < 100; ++i) longest += "\x8a\xbf";
  Write(dir / "largest.txt", Text(-1024, 0, 0, 0x08, 1, -300, -200, longest));
  Write(dir / "largest_turned.txt", Text(1024, 0, 2700, 0x0D, 0, 100, 100, longest));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds OUT\n");
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* area : {"bitmap", "palette", "text"}) fs::create_directories(out / area);
  Bitmaps(out / "bitmap");
  MoreBitmaps(out / "bitmap");
  Palettes(out / "palette");
  Texts(out / "text");
  return 0;
}
