// The platform's bitmaps as the library reads them: 8-bit pictures keep
// their indices and colour table, deeper ones become 32-bit, broken images
// give no handle, and no mangled image crashes the reader or the library.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "pf_bitmap.h"
#include "pf_zelv.h"
#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;

// 5 x 3, odd width (rows padded to 8 bytes), asymmetric.
const std::vector<uint8_t> kPixels = {1,  2,  3,  4,  5,   //
                                      6,  7,  8,  9,  10,  //
                                      11, 12, 13, 14, 200};

std::vector<uint32_t> Colors() {
  std::vector<uint32_t> colors(256);
  for (uint32_t i = 0; i < 256; ++i) colors[i] = (i << 16) | ((i * 3 & 0xFF) << 8) | (255 - i);
  return colors;
}

// An 8-bit run-length (RLE8) picture with the codes `codes`.
std::vector<uint8_t> RunLength8(int width, int height, const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> b = zelv_test::Bmp8(width, 1, Colors(), std::vector<uint8_t>(width, 0));
  b.resize(1078);
  b.insert(b.end(), codes.begin(), codes.end());
  zelv_test::Put32(b, 2, static_cast<uint32_t>(b.size()));
  zelv_test::Put32(b, 22, static_cast<uint32_t>(height));
  zelv_test::Put32(b, 30, 1);  // BI_RLE8
  zelv_test::Put32(b, 34, static_cast<uint32_t>(codes.size()));
  return b;
}

// Leaves freed blocks of `size` bytes full of 0xA5 on the heap, where the
// next allocation of that size is likely to land: pixels that the reader
// never wrote would then show as 0xA5 rather than as a lucky 0.
void DirtyHeap(std::size_t size) {
  std::vector<void*> blocks;
  for (int i = 0; i < 8; ++i) {
    void* p = std::malloc(size);
    if (!p) break;
    std::memset(p, 0xA5, size);
    blocks.push_back(p);
  }
  for (void* p : blocks) std::free(p);
}

TEST(BitmapTest, EightBitPictureKeepsItsIndicesRowsAndColourTable) {
  const std::vector<uint8_t> bmp = zelv_test::Bmp8(5, 3, Colors(), kPixels);
  const pf::Handle h = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
  ASSERT_NE(h, 0);
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(h, &info));
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bits_per_pixel, 8);
  ASSERT_GE(info.pitch, 5);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(info.bits[y * info.pitch + x], kPixels[y * 5 + x]);
  }
  ASSERT_EQ(info.color_count, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(info.colors[i] & 0xFFFFFF, Colors()[i]) << i;
  pf::DeleteBitmap(h);
  EXPECT_FALSE(pf::GetBitmap(h, &info));
  pf::DeleteBitmap(h);  // a stale handle is ignored
}

TEST(BitmapTest, TopDownPictureComesOutTheSameWayUp) {
  std::vector<uint8_t> bmp = zelv_test::Bmp8(5, 3, Colors(), kPixels);
  // Turn the rows round in the file and say so with a negative height.
  std::vector<uint8_t> flipped = bmp;
  for (int y = 0; y < 3; ++y) {
    std::copy(bmp.begin() + 1078 + (2 - y) * 8, bmp.begin() + 1078 + (3 - y) * 8,
              flipped.begin() + 1078 + y * 8);
  }
  zelv_test::Put32(flipped, 22, static_cast<uint32_t>(-3));
  const pf::Handle h = pf::LoadBitmapFromBmp(flipped.data(), flipped.size());
  ASSERT_NE(h, 0);
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(h, &info));
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bits[0], 1);
  EXPECT_EQ(info.bits[2 * info.pitch + 4], 200);
  pf::DeleteBitmap(h);
}

TEST(BitmapTest, BrokenImagesGiveNoHandle) {
  const std::vector<uint8_t> good = zelv_test::Bmp8(5, 3, Colors(), kPixels);
  std::vector<uint8_t> bad_signature = good;
  bad_signature[0] = 'X';
  std::vector<uint8_t> header_only(good.begin(), good.begin() + 40);
  std::vector<uint8_t> bad_depth = good;
  zelv_test::Put16(bad_depth, 28, 7);
  std::vector<uint8_t> huge = good;
  zelv_test::Put32(huge, 18, 1000000);
  zelv_test::Put32(huge, 22, 1000000);
  // 1 KB that claims 5789 x 5789 pixels: the decoder would allocate 134 MB
  // and read next to nothing into them.
  std::vector<uint8_t> small_claim = zelv_test::Bmp32(4, 4, std::vector<uint32_t>(16, 0x123456));
  small_claim.resize(1024);
  zelv_test::Put32(small_claim, 18, 5789);
  zelv_test::Put32(small_claim, 22, 5789);
  // A third of a 16 x 16 picture's pixel bytes.
  std::vector<uint8_t> third = zelv_test::Bmp8(16, 16, Colors(), std::vector<uint8_t>(256, 9));
  third.resize(1078 + 85);
  // Run-length codes that could fill 64 pixels at most, for 1000 x 1000.
  std::vector<uint8_t> runs = RunLength8(1000, 1000, {255, 3, 0, 1});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"not BM", bad_signature},
                        {"header only", header_only},
                        {"7 bits per pixel", bad_depth},
                        {"10^12 pixels declared", huge},
                        {"1 KB claiming 5789 x 5789 pixels", small_claim},
                        {"a third of the pixel bytes", third},
                        {"four run-length bytes for a million pixels", runs},
                        {"two bytes", {'B', 'M'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pf::LoadBitmapFromBmp(c.bytes.data(), c.bytes.size()), 0);
  }
  EXPECT_EQ(pf::LoadBitmapFromBmp(nullptr, 100), 0);
  EXPECT_EQ(pf::LoadBitmapFromBmp(good.data(), 0), 0);
  pf::BitmapInfo info;
  EXPECT_FALSE(pf::GetBitmap(0, &info));
  EXPECT_FALSE(pf::GetBitmap(12345, &info));
  const pf::Handle h = pf::LoadBitmapFromBmp(good.data(), good.size());
  EXPECT_FALSE(pf::GetBitmap(h, nullptr));
  pf::DeleteBitmap(h);
}

// Pixel data that ends early, or run-length codes that skip pixels: what the
// file lacks reads as index 0 (black in a 32-bit picture), the same on every
// load, never as whatever the heap held.
TEST(BitmapTest, MissingPixelDataReadsAsIndexZero) {
  std::vector<uint8_t> picture(256);
  for (int i = 0; i < 256; ++i) picture[i] = static_cast<uint8_t>(1 + i % 254);
  // Stored bottom row first: half the bytes are the bottom eight rows.
  std::vector<uint8_t> half = zelv_test::Bmp8(16, 16, Colors(), picture);
  half.resize(1078 + 128);
  std::vector<uint8_t> half_expected = picture;
  std::fill(half_expected.begin(), half_expected.begin() + 128, 0);
  // 5 x 3 (rows of 8 bytes), cut two bytes into its top row.
  std::vector<uint8_t> cut_row = zelv_test::Bmp8(5, 3, Colors(), kPixels);
  cut_row.resize(1078 + 16 + 2);
  const std::vector<uint8_t> cut_row_expected = {1, 2,  0,  0,  0,  6,  7,  8,
                                                 9, 10, 11, 12, 13, 14, 200};
  // A run of two 5s in the bottom row, then the end of the picture.
  const std::vector<uint8_t> early_end = RunLength8(4, 2, {2, 5, 0, 1});
  const std::vector<uint8_t> early_end_expected = {0, 0, 0, 0, 5, 5, 0, 0};
  // A jump of one column and one row, then a run of one 8; the codes stop
  // after the count of a last run.
  const std::vector<uint8_t> jump = RunLength8(4, 2, {0, 2, 1, 1, 1, 8, 3});
  const std::vector<uint8_t> jump_expected = {0, 8, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
    std::vector<uint8_t> indices;  // top row first
  };
  const Case cases[] = {
      {"16 x 16 with half its pixel bytes", half, 16, 16, half_expected},
      {"cut inside a row", cut_row, 5, 3, cut_row_expected},
      {"run-length codes that end early", early_end, 4, 2, early_end_expected},
      {"run-length jump, codes cut short", jump, 4, 2, jump_expected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int load = 0; load < 2; ++load) {
      DirtyHeap(static_cast<std::size_t>((c.width + 3) / 4 * 4 * c.height));
      const pf::Handle h = pf::LoadBitmapFromBmp(c.bytes.data(), c.bytes.size());
      ASSERT_NE(h, 0);
      pf::BitmapInfo info;
      ASSERT_TRUE(pf::GetBitmap(h, &info));
      ASSERT_EQ(info.bits_per_pixel, 8);
      ASSERT_EQ(info.width, c.width);
      ASSERT_EQ(info.height, c.height);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          EXPECT_EQ(info.bits[y * info.pitch + x], c.indices[y * c.width + x])
              << "x " << x << ", y " << y;
        }
      }
      pf::DeleteBitmap(h);
    }
  }

  // A 32-bit picture with half its rows: the missing ones are opaque black.
  std::vector<uint32_t> colours(4 * 4);
  for (int i = 0; i < 16; ++i) colours[i] = 0x102030u * static_cast<uint32_t>(i + 1);
  std::vector<uint8_t> deep = zelv_test::Bmp32(4, 4, colours);
  deep.resize(54 + 2 * 16);
  DirtyHeap(4 * 4 * 4);
  const pf::Handle h = pf::LoadBitmapFromBmp(deep.data(), deep.size());
  ASSERT_NE(h, 0);
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(h, &info));
  ASSERT_EQ(info.bits_per_pixel, 32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, info.bits + y * info.pitch + x * 4, 4);
      EXPECT_EQ(pixel & 0xFFFFFF, y < 2 ? 0u : colours[y * 4 + x] & 0xFFFFFF) << x << "," << y;
    }
  }
  pf::DeleteBitmap(h);
}

using BitmapFuzzTest = Headless;

// Mangled images: whatever the decoder makes of them, the library's copy
// must stay inside the bitmap and the surface.
TEST_F(BitmapFuzzTest, MangledImagesNeverCrashTheReaderOrTheLibrary) {
  const std::vector<uint8_t> good = zelv_test::Bmp8(5, 3, Colors(), kPixels);
  std::mt19937 rng(1234);
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes = good;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < changes; ++i) {
      // Mostly the headers, where a wrong value does harm.
      const std::size_t at = rng() % 4 == 0 ? rng() % bytes.size() : rng() % 60;
      bytes[at] = static_cast<uint8_t>(rng());
    }
    if (rng() % 5 == 0) bytes.resize(rng() % bytes.size() + 1);
    const pf::Handle h = pf::LoadBitmapFromBmp(bytes.data(), bytes.size());
    if (!h) continue;
    ++loaded;
    pf::BitmapInfo info;
    ASSERT_TRUE(pf::GetBitmap(h, &info));
    ASSERT_TRUE(info.bits_per_pixel == 8 || info.bits_per_pixel == 32);
    const int32_t result = ZVCreateSprite(1, h, 8, 8);
    EXPECT_TRUE(result == ZV_OK || result == ZV_ERR_BAD_BITMAP || result == ZV_ERR_NO_MEMORY);
    ZVCopyBitmap(0, h);
    pf::DeleteBitmap(h);
  }
  EXPECT_GT(loaded, 0);  // the mutations must not all be refused outright
}

}  // namespace
