// The palette file maker's pieces in process: the records against memory,
// the palette name rule and the whole-or-nothing replacement.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "module1.h"
#include "run_helpers.h"

namespace {

using namespace Module1;
using swatchgen_test::Bytes;
using swatchgen_test::Listing;
using swatchgen_test::TempDir;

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

TEST(Resolve, RelativeNamesGoIntoTheFolder) {
  EXPECT_EQ(Resolve("/p/", "a.bmp"), "/p/a.bmp");
  EXPECT_EQ(Resolve("/p/", "sub/a.bmp"), "/p/sub/a.bmp");
  EXPECT_EQ(Resolve("/p/", "/q/a.bmp"), "/q/a.bmp");
  EXPECT_EQ(Resolve("/", "a.bmp"), "/a.bmp");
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
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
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
  BitmapFileHeader fh;
  fh.bfType[1] = 'M';
  fh.bfSize = fh.bfOffBits = -1;
  fh.bfReserved1 = fh.bfReserved2 = -1;
  BitmapInfoHeader ih;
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
  for (const RgbQuad& q : palette) {
    ASSERT_EQ(q.rgbBlue | q.rgbGreen | q.rgbRed | q.rgbReserved, 0);
  }
}

TEST(ReplaceFile, WritesAllBytesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string target = (dir.path() / "out.pal").string();
  swatchgen_test::WriteFile(target, Bytes(5000, 7));
  const Bytes bytes = {1, 2, 3};
  ReplaceFile(target, bytes, "out.pal");
  EXPECT_EQ(swatchgen_test::ReadFile(target), bytes);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.pal"});
}

TEST(ReplaceFile, FailureNamesTheFileAndKeepsTheOldOne) {
  TempDir dir;
  // A folder that is not there: the temporary file cannot even be made.
  try {
    ReplaceFile((dir.path() / "none" / "x.pal").string(), {1}, "none/x.pal");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "none/x.pal: " + std::string(std::strerror(ENOENT)));
  }
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{});
}

}  // namespace
