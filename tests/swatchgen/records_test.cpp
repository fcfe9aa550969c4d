// The palette file maker's pieces in process: the records against memory and
// the palette name rule.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "palette_file.h"
#include "run_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace Module1;
using swatchgen_test::Bytes;

TEST(PaletteName, FormedInTheFileNamePartOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pic.bmp", "pic.pal"},
      {"pic.x.bmp", "pic.pal"},
      {".bmp", ".pal"},
      {"x.pal", "x.pal"},
      {"pic.", "pic.pal"},
      {"scan", "scan.pal"},
      {"pictures/scan", "pictures/scan.pal"},
      {"/a.b/pic.bmp", "/a.b/pic.pal"},
      {"./pic.bmp", "./pic.pal"},
      {"../up.d/x", "../up.d/x.pal"},
      {"絵.d/画像.bmp", "絵.d/画像.pal"},
      {"", ".pal"},
  };
  for (const auto& [source, palette] : cases) {
    EXPECT_EQ(FormPaletteName(source), palette) << source;
  }
}

TEST(PathInFolder, RelativeNamesGoIntoTheFolder) {
  EXPECT_EQ(PathInFolder("/p/", "a.bmp"), "/p/a.bmp");
  EXPECT_EQ(PathInFolder("/p/", "sub/a.bmp"), "/p/sub/a.bmp");
  EXPECT_EQ(PathInFolder("/p/", "/q/a.bmp"), "/q/a.bmp");
  EXPECT_EQ(PathInFolder("/", "a.bmp"), "/a.bmp");
}

// 54 header bytes with every field distinct, negative and high-bit values
// included, so a swapped, shifted or sign-lost field shows.
Bytes HeaderBytes() {
  return {'B',  'M',  0x36, 0x05, 0x00, 0x00, 0xFE, 0xFF, 0x01, 0x80, 0x36, 0x04, 0x00, 0x00,
          0x7C, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
          0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00,
          0x12, 0x0B, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80};
}

TEST(Records, ReadFieldByFieldAndWriteBackTheSameBytes) {
  const Bytes bytes = HeaderBytes();
  MemorySource in(bytes.data(), bytes.size());
  sh::BmpFileHeader fh;
  sh::BmpInfoHeader ih;
  ReadRecord(in, fh);
  ReadRecord(in, ih);
  EXPECT_EQ(fh.bfType[0], 'B');
  EXPECT_EQ(fh.bfType[1], 'M');
  EXPECT_EQ(fh.bfSize, 1334);
  EXPECT_EQ(fh.bfReserved1, -2);
  EXPECT_EQ(fh.bfReserved2, -32767);
  EXPECT_EQ(fh.bfOffBits, 1078);
  EXPECT_EQ(ih.biSize, 124);
  EXPECT_EQ(ih.biWidth, 3);
  EXPECT_EQ(ih.biHeight, -4);
  EXPECT_EQ(ih.biPlanes, 1);
  EXPECT_EQ(ih.biBitCount, 8);
  EXPECT_EQ(ih.biCompression, 1);
  EXPECT_EQ(ih.biSizeImage, 10000);
  EXPECT_EQ(ih.biXPelsPerMeter, 2835);
  EXPECT_EQ(ih.biYPelsPerMeter, 2834);
  EXPECT_EQ(ih.biClrUsed, 5);
  EXPECT_EQ(ih.biClrImportant, INT32_MIN + 4);

  MemorySink out;
  WriteRecord(out, fh);
  WriteRecord(out, ih);
  EXPECT_EQ(out.bytes, bytes);
}

TEST(Records, PaletteKeepsEachEntrysFourBytesInOrder) {
  Bytes bytes(1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  MemorySource in(bytes.data(), bytes.size());
  Palette palette;
  ReadRecord(in, palette);
  EXPECT_EQ(palette[2].rgbBlue, bytes[8]);
  EXPECT_EQ(palette[2].rgbGreen, bytes[9]);
  EXPECT_EQ(palette[2].rgbRed, bytes[10]);
  EXPECT_EQ(palette[2].rgbReserved, bytes[11]);
  MemorySink out;
  WriteRecord(out, palette);
  EXPECT_EQ(out.bytes, bytes);
}

// Records that still hold an earlier run's values must not keep them when
// the source ends early: the missing bytes read as zero.
TEST(Records, ShortSourceReadsAsZeroPadded) {
  sh::BmpFileHeader fh;
  fh.bfType[1] = 'M';
  fh.bfSize = fh.bfOffBits = -1;
  fh.bfReserved1 = fh.bfReserved2 = -1;
  sh::BmpInfoHeader ih;
  ih.biBitCount = 8;
  ih.biClrImportant = -1;
  Palette palette;
  palette.fill({1, 2, 3, 4});

  const Bytes bytes = {'B', 0x10, 0x20, 0x30};
  MemorySource in(bytes.data(), bytes.size());
  ReadRecord(in, fh);
  ReadRecord(in, ih);
  ReadRecord(in, palette);
  EXPECT_EQ(fh.bfType[0], 'B');
  EXPECT_EQ(fh.bfType[1], 0x10);
  EXPECT_EQ(fh.bfSize, 0x30 << 8 | 0x20);
  EXPECT_EQ(fh.bfReserved1, 0);
  EXPECT_EQ(fh.bfReserved2, 0);
  EXPECT_EQ(fh.bfOffBits, 0);
  EXPECT_EQ(ih.biBitCount, 0);
  EXPECT_EQ(ih.biClrImportant, 0);
  for (const sh::BmpRgbQuad& q : palette) {
    ASSERT_EQ(q.rgbBlue | q.rgbGreen | q.rgbRed | q.rgbReserved, 0);
  }
}

// Sources of every length up to past the palette, broken and whole, with
// random bytes behind the two fields the checks read: each is either refused
// with the right message or gives exactly the palette file its bytes call for.
TEST(Records, AnySourceGivesARefusalOrItsPaletteFile) {
  std::mt19937 random(20261212);
  for (size_t size = 0; size <= 1100; size += 1 + size / 64) {
    for (int variant = 0; variant < 4; ++variant) {
      Bytes source(size);
      for (uint8_t& b : source) b = static_cast<uint8_t>(random());
      if (variant >= 1 && size > 1) source[0] = 'B', source[1] = 'M';
      if (variant >= 2 && size > 29) source[28] = 8, source[29] = 0;
      if (variant == 3 && size > 29) source[29] = 1;  // 264 bits
      EXPECT_EQ(LLVMFuzzerTestOneInput(source.data(), source.size()), 0);

      MemorySource in(source.data(), source.size());
      ReadSource(in);
      const char* refusal = Refusal();
      const bool bm = size >= 2 && source[0] == 'B' && source[1] == 'M';
      const bool eight = size >= 30 && source[28] == 8 && source[29] == 0;
      SCOPED_TRACE(testing::Message() << "size " << size << " variant " << variant);
      if (!bm) {
        EXPECT_STREQ(refusal, "BMPヘッダではありません");
      } else if (!eight) {
        EXPECT_STREQ(refusal, "これは256色BMPファイルでは有りません");
      } else {
        ASSERT_EQ(refusal, nullptr);
        MemorySink out;
        WritePaletteFile(out);
        EXPECT_EQ(out.bytes, swatchgen_test::ExpectedPaletteFile(source));
      }
    }
  }
}

}  // namespace
