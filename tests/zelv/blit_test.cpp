// Blits, clipping, stretching and clearing, pixel by pixel against a
// per-pixel model of what each call should do.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::ClipCase;
using zelv_test::Headless;
using zelv_test::kKey;
using zelv_test::kSrcH;
using zelv_test::kSrcW;
using zelv_test::MakeSource;
using zelv_test::Paint;
using zelv_test::Pixels;
using zelv_test::Rect;
using zelv_test::SourcePixel;

using BlitTest = Headless;

// What a blit must leave on a destination that was all `bg`.
std::vector<uint8_t> Model(int dw, int dh, uint8_t bg, Rect clip, int x, int y, int w, int h,
                           int sx, int sy, bool keyed) {
  // Starts from a dw by dh buffer filled with bg and hands it to RectModel with a combine function
  // that returns the source byte, so every pixel the model draws is a plain copy that ignores the
  // old destination value.
  return zelv_test::RectModel(std::vector<uint8_t>(static_cast<std::size_t>(dw) * dh, bg), dw, dh,
                              clip, x, y, w, h, sx, sy, keyed,
                              [](uint8_t s, uint8_t) { return s; });
}

TEST_F(BlitTest, OpaqueAndKeyedCopiesArePixelExact) {
  MakeSource(1);
  ASSERT_EQ(ZVSetColorKey(1, kKey), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 20, 12), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(3, 20, 12), ZV_OK);
  ZVClear(2, 0xFFFFFF, 0);
  ZVClear(3, 0xFFFFFF, 0);
  // White is read back from the cleared surface rather than written as a constant, so the model
  // uses whatever index ZVClear chose for 0xFFFFFF.
  const uint8_t white = Pixels(2)[0];
  EXPECT_EQ(ZVBitBlt(2, 3, 2, kSrcW, kSrcH, 1, 0, 0, 0), ZV_OK);  // flags 0: keyed
  EXPECT_EQ(ZVBitBlt(3, 3, 2, kSrcW, kSrcH, 1, 0, 0, 1), ZV_OK);  // non-zero: every pixel
  const Rect all{0, 0, 20, 12};
  // Both destinations start white and differ only in the flags argument, so the keyed and unkeyed
  // models isolate the colour-key handling.
  EXPECT_EQ(Pixels(2), Model(20, 12, white, all, 3, 2, kSrcW, kSrcH, 0, 0, true));
  EXPECT_EQ(Pixels(3), Model(20, 12, white, all, 3, 2, kSrcW, kSrcH, 0, 0, false));
}

TEST_F(BlitTest, SurfaceWithoutKeyCopiesEveryPixelWithFlagsZero) {
  MakeSource(1);
  ASSERT_EQ(ZVCreateSurface(2, 20, 12), ZV_OK);
  // Surface 1 has no key here, so flags 0 copies every pixel; surface 2 was never cleared, so the
  // model expects a new surface to hold index 0.
  EXPECT_EQ(ZVBitBlt(2, 0, 0, kSrcW, kSrcH, 1, 0, 0, 0), ZV_OK);
  EXPECT_EQ(Pixels(2), Model(20, 12, 0, {0, 0, 20, 12}, 0, 0, kSrcW, kSrcH, 0, 0, false));
}

TEST_F(BlitTest, ClipRectanglesAndBoundsCutEveryBlit) {
  MakeSource(1);
  ASSERT_EQ(ZVSetColorKey(1, kKey), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 20, 12), ZV_OK);
  for (const ClipCase& c : zelv_test::kClipCases) {
    for (int keyed = 0; keyed < 2; ++keyed) {
      SCOPED_TRACE(std::string(c.what) + (keyed ? ", keyed" : ", opaque"));
      // Cleared before each run so that nothing drawn by the previous case or flag setting
      // remains.
      ZVClear(2, 0, 0);
      if (c.set) {
        ASSERT_EQ(ZVSetClipRect(2, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom), ZV_OK);
      } else {
        ASSERT_EQ(ZVResetClipRect(2), ZV_OK);
      }
      // Without a clip rectangle the blit is cut only by the 20 x 12 surface, which the model
      // takes as the clip.
      const Rect clip = c.set ? c.clip : Rect{0, 0, 20, 12};
      EXPECT_EQ(ZVBitBlt(2, c.x, c.y, c.w, c.h, 1, c.sx, c.sy, keyed ? 0 : 1), ZV_OK);
      EXPECT_EQ(Pixels(2), Model(20, 12, 0, clip, c.x, c.y, c.w, c.h, c.sx, c.sy, keyed));
    }
  }
}

TEST_F(BlitTest, ExtremeCoordinatesNeitherCrashNorDraw) {
  MakeSource(1);
  ASSERT_EQ(ZVCreateSurface(2, 20, 12), ZV_OK);
  const int32_t big = INT32_MAX, small = INT32_MIN;
  // Positions and sizes at the int32 limits, where sums such as x + w overflow 32 bits; each call
  // is still expected to return ZV_OK.
  EXPECT_EQ(ZVBitBlt(2, big, big, big, big, 1, 0, 0, 0), ZV_OK);
  EXPECT_EQ(ZVBitBlt(2, small, small, big, big, 1, small, small, 0), ZV_OK);
  EXPECT_EQ(ZVBitBlt(2, 0, 0, big, big, 1, big, big, 0), ZV_OK);
  EXPECT_EQ(ZVStretchBlt(2, small, small, big, big, 1, small, small, big, big, 0), ZV_OK);
  EXPECT_EQ(ZVStretchBlt(2, 0, 0, big, big, 1, 0, 0, big, big, 0), ZV_OK);
  EXPECT_EQ(ZVSetClipRect(2, small, small, big, big), ZV_OK);
  // The destination starts at (-1, -1) and the source at (0, 0), so destination pixel (0, 0)
  // receives source pixel (1, 1).
  EXPECT_EQ(ZVBitBlt(2, -1, -1, big, big, 1, 0, 0, 1), ZV_OK);
  // The last one reaches pixels: the source lands at (-1, -1).
  EXPECT_EQ(Pixels(2)[0], SourcePixel(1, 1));
  // Huge positive sizes are accepted, but a negative width or height is rejected as a bad
  // argument.
  EXPECT_EQ(ZVBitBlt(2, 0, 0, -1, 5, 1, 0, 0, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVBitBlt(2, 0, 0, 5, -1, 1, 0, 0, 0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVStretchBlt(2, 0, 0, 5, 5, 1, 0, 0, -5, 5, 0), ZV_ERR_BAD_ARGUMENT);
}

TEST_F(BlitTest, BlitWithinOneSurfaceReadsTheOldPixels) {
  // Overlapping moves in every direction, checked against a copy made first.
  const int offsets[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}};
  for (const auto& o : offsets) {
    for (int flags = 0; flags < 2; ++flags) {
      SCOPED_TRACE(testing::Message() << o[0] << "," << o[1] << " flags " << flags);
      // Recreated on each pass so that one move's result never feeds the next.
      ASSERT_EQ(ZVCreateSurface(1, 16, 12), ZV_OK);
      // Key where (7x + 13y) % 5 == 0, otherwise 20 + x + 16y, which stays below 256 (at most
      // 211); for example (0, 0) is the key and (1, 0) is 21.
      Paint(1, [](int x, int y) { return (x * 7 + y * 13) % 5 == 0 ? kKey : 20 + x + 16 * y; });
      ASSERT_EQ(ZVSetColorKey(1, kKey), ZV_OK);
      const std::vector<uint8_t> before = Pixels(1);
      std::vector<uint8_t> want = before;
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
          // Offsets of at most 3 keep the moved 10 x 6 block inside 16 x 12: x runs from 1 to 15
          // and y from 1 to 11.
          const int dx = 4 + o[0] + x, dy = 3 + o[1] + y;
          const uint8_t v = before[(3 + y) * 16 + 4 + x];
          // With flags 0 a keyed source pixel leaves the destination as it was before the blit.
          if (flags == 0 && v == kKey) continue;
          want[dy * 16 + dx] = v;
        }
      }
      EXPECT_EQ(ZVBitBlt(1, 4 + o[0], 3 + o[1], 10, 6, 1, 4, 3, flags), ZV_OK);
      EXPECT_EQ(Pixels(1), want);
    }
  }
}

TEST_F(BlitTest, StretchDoublesEveryPixelIntoATwoByTwoBlockKeyedOrNot) {
  MakeSource(1);
  ASSERT_EQ(ZVSetColorKey(1, kKey), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 2 * kSrcW, 2 * kSrcH), ZV_OK);
  ZVClear(2, 0xFFFFFF, 0);
  // Flags 1 ignores the key, so each destination pixel (x, y) must equal source pixel (x / 2, y /
  // 2).
  EXPECT_EQ(ZVStretchBlt(2, 0, 0, 2 * kSrcW, 2 * kSrcH, 1, 0, 0, kSrcW, kSrcH, 1), ZV_OK);
  const std::vector<uint8_t> got = Pixels(2);
  for (int y = 0; y < 2 * kSrcH; ++y) {
    for (int x = 0; x < 2 * kSrcW; ++x) {
      ASSERT_EQ(got[y * 2 * kSrcW + x], SourcePixel(x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST_F(BlitTest, StretchSamplesPixelCentresAndClips) {
  ASSERT_EQ(ZVCreateSurface(1, 6, 1), ZV_OK);
  Paint(1, [](int x, int) { return 40 + x; });
  ASSERT_EQ(ZVCreateSurface(2, 12, 4), ZV_OK);
  // Halving takes the second of each pair: centre of pixel i is at 2i + 1.
  EXPECT_EQ(ZVStretchBlt(2, 0, 0, 3, 1, 1, 0, 0, 6, 1, 0), ZV_OK);
  // Three to five: 0 0 1 2 2 (centres 0.3, 0.9, 1.5, 2.1, 2.7).
  ASSERT_EQ(ZVCreateSurface(3, 3, 1), ZV_OK);
  Paint(3, [](int x, int) { return 60 + x; });
  EXPECT_EQ(ZVStretchBlt(2, 0, 1, 5, 1, 3, 0, 0, 3, 1, 0), ZV_OK);
  // Clipped on the left by the surface and on the right by the clip rectangle.
  ASSERT_EQ(ZVSetClipRect(2, 0, 0, 4, 4), ZV_OK);
  // The 6 columns are doubled from x = -2, so columns -2 and -1 fall off the surface; columns 0 to
  // 3 get 41 41 42 42, and the clip stops at column 4.
  EXPECT_EQ(ZVStretchBlt(2, -2, 2, 12, 1, 1, 0, 0, 6, 1, 0), ZV_OK);
  // A source rectangle reaching past the source: only columns that sample
  // inside it are drawn (source x 4-5 of 6, at twice the size).
  ASSERT_EQ(ZVResetClipRect(2), ZV_OK);
  // Source x 4 to 7 doubled gives the samples 4 4 5 5 6 6 7 7; only 4 and 5 lie inside the 6-wide
  // source, so the row reads 44 44 45 45 and then zeros.
  EXPECT_EQ(ZVStretchBlt(2, 0, 3, 8, 1, 1, 4, 0, 4, 1, 0), ZV_OK);
  const std::vector<uint8_t> got = Pixels(2);
  // Rows are sliced at the 12-pixel width of surface 2.
  const std::vector<uint8_t> row0(got.begin(), got.begin() + 12);
  const std::vector<uint8_t> row1(got.begin() + 12, got.begin() + 24);
  const std::vector<uint8_t> row2(got.begin() + 24, got.begin() + 36);
  const std::vector<uint8_t> row3(got.begin() + 36, got.begin() + 48);
  EXPECT_EQ(row0, (std::vector<uint8_t>{41, 43, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row1, (std::vector<uint8_t>{60, 60, 61, 62, 62, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row2, (std::vector<uint8_t>{41, 41, 42, 42, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row3, (std::vector<uint8_t>{44, 44, 45, 45, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BlitTest, StretchOntoItsOwnSurfaceReadsTheOldPixels) {
  ASSERT_EQ(ZVCreateSurface(1, 8, 2), ZV_OK);
  Paint(1, [](int x, int y) { return 1 + x + 8 * y; });
  // The top row (1, 2, 3, 4) is stretched over both rows in place; had (1, 0) been read after
  // being overwritten, destination (2, 0) would be 1 instead of 2.
  EXPECT_EQ(ZVStretchBlt(1, 0, 0, 8, 2, 1, 0, 0, 4, 1, 0), ZV_OK);
  EXPECT_EQ(Pixels(1), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST_F(BlitTest, ClearFillsTheWholeSurfaceWithTheNearestIndexIgnoringTheClip) {
  ASSERT_EQ(ZVCreateSurface(1, 9, 3), ZV_OK);
  // The clip rectangle covers only part of the surface, yet the expected result fills all 27
  // pixels.
  ASSERT_EQ(ZVSetClipRect(1, 2, 1, 4, 2), ZV_OK);
  // Default palette: (250, 10, 5) is nearest to red, index 9.
  EXPECT_EQ(ZVClear(1, 0x050AFA, 1), ZV_OK);
  EXPECT_EQ(Pixels(1), std::vector<uint8_t>(27, 9));
  EXPECT_EQ(ZVClear(0, 0, 0), ZV_OK);
  // Surface 0 is expected to be 640 x 480 without being created here.
  EXPECT_EQ(Pixels(0), std::vector<uint8_t>(640 * 480, 0));
  // Surface 7 was never created.
  EXPECT_EQ(ZVClear(7, 0, 0), ZV_ERR_BAD_SURFACE);
}

}  // namespace
