// The library's life and the surfaces': start and end, calls out of turn,
// bad arguments, bitmaps into surfaces, lost surfaces and restore, device
// contexts and locks.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pf_bitmap.h"
#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;
using zelv_test::Paint;
using zelv_test::Pixels;

// Every routine with harmless arguments; all must fail when not started.
void ExpectEveryRoutineRefused() {
  ZVPaletteEntry entries[256] = {};
  int32_t w = 0;
  EXPECT_EQ(ZVSetPalette("/nonexistent"), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVColorMatch(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVCreateSprite(1, 1, 4, 4), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVSetColorKey(0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVCreateSurface(1, 4, 4), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVStretchBlt(0, 0, 0, 4, 4, 0, 0, 0, 4, 4, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetPaletteEntries(entries, 0, 256), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVClear(0, 0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVUpdate(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVRestore(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVCopyBitmap(1, 1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVSetClipRect(0, 0, 0, 1, 1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVBitBlt(0, 0, 0, 4, 4, 0, 0, 0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVResetClipRect(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVSetPaletteEntries(entries, 0, 256), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetDC(0), 0);
  EXPECT_EQ(ZVReleaseDC(0, 1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEnd(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVDeleteSurface(1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVLock(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVUnlock(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetSurfacePtr(0, &w, &w, &w), nullptr);
  EXPECT_EQ(ZVGetPalettePtr(), nullptr);
  EXPECT_EQ(ZVSetMemoryMode(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetMemoryMode(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVDuplicateSurface(1, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetColorKey(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVSetShowWindow(1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectPrepare(0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectEnd(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectRotateBlt(0, 0, 0, 0, 0, 0, 4, 4, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectTableBlt(0, 0, 0, 4, 4, 0, 0, 0, nullptr), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectHalfBlt(0, 0, 0, 4, 4, 0, 0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVEffectAddBlt(0, 0, 0, 4, 4, 0, 0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVCopyClipRect(0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetPixelFormat(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVFillMemory(0, 0), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVGetDDPtr(), 0);
  EXPECT_EQ(ZVTestForceLoss(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVTestPresentedFrame(nullptr, nullptr), nullptr);
}

TEST(LifecycleTest, EveryCallBeforeInitAndAfterEndIsAnError) {
  {
    SCOPED_TRACE("before ZVInit");
    ExpectEveryRoutineRefused();
  }
  ASSERT_EQ(ZVInit(2, 0), ZV_OK);
  EXPECT_EQ(ZVInit(2, 0), ZV_ERR_ALREADY_INITIALISED);
  ASSERT_EQ(ZVCreateSurface(1, 8, 8), ZV_OK);
  ASSERT_EQ(ZVEnd(), ZV_OK);
  {
    SCOPED_TRACE("after ZVEnd");
    ExpectEveryRoutineRefused();
  }
  // A new start knows nothing of the old surfaces.
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  EXPECT_EQ(ZVClear(1, 0, 0), ZV_ERR_BAD_SURFACE);
  EXPECT_EQ(ZVEnd(), ZV_OK);
}

TEST(LifecycleTest, InitRefusesABadModeAndAWindowThatIsNotOne) {
  EXPECT_EQ(ZVInit(0, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVInit(3, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVInit(-1, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVInit(1, 12345), ZV_ERR_DISPLAY);
  EXPECT_EQ(ZVInit(2, -1), ZV_ERR_DISPLAY);
  EXPECT_EQ(ZVClear(0, 0, 0), ZV_ERR_NOT_INITIALISED);  // none of those started it
}

using SurfaceTest = Headless;

TEST_F(SurfaceTest, BadSurfacesAndSizesAreRefused) {
  struct Size {
    int32_t w, h;
  };
  for (const Size s : {Size{0, 5}, Size{5, 0}, Size{-1, 5}, Size{5, -1}, Size{16385, 1},
                       Size{1, 16385}, Size{INT32_MAX, INT32_MAX}, Size{INT32_MIN, 1}}) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    EXPECT_EQ(ZVCreateSurface(1, s.w, s.h), ZV_ERR_BAD_ARGUMENT);
  }
  for (const int32_t n : {-1, 256, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ZVCreateSurface(n, 4, 4), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVClear(n, 0, 0), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVBitBlt(0, 0, 0, 4, 4, n, 0, 0, 0), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVBitBlt(n, 0, 0, 4, 4, 0, 0, 0, 0), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVStretchBlt(n, 0, 0, 4, 4, 0, 0, 0, 4, 4, 0), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVSetColorKey(n, 0), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVSetClipRect(n, 0, 0, 1, 1), ZV_ERR_BAD_SURFACE);
    EXPECT_EQ(ZVGetSurfacePtr(n, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZVGetDC(n), 0);
  }
  // Made later, not yet: a number in range that names no surface.
  EXPECT_EQ(ZVClear(200, 0, 0), ZV_ERR_BAD_SURFACE);
  // The back buffer cannot be re-made or deleted.
  EXPECT_EQ(ZVCreateSurface(0, 4, 4), ZV_ERR_BAD_SURFACE);
  EXPECT_EQ(ZVDeleteSurface(0), ZV_ERR_BAD_SURFACE);
  int32_t w = 0, h = 0, pitch = 0;
  ASSERT_NE(ZVGetSurfacePtr(0, &w, &h, &pitch), nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_GE(pitch, 640);
}

TEST_F(SurfaceTest, SurfacesTogetherStayWithinTheirBudget) {
  // 256 MiB each; the fourth would pass 1 GiB with the back buffer. Pages
  // that are never drawn on are never touched, so this costs no memory.
  int made = 0;
  for (int32_t n = 1; n <= 4; ++n) {
    const int32_t result = ZVCreateSurface(n, 16384, 16384);
    ASSERT_TRUE(result == ZV_OK || result == ZV_ERR_NO_MEMORY) << result;
    if (result == ZV_OK) ++made;
  }
  EXPECT_LE(made, 3);
  EXPECT_EQ(ZVCreateSurface(5, 16384, 16384), ZV_ERR_NO_MEMORY);
  EXPECT_EQ(ZVCreateSurface(5, 64, 64), ZV_OK);  // small ones still fit
  EXPECT_EQ(ZVClear(5, 0xFFFFFF, 0), ZV_OK);
}

TEST_F(SurfaceTest, RemadeSurfaceIsClearWithoutKeyAndWithAWholeClip) {
  ASSERT_EQ(ZVCreateSurface(3, 5, 2), ZV_OK);
  Paint(3, [](int, int) { return 7; });
  ASSERT_EQ(ZVSetColorKey(3, 7), ZV_OK);
  ASSERT_EQ(ZVSetClipRect(3, 0, 0, 1, 1), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(3, 3, 3), ZV_OK);
  EXPECT_EQ(Pixels(3), std::vector<uint8_t>(9, 0));
  ASSERT_EQ(ZVCreateSurface(4, 3, 3), ZV_OK);
  Paint(4, [](int, int) { return 7; });
  ASSERT_EQ(ZVBitBlt(3, 0, 0, 3, 3, 4, 0, 0, 0), ZV_OK);
  EXPECT_EQ(Pixels(3), std::vector<uint8_t>(9, 7));
  EXPECT_EQ(ZVDeleteSurface(4), ZV_OK);
  EXPECT_EQ(ZVDeleteSurface(4), ZV_ERR_BAD_SURFACE);
}

// 5 x 3, an asymmetric picture; colours: 0 black, 1 exact copy of palette
// entry 1, 2 near red, 3 magenta placed at index 3 where the palette has it
// at 13, 4 white.
std::vector<uint8_t> SheetImage() {
  std::vector<uint32_t> colors(256, 0);
  colors[1] = 0x800000;                            // maroon: default entry 1
  colors[2] = 0xF00A0A;                            // near red (index 9)
  colors[3] = 0xFF00FF;                            // magenta (index 13)
  colors[4] = 0xFFFFFF;                            // white (index 15)
  const std::vector<uint8_t> px = {1, 2, 3, 4, 0,  //
                                   0, 1, 2, 3, 4,  //
                                   4, 4, 4, 4, 1};
  return zelv_test::Bmp8(5, 3, colors, px);
}

TEST_F(SurfaceTest, SpriteFromAn8BitBitmapMapsItsColoursToThePalette) {
  const std::vector<uint8_t> bmp = SheetImage();
  const pf::Handle bitmap = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
  ASSERT_NE(bitmap, 0);
  ASSERT_EQ(ZVCreateSprite(1, bitmap, 5, 3), ZV_OK);
  EXPECT_EQ(Pixels(1), (std::vector<uint8_t>{1, 9, 13, 15, 0,  //
                                             0, 1, 9, 13, 15,  //
                                             15, 15, 15, 15, 1}));
  // A larger surface takes the bitmap top-left; a smaller one its top-left part.
  ASSERT_EQ(ZVCreateSprite(2, bitmap, 6, 4), ZV_OK);
  EXPECT_EQ(Pixels(2), (std::vector<uint8_t>{1,  9,  13, 15, 0,  0,  //
                                             0,  1,  9,  13, 15, 0,  //
                                             15, 15, 15, 15, 1,  0,  //
                                             0,  0,  0,  0,  0,  0}));
  ASSERT_EQ(ZVCreateSprite(3, bitmap, 2, 2), ZV_OK);
  EXPECT_EQ(Pixels(3), (std::vector<uint8_t>{1, 9, 0, 1}));
  // Copying again over changed pixels restores them.
  Paint(1, [](int, int) { return 77; });
  ASSERT_EQ(ZVCopyBitmap(1, bitmap), ZV_OK);
  EXPECT_EQ(Pixels(1)[2], 13);
  pf::DeleteBitmap(bitmap);
  EXPECT_EQ(ZVCopyBitmap(1, bitmap), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(ZVCreateSprite(4, bitmap, 5, 3), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(ZVClear(4, 0, 0), ZV_ERR_BAD_SURFACE);  // a failed sprite makes no surface
  EXPECT_EQ(ZVCreateSprite(1, 0, 5, 3), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(Pixels(1)[2], 13);  // and leaves an existing one alone
}

// A BMP file image of 1, 4 or 24 bits a pixel: `colors` (0x00RRGGBB) its
// table, or with 24 bits the colour of each index; `pixels` indices, top
// row first.
std::vector<uint8_t> BmpOfDepth(int width, int height, int bits,
                                const std::vector<uint32_t>& colors,
                                const std::vector<uint8_t>& pixels) {
  const std::size_t entries = bits == 24 ? 0 : colors.size();
  const std::size_t offset = zelv_test::BmpPixelsAt(entries);
  const std::size_t row = zelv_test::BmpRowBytes(width, bits);
  std::vector<uint8_t> b = zelv_test::BmpFrame(width, height, bits, entries);
  for (std::size_t i = 0; i < entries; ++i)
    zelv_test::Put32(b, zelv_test::kBmpTableAt + 4 * i, colors[i]);  // blue, green, red, 0
  for (int y = 0; y < height; ++y) {
    uint8_t* out = b.data() + offset + row * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const uint8_t v = pixels[y * width + x];
      if (bits == 24) {
        const uint32_t c = colors[v];
        out[3 * x] = c & 0xFF;
        out[3 * x + 1] = (c >> 8) & 0xFF;
        out[3 * x + 2] = (c >> 16) & 0xFF;
      } else {
        const int per_byte = 8 / bits;
        const int shift = 8 - bits * (x % per_byte + 1);
        out[x / per_byte] |= static_cast<uint8_t>(v << shift);
      }
    }
  }
  return b;
}

// Every depth the BMP reader takes makes a sprite: the ones with a colour
// table by it, the others pixel by pixel.
TEST_F(SurfaceTest, SpritesComeFromBitmapsOfEveryDepthTheReaderTakes) {
  // Blue, yellow, red, lime: entries 12, 11, 9 and 10 of the default palette.
  const std::vector<uint32_t> colors = {0x0000FF, 0xFFFF00, 0xFF0000, 0x00FF00};
  const std::vector<uint8_t> picture = {0, 1, 1, 0, 1,  //
                                        1, 0, 0, 0, 0,  //
                                        1, 1, 0, 1, 0};
  const uint8_t index_of[] = {12, 11, 9, 10};
  for (const int bits : {1, 4, 24}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    std::vector<uint8_t> pixels = picture;
    if (bits != 1) {  // all four colours where the depth holds them
      pixels[4] = 2;
      pixels[9] = 3;
    }
    const std::vector<uint32_t> table(colors.begin(), colors.begin() + (bits == 1 ? 2 : 4));
    const std::vector<uint8_t> bmp = BmpOfDepth(5, 3, bits, table, pixels);
    const pf::Handle bitmap = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
    ASSERT_NE(bitmap, 0);
    ASSERT_EQ(ZVCreateSprite(1, bitmap, 5, 3), ZV_OK);
    std::vector<uint8_t> expected;
    for (const uint8_t p : pixels) expected.push_back(index_of[p]);
    EXPECT_EQ(Pixels(1), expected);
    pf::DeleteBitmap(bitmap);
  }
}

TEST_F(SurfaceTest, ExactColourKeepsItsIndexEvenWhenALowerIndexHasTheSameColour) {
  // The sprite sheet case: magenta at 145 in both the picture and the palette.
  std::vector<ZVPaletteEntry> p(256, {0, 0, 0, 0});
  p[20] = {255, 0, 255, 0};
  p[145] = {255, 0, 255, 0};
  ASSERT_EQ(ZVSetPaletteEntries(p.data(), 0, 256), 256);
  std::vector<uint32_t> colors(256, 0);
  colors[145] = 0xFF00FF;
  colors[146] = 0xFF00FF;  // not where the palette has it: nearest, lowest index
  const std::vector<uint8_t> bmp = zelv_test::Bmp8(3, 1, colors, {145, 146, 200});
  const pf::Handle bitmap = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
  ASSERT_EQ(ZVCreateSprite(1, bitmap, 3, 1), ZV_OK);
  EXPECT_EQ(Pixels(1), (std::vector<uint8_t>{145, 20, 200}));
  pf::DeleteBitmap(bitmap);
}

TEST_F(SurfaceTest, SpriteFromA32BitBitmapTakesTheNearestColours) {
  const std::vector<uint8_t> bmp =
      zelv_test::Bmp32(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x010101, 0xFEFEFE, 0x7F007F});
  const pf::Handle bitmap = pf::LoadBitmapFromBmp(bmp.data(), bmp.size());
  ASSERT_NE(bitmap, 0);
  ASSERT_EQ(ZVCreateSprite(1, bitmap, 3, 2), ZV_OK);
  EXPECT_EQ(Pixels(1), (std::vector<uint8_t>{9, 10, 12, 0, 15, 5}));
  pf::DeleteBitmap(bitmap);
}

TEST_F(SurfaceTest, LossClearsEverySurfaceButTheBackBufferAndIsReportedOnce) {
  ASSERT_EQ(ZVCreateSurface(1, 4, 4), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 8, 8), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(9, 3, 3), ZV_OK);
  Paint(0, [](int, int) { return 5; });
  Paint(1, [](int, int) { return 6; });
  Paint(2, [](int, int) { return 7; });
  Paint(9, [](int, int) { return 8; });
  ASSERT_EQ(ZVSetColorKey(1, 6), ZV_OK);
  ASSERT_EQ(ZVSetClipRect(2, 0, 0, 2, 2), ZV_OK);
  const ZVPaletteEntry odd{1, 2, 3, 4};
  ASSERT_EQ(ZVSetPaletteEntries(&odd, 100, 1), 1);
  EXPECT_EQ(ZVRestore(), 0);  // nothing lost yet

  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  EXPECT_EQ(Pixels(0), std::vector<uint8_t>(640 * 480, 5));
  EXPECT_EQ(Pixels(1), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(Pixels(2), std::vector<uint8_t>(64, 0));
  EXPECT_EQ(Pixels(9), std::vector<uint8_t>(9, 0));
  EXPECT_EQ(ZVRestore(), 3);
  EXPECT_EQ(ZVRestore(), 0);

  // Key, clip rectangle and palette survive the loss.
  Paint(1, [](int x, int) { return x == 0 ? 6 : 30; });
  Paint(2, [](int, int) { return 1; });
  ASSERT_EQ(ZVBitBlt(2, 0, 0, 4, 4, 1, 0, 0, 0), ZV_OK);
  const std::vector<uint8_t> got = Pixels(2);
  EXPECT_EQ(got[0], 1);   // keyed
  EXPECT_EQ(got[1], 30);  // copied
  EXPECT_EQ(got[2], 1);   // outside the clip rectangle
  ZVPaletteEntry back{};
  ASSERT_EQ(ZVGetPaletteEntries(&back, 100, 1), 1);
  EXPECT_EQ(back.blue, 3);
  EXPECT_EQ(back.flags, 4);

  // Two losses before a restore count each surface once; a surface made
  // again since holds nothing lost, and a deleted one is gone.
  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 8, 8), ZV_OK);
  ASSERT_EQ(ZVDeleteSurface(9), ZV_OK);
  EXPECT_EQ(ZVRestore(), 1);
}

TEST_F(SurfaceTest, LossWithOnlyTheBackBufferLosesNothing) {
  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  EXPECT_EQ(ZVRestore(), 0);
}

TEST_F(SurfaceTest, DeviceContextOneAtATimePerSurface) {
  ASSERT_EQ(ZVCreateSurface(1, 16, 16), ZV_OK);
  const intptr_t dc = ZVGetDC(1);
  ASSERT_NE(dc, 0) << "the text layer libzgdi.so gives device contexts";
  EXPECT_EQ(ZVGetDC(1), 0);  // a second while the first is out
  const intptr_t other = ZVGetDC(0);
  EXPECT_NE(other, 0);
  EXPECT_NE(other, dc);
  // Held: the surface cannot be re-made or deleted under the context.
  EXPECT_EQ(ZVCreateSurface(1, 8, 8), ZV_ERR_BUSY);
  EXPECT_EQ(ZVDeleteSurface(1), ZV_ERR_BUSY);
  EXPECT_EQ(ZVReleaseDC(1, other), ZV_ERR_BAD_ARGUMENT);  // not this surface's
  EXPECT_EQ(ZVReleaseDC(1, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVReleaseDC(1, dc), ZV_OK);
  EXPECT_EQ(ZVReleaseDC(1, dc), ZV_ERR_BAD_ARGUMENT);  // already back
  EXPECT_EQ(ZVCreateSurface(1, 8, 8), ZV_OK);
  const intptr_t again = ZVGetDC(1);
  EXPECT_NE(again, 0);
  // ZVEnd (in TearDown) takes back the two still held.
}

TEST_F(SurfaceTest, LockPinsTheSurface) {
  ASSERT_EQ(ZVCreateSurface(1, 4, 4), ZV_OK);
  EXPECT_EQ(ZVUnlock(1), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVLock(1), ZV_OK);
  EXPECT_EQ(ZVLock(1), ZV_ERR_BUSY);
  EXPECT_EQ(ZVCreateSurface(1, 8, 8), ZV_ERR_BUSY);
  EXPECT_EQ(ZVDeleteSurface(1), ZV_ERR_BUSY);
  EXPECT_EQ(ZVUnlock(1), ZV_OK);
  EXPECT_EQ(ZVDeleteSurface(1), ZV_OK);
  EXPECT_EQ(ZVLock(1), ZV_ERR_BAD_SURFACE);
}

}  // namespace
