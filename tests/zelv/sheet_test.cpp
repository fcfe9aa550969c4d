// The demo's start-up calls on the real sprite sheet, and what its frames
// rely on: the key leaves the magenta field out, the doubled copy keeps the
// layout, background tiles cover their whole block.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "pf_bitmap.h"
#include "zelv_fixture.h"

namespace {

using zelv_test::Pixels;

class SheetTest : public zelv_test::Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    std::ifstream in(ZELV_SHEET, std::ios::binary);
    sheet_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(sheet_.size(), 3126u);
    bitmap_ = pf::LoadBitmapFromBmp(sheet_.data(), sheet_.size());
    ASSERT_NE(bitmap_, 0);
    // The sheet carries its palette where a palette file does: the palette
    // file maker copies it unchanged, so loading the sheet itself gives the
    // demo's test.pal.
    ASSERT_EQ(ZVSetPalette(ZELV_SHEET), ZV_OK);
    ASSERT_EQ(ZVColorMatch(0xFF00FF), 145);
    ASSERT_EQ(ZVCreateSprite(1, bitmap_, 64, 32), ZV_OK);
    ASSERT_EQ(ZVSetColorKey(1, -1), ZV_OK);
    ASSERT_EQ(ZVCreateSurface(2, 128, 64), ZV_OK);
    ASSERT_EQ(ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 1), ZV_OK);
    ASSERT_EQ(ZVSetColorKey(2, -1), ZV_OK);
  }
  void TearDown() override {
    Headless::TearDown();
    pf::DeleteBitmap(bitmap_);
  }

  // The sheet's own index at (x, y), y from the top.
  uint8_t SheetPixel(int x, int y) const { return sheet_[1078 + (31 - y) * 64 + x]; }

  std::vector<uint8_t> sheet_;
  pf::Handle bitmap_ = 0;
};

TEST_F(SheetTest, SurfacesHoldTheSheetAndItsDoubledCopy) {
  const std::vector<uint8_t> one = Pixels(1);
  const std::vector<uint8_t> two = Pixels(2);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(one[y * 64 + x], SheetPixel(x, y)) << x << "," << y;
      for (int d = 0; d < 4; ++d) {
        ASSERT_EQ(two[(2 * y + d / 2) * 128 + 2 * x + d % 2], SheetPixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(SheetTest, SpritesDrawOnlyTheBallAndTilesTheirWholeBlock) {
  struct Case {
    int surface, size, ball_left, ball_right, ball_top, ball_bottom;  // inclusive
    int tile_x;
  };
  for (const Case c : {Case{1, 32, 1, 29, 3, 27, 32}, Case{2, 64, 2, 59, 6, 55, 64}}) {
    SCOPED_TRACE(c.surface);
    const int x = 100, y = 50;
    ASSERT_EQ(ZVClear(0, 0, 0), ZV_OK);
    ASSERT_EQ(ZVBitBlt(0, x, y, c.size, c.size, c.surface, 0, 0, 0), ZV_OK);
    std::vector<uint8_t> screen = Pixels(0);
    int ball = 0;
    for (int v = -2; v < c.size + 2; ++v) {
      for (int u = -2; u < c.size + 2; ++u) {
        const uint8_t p = screen[(y + v) * 640 + x + u];
        const bool inside =
            u >= c.ball_left && u <= c.ball_right && v >= c.ball_top && v <= c.ball_bottom;
        ASSERT_NE(p, 145) << "magenta drawn at " << u << "," << v;
        if (!inside) {
          ASSERT_EQ(p, 0) << u << "," << v;
        }
        if (p != 0) ++ball;
      }
    }
    EXPECT_EQ(ball, c.surface == 1 ? 551 : 4 * 551);

    ASSERT_EQ(ZVClear(0, 0, 0), ZV_OK);
    ASSERT_EQ(ZVBitBlt(0, x, y, c.size, c.size, c.surface, c.tile_x, 0, 0), ZV_OK);
    screen = Pixels(0);
    for (int v = 0; v < c.size; ++v) {
      for (int u = 0; u < c.size; ++u) {
        ASSERT_EQ(screen[(y + v) * 640 + x + u], SheetPixel(32 + u * 32 / c.size, v * 32 / c.size))
            << u << "," << v;
      }
    }
  }
}

TEST_F(SheetTest, RestoreAfterALossRebuildsBothSurfaces) {
  const std::vector<uint8_t> one = Pixels(1), two = Pixels(2);
  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  ASSERT_EQ(ZVRestore(), 2);
  ASSERT_EQ(ZVCopyBitmap(1, bitmap_), ZV_OK);
  ASSERT_EQ(ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 0), ZV_OK);
  EXPECT_EQ(Pixels(1), one);
  EXPECT_EQ(Pixels(2), two);
}

}  // namespace
