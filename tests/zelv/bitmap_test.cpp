// The platform's bitmaps as the library reads them: 8-bit pictures keep
// their indices and colour table, other depths become 32-bit, broken images
// give no handle, and no mangled image crashes the reader or the library.
#include <gtest/gtest.h>

#include <cstdint>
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
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"not BM", bad_signature},
                        {"header only", header_only},
                        {"7 bits per pixel", bad_depth},
                        {"10^12 pixels declared", huge},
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
